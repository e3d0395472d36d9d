// The browser's main job on a real X server: a monitor is plugged in, the
// sync dialog comes up, Download fills the tree, every type lists its cards,
// a deletion lowers the count; the real program downloads a monitor and
// uploads it to a loopback server with its Share button. Screenshots of
// what a person sees go to HALVIEN_SCREENSHOT_DIR (default:
// <build>/screenshots).
#include "testmain.h"

#include "messageboxanswerer.h"

#include "app/appconfig.h"
#include "browser/checkdispcontroller.h"
#include "browser/devicetreebuilder.h"
#include "browser/mainwindow.h"
#include "browser/treeviewst.h"
#include "cards/checkitembase.h"
#include "cards/mylistwidget.h"
#include "cards/mymessagebox.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/syncdlg.h"
#include "samplemonitorbuilder.h"
#include "uploadtestserver.h"
#include "virtualmonitor.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTranslator>
#include <QWindow>

namespace {

QString screenshotDir()
{
    QString dir = qEnvironmentVariable("HALVIEN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(HALVIEN_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir;
}

void save(QWidget* w, const QString& name)
{
    QApplication::processEvents();
    const QPixmap shot = w->grab();
    QVERIFY2(shot.save(screenshotDir() + "/" + name + ".png"), qPrintable(name));
}

QString fileStem(int func)
{
    switch (func) {
    case FUNC_ECG: return "ecg";
    case FUNC_OXI: return "oximeter";
    case FUNC_TEMP: return "thermometer";
    case FUNC_PEDO: return "pedometer";
    case FUNC_DAILY: return "dailycheck";
    case FUNC_SPOT: return "spotcheck";
    case FUNC_SLM: return "sleep";
    case FUNC_PELINDRA: return "pelindra";
    case FUNC_NIBP: return "nibp";
    default: return "other";
    }
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs a real X server (xvfb-run)");
        AppConfig::instance()->setFirstStart(false);
        VirtualMonitor::reset();
        // Dressed as the program dresses itself.
        QVERIFY(halvienApplyStyleSheet());
    }

    void cleanupTestCase() { VirtualMonitor::reset(); }

    void downloadBrowseDelete()
    {
        QTranslator translator; // what users see: the Japanese catalogue
        if (qEnvironmentVariableIsSet("HALVIEN_SCREENSHOT_JP") && translator.load(":/translations/jp.qm"))
            QApplication::installTranslator(&translator);

        auto* window = new MainWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(1300, 845);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->treeModel()->rowCount(), 0);

        // Plug in an Orb. The next scan lists it and the dialog comes up.
        const MonitorImage image = SampleMonitorBuilder::standardImage(19, "ORB0042", 7);
        VirtualMonitor::attach(image);
        SyncDlg* sync = window->syncDialog();
        QTRY_VERIFY_WITH_TIMEOUT(sync->isVisible(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(sync->cardCount(), 1, 5000);
        QVERIFY(QTest::qWaitForWindowExposed(sync));

        // The USB link's own pace, so that the dialog can be seen mid-way.
        VirtualMonitor::setUsbTiming(true);
        QSignalSpy imported(sync, &SyncDlg::downloadEnd);
        auto* download = sync->findChild<QPushButton*>("btnDownload");
        QVERIFY(download);
        QTest::mouseClick(download, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sync->isDownloading(), 5000);
        QTest::qWait(2500);
        save(sync, "sync-dialog-downloading");
        VirtualMonitor::setUsbTiming(false);
        QVERIFY(imported.wait(120000) || imported.count() == 1);
        QCOMPARE(imported.at(0).at(0).toString(), QString("ORB0042"));
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isDownloading(), 30000);

        // The dialog closes on OK; the tree holds the monitor, online.
        QTest::mouseClick(sync->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QTRY_VERIFY(!sync->isVisible());
        QStandardItem* device = window->treeBuilder().deviceNode("ORB0042");
        QVERIFY(device);
        QCOMPARE(device->data(ROLE_ONLINE).toBool(), true);
        window->treeView()->expandAll();
        window->treeView()->setCurrentIndex(device->index());
        save(window, "main-window-device");

        // Every type of the model lists as many cards as the tree counts.
        DbOperator* db = DbOperator::instance();
        int typesWithCards = 0;
        for (int r = 0; r < device->rowCount(); ++r) {
            QStandardItem* node = device->child(r);
            const int func = node->data(ROLE_FUNC).toInt();
            QStandardItem* shown = node;
            if (node->data(ROLE_KIND).toInt() == NODE_TYPE_USERS && node->rowCount() > 0) {
                // The user with the most measurements.
                for (int u = 0; u < node->rowCount(); ++u) {
                    if (node->child(u)->text() > shown->text() || shown == node)
                        shown = node->child(u);
                }
            }
            window->treeView()->setCurrentIndex(shown->index());
            const int expected = shown->data(ROLE_KIND).toInt() == NODE_USER
                ? db->queryChecks("ORB0042", func, shown->data(ROLE_USERID).toString()).size()
                : db->checkCount("ORB0042", func);
            QCOMPARE(window->controller()->entries().size(), expected);
            if (expected > 0) {
                ++typesWithCards;
                QCOMPARE(window->listWidget()->count(), expected);
                QVERIFY(window->controller()->cardAt(0));
                save(window, "main-window-" + fileStem(func));
            }
        }
        QVERIFY2(typesWithCards >= 5, "an Orb download fills most of its types");

        // Delete the newest ECG: its count drops by one.
        QStandardItem* ecg = nullptr;
        for (int r = 0; r < device->rowCount(); ++r) {
            if (device->child(r)->data(ROLE_FUNC).toInt() == FUNC_ECG)
                ecg = device->child(r);
        }
        QVERIFY(ecg);
        window->treeView()->setCurrentIndex(ecg->index());
        const int before = db->checkCount("ORB0042", FUNC_ECG);
        QVERIFY(before > 0);
        const QString textBefore = ecg->text();
        window->listWidget()->item(0)->setSelected(true);
        {
            MessageBoxAnswerer yes(QMessageBox::Yes);
            QTest::keyClick(window->listWidget(), Qt::Key_Delete);
            QCOMPARE(yes.texts.size(), 1);
        }
        QCOMPARE(db->checkCount("ORB0042", FUNC_ECG), before - 1);
        QCOMPARE(ecg->text(), DeviceTreeBuilder::countText(CheckHelper::displayName(FUNC_ECG), before - 1));
        QVERIFY(ecg->text() != textBefore);

        // Unplugged: the tree shows it offline after two failed checks.
        VirtualMonitor::detach(VirtualMonitor::monitors().value(0));
        QTRY_VERIFY_WITH_TIMEOUT(!device->data(ROLE_ONLINE).toBool(), 15000);

        window->close();
        QApplication::removeTranslator(&translator);
    }

    // The real program, with the virtual monitor preloaded in place of
    // hidapi: it starts, shows the sync dialog for the attached monitor and
    // downloads it on a double click.
    void realProgramWithPreloadedMonitor()
    {
        const QString xdotool = QStandardPaths::findExecutable("xdotool");
        if (xdotool.isEmpty())
            QSKIP("xdotool is not installed");
        const QString program = QStringLiteral(HALVIEN_BUILD_DIR "/halvien-orb-browser");
        const QString preload = QStringLiteral(HALVIEN_BUILD_DIR "/tools/virtual-monitor/libhalvien_virtual_monitor.so");
        QVERIFY(QFile::exists(program));
        QVERIFY(QFile::exists(preload));

        QTemporaryDir home;
        const QString imageDir = home.path() + "/monitor";
        QVERIFY(SampleMonitorBuilder::standardImage(50, "TAL0007", 3).save(imageDir));
        const QString appData = home.path() + "/.local/share/halvien-orb-browser";
        const QString dataDir = home.path() + "/data";
        QDir().mkpath(appData);
        {
            QSettings ini(appData + "/config.ini", QSettings::IniFormat);
            ini.setValue("firstStart", false);
            ini.setValue("dataDir", dataDir);
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("LD_PRELOAD", preload);
        env.insert("HALVIEN_VIRTUAL_MONITORS", imageDir);
        env.remove("QT_QPA_PLATFORM");
        QProcess browser;
        browser.setProcessEnvironment(env);
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        browser.start(program, QStringList());
        QVERIFY(browser.waitForStarted());

        QTranslator translator;
        QVERIFY(translator.load(":/translations/jp.qm"));
        QString title = translator.translate("SyncDlg", "connect");
        if (title.isEmpty())
            title = QStringLiteral("connect");
        auto run = [&](const QStringList& args) {
            QProcess p;
            p.start(xdotool, args);
            p.waitForFinished(30000);
            return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        };
        QString dialog;
        QTRY_VERIFY_WITH_TIMEOUT(!(dialog = run({"search", "--onlyvisible", "--name", title})).isEmpty(), 20000);
        dialog = dialog.split('\n').first();

        // Double click on the monitor's card starts its download.
        QTest::qWait(500);
        run({"mousemove", "--window", dialog, "80", "60", "click", "--repeat", "2", "--delay", "80", "1"});

        const QString dbFile = dataDir + "/HalvienOrb.db";
        int ecgRows = 0;
        for (int i = 0; i < 120 && ecgRows == 0; ++i) {
            QTest::qWait(500);
            if (!QFile::exists(dbFile))
                continue;
            QSqlDatabase peek = QSqlDatabase::addDatabase("QSQLITE", "peek");
            peek.setDatabaseName(dbFile);
            peek.setConnectOptions("QSQLITE_OPEN_READONLY");
            if (peek.open()) {
                QSqlQuery q(peek);
                if (q.exec("select count(*) from tb_ecg") && q.next())
                    ecgRows = q.value(0).toInt();
            }
            peek.close();
            peek = QSqlDatabase();
            QSqlDatabase::removeDatabase("peek");
        }
        QVERIFY2(ecgRows > 0, "the download was imported");
        QVERIFY(QDir(dataDir + "/TAL0007/ecg").entryList(QDir::Files).size() > 0);
        QVERIFY(!QDir(dataDir + "/temp_TAL0007").exists());

        QTest::qWait(500);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(screenshotDir() + "/program-after-download.png");

        browser.terminate();
        QVERIFY(browser.waitForFinished(10000));
    }

    // The real program downloads a Halvien Orb, the device is selected in
    // the tree, and Share sends every ECG, Spot Check and sleep night to a
    // loopback server: the upload dialog shows its bar, then "Data upload
    // completed.".
    void realProgramUploadsDevice()
    {
        const QString xdotool = QStandardPaths::findExecutable("xdotool");
        if (xdotool.isEmpty())
            QSKIP("xdotool is not installed");
        if (UploadTestServer::python().isEmpty())
            QSKIP("python3 is not installed");
        UploadTestServer server;
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        const QString program = QStringLiteral(HALVIEN_BUILD_DIR "/halvien-orb-browser");
        const QString preload = QStringLiteral(HALVIEN_BUILD_DIR "/tools/virtual-monitor/libhalvien_virtual_monitor.so");
        QVERIFY(QFile::exists(program));
        QVERIFY(QFile::exists(preload));

        QTemporaryDir home;
        const QString imageDir = home.path() + "/monitor";
        QVERIFY(SampleMonitorBuilder::standardImage(19, "ORB0815", 5).save(imageDir));
        const QString appData = home.path() + "/.local/share/halvien-orb-browser";
        const QString dataDir = home.path() + "/data";
        QDir().mkpath(appData);
        {
            QSettings ini(appData + "/config.ini", QSettings::IniFormat);
            ini.setValue("firstStart", false);
            ini.setValue("dataDir", dataDir);
            // Slow enough answers that the bar can be seen moving.
            ini.setValue("url", server.url("/slow/1.2").toString());
            ini.setValue("userid", "orb-owner");
            ini.setValue("pwd", "orb-password");
            ini.setValue("maxSize", false);
            ini.setValue("mainwindowPos", QPoint(0, 0));
            ini.setValue("mainwindowSize", QSize(1300, 845));
        }

        // Where the program's tree and Share button are: the same window
        // built here, dressed as the program dresses it.
        QTranslator translator;
        QVERIFY(translator.load(":/translations/jp.qm"));
        QApplication::installTranslator(&translator);
        QPoint treeRow;
        QPoint shareButton;
        QPoint syncOk;
        QPoint messageOk;
        {
            MainWindow probe;
            probe.resize(1300, 845);
            probe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            QWidget* viewport = probe.treeView()->viewport();
            treeRow = viewport->mapTo(&probe, QPoint(60, 12));
            auto* share = probe.findChild<QPushButton*>("btnShare");
            QVERIFY(share);
            shareButton = share->mapTo(&probe, share->rect().center());
            SyncDlg* sync = probe.syncDialog();
            sync->show();
            QVERIFY(QTest::qWaitForWindowExposed(sync));
            auto* ok = sync->findChild<QPushButton*>("btnOK");
            QVERIFY(ok);
            syncOk = ok->mapTo(sync, ok->rect().center());
            sync->hide();
            MyMessageBox box;
            box.prepare(translator.translate("UploadDlg", "Message"),
                        translator.translate("DeviceUploadHelper", "Data upload completed."), QMessageBox::Ok,
                        QMessageBox::NoButton);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QAbstractButton* boxOk = box.button(QMessageBox::Ok);
            messageOk = boxOk->mapTo(&box, boxOk->rect().center());
        }
        auto title = [&](const char* context, const char* text) {
            const QString t = translator.translate(context, text);
            return t.isEmpty() ? QString::fromUtf8(text) : t;
        };
        const QString syncTitle = title("SyncDlg", "connect");
        const QString mainTitle = title("MainWindow", "Halvien Orb Browser");
        const QString uploadTitle = title("UploadDlg", "Upload");
        const QString messageTitle = title("UploadDlg", "Message");
        QApplication::removeTranslator(&translator);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("LD_PRELOAD", preload);
        env.insert("HALVIEN_VIRTUAL_MONITORS", imageDir);
        env.remove("QT_QPA_PLATFORM");
        QProcess browser;
        browser.setProcessEnvironment(env);
        // Its log tells how the run ended.
        const QString log = home.path() + "/browser.log";
        browser.setStandardErrorFile(log);
        browser.start(program, QStringList());
        QVERIFY(browser.waitForStarted());

        auto run = [&](const QStringList& args) {
            QProcess p;
            p.start(xdotool, args);
            p.waitForFinished(30000);
            return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        };
        auto visibleWindow = [&](const QString& name) {
            return run({"search", "--onlyvisible", "--name", "^" + name + "$"}).split('\n').first();
        };
        QString dialog;
        QTRY_VERIFY_WITH_TIMEOUT(!(dialog = visibleWindow(syncTitle)).isEmpty(), 20000);
        QTest::qWait(500);
        run({"mousemove", "--window", dialog, "80", "60", "click", "--repeat", "2", "--delay", "80", "1"});

        // Imported: the download folder is gone and the rows are there.
        const QString dbFile = dataDir + "/HalvienOrb.db";
        int uploadable = 0;
        for (int i = 0; i < 120 && uploadable == 0; ++i) {
            QTest::qWait(500);
            if (!QFile::exists(dbFile) || QDir(dataDir + "/temp_ORB0815").exists())
                continue;
            QSqlDatabase peek = QSqlDatabase::addDatabase("QSQLITE", "peek-upload");
            peek.setDatabaseName(dbFile);
            peek.setConnectOptions("QSQLITE_OPEN_READONLY");
            if (peek.open()) {
                QSqlQuery q(peek);
                if (q.exec("select count(*) from tb_devCheck where sn = 'ORB0815' and checkType in (1, 16, 32, 64, 128)")
                    && q.next())
                    uploadable = q.value(0).toInt();
            }
            peek.close();
            peek = QSqlDatabase();
            QSqlDatabase::removeDatabase("peek-upload");
        }
        QVERIFY2(uploadable >= 10, "the download was imported");

        // Close the sync dialog, select the monitor in the tree, press Share.
        QTest::qWait(1000);
        run({"mousemove", "--window", dialog, QString::number(syncOk.x()), QString::number(syncOk.y()), "click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(syncTitle).isEmpty(), 10000);
        const QString window = visibleWindow(mainTitle);
        QVERIFY(!window.isEmpty());
        run({"mousemove", "--window", window, QString::number(treeRow.x()), QString::number(treeRow.y()), "click", "1"});
        QTest::qWait(800);
        run({"mousemove", "--window", window, QString::number(shareButton.x()), QString::number(shareButton.y()),
             "click", "1"});

        QString upload;
        QTRY_VERIFY_WITH_TIMEOUT(!(upload = visibleWindow(uploadTitle)).isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount() >= 6, 30000);
        QTest::qWait(600);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            QVERIFY(screen->grabWindow(0, 0, 0, 1300, 845).save(screenshotDir() + "/upload-progress.png"));

        QString message;
        QTRY_VERIFY_WITH_TIMEOUT(!(message = visibleWindow(messageTitle)).isEmpty(), 120000);
        QTest::qWait(500);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            QVERIFY(screen->grabWindow(0, 0, 0, 1300, 845).save(screenshotDir() + "/upload-completed.png"));

        // Every measurement went up once, for this device, and each was
        // answered 200: the box says "Data upload completed.".
        const QVector<UploadTestServer::Request> requests = server.requests();
        QCOMPARE(requests.size(), uploadable);
        QSet<QString> measurements;
        for (const UploadTestServer::Request& r : requests) {
            QCOMPARE(r.text("SerialNo"), QStringLiteral("ORB0815"));
            QCOMPARE(r.text("UserId"), QStringLiteral("orb-owner"));
            measurements.insert(r.text("Measurement") + r.text("DateM") + r.text("TimeM"));
        }
        QCOMPARE(measurements.size(), uploadable);
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        QVERIFY(logFile.readAll().contains("upload of \"ORB0815\" ended: 0"));

        run({"mousemove", "--window", message, QString::number(messageOk.x()), QString::number(messageOk.y()),
             "click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(messageTitle).isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(uploadTitle).isEmpty(), 10000);

        browser.terminate();
        QVERIFY(browser.waitForFinished(10000));
    }
};

HALVIEN_TEST_MAIN(TestEndToEnd)
#include "tst_x11_endtoend.moc"
