// Downloads a virtual monitor that holds 200 ECG recordings of 30 s and one
// 8-hour sleep night, with the virtual monitor's USB timing (every 64-byte
// report takes 1 ms of the bus, as on a full-speed interrupt endpoint), and
// imports the download; then downloads and imports the same, unchanged
// monitor again, as on the next plug-in.
//
// Prints for each download its wall time, the bus time of the reports it
// moved (the floor no host can beat), their ratio and what the host added,
// where the time went (user files, list files, wave files) and the import
// time on its own; then how long the repeat took against the first.
//
// usage: download-benchmark [--ecg N] [--seconds S] [--hours H] [--dir PATH]
//   --ecg      ECG recordings (default 200)
//   --seconds  length of each ECG recording (default 30)
//   --hours    length of the sleep night (default 8; 0: none)
//   --dir      folder for the data directory (default: a temporary folder)

#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "db/dboperator.h"
#include "device/deviceimporter.h"
#include "device/halviendevice.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QVector>
#include <QtEndian>

#include <cstdio>

namespace {

// Reports the host exchanged for the logged frames: each frame's own
// (written) and its reply's (read).
struct BusCount {
    qint64 written = 0;
    qint64 read = 0;
    int frames = 0;
    int bulkFrames = 0;
};

BusCount countReports(int monitor)
{
    BusCount count;
    count.written = VirtualMonitor::writes(monitor).size();
    const auto frames = VirtualMonitor::frames(monitor);
    for (const auto& frame : frames) {
        const QByteArray& f = frame.bytes;
        ++count.frames;
        if (f.size() == 1152 && quint8(f.at(1)) == 31) {
            ++count.bulkFrames;
            count.read += qint64(qFromLittleEndian<quint32>(f.constData() + 35)) * 10;
        } else {
            count.read += 10;
        }
    }
    return count;
}

// The device file a file open or bulk open frame names; empty for any
// other frame.
QString openedFile(const QByteArray& frame)
{
    if (frame.size() != 1152)
        return QString();
    const quint8 command = quint8(frame.at(1));
    if (command != 11 && command != 30)
        return QString();
    return QString::fromLatin1(frame.constData() + 15);
}

enum FileKind { UserFiles, ListFiles, WaveFiles, FileKinds };

FileKind kindOf(const QString& deviceName)
{
    if (deviceName == QLatin1String("usr.dat") || deviceName == QLatin1String("xusr.dat"))
        return UserFiles;
    // Wave files are named by their 14 digits, or are the night's
    // fixed-name bulk files; every list ends in ".dat".
    return deviceName.endsWith(QLatin1String(".dat")) ? ListFiles : WaveFiles;
}

struct Run {
    bool complete = false;
    qint64 wallMs = 0;
    qint64 importMs = 0;
    BusCount bus;
    int progressEvents = 0;
    int rows = 0;
    QString sn;
    // Up to the start of the first file (the file count), and after the
    // last file until the download's end reached this thread.
    double startMs = 0;
    double endMs = 0;
    double kindMs[FileKinds] = {};
    int kindFiles[FileKinds] = {};
};

// One download and its import. The time of a file runs from the end of the
// one before it (or the start of the download) to its own end, so the
// parts add up to the wall time.
Run downloadAndImport(QCoreApplication& app, halvienDevice& device, int monitor, DbOperator& db,
                      const QString& dataDir)
{
    Run run;
    VirtualMonitor::clearLogs(monitor);
    QElapsedTimer clock;
    // Written in the worker thread, read here only after downloadEnd.
    qint64 startedNs = -1;
    QVector<qint64> fileEndsNs;
    const auto started = QObject::connect(&device, &halvienDevice::startDownload, &app,
                                          [&](int) { startedNs = clock.nsecsElapsed(); }, Qt::DirectConnection);
    const auto ended = QObject::connect(&device, &halvienDevice::downloadProgress, &app, [&](int state) {
        if (state == 2)
            fileEndsNs.append(clock.nsecsElapsed());
    }, Qt::DirectConnection);
    // Progress goes to this (the GUI's) thread as it would go to the card.
    const auto progress = QObject::connect(&device, &halvienDevice::downloadProgress, &app,
                                           [&run] { ++run.progressEvents; });
    QString folder;
    QEventLoop loop;
    const auto end = QObject::connect(&device, &halvienDevice::downloadEnd, &loop, [&](bool ok, const QString& path) {
        run.complete = ok;
        folder = path;
        loop.quit();
    });
    clock.start();
    device.requestDownload(dataDir);
    loop.exec();
    const qint64 wallNs = clock.nsecsElapsed();
    run.wallMs = wallNs / 1000000;
    for (const auto& connection : {started, ended, progress, end})
        QObject::disconnect(connection);
    run.bus = countReports(monitor);
    if (!run.complete)
        return run;

    // Every transfer ends with exactly one end of file, in the order the
    // files were opened.
    QStringList opened;
    const auto frames = VirtualMonitor::frames(monitor);
    for (const auto& frame : frames) {
        const QString name = openedFile(frame.bytes);
        if (!name.isEmpty())
            opened.append(name);
    }
    if (opened.size() != fileEndsNs.size() || startedNs < 0) {
        std::fprintf(stderr, "%d files opened, %d ended: no split of the time\n", int(opened.size()),
                     int(fileEndsNs.size()));
    } else {
        qint64 previous = startedNs;
        for (int i = 0; i < opened.size(); ++i) {
            const FileKind kind = kindOf(opened.at(i));
            run.kindMs[kind] += (fileEndsNs.at(i) - previous) / 1e6;
            ++run.kindFiles[kind];
            previous = fileEndsNs.at(i);
        }
        run.startMs = startedNs / 1e6;
        run.endMs = (wallNs - previous) / 1e6;
    }

    clock.restart();
    run.sn = DeviceImporter(db, dataDir).import(folder);
    run.importMs = clock.elapsed();
    run.rows = db.checkCount(run.sn, FUNC_ECG) + db.checkCount(run.sn, FUNC_SLM);
    return run;
}

void print(const char* title, const Run& run)
{
    const qint64 reports = run.bus.written + run.bus.read;
    const double floorMs = double(reports); // 1 ms per report
    std::printf("\n%s\n", title);
    std::printf("frames                 %d (%d bulk replies of 10 blocks)\n", run.bus.frames, run.bus.bulkFrames);
    std::printf("reports on the bus     %lld (%lld written, %lld read)\n", static_cast<long long>(reports),
                static_cast<long long>(run.bus.written), static_cast<long long>(run.bus.read));
    std::printf("bus time (floor)       %.1f s\n", floorMs / 1000.0);
    std::printf("download wall time     %.2f s\n", run.wallMs / 1000.0);
    std::printf("ratio wall / floor     %.4f (host overhead %.2f %%, %.1f us per report)\n", run.wallMs / floorMs,
                (run.wallMs - floorMs) / floorMs * 100.0, (run.wallMs - floorMs) * 1000.0 / double(reports));
    std::printf("  file count, start    %8.1f ms\n", run.startMs);
    const char* kindNames[FileKinds] = {"user files", "list files", "wave files"};
    for (int kind = 0; kind < FileKinds; ++kind) {
        std::printf("  %-20s %8.1f ms (%d files)\n", kindNames[kind], run.kindMs[kind], run.kindFiles[kind]);
    }
    std::printf("  end of download      %8.1f ms\n", run.endMs);
    std::printf("progress reports       %d\n", run.progressEvents);
    std::printf("import                 %lld ms (%d measurements of %s)\n", static_cast<long long>(run.importMs),
                run.rows, qPrintable(run.sn));
}

} // namespace

int main(int argc, char** argv)
{
    // The configuration lives in a temporary home: the user's own settings
    // stay out of it.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    halvienInitResources();

    int ecgCount = 200;
    int ecgSeconds = 30;
    double hours = 8.0;
    QString dirArg;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--ecg") && i + 1 < args.size())
            ecgCount = qMax(0, args[++i].toInt());
        else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            ecgSeconds = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--hours") && i + 1 < args.size())
            hours = qMax(0.0, args[++i].toDouble());
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dirArg = args[++i];
        else {
            std::fprintf(stderr, "usage: download-benchmark [--ecg N] [--seconds S] [--hours H] [--dir PATH]\n");
            return 2;
        }
    }
    QTemporaryDir data(dirArg.isEmpty() ? QDir::tempPath() + QStringLiteral("/download-benchmark-XXXXXX")
                                        : dirArg + QStringLiteral("/download-benchmark-XXXXXX"));
    if (!data.isValid()) {
        std::fprintf(stderr, "cannot create a data directory under %s\n", qPrintable(dirArg));
        return 1;
    }
    // The transport logs a line per bulk reply; printing thousands of them
    // would be timed as well.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    AppConfig::instance()->setDataDir(data.path());

    std::printf("building the monitor: %d ECG recordings of %d s, a sleep night of %g h\n", ecgCount, ecgSeconds,
                hours);
    std::fflush(stdout);
    SampleMonitorBuilder builder(11);
    builder.setDevice(19, "BENCH0001");
    const QDateTime start(QDate(2016, 3, 1), QTime(8, 0));
    for (int i = 0; i < ecgCount; ++i)
        builder.addEcg(start.addSecs(qint64(i) * 3600), ecgSeconds, 60 + i % 40);
    if (hours > 0)
        builder.addSleepNight(start.addDays(-1).addSecs(14 * 3600), hours);
    const MonitorImage image = builder.image();
    qint64 imageBytes = 0;
    for (const QByteArray& bytes : image.files)
        imageBytes += bytes.size();
    const int monitor = VirtualMonitor::attach(image);
    VirtualMonitor::setUsbTiming(true);

    halvienDevice device;
    if (device.openLink() != 1) {
        std::fprintf(stderr, "the virtual monitor did not answer\n");
        return 1;
    }

    // Open before the first download, as the program holds it open while a
    // monitor is plugged in.
    DbOperator db;
    std::printf("downloading %d files, %.1f MB ...\n", int(image.files.size()), imageBytes / 1e6);
    std::fflush(stdout);
    const Run first = downloadAndImport(app, device, monitor, db, data.path());
    if (!first.complete) {
        std::fprintf(stderr, "the first download failed\n");
        return 1;
    }
    print("first download", first);
    std::printf("\ndownloading the same monitor again ...\n");
    std::fflush(stdout);
    const Run repeat = downloadAndImport(app, device, monitor, db, data.path());
    device.closeLink();
    if (!repeat.complete) {
        std::fprintf(stderr, "the repeat download failed\n");
        return 1;
    }
    print("repeat download", repeat);

    const double firstTotal = double(first.wallMs + first.importMs);
    const double repeatTotal = double(repeat.wallMs + repeat.importMs);
    std::printf("\nrepeat / first         %.4f download, %.4f download and import (%.2f s against %.1f s)\n",
                double(repeat.wallMs) / double(first.wallMs), repeatTotal / firstTotal, repeatTotal / 1000.0,
                firstTotal / 1000.0);
    if (repeat.rows != first.rows)
        std::fprintf(stderr, "the repeat left %d measurements, the first %d\n", repeat.rows, first.rows);
    return repeat.rows == first.rows ? 0 : 1;
}
