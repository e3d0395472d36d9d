/*
 * Tests the device object against VirtualMonitor. Each test attaches a monitor image built by
 * SampleMonitorBuilder, opens the device with openLink, and checks the download through the
 * signals the device emits, the files the monitor logs as requested, and the tree left under the
 * data directory. init resets the virtual monitor, drops the database singleton and its
 * connection, and points the data directory at a fresh temporary folder. cleanup undoes these
 * steps and clears the free-space function, so no test inherits another's rows, faults or files.
 * download() wraps requestDownload and waits for downloadEnd; tests that inject faults first call
 * requestDownload themselves.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/processsingleton.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"
#include "device/didevaz2.h"
#include "device/halviendevice.h"
#include "monitortestutil.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

// The device object on its own: link states, and the download run against
// the virtual monitor, checked on the files it asks for (the monitor's frame
// log) and the files it leaves in the download folder.
namespace {

using monitortest::requestedFiles;

// Base time of the sample records; each record is set whole seconds or days apart from it, so
// nameOf gives each one a distinct name.
const QDateTime kT0(QDate(2016, 3, 1), QTime(8, 5, 9));

// The 14-digit name of a record's wave file, as the monitor and the download folder use it; kT0
// gives 20160301080509.
QString nameOf(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Closes the link before deleting, so a test that leaves early through a failed QVERIFY still
// leaves no link open.
struct DeviceDeleter {
    void operator()(halvienDevice* device) const
    {
        device->closeLink();
        delete device;
    }
};
using DevicePtr = std::unique_ptr<halvienDevice, DeviceDeleter>;

// On a failed open the returned null drops the pointer, and the deleter still calls closeLink on
// the device.
DevicePtr openDevice()
{
    DevicePtr device(new halvienDevice);
    if (device->openLink() != 1)
        return nullptr;
    return device;
}

// Returns paths relative to dir, sorted, so a comparison does not depend on the directory's
// listing order; folders themselves are left out.
QStringList filesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dir).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// A monitor of every type, two of each with waves, for the order of the
// requests. Model 7 is no model the program knows: the device fetches all.
MonitorImage everyTypeImage(int model)
{
    // Records are placed one second apart, which fixes every wave file's name for the expected
    // request lists.
    SampleMonitorBuilder b(3);
    b.setDevice(model, "EVERY1");
    b.addUser(1, QStringLiteral("Sora"), 1, QDate(1990, 6, 21), 55, 162);
    b.addXUser(4, QStringLiteral("P-4"), QStringLiteral("Kim"), 1, QDate(1958, 2, 14), 176, 81);
    b.addEcg(kT0, 7, 70);
    // Stored as FUNC_PELINDRA, this ECG is listed in pld.dat rather than ecg.dat, as the expected
    // request order shows.
    b.addEcg(kT0.addSecs(1), 7, 70, FUNC_PELINDRA);
    b.addSleepNight(kT0.addSecs(2), 0.01);
    b.addOxi(kT0.addSecs(3), 97, 60, 30);
    b.addTemperature(kT0.addSecs(4), 0, 366);
    b.addDailyCheck(1, kT0.addSecs(5), 7, 70, 97);
    b.addNibp(4, kT0.addSecs(6), 120, 80, 60);
    b.addPedometer(4, kT0.addSecs(7), 5000, 50);
    // true marks a spot check with voice, the only kind whose wave files are requested.
    b.addSpotCheck(4, kT0.addSecs(8), 7, 70, 97, 366, true);
    return b.image();
}

} // namespace

class TestHalvienDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linkStates();
    void requestOrderFollowsTheModel_data();
    void requestOrderFollowsTheModel();
    void downloadFolderHoldsTheFiles();
    void sleepWavesOnlyForTheLatestUnstoredNight();
    void recordsWithoutARealDateAskForNothing();
    void spotCheckWithoutVoiceHasNoWaves();
    void zeroFilesEndsWithoutStart();
    void unusableDataDirectory();
    void staleFolderContentIsCleared();
    void plantedLinkIsRemovedNotFollowed();
    void failureIsToldWithItsReason_data();
    void failureIsToldWithItsReason();
    void failedTransfersEndTheDownload_data();
    void failedTransfersEndTheDownload();
    void abortEndsADownloadQuickly();
    void requestWhileDownloadingIsIgnored_data();
    void requestWhileDownloadingIsIgnored();
    void progressIsThinnedButComplete();
    void serialProblems_data();
    void serialProblems();

private:
    QString dataDir() const { return m_dir->path(); }
    // Downloads and waits for the end; the downloadEnd arguments.
    QList<QVariant> download(halvienDevice& device, int timeoutMs = 30000);

    // Recreated by init for each test and destroyed by cleanup, which removes everything a
    // download wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHalvienDevice::init()
{
    VirtualMonitor::reset();
    // Drops the database singleton and its connection so that neither survives from the previous
    // test.
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppConfig::instance()->setDataDir(dataDir());
    // One debug line per bulk reply is the transport's; here it is noise.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void TestHalvienDevice::cleanup()
{
    // Clears the free-space function that some rows of failureIsToldWithItsReason install, before
    // the next test downloads.
    dIdevaz2::setFreeSpaceFunction(nullptr);
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    VirtualMonitor::reset();
    m_dir.reset();
}

QList<QVariant> TestHalvienDevice::download(halvienDevice& device, int timeoutMs)
{
    QSignalSpy end(&device, &halvienDevice::downloadEnd);
    device.requestDownload(dataDir());
    // The worker may have ended before wait() begins, and wait() only
    // sees what comes after it.
    if (end.isEmpty() && !end.wait(timeoutMs))
        return {};
    // The arguments of the first downloadEnd: the success flag, then the download folder. After a
    // timeout the list is empty, so value(0) reads false and a hang looks like a failed download.
    return end.first();
}

void TestHalvienDevice::linkStates()
{
    QVERIFY(!openDevice()); // nothing attached
    const int m = VirtualMonitor::attach(SampleMonitorBuilder::standardImage(51, "MIRA01"));
    DevicePtr device = openDevice();
    QVERIFY(device);
    QCOMPARE(device->state(), int(halvienDevice::Online));
    QCOMPARE(device->sn(), QStringLiteral("MIRA01"));
    QCOMPARE(device->displayName(), QStringLiteral("Halvien_MIRA01"));
    QCOMPARE(device->versionText(), QStringLiteral("V1.3"));
    QCOMPARE(device->modelCode(), 51);
    QCOMPARE(device->deviceInfo(), VirtualMonitor::image(m).info);
    // checkAlive queries the link again: Online while the monitor is attached, Offline once it is
    // detached, after which closeLink returns 0.
    QCOMPARE(device->checkAlive(), int(halvienDevice::Online));

    VirtualMonitor::detach(m);
    QCOMPARE(device->checkAlive(), int(halvienDevice::Offline));
    QCOMPARE(device->closeLink(), 0);
    QCOMPARE(device->state(), int(halvienDevice::Offline));

    // An empty serial number is used as "000000".
    VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(19, ""), {}});
    DevicePtr unnamed = openDevice();
    QVERIFY(unnamed);
    QCOMPARE(unnamed->sn(), QStringLiteral("000000"));
    QCOMPARE(unnamed->displayName(), QStringLiteral("Halvien_000000"));
}

// The two user lists and the ECG list with its wave always come first. The model decides which
// lists follow, and each list is followed at once by the wave files of its records; for example,
// 1dlc.dat is followed by dlc and then dlc + ".o".
void TestHalvienDevice::requestOrderFollowsTheModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("expected");
    const QString ecg = nameOf(kT0);
    const QString pld = nameOf(kT0.addSecs(1));
    const QString slm = nameOf(kT0.addSecs(2));
    const QString dlc = nameOf(kT0.addSecs(5));
    const QString spc = nameOf(kT0.addSecs(8));
    const QStringList head {"usr.dat", "xusr.dat", "ecg.dat", ecg};
    QTest::newRow("other model: every type") << 7
        << head + QStringList {"pld.dat", pld, "slm.dat", slm, "sleepOXI", "sleepECG", "oxi.dat", "tmp.dat",
                               "1dlc.dat", dlc, dlc + ".o", "4nibp.dat", "4ped.dat", "4spc.dat", spc, spc + ".o"};
    QTest::newRow("19 Orb: 0x6F") << 19
        << head + QStringList {"slm.dat", slm, "sleepOXI", "sleepECG", "oxi.dat", "tmp.dat", "4ped.dat", "4spc.dat",
                               spc, spc + ".o"};
    QTest::newRow("50 Tal: ECG only") << 50 << head;
    QTest::newRow("51 Mira: 0x13") << 51 << head + QStringList {"oxi.dat", "1dlc.dat", dlc, dlc + ".o"};
}

void TestHalvienDevice::requestOrderFollowsTheModel()
{
    QFETCH(int, model);
    QFETCH(QStringList, expected);
    const int m = VirtualMonitor::attach(everyTypeImage(model));
    DevicePtr device = openDevice();
    QVERIFY(device);
    // Logs are cleared after openLink, so only the download's own requests are compared.
    VirtualMonitor::clearLogs(m);
    QSignalSpy start(device.get(), &halvienDevice::startDownload);
    const QList<QVariant> end = download(*device);
    QCOMPARE(end.value(0).toBool(), true);
    // The download folder is temp_ followed by the serial, directly under the data directory, with
    // a trailing slash.
    QCOMPARE(end.value(1).toString(), dataDir() + "/temp_EVERY1/");
    QCOMPARE(start.size(), 1);
    // startDownload carries the file count, which must equal the number of files in the image.
    QCOMPARE(start.first().first().toInt(), VirtualMonitor::image(m).files.size());
    QCOMPARE(requestedFiles(m), expected);
    QCOMPARE(device->state(), int(halvienDevice::Online));
}

void TestHalvienDevice::downloadFolderHoldsTheFiles()
{
    const int m = VirtualMonitor::attach(everyTypeImage(19));
    const MonitorImage image = VirtualMonitor::image(m);
    DevicePtr device = openDevice();
    QVERIFY(device);
    QVERIFY(download(*device).value(0).toBool());
    const QString folder = dataDir() + "/temp_EVERY1/";
    const QString ecg = nameOf(kT0);
    const QString slm = nameOf(kT0.addSecs(2));
    const QString spc = nameOf(kT0.addSecs(8));
    // Files are sorted into folders by kind. ECG waves go under ecg/; the sleep waves go under
    // sleepmonitor/, renamed after the night with .ecg and .oxi; spot-check waves go under
    // spotcheck/. List files stay at the top, and dev.dat holds the info block.
    QCOMPARE(filesUnder(folder),
             QStringList({"4ped.dat", "4spc.dat", "dev.dat", "ecg.dat", "ecg/" + ecg, "oxi.dat",
                          "sleepmonitor/" + slm, "sleepmonitor/" + slm + ".ecg", "sleepmonitor/" + slm + ".oxi",
                          "slm.dat", "spotcheck/" + spc, "spotcheck/" + spc + ".o", "tmp.dat", "usr.dat",
                          "xusr.dat"}));
    const auto bytes = [&folder](const QString& name) {
        QFile f(folder + name);
        // A missing file reads as "missing", so the comparison fails showing that value rather
        // than empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    QCOMPARE(bytes("dev.dat"), image.info);
    QCOMPARE(bytes("ecg/" + ecg), image.files.value(ecg));
    QCOMPARE(bytes("sleepmonitor/" + slm + ".ecg"), image.files.value("sleepECG"));
    QCOMPARE(bytes("sleepmonitor/" + slm + ".oxi"), image.files.value("sleepOXI"));
    QCOMPARE(bytes("4spc.dat"), image.files.value("4spc.dat"));
}

void TestHalvienDevice::sleepWavesOnlyForTheLatestUnstoredNight()
{
    // Three nights; the monitor holds the oximetry and ECG of the last one.
    SampleMonitorBuilder b(5);
    b.setDevice(19, "SLEEP1");
    const QDateTime nights[] = {kT0, kT0.addDays(1), kT0.addDays(2)};
    for (const QDateTime& night : nights)
        b.addSleepNight(night, 0.01);
    const int m = VirtualMonitor::attach(b.image());
    DevicePtr device = openDevice();
    QVERIFY(device);

    VirtualMonitor::clearLogs(m);
    QVERIFY(download(*device).value(0).toBool());
    // On a first download all three nights are requested, but only one sleepOXI and sleepECG pair,
    // after the last night.
    QCOMPARE(requestedFiles(m), QStringList({"usr.dat", "xusr.dat", "ecg.dat", "slm.dat", nameOf(nights[0]),
                                        nameOf(nights[1]), nameOf(nights[2]), "sleepOXI", "sleepECG", "oxi.dat",
                                        "tmp.dat"}));

    // Nights stored already are not fetched again, the latest included.
    DbOperator* db = DbOperator::instance();
    // The device record is read from the image's info block and stored; then nights[1] is stored
    // under its serial.
    QVERIFY(db->insertDevice(readRecord<DeviceRecord>(b.image().info.constData())));
    SlmRecord stored {};
    stored.dt = {2016, 3, 2, 8, 5, 9}; // nights[1]
    db->insertSlm("SLEEP1", {stored});
    QVERIFY(db->checkExists("SLEEP1", nameOf(nights[1])));
    VirtualMonitor::clearLogs(m);
    QVERIFY(download(*device).value(0).toBool());
    // mid(3, 6) skips the three head files. nights[1] is no longer requested, while the waves
    // still are, because the latest night is not stored yet.
    QCOMPARE(requestedFiles(m).mid(3, 6), QStringList({"slm.dat", nameOf(nights[0]), nameOf(nights[2]), "sleepOXI",
                                                  "sleepECG", "oxi.dat"}));

    stored.dt = {2016, 3, 3, 8, 5, 9}; // nights[2], the latest
    db->insertSlm("SLEEP1", {stored});
    VirtualMonitor::clearLogs(m);
    QVERIFY(download(*device).value(0).toBool());
    // Once the latest night is stored, its waves are no longer requested, but the unstored
    // nights[0] still is.
    QVERIFY(!requestedFiles(m).contains("sleepOXI"));
    QVERIFY(!requestedFiles(m).contains("sleepECG"));
    QVERIFY(requestedFiles(m).contains(nameOf(nights[0])));
}

void TestHalvienDevice::recordsWithoutARealDateAskForNothing()
{
    SampleMonitorBuilder b(9);
    b.setDevice(51, "DATES1");
    b.addEcg(kT0, 7, 70);
    b.addUser(1, QStringLiteral("Sora"), 1, QDate(1990, 6, 21), 55, 162);
    b.addDailyCheck(1, kT0.addSecs(60), 7, 70, 97);
    MonitorImage image = b.image();
    // Entries of the same lists whose date-times are not real: month 13,
    // and 31 February.
    EcgRecord badEcg {};
    badEcg.dt = {2016, 13, 1, 8, 0, 0};
    QByteArray bytes(int(sizeof badEcg), '\0');
    writeRecord(badEcg, bytes.data());
    // Each bad entry is appended after the good one in its list file.
    image.files["ecg.dat"].append(bytes);
    DailyCheckRecord badDaily {};
    badDaily.dt = {2016, 2, 31, 8, 0, 0};
    bytes = QByteArray(int(sizeof badDaily), '\0');
    writeRecord(badDaily, bytes.data());
    image.files["1dlc.dat"].append(bytes);
    const int m = VirtualMonitor::attach(image);
    DevicePtr device = openDevice();
    QVERIFY(device);
    VirtualMonitor::clearLogs(m);
    // Each skipped record must log this warning; ignoreMessage makes the test fail if the warning
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ecg.dat : record skipped, its date-time is not real"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("1dlc.dat : record skipped, its date-time is not real"));
    QVERIFY(download(*device).value(0).toBool());
    const QString dlc = nameOf(kT0.addSecs(60));
    // Only the good ECG and daily check, with their waves, are requested; for model 51, oxi.dat
    // sits between them.
    QCOMPARE(requestedFiles(m), QStringList({"usr.dat", "xusr.dat", "ecg.dat", nameOf(kT0), "oxi.dat", "1dlc.dat", dlc,
                                        dlc + ".o"}));
}

void TestHalvienDevice::spotCheckWithoutVoiceHasNoWaves()
{
    SampleMonitorBuilder b(4);
    b.setDevice(19, "SPOT01");
    b.addXUser(2, QStringLiteral("P-2"), QStringLiteral("Ito"), 2, QDate(1970, 1, 1), 160, 50);
    // false marks a spot check without voice: its record is listed, but its waves must not be
    // requested.
    b.addSpotCheck(2, kT0, 7, 70, 97, 366, false);
    b.addSpotCheck(2, kT0.addSecs(30), 7, 70, 97, 366, true);
    const int m = VirtualMonitor::attach(b.image());
    DevicePtr device = openDevice();
    QVERIFY(device);
    VirtualMonitor::clearLogs(m);
    QVERIFY(download(*device).value(0).toBool());
    const QStringList names = requestedFiles(m);
    QVERIFY(!names.contains(nameOf(kT0)));
    QVERIFY(!names.contains(nameOf(kT0) + ".o"));
    // From 2spc.dat on, only the voiced record's wave and its .o file are requested.
    QCOMPARE(names.mid(names.indexOf("2spc.dat")),
             QStringList({"2spc.dat", nameOf(kT0.addSecs(30)), nameOf(kT0.addSecs(30)) + ".o"}));
}

void TestHalvienDevice::zeroFilesEndsWithoutStart()
{
    VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(19, "EMPTY1"), {}});
    DevicePtr device = openDevice();
    QVERIFY(device);
    QSignalSpy start(device.get(), &halvienDevice::startDownload);
    // With an info block and no files, the run ends false without startDownload, the device stays
    // Online, and incompleteFolder names the folder that was prepared.
    const QList<QVariant> end = download(*device);
    QCOMPARE(end.value(0).toBool(), false);
    QCOMPARE(end.value(1).toString(), dataDir() + "/temp_EMPTY1/");
    QCOMPARE(start.size(), 0);
    QCOMPARE(device->fileCount(), 0);
    QCOMPARE(device->state(), int(halvienDevice::Online));
    QCOMPARE(device->incompleteFolder(), dataDir() + "/temp_EMPTY1/");
}

void TestHalvienDevice::unusableDataDirectory()
{
    const int m = VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    DevicePtr device = openDevice();
    QVERIFY(device);
    VirtualMonitor::clearLogs(m);
    QSignalSpy end(device.get(), &halvienDevice::downloadEnd);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot create the download folder"));
    // Only one level is created: a data directory that went away is not
    // made again behind the user's back.
    device->requestDownload(dataDir() + "/gone");
    QVERIFY(!end.isEmpty() || end.wait(30000));
    QCOMPARE(end.first().value(0).toBool(), false);
    // No folder was made, so downloadEnd carries an empty path, the target is still absent, and
    // the monitor was asked for nothing.
    QCOMPARE(end.first().value(1).toString(), QString());
    QVERIFY(!QFileInfo::exists(dataDir() + "/gone"));
    QVERIFY(requestedFiles(m).isEmpty());
}

void TestHalvienDevice::staleFolderContentIsCleared()
{
    VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    const QString folder = dataDir() + "/temp_TAL001/";
    QVERIFY(QDir().mkpath(folder + "ecg"));
    // A leftover wave file in the folder the next download reuses.
    QFile stale(folder + "ecg/20010101000000");
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    DevicePtr device = openDevice();
    QVERIFY(device);
    QVERIFY(download(*device).value(0).toBool());
    // The download empties the folder before filling it again.
    QVERIFY(!QFileInfo::exists(folder + "ecg/20010101000000"));
    QVERIFY(QFileInfo::exists(folder + "ecg.dat"));
}

void TestHalvienDevice::plantedLinkIsRemovedNotFollowed()
{
    // Somebody who can write into the data folder points the download
    // folder at a folder of the user's: its files must survive.
    QTemporaryDir elsewhere;
    QFile precious(elsewhere.filePath("letter.txt"));
    QVERIFY(precious.open(QIODevice::WriteOnly) && precious.write("keep me") == 7);
    precious.close();
    // temp_TAL001 is made a symbolic link to the other folder before the download begins.
    QVERIFY(QFile::link(elsewhere.path(), dataDir() + "/temp_TAL001"));

    VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    DevicePtr device = openDevice();
    QVERIFY(device);
    QVERIFY(download(*device).value(0).toBool());

    // The link target still holds exactly its one file.
    QCOMPARE(filesUnder(elsewhere.path()), QStringList {"letter.txt"});
    const QFileInfo folder(dataDir() + "/temp_TAL001");
    // The link has been replaced by a real directory.
    QVERIFY(folder.isDir() && !folder.isSymLink());
    // Nothing for the group and others (their bits are the low two digits).
    QCOMPARE(int(folder.permissions() & 0x0077), 0);
    QCOMPARE(int(QFileInfo(folder.filePath() + "/ecg.dat").permissions() & 0x0077), 0);
}

void TestHalvienDevice::failureIsToldWithItsReason_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("failure");
    // Each fault must end the run with exactly one downloadFailed carrying this DownloadFailure
    // value.
    QTest::newRow("monitor without files") << "nofiles" << int(DownloadFailure::FileCount);
    QTest::newRow("cable pulled") << "unplug" << int(DownloadFailure::Link);
    QTest::newRow("disk too full for the first file") << "full" << int(DownloadFailure::DiskFull);
    QTest::newRow("disk fills up at a wave file") << "fills" << int(DownloadFailure::DiskFull);
    QTest::newRow("data folder gone") << "gone" << int(DownloadFailure::DataFolder);
    QTest::newRow("download abandoned") << "abort" << int(DownloadFailure::Aborted);
}

void TestHalvienDevice::failureIsToldWithItsReason()
{
    QFETCH(QString, fault);
    QFETCH(int, failure);
    const int m = VirtualMonitor::attach(fault == "nofiles"
                                             ? MonitorImage {SampleMonitorBuilder::infoBlock(50, "TAL001"), {}}
                                             : SampleMonitorBuilder::standardImage(50, "TAL001"));
    DevicePtr device = openDevice();
    QVERIFY(device);
    QString target = dataDir();
    if (fault == "unplug") {
        // Unplugs after 65 reads, which falls inside a list file.
        VirtualMonitor::unplugAfterReads(m, 65);
    } else if (fault == "full") {
        // No free space at all, so not even the first file fits.
        dIdevaz2::setFreeSpaceFunction([](const QString&) -> qint64 { return 0; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not fit into the free space"));
    } else if (fault == "fills") {
        // Room for the lists, not for a wave file of 30 s.
        dIdevaz2::setFreeSpaceFunction([](const QString&) -> qint64 { return 4000; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not fit into the free space"));
    } else if (fault == "gone") {
        target += "/gone";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot create the download folder"));
    } else if (fault == "abort") {
        // Aborting before the request makes the run end as Aborted.
        device->abortDownload();
    }
    QSignalSpy failed(device.get(), &halvienDevice::downloadFailed);
    QSignalSpy end(device.get(), &halvienDevice::downloadEnd);
    device->requestDownload(target);
    QVERIFY(!end.isEmpty() || end.wait(30000));
    QCOMPARE(end.first().value(0).toBool(), false);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().value(0).toInt(), failure);
    if (fault == "full")
        QCOMPARE(filesUnder(dataDir() + "/temp_TAL001"), QStringList {"dev.dat"});
}

void TestHalvienDevice::failedTransfersEndTheDownload_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("k");
    // Counted in reports from the start of the download.
    QTest::newRow("cable pulled at the file count") << "unplug" << 5;
    QTest::newRow("cable pulled in a list file") << "unplug" << 65;
    QTest::newRow("write fails in a wave file") << "write" << 300;
    QTest::newRow("reply late in a wave file") << "timeout" << 320;
}

void TestHalvienDevice::failedTransfersEndTheDownload()
{
    QFETCH(QString, fault);
    QFETCH(int, k);
    const int m = VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    DevicePtr device = openDevice();
    QVERIFY(device);
    if (fault == "unplug")
        VirtualMonitor::unplugAfterReads(m, k);
    else if (fault == "write")
        VirtualMonitor::failWriteAt(m, k);
    else
        VirtualMonitor::timeOutReadAt(m, k);
    QSignalSpy start(device.get(), &halvienDevice::startDownload);
    const QList<QVariant> end = download(*device);
    QCOMPARE(end.value(0).toBool(), false);
    // Every fault still ends with the download folder named and kept as incomplete, and with the
    // device back Online.
    QCOMPARE(end.value(1).toString(), dataDir() + "/temp_TAL001/");
    QCOMPARE(device->incompleteFolder(), dataDir() + "/temp_TAL001/");
    QCOMPARE(device->state(), int(halvienDevice::Online));
    // k = 5 fails before the file count is known, so startDownload is checked only for the later
    // faults.
    if (k > 10)
        QCOMPARE(start.size(), 1);
}

void TestHalvienDevice::abortEndsADownloadQuickly()
{
    // A night of sleep ECG at the USB pace would take minutes.
    SampleMonitorBuilder b(2);
    b.setDevice(19, "ABORT1");
    b.addSleepNight(kT0, 1.0);
    const int m = VirtualMonitor::attach(b.image());
    DevicePtr device = openDevice();
    QVERIFY(device);
    // USB pacing slows the transfer so that the abort lands in the middle of a file.
    VirtualMonitor::setUsbTiming(true);
    QSignalSpy progress(device.get(), &halvienDevice::downloadProgress);
    QSignalSpy end(device.get(), &halvienDevice::downloadEnd);
    device->requestDownload(dataDir());
    // Well into the first wave file.
    QTRY_VERIFY_WITH_TIMEOUT(requestedFiles(m).contains(nameOf(kT0)) && progress.size() > 12, 20000);
    QElapsedTimer clock;
    clock.start();
    device->abortDownload();
    QVERIFY(end.wait(5000));
    // downloadEnd must follow abortDownload within one second.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(end.first().value(0).toBool(), false);
    // The sleep ECG file, due after this wave, was never requested.
    QVERIFY(!requestedFiles(m).contains("sleepECG"));

    // Aborted stays aborted until cleared: nothing more is sent.
    VirtualMonitor::clearLogs(m);
    QCOMPARE(download(*device).value(0).toBool(), false);
    // Not one frame reached the monitor.
    QVERIFY(VirtualMonitor::frames(m).isEmpty());
    // clearAbort lifts the abort; checkAlive then finds the monitor Online again.
    device->clearAbort();
    QCOMPARE(device->checkAlive(), int(halvienDevice::Online));
}

void TestHalvienDevice::requestWhileDownloadingIsIgnored_data()
{
    QTest::addColumn<bool>("waitForStart");
    QTest::newRow("once it runs") << true;
    // The worker has not taken the first request yet: a second run would
    // clear the first one's folder while it is being imported.
    QTest::newRow("before it has begun") << false;
}

void TestHalvienDevice::requestWhileDownloadingIsIgnored()
{
    QFETCH(bool, waitForStart);
    SampleMonitorBuilder b(2);
    b.setDevice(50, "TWICE1");
    for (int i = 0; i < 3; ++i)
        b.addEcg(kT0.addSecs(i * 60), 7, 70);
    const int m = VirtualMonitor::attach(b.image());
    DevicePtr device = openDevice();
    QVERIFY(device);
    VirtualMonitor::setUsbTiming(true);
    VirtualMonitor::clearLogs(m);
    QSignalSpy start(device.get(), &halvienDevice::startDownload);
    QSignalSpy end(device.get(), &halvienDevice::downloadEnd);
    device->requestDownload(dataDir());
    if (waitForStart) {
        QVERIFY(start.wait(30000));
        // The state is Downloading once startDownload has fired, so the second request meets a
        // running download.
        QCOMPARE(device->state(), int(halvienDevice::Downloading));
    }
    device->requestDownload(dataDir());
    QVERIFY(end.wait(20000));
    // Waits a little longer so that a second downloadEnd from the ignored request would still be
    // caught.
    QTest::qWait(200);
    QCOMPARE(end.size(), 1);
    // usr.dat was requested once, so the second request started nothing.
    QCOMPARE(requestedFiles(m).count("usr.dat"), 1);
    QVERIFY(QFileInfo::exists(dataDir() + "/temp_TWICE1/ecg.dat"));

    // Once it has ended, the next request runs.
    QVERIFY(download(*device).value(0).toBool());
    QCOMPARE(requestedFiles(m).count("usr.dat"), 2);
}

void TestHalvienDevice::progressIsThinnedButComplete()
{
    // 3 MB in 635-byte pieces: thousands of pieces in well under a second
    // without the USB pace.
    MonitorImage image {SampleMonitorBuilder::infoBlock(50, "FAST01"), {}};
    EcgRecord record {};
    record.dt = {2016, 3, 1, 8, 5, 9};
    QByteArray entry(int(sizeof record), '\0');
    writeRecord(record, entry.data());
    image.files.insert("ecg.dat", entry);
    const int size = 3 * 1024 * 1024;
    // The wave file of the single ECG entry: 3 MiB of one byte value.
    image.files.insert("20160301080509", QByteArray(size, 'e'));
    VirtualMonitor::attach(image);
    DevicePtr device = openDevice();
    QVERIFY(device);
    QSignalSpy progress(device.get(), &halvienDevice::downloadProgress);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(download(*device).value(0).toBool());
    const qint64 elapsed = clock.elapsed();

    QVector<int> pieces;
    bool sawStart = false;
    bool sawEnd = false;
    // Only reports whose third argument is the big file's total are kept, along with end reports.
    // The first argument gives the kind: 0 starts a file, 1 is a piece carrying the bytes so far,
    // and 2 ends the file.
    for (const QList<QVariant>& args : qAsConst(progress)) {
        if (args.at(2).toInt() != size && args.at(0).toInt() != 2)
            continue;
        if (args.at(0).toInt() == 0)
            sawStart = true;
        else if (args.at(0).toInt() == 1 && sawStart && !sawEnd)
            pieces.append(args.at(1).toInt());
        else if (args.at(0).toInt() == 2 && sawStart)
            sawEnd = true;
    }
    QVERIFY(sawStart && sawEnd);
    QVERIFY(!pieces.isEmpty());
    // The last piece always arrives, so the bar ends full.
    QCOMPARE(pieces.last(), size);
    QVERIFY(std::is_sorted(pieces.begin(), pieces.end()));
    // 635-byte pieces: 3145728 bytes need (3145728 + 634) / 635 = 4954 transfers.
    const int transferPieces = (size + 634) / 635;
    // At most one report per kProgressIntervalMs of the whole download, plus two, and fewer
    // reports than transfers, so progress is thinned.
    QVERIFY2(pieces.size() <= elapsed / halvienDevice::kProgressIntervalMs + 2,
             qPrintable(QStringLiteral("%1 reports in %2 ms").arg(pieces.size()).arg(elapsed)));
    QVERIFY(pieces.size() < transferPieces);
}

void TestHalvienDevice::serialProblems_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("letters and digits") << QByteArray("A1b2C3") << true;
    QTest::newRow("dash and underscore") << QByteArray("HV-2016_07") << true;
    QTest::newRow("empty: 000000") << QByteArray() << true;
    // Twelve characters is still accepted.
    QTest::newRow("twelve characters") << QByteArray("ABCDEFGHIJKL") << true;
    QTest::newRow("parent folder") << QByteArray("../x") << false;
    QTest::newRow("dot") << QByteArray(".") << false;
    QTest::newRow("slash") << QByteArray("a/b") << false;
    QTest::newRow("backslash") << QByteArray("a\\b") << false;
    QTest::newRow("space") << QByteArray("A 1") << false;
    QTest::newRow("quote") << QByteArray("A'1") << false;
    QTest::newRow("control character") << QByteArray("A\x01") << false;
    QTest::newRow("not ASCII") << QByteArray("\xc3\xa9t\xc3\xa9") << false;
    // A temp_ prefix is refused whatever its case; temp without the underscore is accepted.
    QTest::newRow("download folder prefix") << QByteArray("temp_A1") << false;
    QTest::newRow("download folder prefix, other case") << QByteArray("TEMP_A1") << false;
    QTest::newRow("temp without underscore") << QByteArray("temp1") << true;
}

void TestHalvienDevice::serialProblems()
{
    QFETCH(QByteArray, serial);
    QFETCH(bool, acceptable);
    // serialProblem returns an empty text for an acceptable serial and a description otherwise.
    QCOMPARE(halvienDevice::serialProblem(SampleMonitorBuilder::infoBlock(19, serial)).isEmpty(), acceptable);
    // No NUL in the whole 13-byte field: the 13 characters are the serial.
    QByteArray info = SampleMonitorBuilder::infoBlock(19, serial);
    // Bytes 5 to 17 of the info block are filled with 13 of 'A', which is accepted, or with 13
    // dots, which are refused.
    info.replace(5, 13, QByteArray(13, acceptable ? 'A' : '.'));
    QCOMPARE(halvienDevice::serialProblem(info).isEmpty(), acceptable);
    // An info block cut to 29 bytes is refused whatever its serial.
    QVERIFY(!halvienDevice::serialProblem(info.left(29)).isEmpty());
}

HALVIEN_TEST_MAIN(TestHalvienDevice)
#include "tst_halviendevice.moc"
