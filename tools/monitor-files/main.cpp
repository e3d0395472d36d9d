// Talks to attached monitors through the HID transport, without the
// browser: lists them, or copies files from one.
//
//   monitor-files [--verbose] list
//   monitor-files [--verbose] get [--path P] [--out DIR] NAME...
//
// Names "sleepOXI" and "sleepECG" are fetched with the bulk commands. With
// the virtual monitor preloaded it plays image folders instead of hardware.

#include "device/devicefiles.h"
#include "device/didevaz2.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>

#include <cstdio>

namespace {

// Opens each enumerated path in turn, prints the model (the record's hwMajor), serial, version
// text and file count, and skips any path that fails to open; it returns 0 even when nothing is
// attached.
int list()
{
    const QStringList paths = dIdevaz2::enumeratePaths();
    if (paths.isEmpty()) {
        std::printf("no monitor attached\n");
        return 0;
    }
    for (const QString& path : paths) {
        dIdevaz2 link;
        // A non-zero result from openDevicePath means the path did not open, so this path is
        // reported and the loop moves on.
        if (link.openDevicePath(path) != 0) {
            std::printf("%s: does not answer\n", qPrintable(path));
            continue;
        }
        const DeviceRecord record = readRecord<DeviceRecord>(link.deviceInfo().constData());
        std::printf("%s: model %d, serial %s, %s, %d files\n", qPrintable(path), record.hwMajor,
                    qPrintable(DeviceFiles::serialNumber(record)), qPrintable(DeviceFiles::versionText(record)),
                    link.getFileCount());
        // Each link is closed before the next path is opened.
        link.closeDevice();
    }
    return 0;
}

// An empty path opens the first monitor that answers; otherwise only the named path is tried.
int get(const QString& path, const QString& outDir, const QStringList& names)
{
    dIdevaz2 link;
    if ((path.isEmpty() ? link.openDevice() : link.openDevicePath(path)) != 0) {
        std::fprintf(stderr, "monitor-files: no monitor answers\n");
        return 1;
    }
    QDir().mkpath(outDir);
    int failures = 0;
    for (const QString& name : names) {
        // Each file is saved in outDir under its device name, so a repeated name writes over the
        // earlier copy.
        const QString local = QDir(outDir).filePath(name);
        // The two sleep names are fetched with readFileBulk and kSleepBulkBlocks; every other name
        // goes through readFile.
        const bool bulk = name == QLatin1String(DeviceFiles::kSleepOxiDeviceName)
            || name == QLatin1String(DeviceFiles::kSleepEcgDeviceName);
        const int result = bulk ? link.readFileBulk(name, local, DeviceFiles::kSleepBulkBlocks)
                                : link.readFile(name, local);
        // A negative result counts as a failure. Zero means the file is absent and is only
        // reported. A positive result prints the size of the saved local file.
        if (result < 0) {
            std::fprintf(stderr, "%s: failed (%d)\n", qPrintable(name), result);
            ++failures;
        } else if (result == 0) {
            std::printf("%s: not on the monitor\n", qPrintable(name));
        } else {
            std::printf("%s: %lld bytes\n", qPrintable(name), QFileInfo(local).size());
        }
    }
    link.closeDevice();
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lists attached monitors or copies files from one."));
    parser.addHelpOption();
    QCommandLineOption pathOption(QStringLiteral("path"), QStringLiteral("Device path (default: the first)."),
                                  QStringLiteral("P"));
    QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the files."), QStringLiteral("DIR"),
                                 QStringLiteral("."));
    QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("Log every exchange."));
    parser.addOptions({pathOption, outOption, verboseOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list, or get NAME..."));
    parser.process(app);
    // Without --verbose, debug output is switched off for every logging category.
    if (!parser.isSet(verboseOption))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const QStringList args = parser.positionalArguments();
    // "list" takes no further arguments and "get" needs at least one name; any other command line
    // shows the help and exits with code 2.
    if (args.value(0) == QLatin1String("list") && args.size() == 1)
        return list();
    if (args.value(0) == QLatin1String("get") && args.size() > 1)
        return get(parser.value(pathOption), parser.value(outOption), args.mid(1));
    parser.showHelp(2);
}
