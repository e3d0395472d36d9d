// Writes monitor image folders with synthetic measurements, for the virtual
// monitor:
//
//   sample-monitors [--seed N] <folder>
//
// creates <folder>/orb (model 19), <folder>/tal (model 50) and
// <folder>/mira (model 51).

#include "samplemonitorbuilder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes sample monitor images for the virtual monitor."));
    parser.addHelpOption();
    QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the generator."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    parser.addOption(seedOption);
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where the image folders go."));
    parser.process(app);
    // Exactly one folder is required; showHelp prints the usage and ends the process with exit
    // code 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    bool ok = false;
    // The seed defaults to "1"; toUInt fails on text or a negative number, which ends the run with
    // code 2.
    const quint32 seed = parser.value(seedOption).toUInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "--seed needs a number\n");
        return 2;
    }

    const QDir out(parser.positionalArguments().constFirst());
    struct Sample {
        const char* folder;
        int model;
        const char* serial;
    };
    // Every model goes into its own subfolder of the output folder, and all three builders get the
    // same seed.
    const Sample samples[] = {
        {"orb", 19, "HOB1507A0042"},
        {"tal", 50, "HTL1602B0007"},
        {"mira", 51, "HMR1511C0311"},
    };
    for (const Sample& sample : samples) {
        const MonitorImage image = SampleMonitorBuilder::standardImage(sample.model, sample.serial, seed);
        const QString dir = out.filePath(QLatin1String(sample.folder));
        QString error;
        // The first save that fails stops the run with code 1, and folders already written are
        // left in place.
        if (!image.save(dir, &error)) {
            std::fprintf(stderr, "sample-monitors: %s\n", qPrintable(error));
            return 1;
        }
        // Total size of every file in the image, for the summary line.
        qint64 bytes = 0;
        for (const QByteArray& data : image.files)
            bytes += data.size();
        std::printf("%s: model %d, serial %s, %d files, %lld bytes\n", qPrintable(QDir::toNativeSeparators(dir)),
                    sample.model, sample.serial, int(image.files.size()), bytes);
    }
    return 0;
}
