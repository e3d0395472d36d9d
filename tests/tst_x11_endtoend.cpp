// The browser's main job on a real X server: a monitor is plugged in, the
// sync dialog comes up, Download fills the tree, every type lists its cards,
// a deletion lowers the count; the real program downloads a monitor and
// uploads it to a loopback server with its Share button. Screenshots of
// what a person sees go to HALVIEN_SCREENSHOT_DIR (default:
// <build>/screenshots).
#include "testmain.h"

#include "messageboxanswerer.h"

#include "app/base/appconfig.h"
#include "app/datadirguard.h"
#include "app/shelldialogs.h"
#include "browser/checkdispcontroller.h"
#include "browser/devicetreebuilder.h"
#include "browser/mainwindow.h"
#include "browser/treeviewst.h"
#include "cards/checkitembase.h"
#include "cards/mylistwidget.h"
#include "cards/mymessagebox.h"
#include "catalogue/checkhelper.h"
#include "cards/reviewinterface.h"
#include "pdftools.h"
#include "report/ui/ecganalysedlg.h"
#include "report/ui/editdlg.h"
#include "report/ui/reportviewer.h"
#include "report/ui/reportwidget.h"
#include "db/dboperator.h"
#include "device/didevaz2.h"
#include "device/downloadfailure.h"
#include "device/ui/downloaddevicewidget.h"
#include "device/ui/syncdlg.h"
#include "samplemonitorbuilder.h"
#include "uploadtestserver.h"
#include "virtualmonitor.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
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
#include <QTimer>
#include <QTranslator>
#include <QWindow>

namespace {

// Reads HALVIEN_SCREENSHOT_DIR and falls back to the build directory's screenshots folder; mkpath
// creates the folder on every call and also succeeds when it is already there.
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
    // Pending paint events are handled first, so the grab shows the widget as last changed.
    QApplication::processEvents();
    const QPixmap shot = w->grab();
    // A failing QVERIFY here returns only from this helper; the failure is still recorded against
    // the calling test.
    QVERIFY2(shot.save(screenshotDir() + "/" + name + ".png"), qPrintable(name));
}

// Gives the file name stem for a type's screenshot; any type not listed shares the stem "other".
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


// Drives windows of another process on the X server: xdotool for the
// pointer and the keyboard, the screen for pictures.
class XDriver
{
public:
    explicit XDriver(const QString& xdotool)
        : m_xdotool(xdotool)
    {
    }

    // Runs xdotool once, waits up to 30 seconds and returns its trimmed standard output; the exit
    // code and standard error are not looked at.
    QString run(const QStringList& args) const
    {
        QProcess p;
        p.start(m_xdotool, args);
        p.waitForFinished(30000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    // The newest visible window whose name matches the pattern; empty after
    // the time is up.
    QString waitWindow(const QString& pattern, int ms = 20000) const
    {
        QElapsedTimer t;
        t.start();
        do {
            // xdotool prints one window id per line; SkipEmptyParts makes an empty reply an empty
            // list rather than one empty id.
            const QStringList ids = run({"search", "--onlyvisible", "--name", pattern}).split('\n', Qt::SkipEmptyParts);
            if (!ids.isEmpty())
                return ids.last();
            // Polls every 200 ms; as a do-while, the search runs at least once even when ms is 0.
            QTest::qWait(200);
        } while (t.elapsed() < ms);
        return QString();
    }

    // True as soon as the id is no longer among the visible windows; false after ms (10 seconds by
    // default).
    bool waitGone(const QString& id, int ms = 10000) const
    {
        QElapsedTimer t;
        t.start();
        do {
            // The pattern "." matches any non-empty name, so a window that loses its name also
            // counts as gone.
            const QStringList visible = run({"search", "--onlyvisible", "--name", "."}).split('\n');
            if (!visible.contains(id))
                return true;
            QTest::qWait(200);
        } while (t.elapsed() < ms);
        return false;
    }

    // Parses the KEY=value lines of --shell output into a rectangle; moveLeft and moveTop keep the
    // size, and a missing key leaves that part at QRect's default.
    QRect geometry(const QString& id) const
    {
        QRect r;
        const QStringList lines = run({"getwindowgeometry", "--shell", id}).split('\n');
        for (const QString& line : lines) {
            // section takes everything after the first '='; a line without a number gives 0.
            const int value = line.section('=', 1).toInt();
            if (line.startsWith("X="))
                r.moveLeft(value);
            else if (line.startsWith("Y="))
                r.moveTop(value);
            else if (line.startsWith("WIDTH="))
                r.setWidth(value);
            else if (line.startsWith("HEIGHT="))
                r.setHeight(value);
        }
        return r;
    }

    // Moves the pointer relative to the window, then clicks button 1 the given number of times, 80
    // ms apart; the waits give the other program time to react before the next step.
    void click(const QString& id, const QPoint& at, int times = 1) const
    {
        run({"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(150);
        run({"click", "--repeat", QString::number(times), "--delay", "80", "1"});
        QTest::qWait(300);
    }

    void hover(const QString& id, const QPoint& at) const
    {
        run({"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(400);
    }

    // windowfocus --sync returns only once the window has focus, so the keys reach it; each key
    // name is one xdotool argument, sent 60 ms apart.
    void keys(const QString& id, const QStringList& keys) const
    {
        run({"windowfocus", "--sync", id});
        run(QStringList{"key", "--delay", "60"} + keys);
        QTest::qWait(300);
    }

    // Types the text one character at a time, 30 ms apart, into the focused window.
    void type(const QString& id, const QString& text) const
    {
        run({"windowfocus", "--sync", id});
        run({"type", "--delay", "30", text});
        QTest::qWait(300);
    }

    // The id is the decimal number xdotool prints; a string that fails to parse gives 0, and Qt
    // grabs the whole screen for window 0. Without a primary screen the result is a null image.
    QImage grab(const QString& id) const
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(WId(id.toULongLong())).toImage() : QImage();
    }

private:
    QString m_xdotool;
};

// Where a widget's centre lies in its window.
QPoint centreIn(const QWidget* w)
{
    // Window coordinates are what xdotool's mousemove --window expects, so this point can be
    // clicked in the other process's window of the same layout.
    return w->mapTo(w->window(), w->rect().center());
}

// The left edge of the first page on the viewer's canvas: the first white
// pixel of a row through the page's top margin.
int pageLeft(const QImage& viewer)
{
    // A fixed row 70 pixels from the top; -1 means no white pixel was found on it.
    const int y = 70;
    for (int x = 0; x < viewer.width(); ++x) {
        if (viewer.pixel(x, y) == qRgb(255, 255, 255))
            return x;
    }
    return -1;
}

int countColour(const QImage& image, const QRect& rect, QRgb colour)
{
    int n = 0;
    // Intersecting with the image first keeps reads inside it; the loops include bottom() and
    // right().
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    }
    return n;
}

// Finds the first child of the device node whose ROLE_FUNC equals func; a null device or no match
// gives nullptr.
QStandardItem* typeChild(QStandardItem* device, int func)
{
    for (int r = 0; device && r < device->rowCount(); ++r) {
        if (device->child(r)->data(ROLE_FUNC).toInt() == func)
            return device->child(r);
    }
    return nullptr;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fails rather than skips on any other platform, because every test here needs a real X
        // server.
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
        // Japanese is used only when HALVIEN_SCREENSHOT_JP is set and the catalogue loads;
        // otherwise the source texts show.
        if (qEnvironmentVariableIsSet("HALVIEN_SCREENSHOT_JP") && translator.load(":/translations/jp.qm"))
            QApplication::installTranslator(&translator);

        auto* window = new MainWindow;
        // With WA_DeleteOnClose, window->close() at the end of the test also deletes the window.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(1300, 845);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The tree must start empty, so the device node found later comes from this download.
        QCOMPARE(window->treeModel()->rowCount(), 0);

        // Plug in an Orb. The next scan lists it and the dialog comes up.
        const MonitorImage image = SampleMonitorBuilder::standardImage(19, "ORB0042", 7);
        VirtualMonitor::attach(image);
        SyncDlg* sync = window->syncDialog();
        QTRY_VERIFY_WITH_TIMEOUT(sync->isVisible(), 15000);
        // Exactly one card: one for the one attached monitor.
        QTRY_COMPARE_WITH_TIMEOUT(sync->cardCount(), 1, 5000);
        QVERIFY(QTest::qWaitForWindowExposed(sync));

        // The USB link's own pace, so that the dialog can be seen mid-way.
        VirtualMonitor::setUsbTiming(true);
        QSignalSpy imported(sync, &SyncDlg::downloadEnd);
        auto* download = sync->findChild<QPushButton*>("btnDownload");
        QVERIFY(download);
        QTest::mouseClick(download, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sync->isDownloading(), 5000);
        // 2.5 seconds into a paced download, so the screenshot shows the dialog mid-way.
        QTest::qWait(2500);
        save(sync, "sync-dialog-downloading");
        // Back to fast timing so the rest of the download finishes quickly.
        VirtualMonitor::setUsbTiming(false);
        // wait returns false if downloadEnd fired before waiting began; a count of 1 is accepted
        // for that case.
        QVERIFY(imported.wait(120000) || imported.count() == 1);
        // The first argument of downloadEnd is the serial of the imported monitor.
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
            // A users node with children shows one of its users; any other node is selected
            // itself.
            if (node->data(ROLE_KIND).toInt() == NODE_TYPE_USERS && node->rowCount() > 0) {
                // The user with the most measurements.
                for (int u = 0; u < node->rowCount(); ++u) {
                    // shown == node makes the first child the start; a later child replaces it
                    // when its text compares greater.
                    if (node->child(u)->text() > shown->text() || shown == node)
                        shown = node->child(u);
                }
            }
            window->treeView()->setCurrentIndex(shown->index());
            // For a user node the expected count is that user's checks; for a type node it is the
            // type's total.
            const int expected = shown->data(ROLE_KIND).toInt() == NODE_USER
                ? db->queryChecks("ORB0042", func, shown->data(ROLE_USERID).toString()).size()
                : db->checkCount("ORB0042", func);
            // The controller's entries, the list's items and the first card must all agree with
            // the database.
            QCOMPARE(window->controller()->entries().size(), expected);
            if (expected > 0) {
                ++typesWithCards;
                QCOMPARE(window->listWidget()->count(), expected);
                QVERIFY(window->controller()->cardAt(0));
                save(window, "main-window-" + fileStem(func));
            }
        }
        // At least five types must have cards; a download that fills only a few fails here.
        QVERIFY2(typesWithCards >= 5, "an Orb download fills most of its types");

        // Delete the newest ECG: its count drops by one.
        QStandardItem* ecg = nullptr;
        // Without a break, the last child with FUNC_ECG is kept.
        for (int r = 0; r < device->rowCount(); ++r) {
            if (device->child(r)->data(ROLE_FUNC).toInt() == FUNC_ECG)
                ecg = device->child(r);
        }
        QVERIFY(ecg);
        window->treeView()->setCurrentIndex(ecg->index());
        const int before = db->checkCount("ORB0042", FUNC_ECG);
        QVERIFY(before > 0);
        const QString textBefore = ecg->text();
        // The first list item is selected so that the Delete key acts on it.
        window->listWidget()->item(0)->setSelected(true);
        {
            // The answerer says Yes to the confirmation; texts holds what it answered, and exactly
            // one box must come up.
            MessageBoxAnswerer yes(QMessageBox::Yes);
            QTest::keyClick(window->listWidget(), Qt::Key_Delete);
            QCOMPARE(yes.texts.size(), 1);
        }
        QCOMPARE(db->checkCount("ORB0042", FUNC_ECG), before - 1);
        // The tree label is rebuilt from the type's display name and the lowered count, in the
        // form countText gives.
        QCOMPARE(ecg->text(), DeviceTreeBuilder::countText(CheckHelper::displayName(FUNC_ECG), before - 1));
        QVERIFY(ecg->text() != textBefore);

        // Unplugged: the tree shows it offline after two failed checks.
        VirtualMonitor::detach(VirtualMonitor::monitors().value(0));
        QTRY_VERIFY_WITH_TIMEOUT(!device->data(ROLE_ONLINE).toBool(), 15000);

        window->close();
        // The translator is a local, so it is removed before it goes out of scope.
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
        // An empty temporary data folder, so this download starts with nothing on disk.
        AppConfig::instance()->setDataDir(data.path());

        auto* window = new MainWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // attach returns the id used to detach this monitor later.
        const int monitor = VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL0031", 2));
        SyncDlg* sync = window->syncDialog();
        QTRY_VERIFY_WITH_TIMEOUT(sync->isVisible() && sync->cardCount() == 1, 15000);
        // Every path reports 3000 bytes free, too little for the download, so it must fail as
        // DiskFull.
        dIdevaz2::setFreeSpaceFunction([](const QString&) -> qint64 { return 3000; });
        QTest::mouseClick(sync->findChild<QPushButton*>("btnDownload"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isDownloading(), 30000);
        // nullptr restores the normal free space check for later tests.
        dIdevaz2::setFreeSpaceFunction(nullptr);
        // The card must show exactly the text DownloadDeviceWidget gives for DiskFull.
        QTRY_COMPARE(sync->card(0)->failureShown(),
                     DownloadDeviceWidget::failureText(int(DownloadFailure::DiskFull)));
        save(sync, "sync-dialog-disk-full");
        QTest::mouseClick(sync->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        VirtualMonitor::detach(monitor);
        window->close();

        QTemporaryDir damaged;
        // 4096 'z' bytes under the database's file name: a file that is not a valid SQLite
        // database.
        QFile garbage(damaged.filePath("HalvienOrb.db"));
        QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(4096, 'z')) == 4096);
        garbage.close();
        QString asked;
        // prepare blocks in the box's own event loop, so a 20 ms timer watches for the modal box;
        // asked being set makes it handle only the first box.
        QTimer shooter;
        shooter.setInterval(20);
        connect(&shooter, &QTimer::timeout, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !asked.isEmpty())
                return;
            asked = box->text();
            QTest::qWait(300);
            save(box, "damaged-database");
            // Answering No declines, so prepare must return false.
            box->done(QMessageBox::No);
        });
        shooter.start();
        QVERIFY(!DataDirGuard::prepare(nullptr, damaged.path()));
        // The message must name the damaged file, in the platform's native separators.
        QVERIFY(asked.contains(QDir::toNativeSeparators(garbage.fileName())));
        QApplication::removeTranslator(&translator);
    }

    // The reports in the real program, driven as a user drives it: a
    // double click opens an ECG recording, zoom, the analysis with a ruler
    // moved, the patient edited, PDF and JPG saved through the file
    // dialogs; Enter opens a spot check whose patient is edited, and the
    // review button a sleep night. Pictures of each window go to the
    // screenshot folder.
    void realProgramReports()
    {
        const QString xdotool = QStandardPaths::findExecutable("xdotool");
        if (xdotool.isEmpty())
            QSKIP("xdotool is not installed");
        // Drives the real program, a separate process, through xdotool; positions come from copies
        // of its windows built in this process.
        const XDriver x(xdotool);
        const QString program = QStringLiteral(HALVIEN_BUILD_DIR "/halvien-orb-browser");
        const QString preload = QStringLiteral(HALVIEN_BUILD_DIR "/tools/virtual-monitor/libhalvien_virtual_monitor.so");
        QVERIFY(QFile::exists(program));
        QVERIFY(QFile::exists(preload));

        QTemporaryDir home;
        const QString sn = "ORB0777";
        const QString imageDir = home.path() + "/monitor";
        // The image folder is the one HALVIEN_VIRTUAL_MONITORS names, so the preloaded library
        // serves it as the attached monitor.
        QVERIFY(SampleMonitorBuilder::standardImage(19, sn.toLatin1(), 11).save(imageDir));
        const QString appData = home.path() + "/.local/share/halvien-orb-browser";
        const QString dataDir = home.path() + "/data";
        const QString outDir = home.path() + "/saved";
        QDir().mkpath(appData);
        QDir().mkpath(outDir);
        const QSize windowSize(1300, 845);
        {
            // The settings are written in their own block: QSettings saves when destroyed, before
            // the program starts. Position 0,0 and a fixed size without maximising let coordinates
            // taken from the oracle window apply to the program's window.
            QSettings ini(appData + "/config.ini", QSettings::IniFormat);
            ini.setValue("firstStart", false);
            ini.setValue("dataDir", dataDir);
            ini.setValue("lastSaveDir", outDir);
            ini.setValue("maxSize", false);
            ini.setValue("mainwindowPos", QPoint(0, 0));
            ini.setValue("mainwindowSize", windowSize);
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and the XDG folders point into the temporary home, so the program reads the
        // config.ini written above and writes nothing outside it.
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("LD_PRELOAD", preload);
        env.insert("HALVIEN_VIRTUAL_MONITORS", imageDir);
        // Without QT_QPA_PLATFORM the child uses the X server the test runs on.
        env.remove("QT_QPA_PLATFORM");
        QProcess browser;
        browser.setProcessEnvironment(env);
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        browser.start(program, QStringList());
        QVERIFY(browser.waitForStarted());
        // The guard stops the program on any exit from the test, killing it when it has not
        // finished after 10 seconds.
        auto stop = qScopeGuard([&browser]() {
            browser.terminate();
            if (!browser.waitForFinished(10000))
                browser.kill();
        });

        // What the program shows is in Japanese; the window names too.
        QTranslator jp;
        QVERIFY(jp.load(":/translations/jp.qm"));
        QApplication::installTranslator(&jp);
        auto untranslate = qScopeGuard([&jp]() { QApplication::removeTranslator(&jp); });
        // Gives a window title in the program's language: the Japanese text, or the source when it
        // has none, escaped for use in xdotool's name pattern.
        auto title = [&jp](const char* context, const char* source) {
            const QString t = jp.translate(context, source);
            return QRegularExpression::escape(t.isEmpty() ? QString::fromUtf8(source) : t);
        };

        // Download the monitor: the sync dialog comes up, a double click on
        // its card downloads, Escape closes the dialog.
        const QString sync = x.waitWindow(title("SyncDlg", "connect"));
        QVERIFY2(!sync.isEmpty(), "the sync dialog came up");
        QTest::qWait(500);
        // Point 80,60 of the sync dialog lies on the monitor's card; two clicks start the
        // download.
        x.click(sync, QPoint(80, 60), 2);
        const QString dbFile = dataDir + "/HalvienOrb.db";
        // Counts a table's rows through a read-only connection named "peek"; 0 when the file does
        // not open or the query fails. The inner block destroys the database and query handles
        // before removeDatabase, so the connection is no longer in use when it is removed.
        auto count = [&dbFile](const char* table) {
            int n = 0;
            {
                QSqlDatabase peek = QSqlDatabase::addDatabase("QSQLITE", "peek");
                peek.setDatabaseName(dbFile);
                peek.setConnectOptions("QSQLITE_OPEN_READONLY");
                if (peek.open()) {
                    QSqlQuery q(peek);
                    if (q.exec(QString("select count(*) from %1").arg(table)) && q.next())
                        n = q.value(0).toInt();
                }
            }
            QSqlDatabase::removeDatabase("peek");
            return n;
        };
        // Waits up to 60 seconds for sleep rows in the program's database.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dbFile) && count("tb_slm") > 0, 60000);
        // The temp_ folder of the serial goes away once the import is done.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(dataDir + "/temp_" + sn).exists(), 30000);
        QTest::qWait(1000);
        x.keys(sync, {"Escape"});
        QVERIFY(x.waitGone(sync));

        // The same window in this process, never shown on the screen, tells
        // where the program's tree rows, cards and buttons are.
        AppConfig* config = AppConfig::instance();
        const QString ownDataDir = config->dataDir();
        // This process's config is pointed at the program's data folder, so the oracle window
        // reads the same database.
        config->setDataDir(dataDir);
        // Any open connection to the old folder is dropped before the switch; the guard drops it
        // again and restores the own folder at the end.
        DbOperator::removeConnection();
        auto ownData = qScopeGuard([config, ownDataDir]() {
            DbOperator::removeConnection();
            config->setDataDir(ownDataDir);
        });
        QVERIFY(DbOperator::instance()->openDatabase());
        MainWindow oracle;
        // WA_DontShowOnScreen lays the window out and paints it without mapping it, so its
        // geometry can be read.
        oracle.setAttribute(Qt::WA_DontShowOnScreen);
        oracle.resize(windowSize);
        oracle.show();
        QApplication::processEvents();
        // The connection is closed once the window is built, so the program can write to the
        // database.
        DbOperator::removeConnection();
        const QString main = x.waitWindow(title("MainWindow", "Halvien Orb Browser"));
        QVERIFY(!main.isEmpty());
        // The two windows must have the same size, or the oracle's coordinates would not fit the
        // program's window.
        QCOMPARE(x.geometry(main).size(), windowSize);

        QStandardItem* device = oracle.treeBuilder().deviceNode(sn);
        QVERIFY(device);
        // A row's centre in window coordinates: its visual rect is in the viewport, then mapped to
        // the window.
        auto rowCentre = [&oracle](QStandardItem* node) {
            TreeViewST* tree = oracle.treeView();
            return tree->viewport()->mapTo(&oracle, tree->visualRect(node->index()).center());
        };
        auto cardCentre = [&oracle](int row) {
            MyListWidget* list = oracle.listWidget();
            return list->viewport()->mapTo(&oracle, list->visualItemRect(list->item(row)).center());
        };
        // Open the device node: click it, then the right arrow.
        x.click(main, rowCentre(device));
        x.keys(main, {"Right"});
        oracle.treeView()->setCurrentIndex(device->index());
        oracle.treeView()->expand(device->index());
        QApplication::processEvents();
        // Selects a type in both windows; false when the device has no such type or the list has
        // no cards.
        auto showType = [&](int func) {
            QStandardItem* node = typeChild(device, func);
            if (!node)
                return false;
            x.click(main, rowCentre(node));
            oracle.treeView()->setCurrentIndex(node->index());
            QApplication::processEvents();
            oracle.controller()->cardAt(0);
            // A read left open here would keep the program from writing.
            DbOperator::removeConnection();
            return oracle.listWidget()->count() > 0;
        };

        // --- ECG: a double click on the newest card opens its report.
        QVERIFY(showType(FUNC_ECG));
        const QString reportTitle = title("ReportViewer", "Report");
        x.click(main, cardCentre(0), 2);
        // Anchored with ^ and $ so only a window named exactly the report title matches.
        const QString viewer = x.waitWindow("^" + reportTitle + "$");
        QVERIFY2(!viewer.isEmpty(), "a double click opened the ECG report");
        QCOMPARE(x.geometry(viewer).size(), QSize(1300, 768));

        // The viewer in this process, for the places of its buttons.
        auto* card = oracle.controller()->cardAt(0);
        auto* review = dynamic_cast<ReviewInterface*>(card);
        QVERIFY(review);
        ReportViewer viewerOracle;
        viewerOracle.setAttribute(Qt::WA_DontShowOnScreen);
        // The viewer oracle gets the same card's data as the program's viewer, so its buttons lie
        // where the program's do.
        viewerOracle.setData(card->type(), card->record(), review->result(), review->samples(),
                             review->sampleCount(), sn, card->user());
        viewerOracle.show();
        QApplication::processEvents();
        DbOperator::removeConnection();
        auto buttonAt = [](QWidget* window, const char* name) {
            auto* b = window->findChild<QPushButton*>(name);
            // (-1, -1) when the button is not found.
            return b ? centreIn(b) : QPoint(-1, -1);
        };

        // Zoom in: the page grows by 0.5 pixel per millimetre (105 pixels),
        // half of it to each side.
        QTest::qWait(500);
        const int leftBefore = pageLeft(x.grab(viewer));
        x.click(viewer, buttonAt(&viewerOracle, "btnZoomIn"));
        QTest::qWait(500);
        const int leftAfter = pageLeft(x.grab(viewer));
        // The page grows by 105 pixels, half to each side: the left edge moves about 52.5 pixels,
        // and 50 to 54 is accepted for rounding.
        QVERIFY2(leftBefore - leftAfter >= 50 && leftBefore - leftAfter <= 54,
                 qPrintable(QString("%1 -> %2").arg(leftBefore).arg(leftAfter)));

        // The analysis: a click in the strip's area moves ruler B there.
        x.click(viewer, buttonAt(&viewerOracle, "btnMeasureEcg"));
        // The formatted check time is both the analysis window's title and, with the serial
        // appended, the key of the stored patient.
        const QString key = CheckHelper::formatCheckTime(static_cast<const DevDateTime*>(card->record()), QString());
        const QString analysis = x.waitWindow("^" + key + "$");
        QVERIFY2(!analysis.isEmpty(), "the analysis dialog opened");
        QCOMPARE(x.geometry(analysis).size(), QSize(1255, 610));
        const QRect area = EcgAnalyseDlg::kWaveArea;
        // The ruler is clicked to the middle of the wave area, a quarter of the way down.
        const int rulerX = area.left() + area.width() / 2;
        const QRgb green = qRgb(0, 139, 0);
        QImage shot = x.grab(analysis);
        // Before the click, the 3-pixel band holds fewer green pixels than half the area's height,
        // so no ruler stands there yet.
        QVERIFY(countColour(shot, QRect(rulerX - 1, area.top(), 3, area.height()), green) < area.height() / 2);
        x.click(analysis, QPoint(rulerX, area.top() + area.height() / 4));
        x.hover(analysis, QPoint(area.left() + 40, area.bottom() + 60));
        shot = x.grab(analysis);
        // A vertical ruler across the band gives up to 3 × height green pixels; more than one full
        // height means a ruler now stands there.
        QVERIFY2(countColour(shot, QRect(rulerX - 1, area.top(), 3, area.height()), green) > area.height(),
                 "ruler B stands where the click was");
        shot.save(screenshotDir() + "/ecg-analysis.png");
        x.keys(analysis, {"Escape"});
        QVERIFY(x.waitGone(analysis));

        // The patient: the editor opens, a name is typed and saved; the
        // measurement's patient is stored.
        x.click(viewer, buttonAt(&viewerOracle, "btnEdit"));
        const QString editor = x.waitWindow("^" + title("EditDlg", "Edit") + "$");
        QVERIFY2(!editor.isEmpty(), "the editor opened");
        EditDlg* editOracle = viewerOracle.editDialog();
        editOracle->setAttribute(Qt::WA_DontShowOnScreen);
        // The oracle editor gets the viewer oracle's user, so its fields are laid out as in the
        // program's editor.
        editOracle->setUser(const_cast<UserInfo*>(&viewerOracle.user()));
        editOracle->show();
        QApplication::processEvents();
        x.click(editor, centreIn(editOracle->findChild<QLineEdit*>("editName")));
        // ctrl+a selects the current name, so typing replaces it.
        x.keys(editor, {"ctrl+a"});
        x.type(editor, "Test Patient");
        x.click(editor, centreIn(editOracle->findChild<QPlainTextEdit*>("editRemarks")));
        x.type(editor, "Measured after climbing the stairs.");
        x.grab(editor).save(screenshotDir() + "/patient-editor.png");
        x.click(editor, centreIn(editOracle->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)));
        QVERIFY(x.waitGone(editor));
        editOracle->hide();
        // Saving stores the patient under the check time plus serial; the name is read back from
        // the database.
        QTRY_COMPARE_WITH_TIMEOUT(DbOperator::instance()->reportUser(key + sn).name, QString("Test Patient"), 5000);
        DbOperator::removeConnection();
        QTest::qWait(300);
        x.grab(viewer).save(screenshotDir() + "/report-viewer-ecg.png");

        // PDF and JPG through the file dialogs, each answered with a path.
        auto saveThrough = [&](const char* button, const QString& path) {
            x.click(viewer, buttonAt(&viewerOracle, button));
            const QString dialog = x.waitWindow("^" + title("ReportViewer", "Save As") + "$");
            if (dialog.isEmpty())
                return false;
            QTest::qWait(500);
            x.keys(dialog, {"ctrl+a"});
            x.type(dialog, path);
            x.keys(dialog, {"Return"});
            return x.waitGone(dialog);
        };
        const QString pdf = outDir + "/ecg-report.pdf";
        QVERIFY(saveThrough("btnPDF1", pdf));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 0, 10000);
        // The page count comes from the oracle's report, which holds the same record.
        const int pages = viewerOracle.reportWidget()->helper()->pageCount();
        QCOMPARE(pages, 2);
        // The PDF's page count and text are checked only when the pdf tools are present.
        if (pdftools::available()) {
            QTRY_COMPARE_WITH_TIMEOUT(pdftools::info(pdf).pages, pages, 10000);
            QVERIFY(pdftools::text(pdf, 1).contains("Test Patient"));
        }
        const QString jpg = outDir + "/ecg-report.jpg";
        QVERIFY(saveThrough("btnSaveJpg", jpg));
        // Pages are stacked: 1260 pixels wide and 1794 per page, so 2 pages give 1260 × 3588.
        QTRY_COMPARE_WITH_TIMEOUT(QImage(jpg).size(), QSize(1260, pages * 1794), 10000);

        x.keys(viewer, {"Escape"});
        QVERIFY(x.waitGone(viewer));

        // --- Spot checks: Enter opens the selected card's report; its
        // patient edited, the card shows the new name, the others what is
        // stored for them.
        QVERIFY(showType(FUNC_SPOT));
        const int spotCards = oracle.listWidget()->count();
        QVERIFY(spotCards >= 2);
        // A card's rectangle in window coordinates, the viewport rect mapped to the window.
        auto cardRect = [&oracle](int row) {
            MyListWidget* list = oracle.listWidget();
            const QRect r = list->visualItemRect(list->item(row));
            return QRect(list->viewport()->mapTo(&oracle, r.topLeft()), r.size());
        };
        x.click(main, cardRect(0).topLeft() + QPoint(20, 20));
        // The pointer is moved to the bottom-left corner before each grab, so the before and after
        // pictures see the cards in the same hover state.
        x.hover(main, QPoint(20, windowSize.height() - 20));
        const QImage listBefore = x.grab(main);
        x.keys(main, {"Return"});
        const QString spot = x.waitWindow("^" + reportTitle + "$");
        QVERIFY2(!spot.isEmpty(), "Enter opened the spot check report");
        x.click(spot, buttonAt(&viewerOracle, "btnEdit"));
        const QString spotEditor = x.waitWindow("^" + title("EditDlg", "Edit") + "$");
        QVERIFY(!spotEditor.isEmpty());
        // Spot mode gives the oracle editor the layout of the editor the program opens for a spot
        // check.
        editOracle->setSpotMode(true);
        editOracle->show();
        QApplication::processEvents();
        x.click(spotEditor, centreIn(editOracle->findChild<QLineEdit*>("editName")));
        x.keys(spotEditor, {"ctrl+a"});
        x.type(spotEditor, "Edited Spot");
        x.keys(spotEditor, {"Return"});
        QVERIFY(x.waitGone(spotEditor));
        editOracle->hide();
        x.keys(spot, {"Escape"});
        QVERIFY(x.waitGone(spot));
        x.hover(main, QPoint(20, windowSize.height() - 20));
        const QImage listAfter = x.grab(main);
        auto sameCard = [&](int row) {
            // The compared part leaves out a 4-pixel border and the rightmost 60 pixels of the
            // card.
            const QRect r = cardRect(row).adjusted(4, 4, -60, -4);
            return listBefore.copy(r) == listAfter.copy(r);
        };
        listAfter.save(screenshotDir() + "/spot-cards-after-edit.png");
        QVERIFY2(!sameCard(0), "the edited card shows the new patient");
        const QString spotKey = CheckHelper::formatCheckTime(
            static_cast<const DevDateTime*>(oracle.controller()->cardAt(0)->record()), QString());
        QCOMPARE(DbOperator::instance()->reportUser(spotKey + sn).name, QString("Edited Spot"));
        DbOperator::removeConnection();
        // Checks rows 1 and 2, or only row 1 when there are two cards.
        for (int row = 1; row < qMin(spotCards, 3); ++row)
            QVERIFY2(sameCard(row), qPrintable(QString("card %1 keeps its own patient").arg(row)));

        // --- Sleep: the review button of the newest night.
        QVERIFY(showType(FUNC_SLM));
        CheckItemBase* night = oracle.controller()->cardAt(0);
        auto* nightWidget = dynamic_cast<QWidget*>(night);
        QVERIFY(nightWidget);
        // The Enter event makes the oracle card show its review button, so its position can be
        // read; in the program, the hover over the card does the same.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(nightWidget, &enter);
        QApplication::processEvents();
        auto* reviewButton = nightWidget->findChild<QPushButton*>("btnReview");
        QVERIFY(reviewButton && reviewButton->isVisible());
        x.hover(main, cardCentre(0));
        x.click(main, centreIn(reviewButton));
        const QString sleep = x.waitWindow("^" + title("SlmReportViewer", "Sleep Monitor Report") + "$");
        QVERIFY2(!sleep.isEmpty(), "the review button opened the sleep report");
        QTest::qWait(500);
        x.grab(sleep).save(screenshotDir() + "/report-viewer-sleep.png");
        x.keys(sleep, {"Escape"});
        QVERIFY(x.waitGone(sleep));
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
        // The title is used as a name pattern without escaping, and the first matching window is
        // taken.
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
        // The assignment inside the condition keeps the last search result; it polls for up to 20
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!(dialog = run({"search", "--onlyvisible", "--name", title})).isEmpty(), 20000);
        dialog = dialog.split('\n').first();

        // Double click on the monitor's card starts its download.
        QTest::qWait(500);
        // One xdotool call chains the pointer move and a double click on the card.
        run({"mousemove", "--window", dialog, "80", "60", "click", "--repeat", "2", "--delay", "80", "1"});

        const QString dbFile = dataDir + "/HalvienOrb.db";
        int ecgRows = 0;
        // At most 120 tries 500 ms apart, 60 seconds in all; the loop ends as soon as ECG rows
        // appear.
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
            // The handle is closed and cleared before removeDatabase, so no instance of the
            // connection remains.
            peek.close();
            peek = QSqlDatabase();
            QSqlDatabase::removeDatabase("peek");
        }
        QVERIFY2(ecgRows > 0, "the download was imported");
        // The download leaves ECG files under the serial's folder in the data folder.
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
        // start fills why when the server does not come up.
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
            // The probe lives only in this block; it gives positions and is gone before the
            // program starts.
            MainWindow probe;
            probe.resize(1300, 845);
            probe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            QWidget* viewport = probe.treeView()->viewport();
            // Point 60,12 of the tree's viewport lies on the first row, the only device after the
            // download.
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
            // The box gets the same title and text as the completion message, so its OK button
            // lies where the program's does.
            box.prepare(translator.translate("UploadDlg", "Message"),
                        translator.translate("DeviceUploadHelper", "Data upload completed."), QMessageBox::Ok,
                        QMessageBox::NoButton);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QAbstractButton* boxOk = box.button(QMessageBox::Ok);
            messageOk = boxOk->mapTo(&box, boxOk->rect().center());
        }
        // Unlike the title helper of the reports test, this one does not escape; visibleWindow
        // anchors the name.
        auto title = [&](const char* context, const char* text) {
            const QString t = translator.translate(context, text);
            return t.isEmpty() ? QString::fromUtf8(text) : t;
        };
        const QString syncTitle = title("SyncDlg", "connect");
        const QString mainTitle = title("MainWindow", "Halvien Orb Browser");
        const QString uploadTitle = title("UploadDlg", "Upload");
        const QString messageTitle = title("UploadDlg", "Message");
        // The translator is needed only for the titles and the probe's texts, so it is removed
        // before the program starts.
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
        // The program's standard error goes to this file, read at the end for the line that tells
        // how the upload ended.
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
            // The first matching id, or an empty string when none is visible, since splitting an
            // empty reply gives one empty part.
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
            // Rows are counted only once the database exists and the temp_ folder is gone, so the
            // import is complete.
            if (!QFile::exists(dbFile) || QDir(dataDir + "/temp_ORB0815").exists())
                continue;
            QSqlDatabase peek = QSqlDatabase::addDatabase("QSQLITE", "peek-upload");
            peek.setDatabaseName(dbFile);
            peek.setConnectOptions("QSQLITE_OPEN_READONLY");
            if (peek.open()) {
                QSqlQuery q(peek);
                // Counts this device's rows of the check types the upload sends; the later checks
                // expect one request per row.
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
        // syncOk is the OK button's centre measured on the probe's sync dialog.
        run({"mousemove", "--window", dialog, QString::number(syncOk.x()), QString::number(syncOk.y()), "click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(syncTitle).isEmpty(), 10000);
        const QString window = visibleWindow(mainTitle);
        QVERIFY(!window.isEmpty());
        // Selects the device in the tree before Share, so the upload covers that device.
        run({"mousemove", "--window", window, QString::number(treeRow.x()), QString::number(treeRow.y()), "click", "1"});
        QTest::qWait(800);
        run({"mousemove", "--window", window, QString::number(shareButton.x()), QString::number(shareButton.y()),
             "click", "1"});

        QString upload;
        QTRY_VERIFY_WITH_TIMEOUT(!(upload = visibleWindow(uploadTitle)).isEmpty(), 15000);
        // At least six requests must have arrived while the upload dialog is up, so the screenshot
        // shows the bar part way.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount() >= 6, 30000);
        QTest::qWait(600);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            QVERIFY(screen->grabWindow(0, 0, 0, 1300, 845).save(screenshotDir() + "/upload-progress.png"));

        QString message;
        // The slow server answers make the whole upload take long, so up to 120 seconds are
        // allowed for the message.
        QTRY_VERIFY_WITH_TIMEOUT(!(message = visibleWindow(messageTitle)).isEmpty(), 120000);
        QTest::qWait(500);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            QVERIFY(screen->grabWindow(0, 0, 0, 1300, 845).save(screenshotDir() + "/upload-completed.png"));

        // Every measurement went up once, for this device, and each was
        // answered 200: the box says "Data upload completed.".
        const QVector<UploadTestServer::Request> requests = server.requests();
        // One request per uploadable row: nothing was sent twice or left out.
        QCOMPARE(requests.size(), uploadable);
        QSet<QString> measurements;
        for (const UploadTestServer::Request& r : requests) {
            QCOMPARE(r.text("SerialNo"), QStringLiteral("ORB0815"));
            QCOMPARE(r.text("UserId"), QStringLiteral("orb-owner"));
            // Measurement, date and time together name one measurement; a set as large as the
            // request list means no measurement went up twice.
            measurements.insert(r.text("Measurement") + r.text("DateM") + r.text("TimeM"));
        }
        QCOMPARE(measurements.size(), uploadable);
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        // The program logs how the upload of this serial ended; 0 is the result that the run
        // expects.
        QVERIFY(logFile.readAll().contains("upload of \"ORB0815\" ended: 0"));

        run({"mousemove", "--window", message, QString::number(messageOk.x()), QString::number(messageOk.y()),
             "click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(messageTitle).isEmpty(), 10000);
        // The upload dialog must close too once the message box is dismissed.
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(uploadTitle).isEmpty(), 10000);

        browser.terminate();
        QVERIFY(browser.waitForFinished(10000));
    }
};

HALVIEN_TEST_MAIN(TestEndToEnd)
#include "tst_x11_endtoend.moc"
