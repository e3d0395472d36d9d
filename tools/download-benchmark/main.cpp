// Downloads a virtual monitor that holds 200 ECG recordings of 30 s and one
// 8-hour sleep night, with the virtual monitor's USB timing (every 64-byte
// report takes 1 ms of the bus, as on a full-speed interrupt endpoint), and
// then imports the download.
//
// Prints the download's wall time, the bus time of the reports it moved
// (the floor no host can beat), their ratio and what the host added, and
// the import time on its own.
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
    VirtualMonitor::clearLogs(monitor);

    // Progress goes to this (the GUI's) thread as it would go to the card.
    int progressEvents = 0;
    QObject::connect(&device, &halvienDevice::downloadProgress, &app, [&progressEvents] { ++progressEvents; });
    bool complete = false;
    QString folder;
    QEventLoop loop;
    QObject::connect(&device, &halvienDevice::downloadEnd, &loop, [&](bool ok, const QString& path) {
        complete = ok;
        folder = path;
        loop.quit();
    });
    std::printf("downloading %d files, %.1f MB ...\n", int(image.files.size()), imageBytes / 1e6);
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    device.requestDownload(data.path());
    loop.exec();
    const qint64 wallMs = clock.elapsed();
    const BusCount bus = countReports(monitor);
    if (!complete) {
        std::fprintf(stderr, "the download failed\n");
        return 1;
    }

    DbOperator db;
    clock.restart();
    const QString sn = DeviceImporter(db, data.path()).import(folder);
    const qint64 importMs = clock.elapsed();
    const int rows = db.checkCount(sn, FUNC_ECG) + db.checkCount(sn, FUNC_SLM);
    device.closeLink();

    const qint64 reports = bus.written + bus.read;
    const double floorMs = double(reports); // 1 ms per report
    std::printf("\n");
    std::printf("frames                 %d (%d bulk replies of 10 blocks)\n", bus.frames, bus.bulkFrames);
    std::printf("reports on the bus     %lld (%lld written, %lld read)\n", static_cast<long long>(reports),
                static_cast<long long>(bus.written), static_cast<long long>(bus.read));
    std::printf("bus time (floor)       %.1f s\n", floorMs / 1000.0);
    std::printf("download wall time     %.1f s\n", wallMs / 1000.0);
    std::printf("ratio wall / floor     %.4f (host overhead %.2f %%, %.1f us per report)\n", wallMs / floorMs,
                (wallMs - floorMs) / floorMs * 100.0, (wallMs - floorMs) * 1000.0 / double(reports));
    std::printf("progress reports       %d\n", progressEvents);
    std::printf("import                 %lld ms (%d measurements of %s)\n", static_cast<long long>(importMs), rows,
                qPrintable(sn));
    return 0;
}
