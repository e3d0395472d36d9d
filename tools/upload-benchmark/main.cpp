// Times a whole-device upload, as the main window's Share button runs it,
// on synthetic ECG recordings in a temporary home, posting to the loopback
// server of tools/upload-server (which reads and drops the bodies):
//
//   run        DeviceUploadHelper in a worker thread, as the upload dialog
//              runs it: the forms built from the database and the wave
//              folder, the report page of each recording painted into a JPG,
//              six forms in flight
//   bare       QNetworkAccessManager posts of the same bodies (the same text
//              parts, the wave file and the page image the run wrote), six
//              in flight, read from memory: what the network costs
//   paint      the page images alone, painted and written as the run does,
//              on one thread: the work the bare posts do not do
//
// and the files open in the process at the peak of each run (counted in
// /proc/self/fd every few milliseconds), for a device of 100 recordings and
// one of --count (1000) recordings: bounded, not growing with the count.
//
// usage: upload-benchmark [--count N]

#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "catalogue/fontsubstitutions.h"
#include "app/base/singletons.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "model/records.h"
#include "device/devicefiles.h"
#include "device/ecgwavefile.h"
#include "report/reportrenderer.h"
#include "samplemonitorbuilder.h"
#include "upload/deviceuploadhelper.h"
#include "upload/halvienuploadbase.h"
#include "upload/uploadinput.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Counts the process's open descriptors as the entries of /proc/self/fd. QDir::System is needed
// because the links for sockets and pipes point at no file, and they would be left out otherwise.
int openFiles()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
        .size();
}

// Samples the open files while it lives.
class PeakFiles
{
public:
    // Starts from the count at construction, then samples every 5 ms. The timer fires only while
    // an event loop runs on this thread, so the peak covers the loop.exec() that follows, and
    // sampling ends when the object goes out of scope.
    PeakFiles()
    {
        m_peak = openFiles();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { m_peak = qMax(m_peak, openFiles()); });
        m_timer.start();
    }
    int peak() const { return m_peak; }

private:
    QTimer m_timer;
    int m_peak = 0;
};

// Registers a model-19 device and writes count ECG wave files of 30 s each, 10 minutes apart from
// 2019-01-01 08:00, with heart rate 55 + i % 50 (i = 60 gives 65, cycling 55 to 104). Returns each
// file's name as its key, or an empty list as soon as a file cannot be written, which main catches
// by comparing sizes. Both devices draw from the same builder, so their strips follow on in one
// seeded sequence.
QStringList addDevice(const QString& sn, int count, SampleMonitorBuilder& builder)
{
    DeviceRecord d;
    // Zeroed first, so the serial keeps its trailing zero bytes and every unset field reads as
    // zero.
    std::memset(&d, 0, sizeof d);
    d.hwMajor = 19;
    const QByteArray serial = sn.toLatin1();
    std::memcpy(d.sn, serial.constData(), size_t(serial.size()));
    DbOperator::instance()->insertDevice(d);

    const QString folder = DeviceFiles::waveFolder(AppConfig::instance()->dataDir(), sn, FUNC_ECG);
    QDir().mkpath(folder);
    QVector<EcgRecord> records;
    QStringList keys;
    const QDateTime start(QDate(2019, 1, 1), QTime(8, 0, 0));
    for (int i = 0; i < count; ++i) {
        const QDateTime when = start.addSecs(qint64(i) * 600);
        EcgRecord r;
        std::memset(&r, 0, sizeof r);
        r.dt = DevDateTime {qint16(when.date().year()), qint8(when.date().month()), qint8(when.date().day()),
                            qint8(when.time().hour()), qint8(when.time().minute()), qint8(when.time().second())};
        r.way = 1;
        records << r;
        // The file name comes from the same time stamp that goes into the database, so the upload
        // finds each wave file from its record.
        const QString key = DeviceFiles::checkTime(r.dt);
        keys << key;
        QFile f(folder + QLatin1Char('/') + key);
        if (!f.open(QIODevice::WriteOnly) || f.write(builder.ecgWaveFile(30, 55 + i % 50)) < 0)
            return {};
    }
    DbOperator::instance()->insertEcg(sn, records);
    return keys;
}

// ms is the wall time of the run and code its result: for bare posts it is the number of failed
// replies, and it stays -1 if nothing sets it. peakFiles is the highest sampled count, and before
// is the count just before timing started.
struct RunResult {
    qint64 ms = 0;
    int code = -1;
    int peakFiles = 0;
    int before = 0;
};

// Runs the helper on its own thread while this thread waits in a local event loop for
// uploadFinish, sampling open files all the while.
RunResult deviceRun(const QString& sn)
{
    RunResult result;
    QThread worker;
    worker.start();
    auto* run = new DeviceUploadHelper;
    // The helper is created without a parent so it can be moved. Once moved, it is deleted on the
    // worker thread when that thread finishes.
    run->moveToThread(&worker);
    QObject::connect(&worker, &QThread::finished, run, &QObject::deleteLater);
    QEventLoop loop;
    QObject::connect(run, &UploadBase::uploadFinish, &loop, &QEventLoop::quit);
    result.before = openFiles();
    PeakFiles peak;
    QElapsedTimer clock;
    clock.start();
    // Queued, so startUpload runs on the worker thread and not on this one.
    QMetaObject::invokeMethod(run, "startUpload", Qt::QueuedConnection,
                              Q_ARG(void*, new DeviceUploadInput {sn}));
    loop.exec();
    result.ms = clock.elapsed();
    result.peakFiles = peak.peak();
    QString text;
    // Read before the worker is told to quit, while the helper still exists.
    run->getResult(result.code, text);
    // Quits the worker and waits for it before returning, since a QThread must not be destroyed
    // while its thread still runs.
    worker.quit();
    worker.wait();
    return result;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty body rather than an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void addText(QHttpMultiPart* form, const char* name, const QString& value)
{
    UploadBase::addTextPart(form, QString::fromLatin1(name), value);
}

void addBytes(QHttpMultiPart* form, const QString& name, const QString& fileName, const QByteArray& bytes)
{
    QHttpPart part;
    // The disposition carries the field name and the file name unquoted, as they reach the server.
    part.setRawHeader("Content-Disposition",
                      QStringLiteral("form-data;filename=%1;name=%2").arg(fileName, name).toUtf8());
    part.setBody(bytes);
    form->append(part);
}

// The body the run sent for one recording, from the files it left.
QHttpMultiPart* bareBody(const QString& sn, const QString& folder, const QString& key)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const QByteArray wave = readAll(folder + QLatin1Char('/') + key);
    EcgWaveHeader h;
    QVector<qint16> samples;
    // Heart rate, QRS, QT, QTc and the result text come from the header parsed out of the wave
    // file itself.
    parseEcgWave(wave, h, samples);
    // The key is read as fixed digits for year, month, day, hour, minute and second:
    // 20190101081000 gives DateM 2019/01/01 and TimeM 08:10:00.
    const QString date = key.left(4) + QLatin1Char('/') + key.mid(4, 2) + QLatin1Char('/') + key.mid(6, 2);
    const QString time = key.mid(8, 2) + QLatin1Char(':') + key.mid(10, 2) + QLatin1Char(':') + key.mid(12, 2);
    addText(form, "UserId", AppConfig::instance()->userid());
    addText(form, "Password", AppConfig::instance()->pwd());
    addText(form, "Measurement", QStringLiteral("2"));
    addText(form, "DateM", date);
    addText(form, "TimeM", time);
    addText(form, "SerialNo", sn);
    addText(form, "ECGLead", QStringLiteral("1"));
    addText(form, "HartRate", QString::number(h.hr));
    addText(form, "QRS", QString::number(h.qrs));
    addText(form, "QT", QString::number(h.qt));
    addText(form, "QTc", QString::number(h.qtc));
    addText(form, "ECGResult", CheckHelper::ecgResultTexts(h.result, 2).join(QLatin1Char(',')));
    addBytes(form, QStringLiteral("ECGRaw"), key, wave);
    const QString image = key + QStringLiteral("_1.jpg");
    // The page image is the JPG the device run left beside the wave file, so barePosts must run
    // after that run.
    addBytes(form, QStringLiteral("ECGImage"), image, readAll(folder + QLatin1Char('/') + image));
    return form;
}

RunResult barePosts(const QString& sn, const QStringList& keys, const QUrl& url)
{
    RunResult result;
    const QString folder = DeviceFiles::waveFolder(AppConfig::instance()->dataDir(), sn, FUNC_ECG);
    QNetworkAccessManager network;
    QEventLoop loop;
    int next = 0;
    int finished = 0;
    int failed = 0;
    // Builds the body for the next key and posts it. The form is parented to its reply, so both go
    // when the reply is deleted.
    auto postNext = [&]() {
        QHttpMultiPart* form = bareBody(sn, folder, keys.at(next++));
        QNetworkReply* reply = network.post(QNetworkRequest(url), form);
        form->setParent(reply);
    };
    // Each finished reply counts once, failed or not. While keys remain, one more post starts, so
    // kFormsInFlight stay outstanding until the tail. The loop quits once every key has had a
    // reply.
    QObject::connect(&network, &QNetworkAccessManager::finished, [&](QNetworkReply* reply) {
        if (reply->error() != QNetworkReply::NoError)
            ++failed;
        reply->deleteLater();
        if (++finished == keys.size())
            loop.quit();
        else if (next < keys.size())
            postNext();
    });
    result.before = openFiles();
    PeakFiles peak;
    QElapsedTimer clock;
    clock.start();
    // Starts the first kFormsInFlight posts, or fewer if there are fewer keys; the finished
    // handler starts the rest.
    for (int i = 0; i < DeviceUploadHelper::kFormsInFlight && next < keys.size(); ++i)
        postNext();
    loop.exec();
    result.ms = clock.elapsed();
    result.peakFiles = peak.peak();
    // For bare posts the code is the count of failed replies, so 0 means every post succeeded.
    result.code = failed;
    return result;
}

// Paints the upload images of each recording on this thread, reading its wave file included, and
// returns the total milliseconds.
qint64 paintOnly(const QString& sn, const QStringList& keys, const QString& scratch)
{
    const QString folder = DeviceFiles::waveFolder(AppConfig::instance()->dataDir(), sn, FUNC_ECG);
    UserInfo patient;
    QElapsedTimer clock;
    clock.start();
    for (const QString& key : keys) {
        EcgWaveHeader h;
        QVector<qint16> samples;
        readEcgWaveFile(folder + QLatin1Char('/') + key, h, samples);
        EcgRecord r;
        std::memset(&r, 0, sizeof r);
        // The time is rebuilt from the key's digits, with the seconds left at 0.
        r.dt = DevDateTime {qint16(key.left(4).toInt()), qint8(key.mid(4, 2).toInt()), qint8(key.mid(6, 2).toInt()),
                            qint8(key.mid(8, 2).toInt()), qint8(key.mid(10, 2).toInt()), 0};
        r.way = 1;
        ReportData data;
        data.checkType = FUNC_ECG;
        data.record = &r;
        data.result = &h;
        data.samples = samples.constData();
        data.sampleCount = samples.size();
        data.user = &patient;
        data.deviceSn = sn;
        data.deviceModel = 19;
        // Writes into the scratch folder, so the JPGs that the bare posts read from the wave
        // folder stay as the run wrote them.
        ReportRenderer::renderUploadImages(data, scratch);
    }
    return clock.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/upload-benchmark-XXXXXX"));
    if (!home.isValid())
        return 1;
    const QByteArray h = home.path().toLocal8Bit();
    // The home and XDG paths are set before QApplication exists, so configuration and data paths
    // resolve inside the temporary folder. That folder is removed when home goes out of scope.
    qputenv("HOME", h);
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    // offscreen is the default, so no display is needed; a platform that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("upload-benchmark"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption countOption(QStringLiteral("count"), QStringLiteral("Recordings of the large device."),
                                   QStringLiteral("N"), QStringLiteral("1000"));
    parser.addOption(countOption);
    parser.process(app);
    // Any value that is not a positive number, such as 0 or "abc", gives one recording.
    const int count = qMax(1, parser.value(countOption).toInt());
    halvienInitResources();
    halvienInstallFontSubstitutions();
    // Quiet: the run logs a line per measurement otherwise.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        // Warnings and above still reach stderr; debug and info messages are dropped.
        if (type >= QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        std::fprintf(stderr, "python3 is needed for the loopback server\n");
        // A distinct exit code for a missing interpreter, apart from the 1 used for failed runs.
        return 77;
    }
    QProcess server;
    // Port 0 lets the server pick a free port, which it reports on its first output line.
    server.start(python, {QStringLiteral(HALVIEN_UPLOAD_SERVER_SCRIPT), QStringLiteral("--port"), QStringLiteral("0")});
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(15000)) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    const QByteArray first = server.readLine().trimmed();
    // The port is taken from the first line, from its sixth byte on, and the URL always points at
    // 127.0.0.1.
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(first.mid(5))));

    // The data folder, server URL and credentials are set before the database opens and before any
    // recording is written, since addDevice places its files under dataDir.
    AppConfig* config = AppConfig::instance();
    config->setDataDir(home.path() + QStringLiteral("/data"));
    QDir().mkpath(config->dataDir());
    config->setUrl(url.toString());
    config->setUserid(QStringLiteral("bench-user"));
    config->setPwd(QStringLiteral("bench-password"));
    DbOperator::instance()->openDatabase();

    std::printf("writing %d + 100 ECG recordings of 30 s...\n", count);
    std::fflush(stdout);
    SampleMonitorBuilder builder(11);
    const QString small = QStringLiteral("BENCH0100");
    const QString large = QStringLiteral("BENCH1000");
    const QStringList smallKeys = addDevice(small, 100, builder);
    const QStringList keys = addDevice(large, count, builder);
    if (keys.size() != count || smallKeys.size() != 100) {
        std::fprintf(stderr, "could not write the recordings\n");
        return 1;
    }

    // The order matters: the two device runs write the page JPGs that the bare posts then read,
    // and painting alone comes last.
    const RunResult smallRun = deviceRun(small);
    const RunResult run = deviceRun(large);
    const RunResult bare = barePosts(large, keys, url);
    QDir().mkpath(home.path() + QStringLiteral("/scratch"));
    const qint64 paint = paintOnly(large, keys, home.path() + QStringLiteral("/scratch"));

    qint64 bodyBytes = 0;
    const QString folder = DeviceFiles::waveFolder(config->dataDir(), large, FUNC_ECG);
    // For each recording of the large device, the posted bytes are its wave file plus its first
    // page image.
    for (const QString& key : keys)
        bodyBytes += QFileInfo(folder + QLatin1Char('/') + key).size()
                     + QFileInfo(folder + QLatin1Char('/') + key + QStringLiteral("_1.jpg")).size();

    std::printf("\n%d ECG recordings, %.0f MB of files posted\n", count, bodyBytes / 1e6);
    std::printf("  device run              %8.1f s   (code %d)\n", run.ms / 1000.0, run.code);
    std::printf("  bare posts, same bodies %8.1f s   (%d failed)\n", bare.ms / 1000.0, bare.code);
    // The bare time is held at 1 ms or more so the division stays defined.
    std::printf("  ratio                   %8.2f\n", double(run.ms) / qMax<qint64>(1, bare.ms));
    std::printf("  painting the pages alone%8.1f s   (%.0f ms a page, one thread)\n", paint / 1000.0,
                double(paint) / count);
    std::printf("\nopen files at the peak (before the run)\n");
    std::printf("  device run, 100         %5d (%d)\n", smallRun.peakFiles, smallRun.before);
    std::printf("  device run, %-4d        %5d (%d)\n", count, run.peakFiles, run.before);
    std::printf("  bare posts, %-4d        %5d (%d)\n", count, bare.peakFiles, bare.before);

    server.kill();
    server.waitForFinished(5000);
    halvienDestroySingletons();
    // Exits 0 only when both device runs returned 0 and no bare post failed.
    return (run.code == 0 && smallRun.code == 0 && bare.code == 0) ? 0 : 1;
}
