#include "app/commandline.h"

#include "app/base/appconfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;

    Parser()
        : help(parser.addHelpOption())
        , version(parser.addVersionOption())
    {
        parser.setApplicationDescription(
            QStringLiteral("Downloads the measurements of Halvien Orb and Pelindra monitors over USB and shows them."));
    }
};

} // namespace

bool CommandLine::answerEarly(int argc, char** argv, int* exitCode)
{
    if (argc <= 1)
        return false;
    // A core application only: --version needs no display.
    int coreArgc = argc;
    QCoreApplication core(coreArgc, argv);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(AppConfig::kAppVersion));
    Parser p;
    // Options of the GUI toolkit (-platform, -style, ...) are unknown here;
    // they are checked once the GUI application has taken its own.
    p.parser.parse(core.arguments());
    if (p.parser.isSet(p.version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        *exitCode = 0;
        return true;
    }
    if (p.parser.isSet(QStringLiteral("help-all")))
        p.parser.process(core); // prints the help with the toolkit's options and ends the process
    if (p.parser.isSet(p.help)) {
        std::printf("%s", qPrintable(p.parser.helpText()));
        *exitCode = 0;
        return true;
    }
    return false;
}

QStringList CommandLine::unknownOptions(const QStringList& arguments)
{
    Parser p;
    if (p.parser.parse(arguments))
        return {};
    return p.parser.unknownOptionNames();
}
