// How upload runs end against a real HTTP server on 127.0.0.1: the result
// codes and texts of a single run for each kind of answer, the time limit,
// cancelling, the progress, and whole-device runs with some or all
// requests failing, with the open files kept few.
#include "testmain.h"

#include "uploadfixture.h"
#include "uploadtestserver.h"

#include "upload/deviceuploadhelper.h"
#include "upload/singleuploadhelper.h"
#include "upload/uploadinput.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

using namespace uploadfixture;

namespace {

const DevDateTime kWhen = dateTime(2016, 3, 1, 8, 5, 9);
const char kKey[] = "20160301080509";

// Open file descriptors of this process; -1 where /proc is not there.
int openFiles()
{
    QDir fds(QStringLiteral("/proc/self/fd"));
    if (!fds.exists())
        return -1;
    return fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

// A device with count ECG recordings, a minute apart, each with its wave.
QString deviceWithEcgs(int count)
{
    const QString sn = freshSerial("DEV");
    addDevice(sn, 19);
    const QByteArray wave = waveBytes(header(10));
    for (int i = 0; i < count; ++i)
        addEcg(sn, FUNC_ECG, dateTime(2017, 5, 1 + i / 600, 8 + (i / 60) % 10, i % 60, 0), 1, &wave);
    return sn;
}

struct Run {
    int code = -1;
    QString text;
    QVector<QPair<int, int>> progress;
    qint64 ms = 0;
};

} // namespace

class TestUploadRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void singleRunAnswers_data();
    void singleRunAnswers();
    void singleRunCancelled();
    void errorTextHidesUrlPassword_data();
    void errorTextHidesUrlPassword();
    void singleRunFakeProgress();

    void deviceRun_data();
    void deviceRun();
    void deviceRunWithUnsendableForm();
    void deviceRunCancelled();
    void deviceRunKeepsFewFilesOpen();

private:
    Run runSingle(const QString& path, int timeoutMs, int cancelAfterMs = -1);
    Run runDevice(const QString& sn, const QString& path, int cancelAtProgress = -1);

    UploadTestServer m_server;
    QString m_ecgSn;
};

void TestUploadRuns::initTestCase()
{
    if (UploadTestServer::python().isEmpty())
        QSKIP("python3 is not installed");
    QString why;
    QVERIFY2(m_server.start(&why), qPrintable(why));
    AppConfig::instance()->setUserid(QStringLiteral("user-7"));
    AppConfig::instance()->setPwd(QStringLiteral("secret"));
    QVERIFY(DbOperator::instance()->openDatabase());
    m_ecgSn = freshSerial("ONE");
    addDevice(m_ecgSn, 19);
    const QByteArray wave = waveBytes(header(10));
    addEcg(m_ecgSn, FUNC_ECG, kWhen, 1, &wave);
}

Run TestUploadRuns::runSingle(const QString& path, int timeoutMs, int cancelAfterMs)
{
    AppConfig::instance()->setUrl(m_server.url(path).toString());
    Run result;
    SingleUploadHelper run;
    run.setTransferTimeout(timeoutMs);
    QSignalSpy finished(&run, &UploadBase::uploadFinish);
    connect(&run, &UploadBase::uploadProgress, this,
            [&result](int value, int max) { result.progress.append({value, max}); });
    if (cancelAfterMs >= 0)
        QTimer::singleShot(cancelAfterMs, &run, [&run]() { run.setCancel(true); });
    QElapsedTimer clock;
    clock.start();
    run.startUpload(new SingleUploadInput {FUNC_ECG, m_ecgSn, kKey, ReportSnapshot()});
    if (finished.isEmpty())
        finished.wait(60000);
    result.ms = clock.elapsed();
    if (finished.size() == 1)
        run.getResult(result.code, result.text);
    return result;
}

Run TestUploadRuns::runDevice(const QString& sn, const QString& path, int cancelAtProgress)
{
    AppConfig::instance()->setUrl(m_server.url(path).toString());
    Run result;
    DeviceUploadHelper run;
    QSignalSpy finished(&run, &UploadBase::uploadFinish);
    connect(&run, &UploadBase::uploadProgress, this, [&](int value, int max) {
        result.progress.append({value, max});
        if (cancelAtProgress >= 0 && value >= cancelAtProgress)
            run.setCancel(true);
    });
    run.startUpload(new DeviceUploadInput {sn});
    if (finished.isEmpty())
        finished.wait(120000);
    if (finished.size() == 1)
        run.getResult(result.code, result.text);
    return result;
}

void TestUploadRuns::singleRunAnswers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text"); // exact, or the start of it after "Error: "

    QTest::newRow("200") << "/" << 20000 << 0 << "Data upload completed.";
    QTest::newRow("401") << "/status/401" << 20000 << 5 << "The User ID or Password is incorrect.";
    QTest::newRow("503") << "/status/503" << 20000 << 6 << "Under maintenance.";
    QTest::newRow("501") << "/status/501" << 20000 << 6 << "Under maintenance.";
    QTest::newRow("500") << "/status/500" << 20000 << 256 << "Error: ";
    QTest::newRow("404") << "/status/404" << 20000 << 256 << "Error: ";
    // A redirect is not followed: nothing was uploaded.
    QTest::newRow("302 is no success") << "/status/302" << 20000 << 256 << "Error: the server replied 302";
    QTest::newRow("closed unanswered") << "/close" << 20000 << 256 << "Error: ";
    QTest::newRow("slow but in time") << "/slow/2" << 20000 << 0 << "Data upload completed.";
    // Accepted and never answered: the time limit ends the run.
    QTest::newRow("never answers") << "/hang" << 1500 << 256 << "Error: ";
}

void TestUploadRuns::singleRunAnswers()
{
    QFETCH(QString, path);
    QFETCH(int, timeoutMs);
    QFETCH(int, code);
    QFETCH(QString, text);

    const Run r = runSingle(path, timeoutMs);
    QCOMPARE(r.code, code);
    if (code == 256) {
        QVERIFY2(r.text.startsWith(text) && r.text.size() > text.size(), qPrintable(r.text));
    } else {
        QCOMPARE(r.text, text);
    }
    QVERIFY(!r.progress.isEmpty());
    QCOMPARE(r.progress.last(), qMakePair(100, 100));
    if (path == "/hang")
        QVERIFY2(r.ms < 15000, "the time limit ends the run");
}

// Closing the dialog of a hanging upload aborts the request: the run ends at
// once, without a message.
void TestUploadRuns::singleRunCancelled()
{
    const Run r = runSingle("/hang", 0, 800);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.text, QString());
    QVERIFY2(r.ms < 10000, qPrintable(QString::number(r.ms)));
}

void TestUploadRuns::errorTextHidesUrlPassword_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("server error") << "/status/500";
    QTest::newRow("closed") << "/close";
}

// A password typed into the URL stays out of the message and the log.
void TestUploadRuns::errorTextHidesUrlPassword()
{
    QFETCH(QString, path);
    QUrl url = m_server.url(path);
    url.setUserName("account");
    url.setPassword("Secret-In-Url");
    AppConfig::instance()->setUrl(url.toString());
    QStringList log;
    static QStringList* s_log = nullptr;
    s_log = &log;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { *s_log << msg; });
    SingleUploadHelper run;
    QSignalSpy finished(&run, &UploadBase::uploadFinish);
    run.startUpload(new SingleUploadInput {FUNC_ECG, m_ecgSn, kKey, ReportSnapshot()});
    const bool ended = finished.size() == 1 || finished.wait(30000);
    qInstallMessageHandler(previous);
    QVERIFY(ended);
    int code = -1;
    QString text;
    run.getResult(code, text);
    QCOMPARE(code, 256);
    QVERIFY2(!text.contains("Secret-In-Url"), qPrintable(text));
    QVERIFY(!log.isEmpty());
    for (const QString& line : qAsConst(log))
        QVERIFY2(!line.contains("Secret-In-Url"), qPrintable(line));
}

// The bar goes up 4 a second and stops at 100 until the answer arrives.
void TestUploadRuns::singleRunFakeProgress()
{
    AppConfig::instance()->setUrl(m_server.url("/hang").toString());
    SingleUploadHelper run;
    run.setTransferTimeout(0);
    QVector<int> values;
    connect(&run, &UploadBase::uploadProgress, this, [&](int value, int max) {
        QCOMPARE(max, 100);
        values << value;
    });
    QSignalSpy finished(&run, &UploadBase::uploadFinish);
    run.startUpload(new SingleUploadInput {FUNC_ECG, m_ecgSn, kKey, ReportSnapshot()});
    auto* timer = run.findChild<QTimer*>();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(timer->isActive());
    QVERIFY(values.isEmpty());
    // A 30-second upload: the timer's ticks, without waiting for them.
    for (int tick = 0; tick < 30; ++tick)
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(values.size(), 25);
    QCOMPARE(values.first(), 4);
    QCOMPARE(values.last(), 100);
    QVERIFY(finished.isEmpty());

    run.setCancel(true);
    QVERIFY(finished.wait(10000));
    QVERIFY(!timer->isActive());
}

void TestUploadRuns::deviceRun_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("requests");

    QTest::newRow("all sent") << "/" << 0 << "Data upload completed." << 3;
    QTest::newRow("one of three fails") << "/seq/200,500,200" << 3 << "Some data upload failed." << 3;
    QTest::newRow("one closed unanswered") << "/seq/200,200,close" << 3 << "Some data upload failed." << 3;
    QTest::newRow("all fail") << "/status/503" << 4 << "Data upload failed." << 3;
    QTest::newRow("redirects upload nothing") << "/status/301" << 4 << "Data upload failed." << 3;
}

// Three measurements of three types; the bar ends at 6 of 6.
void TestUploadRuns::deviceRun()
{
    QFETCH(QString, path);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, requests);

    const QString sn = freshSerial("MIX");
    addDevice(sn, 19);
    const QByteArray wave = waveBytes(header(10));
    addEcg(sn, FUNC_ECG, kWhen, 1, &wave);
    // A flow id names one measurement of any type: each its own time.
    auto slm = zeroed<SlmRecord>(dateTime(2016, 3, 2, 22, 0, 0));
    slm.totalTime = 600;
    DbOperator::instance()->insertSlm(sn, {slm});
    QVERIFY(writeFile(folder(sn, FUNC_SLM) + "/20160302220000", QByteArray(600, char(95))));
    auto oxi = zeroed<OxiRecord>(dateTime(2016, 3, 3, 9, 0, 0)); // never uploaded
    DbOperator::instance()->insertOxi(sn, {oxi});
    const UserInfo u = user(sn, "Spot", 0, QDate(1980, 1, 1), 170, 700);
    auto spot = zeroed<SpotCheckRecord>(dateTime(2016, 3, 4, 9, 0, 0));
    spot.checkFunc = 4;
    DbOperator::instance()->insertSpotCheck(sn, u.userid, {spot});

    m_server.clear();
    const Run r = runDevice(sn, path);
    QCOMPARE(r.code, code);
    QCOMPARE(r.text, text);
    QVERIFY(m_server.requestCount() >= requests);
    QCOMPARE(r.progress.first(), qMakePair(0, 6));
    QCOMPARE(r.progress.last(), qMakePair(6, 6));
    for (int i = 1; i < r.progress.size(); ++i)
        QVERIFY(r.progress.at(i).first >= r.progress.at(i - 1).first);
    // The ECG, the Spot Check and the night; requests run side by side, so
    // they arrive in any order.
    QStringList measurements;
    for (const UploadTestServer::Request& q : m_server.requests()) {
        if (!measurements.contains(q.text("Measurement")))
            measurements << q.text("Measurement");
    }
    measurements.sort();
    QCOMPARE(measurements, QStringList({"2", "3", "4"}));
    // The report images, painted ahead of the posts, are the files left in
    // the wave folders.
    for (const UploadTestServer::Request& q : m_server.requests()) {
        const QString measurement = q.text("Measurement");
        const QString image = measurement == "2"   ? folder(sn, FUNC_ECG) + "/20160301080509_1.jpg"
                              : measurement == "4" ? folder(sn, FUNC_SLM) + "/20160302220000.jpg"
                                                   : QString();
        if (image.isEmpty()) {
            QVERIFY(!q.part("ECGImage"));
            continue;
        }
        QVERIFY2(q.part("ECGImage"), qPrintable(measurement));
        QFile file(image);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(q.part("ECGImage")->data, file.readAll());
    }
}

// A measurement whose file cannot be read is not posted without it and
// counts as failed; the others go up.
void TestUploadRuns::deviceRunWithUnsendableForm()
{
    const QString sn = deviceWithEcgs(4);
    const QString dir = folder(sn, FUNC_ECG);
    const QStringList waves = QDir(dir).entryList(QDir::Files, QDir::Name);
    QCOMPARE(waves.size(), 4);
    // One wave that cannot be read, one page image that cannot be written.
    QVERIFY(QFile::remove(dir + "/" + waves.at(1)));
    QVERIFY(QDir().mkpath(dir + "/" + waves.at(1)));
    QVERIFY(QDir().mkpath(dir + "/" + waves.at(2) + "_1.jpg"));

    m_server.clear();
    const Run r = runDevice(sn, "/");
    QCOMPARE(r.code, 3);
    QCOMPARE(r.text, QStringLiteral("Some data upload failed."));
    QCOMPARE(m_server.requestCount(), 2);
    QCOMPARE(r.progress.last(), qMakePair(8, 8));

    const Run none = runDevice(freshSerial("EMPTY"), "/");
    QCOMPARE(none.code, 1);
    QCOMPARE(none.text, QStringLiteral("No data found."));
    QVERIFY(none.progress.isEmpty());
}

// Cancel stops the posting and aborts what is in flight; the run ends with
// code 2 and no text, having posted only the first few.
void TestUploadRuns::deviceRunCancelled()
{
    const QString sn = deviceWithEcgs(20);
    m_server.clear();
    const Run r = runDevice(sn, "/slow/30", 1);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.text, QString());
    QVERIFY2(m_server.requestCount() <= DeviceUploadHelper::kFormsInFlight,
             qPrintable(QString::number(m_server.requestCount())));

    // Cancelled before it starts: nothing is posted.
    m_server.clear();
    AppConfig::instance()->setUrl(m_server.url("/").toString());
    DeviceUploadHelper early;
    QSignalSpy finished(&early, &UploadBase::uploadFinish);
    early.setCancel(true);
    early.startUpload(new DeviceUploadInput {sn});
    QVERIFY(finished.size() == 1 || finished.wait(10000));
    int code = -1;
    QString text;
    early.getResult(code, text);
    QCOMPARE(code, 2);
    QCOMPARE(m_server.requestCount(), 0);
}

// Forms hold their files open until their reply: a run of many measurements
// keeps only a few forms, and so a few files, open at a time.
void TestUploadRuns::deviceRunKeepsFewFilesOpen()
{
    if (openFiles() < 0)
        QSKIP("no /proc/self/fd here");
    const int measurements = 60;
    const QString sn = deviceWithEcgs(measurements);
    AppConfig::instance()->setUrl(m_server.url("/slow/0.05").toString());
    DeviceUploadHelper run;
    const int before = openFiles();
    int peak = before;
    connect(&run, &UploadBase::uploadProgress, this, [&](int, int) { peak = qMax(peak, openFiles()); });
    QSignalSpy finished(&run, &UploadBase::uploadFinish);
    run.startUpload(new DeviceUploadInput {sn});
    QVERIFY(finished.size() == 1 || finished.wait(120000));
    int code = -1;
    QString text;
    run.getResult(code, text);
    QCOMPARE(code, 0);
    QCOMPARE(run.postedCount(), measurements);
    // Six forms in flight, each with its wave and its page image, and six
    // connections: far fewer than the 120 files of 60 forms.
    const int bound = 40;
    QVERIFY2(peak - before <= bound, qPrintable(QStringLiteral("%1 more files open").arg(peak - before)));
    QCOMPARE(run.peakFormsInFlight(), DeviceUploadHelper::kFormsInFlight);
}

HALVIEN_TEST_MAIN(TestUploadRuns)
#include "tst_uploadruns.moc"
