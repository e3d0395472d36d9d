/*
 * Tests the device manager while it runs in its own thread against virtual monitors, checking what
 * it lists, which frames each monitor receives, and what failed downloads and shutdowns leave
 * behind. init gives every test a fresh temporary data folder and a fresh manager. cleanup shuts
 * the manager down, joins its thread and resets the database and the virtual monitors, so no state
 * carries over between tests. A test attaches monitors, then calls scanNow, which returns only
 * once the scan has finished in the manager's thread. It then compares what the Recorder caught,
 * and each monitor's write log, with the expected result.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/processsingleton.h"
#include "db/dboperator.h"
#include "device/devicemanager.h"
#include "device/didevaz2.h"
#include "device/halviendevice.h"
#include "device/udevrule.h"
#include "monitortestutil.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QThread>

#include <cerrno>
#include <memory>

// The device manager in its own thread, as the sync dialog runs it, against
// the virtual monitors: which monitors are listed, how often each is probed,
// and what a failed download and a shutdown leave behind.
namespace {

using monitortest::frameCommands;

// The command of each frame the host began to write, whether or not the
// monitor was there to take it.
QVector<int> attemptedCommands(int monitor)
{
    // Returns one entry per write of a 65-byte frame. A frame with 0xAC at index 1 records the
    // byte at index 2. A frame with 'C' at index 1 records -1, but only if the previous entry is
    // not already -1. So writes of 'C', 'C', then 0xAC with 6 yield {-1, 6}, and a 'C' after that
    // adds a new -1.
    QVector<int> result;
    const auto writes = VirtualMonitor::writes(monitor);
    for (const QByteArray& w : writes) {
        if (w.size() == 65 && quint8(w.at(1)) == 0xAC)
            result.append(quint8(w.at(2)));
        else if (w.size() == 65 && w.at(1) == 'C' && (result.isEmpty() || result.last() != -1))
            result.append(-1);
    }
    return result;
}

// The image holds only an info block and no stored data: it is enough to be listed, not to
// download anything useful.
MonitorImage plainImage(int model, const QByteArray& serial)
{
    return MonitorImage {SampleMonitorBuilder::infoBlock(model, serial), {}};
}

// Receives the manager's signals in the test's thread.
class Recorder : public QObject
{
public:
    QList<QStringList> lists;        // serial numbers of every hasNewConnect
    QStringList paths;               // every deviceDownloadEnd
    QList<QThread*> emittingThreads; // where hasNewConnect came from

    // Both hasNewConnect connections are direct, so they run in the manager's thread while the
    // scan is still going. deviceDownloadEnd uses the default connection, so it is queued to the
    // Recorder's thread, which is the test thread. That is why the download tests poll with QTRY_,
    // which spins the event loop.
    void watch(deviceManager* manager)
    {
        connect(manager, &deviceManager::hasNewConnect, this, [this](const QList<halvienDevice*>& devices) {
            QStringList sns;
            // Only the serial numbers are read, and only while the manager
            // cannot delete anything: the scan that emitted is still running.
            for (const halvienDevice* device : devices)
                sns.append(device->sn());
            lists.append(sns);
        }, Qt::DirectConnection);
        connect(manager, &deviceManager::hasNewConnect, this,
                [this] { emittingThreads.append(QThread::currentThread()); }, Qt::DirectConnection);
        connect(manager, &deviceManager::deviceDownloadEnd, this, [this](const QString& path) { paths.append(path); });
    }
};

} // namespace

class TestDeviceManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modelNames_data();
    void modelNames();
    void noMonitorNoSignal();
    void listedMonitorIsOnlyPinged();
    void goneAfterTwoFailedChecks();
    void oneFailedCheckIsForgiven();
    void unknownModelIsProbedOncePerScan();
    void deadMonitorDoesNotHideOthers();
    void twoMonitorsListedOnceEach();
    void sameMonitorThroughTwoPaths();
    void tenAtMost();
    void hostileSerialNotListed_data();
    void hostileSerialNotListed();
    void unopenableMonitorIsTold_data();
    void unopenableMonitorIsTold();
    void downloadEndPassesThePath();
    void failedDownloadLosesItsFolder();
    void scansRunInTheManagerThreadAndMerge();
    void shutdownAbandonsADownload();
    void nothingAfterShutdown();

private:
    // The manager has no parent, so cleanup deletes it. The Recorder connects before the thread
    // starts, so no early signal can be missed.
    void startManager();
    // Runs a scan in the manager's thread and waits until it is done.
    void scanNow();
    // The empty lambda runs in the manager's thread, and the call returns only after that thread
    // has processed every event queued before it. It must never be called from the manager's
    // thread itself, or it would deadlock.
    void sync();
    QString dataDir() const { return m_dir->path(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QThread> m_thread;
    deviceManager* m_manager = nullptr;
    std::unique_ptr<Recorder> m_recorder;
};

// The data folder is set before the manager starts, so anything it writes lands in this test's
// temporary folder.
void TestDeviceManager::init()
{
    VirtualMonitor::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    AppConfig::instance()->setDataDir(dataDir());
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    startManager();
}

void TestDeviceManager::startManager()
{
    m_thread = std::make_unique<QThread>();
    m_manager = new deviceManager;
    m_manager->moveToThread(m_thread.get());
    m_recorder = std::make_unique<Recorder>();
    m_recorder->watch(m_manager);
    m_thread->start();
}

// The order matters. The manager is shut down before its thread quits, and the thread is joined
// before the delete because the object lives in that thread. The database singleton and its
// connection are dropped so the next test opens a database in its own folder. The udev folders are
// reset because unopenableMonitorIsTold changes them.
void TestDeviceManager::cleanup()
{
    if (m_manager) {
        m_manager->shutdown();
        m_thread->quit();
        m_thread->wait();
        delete m_manager;
        m_manager = nullptr;
    }
    m_thread.reset();
    m_recorder.reset();
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    VirtualMonitor::reset();
    UdevRule::setFolders({});
    m_dir.reset();
}

void TestDeviceManager::sync()
{
    QMetaObject::invokeMethod(m_manager, [] {}, Qt::BlockingQueuedConnection);
}

void TestDeviceManager::scanNow()
{
    m_manager->requestScan();
    sync();
}

// Model codes without a name, here 7 and 0, must give an empty name and count as unknown models.
void TestDeviceManager::modelNames_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("name");
    QTest::newRow("19") << 19 << "Halvien Orb";
    QTest::newRow("50") << 50 << "Halvien Tal";
    QTest::newRow("51") << 51 << "Halvien Mira";
    QTest::newRow("7") << 7 << "";
    QTest::newRow("0") << 0 << "";
}

void TestDeviceManager::modelNames()
{
    QFETCH(int, model);
    QFETCH(QString, name);
    QCOMPARE(deviceManager::modelName(model), name);
    QCOMPARE(deviceManager::isKnownModel(model), !name.isEmpty());
}

// Scans with nothing attached emit no list. A download by index or by serial returns false when no
// device is listed.
void TestDeviceManager::noMonitorNoSignal()
{
    scanNow();
    scanNow();
    QCOMPARE(m_recorder->lists.size(), 0);
    QCOMPARE(m_manager->deviceCount(), 0);
    QCOMPARE(m_manager->downloadDevice(0, dataDir()), false);
    QCOMPARE(m_manager->downloadDevice(QStringLiteral("ORB001"), dataDir()), false);
}

// On the first scan, listing a monitor takes only the probe (-1). Each later scan sends only
// command 6, through the one handle that stays open.
void TestDeviceManager::listedMonitorIsOnlyPinged()
{
    const int m = VirtualMonitor::attach(plainImage(19, "ORB001"));
    scanNow();
    QCOMPARE(m_recorder->lists, QList<QStringList> {{"ORB001"}});
    QCOMPARE(frameCommands(m), QVector<int> {-1});
    VirtualMonitor::clearLogs(m);
    scanNow();
    scanNow();
    QCOMPARE(frameCommands(m), (QVector<int> {6, 6}));
    QCOMPARE(m_recorder->lists.size(), 1);
    QCOMPARE(VirtualMonitor::openHandleCount(m), 1);
}

// Once the listed monitor is detached, it gets two pings with a pause between them, then command
// 4. The remaining monitor is emitted as the new list, and dIdevaz2 no longer holds the removed
// path.
void TestDeviceManager::goneAfterTwoFailedChecks()
{
    const int a = VirtualMonitor::attach(plainImage(19, "ORB001"));
    VirtualMonitor::attach(plainImage(50, "TAL001"));
    scanNow();
    QCOMPARE(m_recorder->lists.last(), QStringList({"ORB001", "TAL001"}));
    VirtualMonitor::clearLogs(a);
    VirtualMonitor::detach(a);
    QElapsedTimer clock;
    clock.start();
    scanNow();
    // Two pings, the second after the pause, then the disconnect attempt.
    QCOMPARE(attemptedCommands(a), (QVector<int> {6, 6, 4}));
    QVERIFY(clock.elapsed() >= deviceManager::kRecheckDelayMs);
    QCOMPARE(m_recorder->lists.last(), QStringList {"TAL001"});
    QCOMPARE(m_manager->deviceCount(), 1);
    QVERIFY(!dIdevaz2::heldPaths().contains(VirtualMonitor::path(a)));
}

void TestDeviceManager::oneFailedCheckIsForgiven()
{
    const int m = VirtualMonitor::attach(plainImage(19, "ORB001"));
    scanNow();
    // The first ping goes unanswered (its read times out), the second is
    // answered.
    bool first = true;
    // The hook swallows only the first frame whose byte at index 1 is 6. It clears the reply and
    // returns true for that frame, and returns false for every other frame.
    VirtualMonitor::setReplyHook(m, [&first](const QByteArray& frame, QByteArray& reply) {
        if (quint8(frame.at(1)) != 6 || !first)
            return false;
        first = false;
        reply.clear();
        return true;
    });
    VirtualMonitor::clearLogs(m);
    scanNow();
    // Exactly two pings and no command 4: the answered second check keeps the monitor listed, and
    // no new list is emitted.
    QCOMPARE(frameCommands(m), (QVector<int> {6, 6}));
    QCOMPARE(m_recorder->lists.size(), 1);
    QCOMPARE(m_manager->deviceCount(), 1);
}

void TestDeviceManager::unknownModelIsProbedOncePerScan()
{
    // A model that isn't recognised is probed and then sent command 4 on every scan. It is never
    // listed and no handle is kept.
    const int m = VirtualMonitor::attach(plainImage(7, "SEVEN1"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not listed: model code 7"));
    scanNow();
    QCOMPARE(frameCommands(m), (QVector<int> {-1, 4}));
    scanNow();
    QCOMPARE(frameCommands(m), (QVector<int> {-1, 4, -1, 4}));
    QCOMPARE(m_recorder->lists.size(), 0);
    QCOMPARE(VirtualMonitor::openHandleCount(m), 0);
}

void TestDeviceManager::deadMonitorDoesNotHideOthers()
{
    const int dead = VirtualMonitor::attach(plainImage(19, "DEAD01"));
    VirtualMonitor::refuseProbe(dead, 1000);
    const int good = VirtualMonitor::attach(plainImage(19, "GOOD01"));
    scanNow();
    QCOMPARE(m_recorder->lists, QList<QStringList> {{"GOOD01"}});
    // One open attempt per scan: the first probe and its repetitions.
    const QVector<int> oneAttempt(1 + 3, -1);
    // The good monitor gets the probe on the first scan and only a ping on the second. The dead
    // one is retried in full on each scan without holding up the good one.
    QCOMPARE(frameCommands(dead), oneAttempt);
    scanNow();
    QCOMPARE(frameCommands(dead), oneAttempt + oneAttempt);
    QCOMPARE(frameCommands(good), (QVector<int> {-1, 6}));
}

void TestDeviceManager::twoMonitorsListedOnceEach()
{
    const int a = VirtualMonitor::attach(plainImage(19, "ORB001"));
    const int b = VirtualMonitor::attach(plainImage(51, "MIRA01"));
    // Monitor a shows up twice in enumeration. It must still be listed once and opened once, and
    // the second scan emits nothing new.
    VirtualMonitor::setEnumerationCopies(a, 2);
    scanNow();
    scanNow();
    QCOMPARE(m_recorder->lists, QList<QStringList> {QStringList({"ORB001", "MIRA01"})});
    QCOMPARE(VirtualMonitor::openHandleCount(a), 1);
    QCOMPARE(VirtualMonitor::openHandleCount(b), 1);
}

void TestDeviceManager::sameMonitorThroughTwoPaths()
{
    // Both paths report the same serial. The second one found is probed, then left without a
    // disconnect, and a warning names it.
    const int a = VirtualMonitor::attach(plainImage(19, "ORB001"), "hidraw-a");
    const int alias = VirtualMonitor::attach(plainImage(19, "ORB001"), "hidraw-b");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("monitor at hidraw-b is Halvien_ORB001 again"));
    scanNow();
    QCOMPARE(m_recorder->lists, QList<QStringList> {{"ORB001"}});
    // The second path got the probe and no disconnect, and is left alone
    // while the monitor stays listed.
    QCOMPARE(frameCommands(alias), QVector<int> {-1});
    scanNow();
    QCOMPARE(frameCommands(alias), QVector<int> {-1});
    QCOMPARE(frameCommands(a), (QVector<int> {-1, 6}));

    // Once the listed one is gone, the other path is a monitor like any.
    VirtualMonitor::detach(a);
    // After this scan the alias is listed under the same serial, so a new list with ORB001 is
    // emitted and one handle to it is open.
    scanNow();
    QCOMPARE(m_recorder->lists.last(), QStringList {"ORB001"});
    QCOMPARE(VirtualMonitor::openHandleCount(alias), 1);
}

void TestDeviceManager::tenAtMost()
{
    // Eleven monitors with serials ORB010 to ORB020. Only the limit of ten are listed, and the
    // eleventh is never written to on this scan or the next.
    QVector<int> ids;
    for (int i = 0; i < 11; ++i)
        ids.append(VirtualMonitor::attach(plainImage(19, "ORB0" + QByteArray::number(10 + i))));
    scanNow();
    QCOMPARE(m_manager->deviceCount(), deviceManager::kMaxDevices);
    QCOMPARE(m_recorder->lists.last().size(), 10);
    QVERIFY(frameCommands(ids.last()).isEmpty());
    scanNow();
    QVERIFY(frameCommands(ids.last()).isEmpty());
    QCOMPARE(m_recorder->lists.size(), 1);
}

// Serials with a parent-folder part, a control character, a quote, or the temp_ prefix that
// download folders use (see downloadEndPassesThePath).
void TestDeviceManager::hostileSerialNotListed_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::newRow("parent folder") << QByteArray("../x");
    QTest::newRow("control character") << QByteArray("A1\x07");
    QTest::newRow("quote") << QByteArray("A1'--");
    QTest::newRow("download folder name") << QByteArray("temp_A1");
}

void TestDeviceManager::hostileSerialNotListed()
{
    QFETCH(QByteArray, serial);
    // Each such serial is probed, sent command 4 and never listed, and nothing at all is created
    // in the data folder.
    const int m = VirtualMonitor::attach(plainImage(19, serial));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^monitor at virtual-monitor-\\d+ not listed: its serial number"));
    scanNow();
    QCOMPARE(m_recorder->lists.size(), 0);
    QCOMPARE(frameCommands(m), (QVector<int> {-1, 4}));
    QCOMPARE(QDir(dataDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestDeviceManager::unopenableMonitorIsTold_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("ruleInstalled");
    QTest::addColumn<QList<int>>("reasons");
    QTest::addColumn<QString>("logged");
    // EACCES and EPERM report NoAccess, or NoAccessDespiteRule when the rule file exists. EBUSY
    // reports InUse. ENOENT reports nothing and logs nothing.
    QTest::newRow("no right, no rule") << EACCES << false << QList<int> {deviceManager::NoAccess}
                                       << "not listed: no right to open it: the udev rule 70-halvien-orb.rules";
    QTest::newRow("not permitted, no rule") << EPERM << false << QList<int> {deviceManager::NoAccess}
                                            << "not listed: no right to open it: the udev rule";
    QTest::newRow("no right, rule installed") << EACCES << true << QList<int> {deviceManager::NoAccessDespiteRule}
                                              << "not listed: no right to open it, although the udev rule";
    QTest::newRow("another program") << EBUSY << false << QList<int> {deviceManager::InUse}
                                     << "not listed: another program holds it";
    QTest::newRow("gone before the open") << ENOENT << false << QList<int> {} << "";
}

void TestDeviceManager::unopenableMonitorIsTold()
{
    QFETCH(int, error);
    QFETCH(bool, ruleInstalled);
    QFETCH(QList<int>, reasons);
    QFETCH(QString, logged);
    // An empty rule file in a temporary folder is enough to count as installed, once setFolders
    // points the lookup there.
    QTemporaryDir rules;
    if (ruleInstalled) {
        QFile rule(rules.filePath(UdevRule::fileName()));
        QVERIFY(rule.open(QIODevice::WriteOnly));
    }
    UdevRule::setFolders({rules.path()});
    // The connection is direct, so refusedChanged is recorded in the manager's thread during the
    // scan.
    QList<QList<int>> told;
    connect(m_manager, &deviceManager::refusedChanged, this, [&told](const QList<int>& r) { told.append(r); },
            Qt::DirectConnection);

    const int m = VirtualMonitor::attach(plainImage(19, "ORB001"));
    VirtualMonitor::refuseOpen(m, error);
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
    scanNow();
    scanNow();
    // Told once, and the monitor, which cannot be opened, was never written to.
    QCOMPARE(told, reasons.isEmpty() ? QList<QList<int>> {} : QList<QList<int>> {reasons});
    QCOMPARE(m_recorder->lists.size(), 0);
    QVERIFY(VirtualMonitor::writes(m).isEmpty());

    // The rule installed (or the other program closed): listed at the next
    // scan, and the notice goes.
    VirtualMonitor::refuseOpen(m, 0);
    scanNow();
    QCOMPARE(m_recorder->lists, QList<QStringList> {{"ORB001"}});
    if (!reasons.isEmpty())
        QCOMPARE(told.last(), QList<int> {});
}

void TestDeviceManager::downloadEndPassesThePath()
{
    // The standard image carries data to download. Device 0 is the first listed device. The end
    // signal carries dataDir + "/temp_" + serial + "/", which holds ecg.dat.
    VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    scanNow();
    QVERIFY(m_manager->downloadDevice(0, dataDir()));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->paths.size(), 1, 30000);
    QCOMPARE(m_recorder->paths.first(), dataDir() + "/temp_TAL001/");
    QVERIFY(QFileInfo::exists(dataDir() + "/temp_TAL001/ecg.dat"));
}

void TestDeviceManager::failedDownloadLosesItsFolder()
{
    const int m = VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    scanNow();
    // The monitor vanishes partway through the transfer. The end signal then carries an empty
    // path, the temporary folder is removed, and the next scan emits an empty list.
    VirtualMonitor::unplugAfterReads(m, 120);
    QVERIFY(m_manager->downloadDevice(QStringLiteral("TAL001"), dataDir()));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->paths.size(), 1, 30000);
    QCOMPARE(m_recorder->paths.first(), QString());
    QVERIFY(!QFileInfo::exists(dataDir() + "/temp_TAL001"));
    scanNow();
    QCOMPARE(m_recorder->lists.last(), QStringList());
}

void TestDeviceManager::scansRunInTheManagerThreadAndMerge()
{
    const int m = VirtualMonitor::attach(plainImage(7, "SEVEN1"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not listed: model code 7"));
    // Requests made while the manager's thread is busy become one scan.
    QSemaphore busy;
    // The queued lambda blocks the manager's thread on the semaphore. The five requests pile up
    // behind it, and after the release a single probe and disconnect show that they ran as one
    // scan.
    QMetaObject::invokeMethod(m_manager, [&busy] { busy.acquire(); }, Qt::QueuedConnection);
    for (int i = 0; i < 5; ++i)
        m_manager->requestScan();
    busy.release();
    sync();
    QCOMPARE(frameCommands(m), (QVector<int> {-1, 4}));

    VirtualMonitor::attach(plainImage(19, "ORB001"));
    scanNow();
    // Exactly one hasNewConnect, emitted from the manager's thread and not from the test thread.
    QCOMPARE(m_recorder->emittingThreads, QList<QThread*> {m_thread.get()});
}

void TestDeviceManager::shutdownAbandonsADownload()
{
    SampleMonitorBuilder b(2);
    b.setDevice(19, "ORB001");
    b.addSleepNight(QDateTime(QDate(2016, 3, 1), QTime(22, 0)), 1.0);
    const int m = VirtualMonitor::attach(b.image());
    scanNow();
    VirtualMonitor::setUsbTiming(true);
    QVERIFY(m_manager->downloadDevice(0, dataDir()));
    // Waiting for slm.dat ensures the download is under way when shutdown is called from the test
    // thread.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dataDir() + "/temp_ORB001/slm.dat"), 10000);

    QElapsedTimer clock;
    clock.start();
    m_manager->shutdown();
    // Shutdown must return within 2000 ms. It must leave no listed device and no temporary folder,
    // must send command 4 as the last frame, and must close every handle.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_manager->deviceCount(), 0);
    QVERIFY(!QFileInfo::exists(dataDir() + "/temp_ORB001"));
    // The monitor is told that the session is over, and let go.
    QCOMPARE(frameCommands(m).last(), 4);
    QCOMPARE(VirtualMonitor::openHandleCount(m), 0);
}

void TestDeviceManager::nothingAfterShutdown()
{
    const int m = VirtualMonitor::attach(plainImage(19, "ORB001"));
    // Scans queued before the shutdown do not run after it.
    QSemaphore busy;
    QMetaObject::invokeMethod(m_manager, [&busy] { busy.acquire(); }, Qt::QueuedConnection);
    m_manager->requestScan();
    // The manager's thread is released 50 ms later, while shutdown is already running in the test
    // thread. The scan queued behind the blocking lambda then gets its turn only after shutdown.
    std::unique_ptr<QThread> releaser(QThread::create([&busy] {
        QThread::msleep(50);
        busy.release();
    }));
    releaser->start();
    m_manager->shutdown();
    releaser->wait();
    // Lets the queued scan, and later the new request, be processed, so the empty write log shows
    // that neither of them scanned.
    sync();
    m_manager->requestScan();
    sync();
    QVERIFY(frameCommands(m).isEmpty());
    QCOMPARE(m_recorder->lists.size(), 0);
}

HALVIEN_TEST_MAIN(TestDeviceManager)
#include "tst_devicemanager.moc"
