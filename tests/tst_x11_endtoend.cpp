// The browser's main job on a real X server: a monitor is plugged in, the
// sync dialog comes up, Download fills the tree, every type lists its cards,
// a deletion lowers the count. Screenshots of what a person sees go to
// HALVIEN_SCREENSHOT_DIR (default: <build>/screenshots).
#include "testmain.h"

#include "messageboxanswerer.h"

#include "app/appconfig.h"
#include "app/datadirguard.h"
#include "app/shelldialogs.h"
#include "browser/checkdispcontroller.h"
#include "browser/devicetreebuilder.h"
#include "browser/mainwindow.h"
#include "browser/treeviewst.h"
#include "cards/checkitembase.h"
#include "cards/mylistwidget.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/didevaz2.h"
#include "device/downloaddevicewidget.h"
#include "device/downloadfailure.h"
#include "device/syncdlg.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimer>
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
        ShellDialogs::install();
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

    // Two failures as the user meets them: a download that does not fit on
    // the disk, and a damaged database at start.
    void failuresAreTold()
    {
        QTranslator translator;
        if (qEnvironmentVariableIsSet("HALVIEN_SCREENSHOT_JP") && translator.load(":/translations/jp.qm"))
            QApplication::installTranslator(&translator);
        QTemporaryDir data;
        AppConfig::instance()->setDataDir(data.path());

        auto* window = new MainWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const int monitor = VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL0031", 2));
        SyncDlg* sync = window->syncDialog();
        QTRY_VERIFY_WITH_TIMEOUT(sync->isVisible() && sync->cardCount() == 1, 15000);
        dIdevaz2::setFreeSpaceFunction([](const QString&) -> qint64 { return 3000; });
        QTest::mouseClick(sync->findChild<QPushButton*>("btnDownload"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isDownloading(), 30000);
        dIdevaz2::setFreeSpaceFunction(nullptr);
        QTRY_COMPARE(sync->card(0)->failureShown(),
                     DownloadDeviceWidget::failureText(int(DownloadFailure::DiskFull)));
        save(sync, "sync-dialog-disk-full");
        QTest::mouseClick(sync->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        VirtualMonitor::detach(monitor);
        window->close();

        QTemporaryDir damaged;
        QFile garbage(damaged.filePath("HalvienOrb.db"));
        QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(4096, 'z')) == 4096);
        garbage.close();
        QString asked;
        QTimer shooter;
        shooter.setInterval(20);
        connect(&shooter, &QTimer::timeout, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !asked.isEmpty())
                return;
            asked = box->text();
            QTest::qWait(300);
            save(box, "damaged-database");
            box->done(QMessageBox::No);
        });
        shooter.start();
        QVERIFY(!DataDirGuard::prepare(nullptr, damaged.path()));
        QVERIFY(asked.contains(QDir::toNativeSeparators(garbage.fileName())));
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
};

HALVIEN_TEST_MAIN(TestEndToEnd)
#include "tst_x11_endtoend.moc"
