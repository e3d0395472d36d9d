// The upload dialog and the buttons that open it: the run in the worker
// thread, the bar, the closing message, the close request refused while the
// run works, the account check, and the main window's Share button, against
// the loopback server of tools/upload-server.
#include "testmain.h"

#include "messageboxanswerer.h"
#include "uploadfixture.h"
#include "uploadtestserver.h"

#include "browser/mainwindow.h"
#include "report/reportdata.h"
#include "report/slmreportdata.h"
#include "upload/deviceuploadhelper.h"
#include "upload/ui/uploaddlg.h"

#include <QGridLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTranslator>

using namespace uploadfixture;

namespace {

// Gathers every top-level UploadDlg, so cases can check that none or exactly one opened, and
// cleanup can delete any left behind.
QVector<UploadDlg*> openDialogs()
{
    QVector<UploadDlg*> list;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<UploadDlg*>(w))
            list << d;
    }
    return list;
}

// Adds a model 19 device under a fresh serial with count ECG records one minute apart, all sharing
// one 10 s wave; the first record's time is the key that singleRun and closeRefusedWhileBusy pass.
QString deviceWithEcgs(int count)
{
    const QString sn = freshSerial("DLG");
    addDevice(sn, 19);
    const QByteArray wave = waveBytes(header(10));
    for (int i = 0; i < count; ++i)
        addEcg(sn, FUNC_ECG, dateTime(2018, 6, 1, 9, i, 0), 1, &wave);
    return sn;
}

} // namespace

// One loopback server serves every case; init points the account at its root path and empties its
// request list before each case.
class TestUploadDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void singleRun_data();
    void singleRun();
    void deviceRunEndsWithFullBar();
    void closeRefusedWhileBusy_data();
    void closeRefusedWhileBusy();
    void accountIncomplete_data();
    void accountIncomplete();
    void viewerShare();
    void mainWindowShare();
    void japaneseTexts();

private:
    void setAccount(const QString& path);

    UploadTestServer m_server;
};

void TestUploadDlg::initTestCase()
{
    // Without python3 the loopback server cannot run, so every case is skipped.
    if (UploadTestServer::python().isEmpty())
        QSKIP("python3 is not installed");
    QString why;
    QVERIFY2(m_server.start(&why), qPrintable(why));
    AppConfig::instance()->setFirstStart(false);
    QVERIFY(DbOperator::instance()->openDatabase());
}

void TestUploadDlg::init()
{
    setAccount("/");
    // Requests that an earlier case cut off may still be reaching the
    // server; a case counts only its own.
    for (int last = -1; last != m_server.requestCount();) {
        // last starts at -1, so the loop waits at least once; it ends only after a 250 ms wait in
        // which the count did not move.
        last = m_server.requestCount();
        QTest::qWait(250);
    }
    // Cleared only once the count has settled, so the requests counted later are this case's own.
    m_server.clear();
}

void TestUploadDlg::cleanup()
{
    // A failed case may leave its dialog; the next one starts without.
    for (UploadDlg* d : openDialogs())
        delete d;
}

void TestUploadDlg::setAccount(const QString& path)
{
    AppConfig* config = AppConfig::instance();
    // The path in the URL picks how the server answers; as singleRun_data shows, /status/401 ends
    // a run with code 5, /status/503 with code 6, and /hang runs into the transfer timeout.
    config->setUrl(m_server.url(path).toString());
    config->setUserid("user-7");
    config->setPwd("secret");
}

void TestUploadDlg::layout()
{
    UploadDlg dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("UploadDlg"));
    QCOMPARE(dialog.size(), QSize(400, 95));
    QCOMPARE(dialog.font().family(), QStringLiteral("Microsoft JhengHei UI"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Upload"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    auto* bar = dialog.findChild<QProgressBar*>("progressBar");
    QVERIFY(bar);
    QCOMPARE(bar->minimum(), 0);
    // An idle dialog's bar runs from 0 to 1 and stands at 0; a run sets its own range, as the 6 of
    // 6 in deviceRunEndsWithFullBar shows.
    QCOMPARE(bar->maximum(), 1);
    QCOMPARE(bar->value(), 0);
    QVERIFY(qobject_cast<QGridLayout*>(dialog.layout()));
    QCOMPARE(dialog.state(), UploadDlg::State::Idle);
    // Nothing runs: it closes.
    dialog.show();
    // With no run going, the close is accepted.
    QVERIFY(dialog.close());
}

void TestUploadDlg::singleRun_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("done") << "/" << 20000 << 0 << "Data upload completed.";
    QTest::newRow("bad account") << "/status/401" << 20000 << 5 << "The User ID or Password is incorrect.";
    QTest::newRow("maintenance") << "/status/503" << 20000 << 6 << "Under maintenance.";
    // The /hang row lowers the transfer timeout to 1000 ms, so the request is cut off and the run
    // ends with code 256 and the cancel error text.
    QTest::newRow("no answer in time") << "/hang" << 1000 << 256 << "Error: Operation canceled";
}

// One measurement in the dialog's worker thread; the dialog shows the
// outcome and deletes itself.
void TestUploadDlg::singleRun()
{
    QFETCH(QString, path);
    QFETCH(int, timeoutMs);
    QFETCH(int, code);
    QFETCH(QString, message);

    const QString sn = deviceWithEcgs(1);
    setAccount(path);
    MessageBoxAnswerer ok(QMessageBox::Ok);
    QPointer<UploadDlg> dialog = new UploadDlg;
    // Set before the run, so the dialog deletes itself once the closing message is answered and
    // the QPointer turns null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setTransferTimeout(timeoutMs);
    QSignalSpy ended(dialog.data(), &UploadDlg::runEnded);
    dialog->show();
    dialog->startSingleUpload(FUNC_ECG, sn, "20180601090000");
    // Checked right after the start: the run works in its worker thread, so it is not finished
    // inside startSingleUpload.
    QVERIFY(dialog->isBusy());
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.at(0).at(0).toInt(), code);
    QCOMPARE(ok.texts, QStringList {message});
    QTRY_VERIFY(dialog.isNull());
}

void TestUploadDlg::deviceRunEndsWithFullBar()
{
    const QString sn = deviceWithEcgs(3);
    MessageBoxAnswerer ok(QMessageBox::Ok);
    // shareDevice starts the device run itself and returns the dialog, or null when it refuses, as
    // accountIncomplete shows.
    auto* dialog = UploadDlg::shareDevice(nullptr, sn);
    QVERIFY(dialog);
    // The dialog deletes itself at the end, so after the wait only the QPointer is looked at,
    // never the raw pointer.
    QPointer<UploadDlg> guard = dialog;
    auto* bar = dialog->findChild<QProgressBar*>("progressBar");
    QPair<int, int> atEnd;
    // The bar is read in the runEnded slot while the dialog still exists; with three records it
    // must stand full, at 6 of 6.
    connect(dialog, &UploadDlg::runEnded, this, [&]() { atEnd = {bar->value(), bar->maximum()}; });
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 60000);
    QCOMPARE(atEnd, qMakePair(6, 6));
    QCOMPARE(ok.texts, QStringList {"Data upload completed."});
}

void TestUploadDlg::closeRefusedWhileBusy_data()
{
    QTest::addColumn<bool>("device");
    QTest::addColumn<bool>("escape");

    QTest::newRow("device run, close button") << true << false;
    QTest::newRow("device run, Escape") << true << true;
    QTest::newRow("single run, close button") << false << false;
}

// While the run works the dialog stays; the request asks the run to stop,
// and once the requests in flight are back the dialog closes without a
// message.
void TestUploadDlg::closeRefusedWhileBusy()
{
    QFETCH(bool, device);
    QFETCH(bool, escape);

    // Twenty records keep a device run busy long enough to be cancelled; a single run has just the
    // one record.
    const QString sn = deviceWithEcgs(device ? 20 : 1);
    // /slow/30 slows the server's answers, so the run is still working when the close comes.
    setAccount("/slow/30");
    m_server.clear();
    MessageBoxAnswerer ok(QMessageBox::Ok);
    QPointer<UploadDlg> dialog = new UploadDlg;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QSignalSpy ended(dialog.data(), &UploadDlg::runEnded);
    if (device)
        dialog->startDeviceUpload(sn);
    else
        dialog->startSingleUpload(FUNC_ECG, sn, "20180601090000");
    // Waits for the first form to reach the server, so the run is surely busy when the close is
    // asked.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount() >= 1, 20000);

    if (escape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QVERIFY(!dialog->close());
    // The close was refused: the dialog is still there and shown, and it now cancels.
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->state(), UploadDlg::State::Cancelling);
    QVERIFY(ended.wait(15000));
    // A cancelled run ends with code 2 and shows no message.
    QCOMPARE(ended.at(0).at(0).toInt(), 2);
    QVERIFY(ok.texts.isEmpty());
    QTRY_VERIFY(dialog.isNull());
    // The server saw no more requests than DeviceUploadHelper::kFormsInFlight, the ones already in
    // flight when the cancel came.
    QVERIFY(m_server.requestCount() <= DeviceUploadHelper::kFormsInFlight);
}

void TestUploadDlg::accountIncomplete_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("URL") << "url";
    QTest::newRow("user id") << "userid";
    QTest::newRow("password") << "pwd";
}

void TestUploadDlg::accountIncomplete()
{
    QFETCH(QString, missing);
    const QString sn = deviceWithEcgs(1);
    AppConfig* config = AppConfig::instance();
    // Each row clears one of the three account settings; any one of them empty is enough for a
    // refusal.
    if (missing == "url")
        config->setUrl(QString());
    else if (missing == "userid")
        config->setUserid(QString());
    else
        config->setPwd(QString());
    m_server.clear();

    MessageBoxAnswerer ok(QMessageBox::Ok);
    // Both entry points refuse with the same message and return null, before any dialog opens or
    // any form is posted; shareMeasurement's refusal adds the second text.
    QVERIFY(!UploadDlg::shareDevice(nullptr, sn));
    QCOMPARE(ok.texts, QStringList {"Before upload data, set the URL, userid and password."});
    auto record = zeroed<EcgRecord>(dateTime(2018, 6, 1, 9, 0, 0));
    ReportData report;
    report.checkType = FUNC_ECG;
    report.record = &record;
    report.deviceSn = sn;
    QVERIFY(!UploadDlg::shareMeasurement(nullptr, report));
    QCOMPARE(ok.texts.size(), 2);
    QVERIFY(openDialogs().isEmpty());
    // A short wait gives a stray post time to arrive before the count is checked.
    QTest::qWait(200);
    QCOMPARE(m_server.requestCount(), 0);
}

// What a viewer calls with the report it shows.
void TestUploadDlg::viewerShare()
{
    const QString sn = freshSerial("VSLM");
    addDevice(sn, 19);
    // totalTime 7200 goes out as "2hour0minute0second", since 7200 is two times 3600.
    auto night = zeroed<SlmRecord>(dateTime(2018, 7, 1, 23, 0, 0));
    night.totalTime = 7200;
    DbOperator::instance()->insertSlm(sn, {night});
    const QString trendPath = folder(sn, FUNC_SLM) + "/20180701230000";
    // The stored trend file and the report's samples hold the same 7200 bytes; the report hands
    // over a count of 3600.
    QVERIFY(writeFile(trendPath, QByteArray(7200, char(96))));
    const QByteArray trend(7200, char(96));
    UserInfo patient;
    SlmReportData report;
    report.record = &night;
    report.samples = reinterpret_cast<const quint8*>(trend.constData());
    report.count = 3600;
    report.user = &patient;
    report.deviceSn = sn;

    m_server.clear();
    MessageBoxAnswerer ok(QMessageBox::Ok);
    // shareMeasurement returns a modal dialog that deletes itself when done; its run posts a
    // single form.
    QPointer<UploadDlg> dialog = UploadDlg::shareMeasurement(nullptr, report);
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
    QCOMPARE(ok.texts, QStringList {"Data upload completed."});
    const QVector<UploadTestServer::Request> requests = m_server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).text("Measurement"), QStringLiteral("4"));
    QCOMPARE(requests.at(0).text("SqO2RecordTime"), QStringLiteral("2hour0minute0second"));
    // The report pages go up under ECGImage, even for a sleep measurement.
    QVERIFY(requests.at(0).part("ECGImage"));
}

void TestUploadDlg::mainWindowShare()
{
    const QString sn = deviceWithEcgs(2);
    MainWindow window;
    window.show();
    auto* share = window.findChild<QPushButton*>("btnShare");
    QVERIFY(share);
    QVERIFY(share->isEnabled());
    QCOMPARE(share->toolTip(), QStringLiteral("Upload all data to the cloud."));
    QStandardItem* device = window.treeBuilder().deviceNode(sn);
    QVERIFY(device);
    // Selecting the device node makes its serial the window's current one, which Share then
    // uploads.
    window.onTreeSelectItemChanged(device->index(), QModelIndex());
    QCOMPARE(window.currentSn(), sn);

    // Without a password: the message, no dialog, no post.
    AppConfig::instance()->setPwd(QString());
    m_server.clear();
    {
        // This answerer ends with its block, so the texts checked after the second click are the
        // second run's alone.
        MessageBoxAnswerer ok(QMessageBox::Ok);
        QTest::mouseClick(share, Qt::LeftButton);
        QCOMPARE(ok.texts, QStringList {"Before upload data, set the URL, userid and password."});
        QVERIFY(openDialogs().isEmpty());
    }

    setAccount("/");
    MessageBoxAnswerer ok(QMessageBox::Ok);
    QTest::mouseClick(share, Qt::LeftButton);
    const QVector<UploadDlg*> dialogs = openDialogs();
    QCOMPARE(dialogs.size(), 1);
    QPointer<UploadDlg> dialog = dialogs.first();
    QVERIFY(dialog->isModal());
    // The dialog that Share opens is modal and parented to the main window.
    QCOMPARE(dialog->parentWidget(), &window);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 60000);
    QCOMPARE(ok.texts, QStringList {"Data upload completed."});
    // Two records give two forms, each carrying the selected serial.
    QCOMPARE(m_server.requestCount(), 2);
    for (const UploadTestServer::Request& r : m_server.requests())
        QCOMPARE(r.text("SerialNo"), sn);
}

void TestUploadDlg::japaneseTexts()
{
    QTranslator jp;
    // The catalogue is loaded from the program's resources; while it is installed, the dialog
    // title and messages come out translated.
    QVERIFY(jp.load(":/translations/jp.qm"));
    QApplication::installTranslator(&jp);
    MessageBoxAnswerer ok(QMessageBox::Ok);
    // A serial with no device still gets a dialog; its run ends with a translated message.
    QPointer<UploadDlg> dialog = UploadDlg::shareDevice(nullptr, freshSerial("NONE"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("アップロード"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 20000);
    QCOMPARE(ok.texts, QStringList {"データが見つかりません。"});

    AppConfig::instance()->setUrl(QString());
    // With the URL emptied, shareDevice refuses and returns null, showing the translated account
    // message.
    QVERIFY(!UploadDlg::shareDevice(nullptr, "X"));
    QCOMPARE(ok.texts.last(), QStringLiteral("データをアップロードする前に、URL、ユーザーID、パスワードを設定してください。"));
    QApplication::removeTranslator(&jp);
}

HALVIEN_TEST_MAIN(TestUploadDlg)
#include "tst_uploaddlg.moc"
