/*
 * Each slot gets its own temporary data directory, a freshly opened database and cleared
 * VirtualMonitor state from init. cleanup tears these down so that the dialog goes before the
 * database and the monitors. Slots attach monitor images to VirtualMonitor, build the dialog with
 * makeDialog and scan with refresh. They then clear the monitor's logs so only the download's
 * frames remain, and download with downloadRow. Results are read from the frame and write logs,
 * the "db_halvien" connection, the files under the data directory, and signal spies on SyncDlg,
 * deviceManager and halvienDevice. compareWithImage checks a finished download against the image,
 * and snapshot shows that a failed or abandoned one left nothing behind.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/processsingleton.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"
#include "device/devicemanager.h"
#include "device/didevaz2.h"
#include "device/downloadfailure.h"
#include "device/halviendevice.h"
#include "device/ui/downloaddevicewidget.h"
#include "device/ui/syncdlg.h"
#include "device/udevrule.h"
#include "cards/stylesheet.h"
#include "messageboxanswerer.h"
#include "monitortestutil.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>
#include <QTranslator>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

// The sync dialog end to end: monitors played by the virtual monitor are
// found, shown, downloaded and imported, and what arrives in the database
// and the data directory is compared with what the monitor holds.
namespace {

using monitortest::requestedFiles;

// Reports the host has read for the frames before frame `index` of the log.
int reportsBefore(int monitor, int index)
{
    // An ordinary frame counts as 10 reports, and a 1152-byte frame whose second byte is 31 counts
    // as kSleepBulkBlocks * 10. cablePulled passes the total to unplugAfterReads to cut the cable
    // at a chosen point. An index past the end of the log gives the total for the whole log.
    int reports = 0;
    const auto frames = VirtualMonitor::frames(monitor);
    for (int i = 0; i < index && i < frames.size(); ++i) {
        const QByteArray& f = frames.at(i).bytes;
        reports += f.size() == 1152 && quint8(f.at(1)) == 31 ? DeviceFiles::kSleepBulkBlocks * 10 : 10;
    }
    return reports;
}

int firstFrame(int monitor, const std::function<bool(const QByteArray&)>& match)
{
    // Returns the index of the first logged frame that match accepts, or -1 when no frame does.
    const auto frames = VirtualMonitor::frames(monitor);
    for (int i = 0; i < frames.size(); ++i) {
        if (match(frames.at(i).bytes))
            return i;
    }
    return -1;
}

QSqlDatabase gui()
{
    // Every query in these slots goes through this named connection.
    return QSqlDatabase::database(QStringLiteral("db_halvien"));
}

int rows(const QString& sql)
{
    QSqlQuery q(gui());
    // Returns the first column of the first row as an int, or -1 when the query fails or returns
    // no row, so a broken query never equals a real count.
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Every table's rows and every file under the data directory (with the
// database file's own bytes): what "unchanged" means.
QStringList snapshot(const QString& dataDir)
{
    // Rows are sorted within each table, so insertion order does not matter. Directories, and
    // files that cannot be opened, are recorded as "dir" instead of a SHA-1 hash, so even a new
    // empty folder changes the snapshot.
    QStringList lines;
    const QStringList tables = gui().tables();
    for (const QString& table : tables) {
        QSqlQuery q(gui());
        q.exec(QStringLiteral("select * from ") + table);
        QStringList tableRows;
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < q.record().count(); ++c)
                values.append(q.value(c).toString());
            tableRows.append(table + ": " + values.join('|'));
        }
        tableRows.sort();
        lines += tableRows;
    }
    QDirIterator it(dataDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray hash = "dir";
        if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        files.append(QDir(dataDir).relativeFilePath(path) + " " + hash);
    }
    files.sort();
    return lines + files;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A missing file reads as the text "<missing>", so QCOMPARE shows the absence plainly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

template <typename R>
QByteArray recordBytes(const R& record)
{
    // Writes a record back into a zeroed buffer of sizeof(R) bytes with writeRecord, for
    // comparison with the record bytes held in the database.
    QByteArray bytes(int(sizeof(R)), '\0');
    writeRecord(record, bytes.data());
    return bytes;
}

// The moment given to built sample records; spotCheckWithoutVoice spells the same moment as a
// DevDateTime to look up its rows.
const QDateTime kT0(QDate(2016, 3, 1), QTime(8, 5, 9));

// The sample Orb takes a while to build (a night of ECG): built once, it
// serves under any serial number.
MonitorImage orbImage(const QByteArray& serial)
{
    // The function-local static is built on the first call only. Each caller gets its own image
    // with a new info block, so the serial changes but the files stay the same.
    static const MonitorImage orb = SampleMonitorBuilder::standardImage(19, "ORB000");
    MonitorImage image = orb;
    image.info = SampleMonitorBuilder::infoBlock(19, serial);
    return image;
}

} // namespace

class TestSyncDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void monitorAttachedGetsACard();
    void monitorDetachedLosesItsCard();
    void newVersionIsANewCard();
    void unknownModelIsNotListed();
    void twoMonitorsTwoCards();
    void hostileSerialIsNeverListed();
    void timerScansEveryTwoSeconds();
    void fullDownload_data();
    void fullDownload();
    void secondDownloadAddsNothing();
    void spotCheckWithoutVoice();
    void zeroFiles();
    void nothingStoredIsAFailure();
    void cablePulled_data();
    void cablePulled();
    void cardSaysWhyItFailed_data();
    void cardSaysWhyItFailed();
    void unusableDataFolderStopsTheDownload_data();
    void unusableDataFolderStopsTheDownload();
    void refusedMonitorsAreNoticed();
    void unopenableMonitorIsExplained_data();
    void unopenableMonitorIsExplained();
    void unopenableMonitorBringsTheDialogUp();
    void noAccessScreenshot_data();
    void noAccessScreenshot();
    void downloadNeedsASelection();
    void noCloseWhileDownloading();
    void fileBarMovesDuringALargeFile();
    void closingDuringADownloadAbandonsIt();

private:
    void makeDialog(bool stopTimer = true);
    // Queues a scan the way the Refresh button does and waits until its
    // result has reached the dialog.
    void refresh();
    // Downloads the monitor in the given row and waits for the import.
    bool downloadRow(int row, int timeoutMs = 60000);
    // The rows of every type of the monitor's image must be in the
    // database, and its wave files in the data directory.
    void compareWithImage(const MonitorImage& image);
    QString dataDir() const { return m_dir->path(); }

    // The data directory of the current slot; it is released last in cleanup, after the database
    // has let go of its file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The dialog under test; it is released first in cleanup.
    std::unique_ptr<SyncDlg> m_dlg;
};

void TestSyncDlg::init()
{
    // The previous slot's singletons are torn down before the new directory is set, so
    // openDatabase opens a new database inside it; nothingStoredIsAFailure finds HalvienOrb.db
    // there.
    VirtualMonitor::reset();
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppConfig::instance()->setDataDir(dataDir());
    QVERIFY(DbOperator::instance()->openDatabase());
    // Debug output is switched off but warnings stay, because the slots' ignoreMessage calls
    // depend on them.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void TestSyncDlg::cleanup()
{
    // The dialog goes first, while the database and monitors it uses still exist. The UdevRule
    // folders are cleared because some slots point them at temporary folders.
    m_dlg.reset();
    UdevRule::setFolders({});
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    VirtualMonitor::reset();
    m_dir.reset();
}

void TestSyncDlg::makeDialog(bool stopTimer)
{
    m_dlg = std::make_unique<SyncDlg>();
    // Scans at the tests' own moments, so that the frame logs repeat.
    if (stopTimer)
        m_dlg->findChild<QTimer*>()->stop();
}

void TestSyncDlg::refresh()
{
    // The blocking empty call returns only after the manager's thread has handled everything
    // queued before it, including the scan. processEvents then delivers to the dialog whatever the
    // scan sent back.
    m_dlg->on_btnRefresh_clicked();
    QMetaObject::invokeMethod(m_dlg->manager(), [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
}

bool TestSyncDlg::downloadRow(int row, int timeoutMs)
{
    auto* list = m_dlg->findChild<QListWidget*>("listWidget");
    list->setCurrentRow(row);
    m_dlg->on_btnDownload_clicked();
    if (!m_dlg->isDownloading())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (m_dlg->isDownloading() && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return !m_dlg->isDownloading();
}

void TestSyncDlg::form()
{
    makeDialog();
    // Checks the fixed size, the title, the missing help button, the list style, and the three
    // buttons with their texts and tooltips; btnOK has an empty tooltip.
    QCOMPARE(m_dlg->size(), QSize(577, 364));
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("connect"));
    QVERIFY(!(m_dlg->windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(m_dlg->styleSheet().contains("QListWidget"));
    QVERIFY(m_dlg->findChild<QListWidget*>("listWidget"));
    const struct {
        const char* name;
        const char* text;
        const char* tip;
    } buttons[] = {{"btnRefresh", "Refresh", "Refresh Device List"},
                   {"btnDownload", "Download", "Download all device files"},
                   {"btnOK", "OK", ""}};
    for (const auto& b : buttons) {
        auto* button = m_dlg->findChild<QPushButton*>(b.name);
        QVERIFY2(button, b.name);
        QCOMPARE(button->text(), QString(b.text));
        QCOMPARE(button->toolTip(), QString(b.tip));
    }
    QCOMPARE(m_dlg->findChild<QTimer*>()->interval(), 2000);

    // The button is wired by name; it queues a scan.
    VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    QTest::mouseClick(m_dlg->findChild<QPushButton*>("btnRefresh"), Qt::LeftButton);
    // A real click has no refresh() to wait on, so the card count is polled for up to 30 s.
    QTRY_COMPARE_WITH_TIMEOUT(m_dlg->cardCount(), 1, 30000);
}

void TestSyncDlg::monitorAttachedGetsACard()
{
    makeDialog();
    // connectChange carries the serials that went away first and the serials that arrived second,
    // as this slot and monitorDetachedLosesItsCard show.
    QSignalSpy changes(m_dlg.get(), &SyncDlg::connectChange);
    QSignalSpy lists(m_dlg->manager(), &deviceManager::hasNewConnect);
    VirtualMonitor::attach(SampleMonitorBuilder::standardImage(51, "MIRA01"));
    refresh();
    QCOMPARE(lists.size(), 1);
    QCOMPARE(m_dlg->cardCount(), 1);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toStringList(), QStringList());
    QCOMPARE(changes.first().at(1).toStringList(), QStringList {"MIRA01"});

    DownloadDeviceWidget* card = m_dlg->card(0);
    QCOMPARE(card->findChild<QLabel*>("labelDeviceName")->text(), QStringLiteral("Halvien_MIRA01"));
    QCOMPARE(card->findChild<QLabel*>("labelDevString")->text(), QStringLiteral("Halvien Mira"));
    QCOMPARE(card->findChild<QLabel*>("labelSN")->text(), QStringLiteral("Serial Number : MIRA01"));
    QCOMPARE(card->findChild<QLabel*>("labelVersion")->text(), QStringLiteral("Software Version : V1.3"));
    auto* list = m_dlg->findChild<QListWidget*>("listWidget");
    // Each row is 110 pixels high, and the new row becomes current, so Download works without a
    // click.
    QCOMPARE(list->item(0)->sizeHint(), QSize(10, 110));
    QCOMPARE(list->currentRow(), 0);

    // Nothing changed: no signal, the same card.
    refresh();
    QCOMPARE(changes.size(), 1);
    // The unchanged pointer shows that the card was kept, not rebuilt.
    QCOMPARE(m_dlg->card(0), card);
}

void TestSyncDlg::monitorDetachedLosesItsCard()
{
    makeDialog();
    const int m = VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    refresh();
    QCOMPARE(m_dlg->cardCount(), 1);
    QSignalSpy changes(m_dlg.get(), &SyncDlg::connectChange);
    // Clearing the logs leaves only the writes of the scan after the detach.
    VirtualMonitor::clearLogs(m);
    VirtualMonitor::detach(m);
    refresh();
    QCOMPARE(m_dlg->cardCount(), 0);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toStringList(), QStringList {"TAL001"});
    QCOMPARE(changes.first().at(1).toStringList(), QStringList());
    // Dropped after two failed checks: two pings, then the disconnect.
    QVector<int> attempted;
    const auto writes = VirtualMonitor::writes(m);
    for (const QByteArray& w : writes) {
        // Writes whose second byte is 0xAC are collected by the value of their third byte.
        if (quint8(w.at(1)) == 0xAC)
            attempted.append(quint8(w.at(2)));
    }
    QCOMPARE(attempted, (QVector<int> {6, 6, 4}));
}

void TestSyncDlg::newVersionIsANewCard()
{
    makeDialog();
    // The last two arguments of infoBlock give the version, V1.3 here and V1.4 below. Because the
    // monitor returns between scans, one signal lists ORB001 as both gone and new, and the single
    // card shows V1.4.
    const int old = VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(19, "ORB001", 1, 3), {}});
    refresh();
    // The same monitor with new firmware, plugged in again between scans.
    VirtualMonitor::detach(old);
    VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(19, "ORB001", 1, 4), {}});
    QSignalSpy changes(m_dlg.get(), &SyncDlg::connectChange);
    refresh();
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toStringList(), QStringList {"ORB001"});
    QCOMPARE(changes.first().at(1).toStringList(), QStringList {"ORB001"});
    QCOMPARE(m_dlg->cardCount(), 1);
    QCOMPARE(m_dlg->card(0)->version(), QStringLiteral("V1.4"));
}

void TestSyncDlg::unknownModelIsNotListed()
{
    makeDialog();
    const int m = VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(7, "SEVEN1"), {}});
    QSignalSpy changes(m_dlg.get(), &SyncDlg::connectChange);
    // Each scan warns about model code 7, yet no card and no signal follow.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not listed: model code 7"));
    refresh();
    refresh();
    QCOMPARE(m_dlg->cardCount(), 0);
    QCOMPARE(changes.size(), 0);
    QVector<int> commands;
    const auto frames = VirtualMonitor::frames(m);
    for (const auto& f : frames)
        commands.append(f.bytes.size() == 640 ? -1 : quint8(f.bytes.at(1)));
    QCOMPARE(commands, (QVector<int> {-1, 4, -1, 4}));
}

void TestSyncDlg::twoMonitorsTwoCards()
{
    makeDialog();
    VirtualMonitor::attach(orbImage("ORB001"));
    VirtualMonitor::attach(SampleMonitorBuilder::standardImage(51, "MIRA01"));
    QSignalSpy changes(m_dlg.get(), &SyncDlg::connectChange);
    refresh();
    QCOMPARE(m_dlg->cardCount(), 2);
    // Cards follow the order in which the monitors were attached.
    QCOMPARE(m_dlg->card(0)->sn(), QStringLiteral("ORB001"));
    QCOMPARE(m_dlg->card(1)->sn(), QStringLiteral("MIRA01"));
    QCOMPARE(changes.first().at(1).toStringList(), QStringList({"ORB001", "MIRA01"}));
    refresh();
    QCOMPARE(m_dlg->cardCount(), 2);

    // Each downloads on its own; the second row is the Mira.
    QVERIFY(downloadRow(1));
    QCOMPARE(rows("select count(*) from tb_device"), 1);
    QCOMPARE(rows("select count(*) from tb_devCheck where sn = 'MIRA01'"), 17);
}

void TestSyncDlg::hostileSerialIsNeverListed()
{
    makeDialog();
    // The serial "../x", shown as bytes 2e 2e 2f 78 in the warning, would lead outside the data
    // directory. The monitor gets no card and no device entry, and neither the data directory nor
    // the folder beside it changes.
    const QStringList before = snapshot(dataDir());
    const QString outside = QDir::cleanPath(dataDir() + "/../x");
    VirtualMonitor::attach(orbImage("../x"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("not listed: its serial number \\(2e 2e 2f 78\\) holds characters"));
    refresh();
    QCOMPARE(m_dlg->cardCount(), 0);
    QCOMPARE(m_dlg->manager()->deviceCount(), 0);
    QCOMPARE(snapshot(dataDir()), before);
    QVERIFY(!QFileInfo::exists(outside));
}

void TestSyncDlg::timerScansEveryTwoSeconds()
{
    // With the timer left running no refresh() is needed; the card must appear within 5 s, with a
    // single signal.
    makeDialog(false);
    QSignalSpy changes(m_dlg.get(), &SyncDlg::connectChange);
    VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    QTRY_COMPARE_WITH_TIMEOUT(m_dlg->cardCount(), 1, 5000);
    QCOMPARE(changes.size(), 1);
}

void TestSyncDlg::fullDownload_data()
{
    QTest::addColumn<int>("model");
    QTest::newRow("19 Halvien Orb") << 19;
    QTest::newRow("50 Halvien Tal") << 50;
    QTest::newRow("51 Halvien Mira") << 51;
}

void TestSyncDlg::fullDownload()
{
    QFETCH(int, model);
    // Serials are SN19X, SN50X and SN51X; the Orb row uses the cached night image.
    const QByteArray serial = "SN" + QByteArray::number(model) + "X";
    const int m = VirtualMonitor::attach(model == 19 ? orbImage(serial)
                                                    : SampleMonitorBuilder::standardImage(model, serial));
    const MonitorImage image = VirtualMonitor::image(m);
    makeDialog();
    refresh();
    QCOMPARE(m_dlg->cardCount(), 1);
    // Clearing the logs after the scan leaves only the download's requests for requestedFiles.
    VirtualMonitor::clearLogs(m);
    QSignalSpy imported(m_dlg.get(), &SyncDlg::downloadEnd);
    if (model == 19) // oxi.dat of the Orb ends inside a record
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("partial record of 5 bytes"));
    QVERIFY(downloadRow(0));
    QCOMPARE(imported.size(), 1);
    QCOMPARE(imported.first().first().toString(), QString::fromLatin1(serial));

    compareWithImage(image);
    // No temp_ folder for the serial is left in the data directory.
    QVERIFY(!QFileInfo::exists(dataDir() + "/temp_" + serial));
    QCOMPARE(m_dlg->card(0)->findChild<QLabel*>("labelProgress")->text(), QStringLiteral("Download completed"));

    // For the Tal the request order is fixed: usr.dat, xusr.dat and ecg.dat, then one file per ECG
    // record named by checkTime(r.dt).
    if (model == 50) {
        QStringList expected {"usr.dat", "xusr.dat", "ecg.dat"};
        const auto ecg = DeviceFiles::parseList<EcgRecord>(image.files.value("ecg.dat"));
        for (const EcgRecord& r : ecg)
            expected.append(DeviceFiles::checkTime(r.dt));
        QCOMPARE(requestedFiles(m), expected);
    }
}

void TestSyncDlg::compareWithImage(const MonitorImage& image)
{
    const DeviceRecord device = readRecord<DeviceRecord>(image.info.constData());
    const QString sn = DeviceFiles::serialNumber(device);
    // The model code is hwMajor of the device record in the image's info block.
    const int model = device.hwMajor;
    DbOperator* db = DbOperator::instance();
    QVERIFY(db->deviceExists(sn));

    const auto users = DeviceFiles::parseList<UserFileRecord>(image.files.value("usr.dat"));
    const auto xUsers = DeviceFiles::parseList<XUserFileRecord>(image.files.value("xusr.dat"));
    // Expected user ids come from both user files through the same DeviceFiles conversions, and
    // both sides are compared sorted.
    QStringList expectedUsers;
    for (const UserInfo& u : DeviceFiles::users(users, sn, model))
        expectedUsers.append(u.userid);
    for (const UserInfo& u : DeviceFiles::xUsers(xUsers, sn))
        expectedUsers.append(u.userid);
    expectedUsers.sort();
    QStringList storedUsers;
    QSqlQuery q(gui());
    QVERIFY(q.exec("select userid from tb_devUser where sn = '" + sn + "' order by userid"));
    while (q.next())
        storedUsers.append(q.value(0).toString());
    QCOMPARE(storedUsers, expectedUsers);

    // (userid, record bytes) per type, as the monitor holds them.
    using Expected = QStringList;
    // Cuts the bytes into whole records, each written as "userid hex". A tail shorter than a
    // record is dropped; for example, 25 bytes with size 12 give two entries and leave 1 byte
    // over.
    const auto entries = [](const QString& userid, const QByteArray& bytes, int size) {
        Expected out;
        for (int i = 0; i + size <= bytes.size(); i += size)
            out.append(userid + " " + bytes.mid(i, size).toHex());
        return out;
    };
    // Checks kept in one file per monitor are expected under this fixed user id.
    const QString none = QStringLiteral("da5bf7m7kgq0f");
    for (const CHECKFUNC func : kAllCheckFuncs) {
        Expected expected;
        int size = 0;
        // The stored bytes are cut to the same size below, so each size here must be the record
        // length of its type.
        switch (func) {
        case FUNC_ECG: case FUNC_PELINDRA: size = 10; break;
        case FUNC_OXI: size = 12; break;
        case FUNC_TEMP: size = 11; break;
        case FUNC_SLM: size = 18; break;
        case FUNC_DAILY: size = 17; break;
        case FUNC_NIBP: size = 11; break;
        case FUNC_PEDO: size = 29; break;
        case FUNC_SPOT: size = 30; break;
        }
        // Daily lists belong to users from usr.dat, and NIBP, pedometer and Spot Check lists to
        // users from xusr.dat; each file is named by perUserListName.
        if (func == FUNC_DAILY) {
            for (const UserFileRecord& u : users)
                expected += entries(DeviceFiles::user(u, sn, model).userid,
                                    image.files.value(DeviceFiles::perUserListName(u.userNo, func)), size);
        } else if (func == FUNC_NIBP || func == FUNC_PEDO || func == FUNC_SPOT) {
            for (const XUserFileRecord& u : xUsers) {
                QByteArray bytes = image.files.value(DeviceFiles::perUserListName(u.userNo, func));
                // NIBP records are expected after fixNibpYears and are written back with
                // recordBytes, so the corrected years are what gets compared.
                if (func == FUNC_NIBP) {
                    auto records = DeviceFiles::parseList<NibpRecord>(bytes);
                    DeviceFiles::fixNibpYears(records);
                    bytes.clear();
                    for (const NibpRecord& r : records)
                        bytes += recordBytes(r);
                }
                expected += entries(DeviceFiles::xUser(u, sn).userid, bytes, size);
            }
        } else {
            expected = entries(none, image.files.value(CheckHelper::fileName(func)), size);
        }
        // A model that does not support the type must have nothing stored for it, whatever its
        // files hold.
        if (!CheckHelper::modelSupports(model, func))
            expected.clear();
        expected.sort();

        Expected stored;
        // queryChecks returns (userid, record pointer) pairs. Only the first size bytes of each
        // record are compared, and freeChecks is given the same func to release the list.
        DbOperator::CheckList list = db->queryChecks(sn, func, QString());
        for (const auto& pair : qAsConst(list))
            stored.append(pair.first + " "
                          + QByteArray(static_cast<const char*>(pair.second), size).toHex());
        DbOperator::freeChecks(func, list);
        stored.sort();
        QVERIFY2(stored == expected, qPrintable(CheckHelper::displayName(func) + ":\n  stored   "
                                                 + stored.join("\n           ") + "\n  expected "
                                                 + expected.join("\n           ")));
    }

    // Wave files: every record's, the Spot Checks with a voice recording,
    // the sleep trend of every night, and the monitor's oximetry and ECG
    // for its latest night.
    QStringList expectedFiles;
    // Each wave file of a record is expected under its type's wave folder with its local name and
    // the exact bytes of the monitor file it came from.
    const auto expectWaves = [&](CHECKFUNC func, const DevDateTime& dt) {
        for (const DeviceFiles::WaveFile& w : DeviceFiles::waveFiles(func, dt)) {
            const QString path = CheckHelper::waveFolder(func) + "/" + w.localName;
            expectedFiles.append(path);
            QCOMPARE(fileBytes(dataDir() + "/" + sn + "/" + path), image.files.value(w.deviceName));
        }
    };
    if (CheckHelper::modelSupports(model, FUNC_ECG)) {
        for (const EcgRecord& r : DeviceFiles::parseList<EcgRecord>(image.files.value("ecg.dat")))
            expectWaves(FUNC_ECG, r.dt);
    }
    if (CheckHelper::modelSupports(model, FUNC_DAILY)) {
        for (const UserFileRecord& u : users) {
            const QString list = DeviceFiles::perUserListName(u.userNo, FUNC_DAILY);
            for (const DailyCheckRecord& r : DeviceFiles::parseList<DailyCheckRecord>(image.files.value(list)))
                expectWaves(FUNC_DAILY, r.dt);
        }
    }
    if (CheckHelper::modelSupports(model, FUNC_SPOT)) {
        for (const XUserFileRecord& u : xUsers) {
            const QString list = DeviceFiles::perUserListName(u.userNo, FUNC_SPOT);
            for (const SpotCheckRecord& r : DeviceFiles::parseList<SpotCheckRecord>(image.files.value(list))) {
                // Spot Checks with voice 0 have no wave files to expect.
                if (r.voice != 0)
                    expectWaves(FUNC_SPOT, r.dt);
            }
        }
    }
    if (CheckHelper::modelSupports(model, FUNC_SLM)) {
        const auto nights = DeviceFiles::parseList<SlmRecord>(image.files.value("slm.dat"));
        for (int i = 0; i < nights.size(); ++i) {
            const QString name = DeviceFiles::checkTime(nights.at(i).dt);
            expectedFiles.append("sleepmonitor/" + name);
            QCOMPARE(fileBytes(dataDir() + "/" + sn + "/sleepmonitor/" + name), image.files.value(name));
            // Only the last night in slm.dat gets the .oxi and .ecg files, taken from sleepOXI and
            // sleepECG.
            if (i == nights.size() - 1) {
                expectedFiles.append("sleepmonitor/" + name + ".oxi");
                expectedFiles.append("sleepmonitor/" + name + ".ecg");
                QCOMPARE(fileBytes(dataDir() + "/" + sn + "/sleepmonitor/" + name + ".oxi"),
                         image.files.value("sleepOXI"));
                QCOMPARE(fileBytes(dataDir() + "/" + sn + "/sleepmonitor/" + name + ".ecg"),
                         image.files.value("sleepECG"));
            }
        }
    }
    expectedFiles.sort();
    QStringList files;
    QDirIterator it(dataDir() + "/" + sn, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dataDir() + "/" + sn).relativeFilePath(it.next()));
    files.sort();
    // The whole list is compared, so any file not expected above also fails the check.
    QCOMPARE(files, expectedFiles);
}

void TestSyncDlg::secondDownloadAddsNothing()
{
    const int m = VirtualMonitor::attach(orbImage("ORB001"));
    makeDialog();
    refresh();
    QVERIFY(downloadRow(0));
    const QStringList tables = gui().tables();
    QMap<QString, int> counts;
    for (const QString& table : tables)
        counts.insert(table, rows("select count(*) from " + table));
    // The Orb sample holds two nights and six ECG records; these counts are the baseline the
    // second download must keep.
    QVERIFY(counts.value("tb_slm") == 2 && counts.value("tb_ecg") == 6);

    // One stored wave file has been changed since (as a user's tool might).
    const auto ecg = DeviceFiles::parseList<EcgRecord>(VirtualMonitor::image(m).files.value("ecg.dat"));
    const QString stored = dataDir() + "/ORB001/ecg/" + DeviceFiles::checkTime(ecg.first().dt);
    QFile f(stored);
    // Changes the content of one stored wave file to see whether it is overwritten.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("kept as it is") > 0);
    f.close();

    VirtualMonitor::clearLogs(m);
    QVERIFY(downloadRow(0));
    // Every table keeps its row count, so nothing was inserted twice.
    for (const QString& table : tables)
        QCOMPARE(rows("select count(*) from " + table), counts.value(table));
    // Both nights are stored: none of the three sleep files is asked for.
    const QStringList names = requestedFiles(m);
    QVERIFY(!names.contains("sleepOXI"));
    QVERIFY(!names.contains("sleepECG"));
    QVERIFY(names.contains("slm.dat"));
    for (const SlmRecord& night : DeviceFiles::parseList<SlmRecord>(VirtualMonitor::image(m).files.value("slm.dat")))
        QVERIFY(!names.contains(DeviceFiles::checkTime(night.dt)));
    QCOMPARE(fileBytes(stored), QByteArray("kept as it is"));
    QVERIFY(!QFileInfo::exists(dataDir() + "/temp_ORB001"));
    // Every measurement is stored with its files: lists and user files
    // only, and the card's bar counts those, not what the monitor holds.
    for (const QString& name : names)
        QVERIFY2(name.endsWith(".dat"), qPrintable(name));
    const DownloadDeviceWidget* card = m_dlg->card(0);
    // The card's file count and its bar range follow the files actually requested, not what the
    // monitor holds.
    QCOMPARE(card->fileCount(), names.size());
    QCOMPARE(card->findChild<QProgressBar*>("progressBar")->maximum(), names.size());
    QCOMPARE(card->findChild<QProgressBar*>("progressBar")->value(), names.size());
    QCOMPARE(card->findChild<QLabel*>("labelProgress")->text(), QStringLiteral("Download completed"));
}

void TestSyncDlg::spotCheckWithoutVoice()
{
    SampleMonitorBuilder b(4);
    b.setDevice(19, "SPOT01");
    b.addXUser(2, QStringLiteral("P-2"), QStringLiteral("Ito"), 2, QDate(1970, 1, 1), 160, 50);
    // The final false gives the record voice 0.
    b.addSpotCheck(2, kT0, 30, 70, 97, 366, false);
    const int m = VirtualMonitor::attach(b.image());
    makeDialog();
    refresh();
    VirtualMonitor::clearLogs(m);
    QVERIFY(downloadRow(0));
    const QString name = DeviceFiles::checkTime(DevDateTime {2016, 3, 1, 8, 5, 9});
    // Rows are found by flowid, which is the checkTime name followed by the serial; the record is
    // kept with voice 0 and tied to its user.
    QCOMPARE(rows("select count(*) from tb_spotcheck where flowid = '" + name + "SPOT01' and voice = 0"), 1);
    QCOMPARE(rows("select count(*) from tb_check where flowid = '" + name + "SPOT01' and userid = 'SPOT01P-21'"), 1);
    // Neither name of the record's wave is requested, and no spotcheck folder is made.
    QVERIFY(!requestedFiles(m).contains(name));
    QVERIFY(!requestedFiles(m).contains(name + ".o"));
    QVERIFY(!QFileInfo::exists(dataDir() + "/SPOT01/spotcheck"));
}

void TestSyncDlg::zeroFiles()
{
    VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(19, "EMPTY1"), {}});
    makeDialog();
    refresh();
    const QStringList before = snapshot(dataDir());
    halvienDevice* device = nullptr;
    // withDevices passes the manager's device list to the callback; the only monitor is the first
    // entry.
    m_dlg->manager()->withDevices([&device](const QList<halvienDevice*>& list) { device = list.value(0); });
    QVERIFY(device);
    QSignalSpy start(device, &halvienDevice::startDownload);
    QSignalSpy end(device, &halvienDevice::downloadEnd);
    QSignalSpy imported(m_dlg.get(), &SyncDlg::downloadEnd);
    QVERIFY(downloadRow(0));
    // The download ends with false without ever starting, so no import is reported and the card
    // says it failed. downloadRow still returned true because it only waits for the end.
    QCOMPARE(end.size(), 1);
    QCOMPARE(end.first().first().toBool(), false);
    QCOMPARE(start.size(), 0);
    QCOMPARE(imported.size(), 0);
    QCOMPARE(m_dlg->card(0)->findChild<QLabel*>("labelProgress")->text(), QStringLiteral("Download failed"));
    QCOMPARE(snapshot(dataDir()), before);
}

void TestSyncDlg::nothingStoredIsAFailure()
{
    VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    makeDialog();
    refresh();
    QSqlQuery q(gui());
    // A trigger that aborts every insert into tb_device makes the device row impossible to store.
    QVERIFY(q.exec("create trigger refuse_devices before insert on tb_device "
                   "begin select raise(abort, 'refused'); end"));
    QSignalSpy imported(m_dlg.get(), &SyncDlg::downloadEnd);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert device info failed"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert or replace into tb_device"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the device row cannot be written"));
    QVERIFY(downloadRow(0));
    QCOMPARE(imported.size(), 0);
    QCOMPARE(m_dlg->card(0)->findChild<QLabel*>("labelProgress")->text(), QStringLiteral("Download failed"));
    QCOMPARE(rows("select count(*) from tb_ecg"), 0);
    // Afterwards the data directory holds only the database file.
    QCOMPARE(QDir(dataDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"HalvienOrb.db"});
}

void TestSyncDlg::cablePulled_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("early: in usr.dat") << "early";
    QTest::newRow("in the middle of an ECG wave") << "mid-file";
    QTest::newRow("in the bulk read of the sleep ECG") << "bulk";
}

void TestSyncDlg::cablePulled()
{
    QFETCH(QString, where);
    // A dry run on a monitor with the same files gives the frames of the
    // download; its rows are the database's content before the cut.
    MonitorImage image = orbImage("DRY001");
    const int dry = VirtualMonitor::attach(image);
    makeDialog();
    refresh();
    // Clearing the logs makes frame indexes count from the start of the download.
    VirtualMonitor::clearLogs(dry);
    QVERIFY(downloadRow(0));
    int k = 0;
    if (where == "early") {
        // Twenty-five reads: two ordinary frames count 10 each, so the cut comes five reads into
        // the third frame.
        k = 10 + 10 + 5;
    } else if (where == "mid-file") {
        const int wave = firstFrame(dry, [](const QByteArray& f) {
            // A 1152-byte frame with second byte 11 whose name at offset 15 is 14 characters long
            // is taken as the request for the first ECG wave.
            return f.size() == 1152 && quint8(f.at(1)) == 11 && QByteArray(f.constData() + 15).size() == 14;
        });
        QVERIFY(wave > 0);
        k = reportsBefore(dry, wave + 3) + 4; // in the third piece of the first ECG wave
    } else {
        const int open = firstFrame(dry, [](const QByteArray& f) {
            // The 1152-byte frame with second byte 30 naming sleepECG starts the bulk read.
            return f.size() == 1152 && quint8(f.at(1)) == 30 && QByteArray(f.constData() + 15) == "sleepECG";
        });
        QVERIFY(open > 0);
        k = reportsBefore(dry, open + 8) + 50; // in the eighth bulk reply
    }
    // The dry monitor is detached so its card goes; its rows stay in the database and are part of
    // the snapshot taken below.
    VirtualMonitor::detach(dry);
    refresh();
    QCOMPARE(m_dlg->cardCount(), 0);

    // The same files under the new serial CUT001, so none of the dry run's records count as
    // already stored and the frames follow the dry run's.
    image.info = SampleMonitorBuilder::infoBlock(19, "CUT001");
    const int m = VirtualMonitor::attach(image);
    refresh();
    QCOMPARE(m_dlg->cardCount(), 1);
    const QStringList before = snapshot(dataDir());
    QSignalSpy imported(m_dlg.get(), &SyncDlg::downloadEnd);
    VirtualMonitor::clearLogs(m);
    // The monitor unplugs itself after k reads.
    VirtualMonitor::unplugAfterReads(m, k);
    QVERIFY(downloadRow(0));
    QCOMPARE(imported.size(), 0);
    QCOMPARE(m_dlg->card(0)->findChild<QLabel*>("labelProgress")->text(), QStringLiteral("Download failed"));
    // An unchanged snapshot shows that whatever was stored before the cut was taken back.
    QCOMPARE(snapshot(dataDir()), before);
    // For the bulk row, the sleepECG request shows that the cut fell inside that file.
    if (where == "bulk")
        QVERIFY(requestedFiles(m).contains("sleepECG"));

    // The next scan finds the monitor gone.
    QSignalSpy changes(m_dlg.get(), &SyncDlg::connectChange);
    refresh();
    QCOMPARE(m_dlg->cardCount(), 0);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toStringList(), QStringList {"CUT001"});
}

void TestSyncDlg::cardSaysWhyItFailed_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("failure");
    // Fails before the first file: the card's progress lines were never
    // shown.
    QTest::newRow("monitor reports no files") << "nofiles" << int(DownloadFailure::FileCount);
    QTest::newRow("the database refuses the rows") << "refused" << int(DownloadFailure::Database);
}

void TestSyncDlg::cardSaysWhyItFailed()
{
    QFETCH(QString, fault);
    QFETCH(int, failure);
    VirtualMonitor::attach(fault == "nofiles" ? MonitorImage {SampleMonitorBuilder::infoBlock(19, "EMPTY1"), {}}
                                              : SampleMonitorBuilder::standardImage(50, "TAL001"));
    makeDialog();
    // The dialog is shown so that isVisibleTo reflects the label's real state.
    m_dlg->show();
    refresh();
    if (fault == "refused") {
        QSqlQuery q(gui());
        QVERIFY(q.exec("create trigger refuse_ecg before insert on tb_ecg begin select raise(abort, 'refused'); end"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert ecg error"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert or replace into tb_ecg"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("taken back"));
    }
    QVERIFY(downloadRow(0));
    DownloadDeviceWidget* card = m_dlg->card(0);
    auto* label = card->findChild<QLabel*>("labelProgress");
    QVERIFY(label->isVisibleTo(card));
    QCOMPARE(label->text(), QStringLiteral("Download failed"));
    // The card's reason text is exactly failureText for the expected failure, and it is never
    // empty.
    QCOMPARE(card->failureShown(), DownloadDeviceWidget::failureText(failure));
    QVERIFY(!card->failureShown().isEmpty());
}

void TestSyncDlg::unusableDataFolderStopsTheDownload_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a file") << "file";
    QTest::newRow("read-only") << "readonly";
}

void TestSyncDlg::unusableDataFolderStopsTheDownload()
{
    QFETCH(QString, shape);
    // Root ignores permission bits, so the read-only row cannot fail under it.
    if (shape == "readonly" && geteuid() == 0)
        QSKIP("root may write into any folder");
    // The data folder is never made in the missing row, is a plain file in the file row, and has
    // only read and enter rights in the read-only row.
    QTemporaryDir base;
    const QString folder = base.filePath("data");
    if (shape == "file") {
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (shape == "readonly") {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    AppConfig::instance()->setDataDir(folder);
    const int m = VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    makeDialog();
    refresh();
    VirtualMonitor::clearLogs(m);
    m_dlg->findChild<QListWidget*>("listWidget")->setCurrentRow(0);
    // The answerer closes each message box with Ok and keeps its text.
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    m_dlg->on_btnDownload_clicked();
    QCOMPARE(m_dlg->isDownloading(), false);
    // Exactly one message appears, naming the folder in native form, and no file is requested from
    // the monitor.
    QCOMPARE(answerer.texts, QStringList {SyncDlg::dataFolderProblem(folder)});
    QVERIFY(answerer.texts.first().contains(QDir::toNativeSeparators(folder)));
    QVERIFY(requestedFiles(m).isEmpty());
    // Write permission is restored so that base can be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestSyncDlg::refusedMonitorsAreNoticed()
{
    makeDialog();
    m_dlg->show();
    const int hostile = VirtualMonitor::attach(orbImage("a b"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not listed: its serial number"));
    refresh();
    QCOMPARE(m_dlg->cardCount(), 0);
    // notice holds one line per refused monitor and clears once none of them is left.
    QVERIFY(m_dlg->notice().contains("serial number"));

    const int seven = VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(7, "SEVEN1"), {}});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not listed: model code 7"));
    refresh();
    QCOMPARE(m_dlg->notice().split('\n').size(), 2);

    VirtualMonitor::detach(hostile);
    VirtualMonitor::detach(seven);
    refresh();
    QCOMPARE(m_dlg->notice(), QString());
}

void TestSyncDlg::unopenableMonitorIsExplained_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("ruleInstalled");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("offersCommand");
    QTest::newRow("no right, no rule") << EACCES << false << "no right to open, because the system rule" << true;
    QTest::newRow("no right, rule installed") << EACCES << true << "unplug it and plug it in again" << false;
    QTest::newRow("another program") << EBUSY << false << "another program is using" << false;
}

void TestSyncDlg::unopenableMonitorIsExplained()
{
    QFETCH(int, error);
    QFETCH(bool, ruleInstalled);
    QFETCH(QString, says);
    QFETCH(bool, offersCommand);
    QTemporaryDir rules;
    if (ruleInstalled) {
        // An empty file with the rule's name is enough to count as installed.
        QFile rule(rules.filePath(UdevRule::fileName()));
        QVERIFY(rule.open(QIODevice::WriteOnly));
    }
    // UdevRule looks only in this temporary folder, so the machine's own rules play no part.
    UdevRule::setFolders({rules.path()});
    makeDialog();
    m_dlg->show();
    const int m = VirtualMonitor::attach(orbImage("ORB001"));
    // Opening the monitor fails with the given errno value.
    VirtualMonitor::refuseOpen(m, error);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not listed"));
    refresh();
    QCOMPARE(m_dlg->cardCount(), 0);
    // One sentence, and the one that fits: no access is not told as a
    // monitor held by another program, nor the other way round.
    QVERIFY2(m_dlg->notice().contains(says), qPrintable(m_dlg->notice()));
    QVERIFY(!m_dlg->notice().contains('\n'));
    QCOMPARE(m_dlg->notice().contains("another program"), error == EBUSY);
    QCOMPARE(m_dlg->notice().contains("no right"), error != EBUSY);
    // fixCommand offers the install command only for EACCES with no rule installed.
    QCOMPARE(m_dlg->fixCommand(), offersCommand ? UdevRule::installCommand() : QString());
    auto* command = m_dlg->findChild<QLineEdit*>("editFixCommand");
    QVERIFY(command->isReadOnly());
    auto* copy = m_dlg->findChild<QPushButton*>("btnCopyCommand");
    // The copy button is visible only when a command is offered, and it puts that command on the
    // clipboard.
    QCOMPARE(copy->isVisibleTo(m_dlg.get()), offersCommand);
    if (offersCommand) {
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), UdevRule::installCommand());
    }

    // Access given: the card comes, the notice goes.
    VirtualMonitor::refuseOpen(m, 0);
    refresh();
    QCOMPARE(m_dlg->cardCount(), 1);
    QCOMPARE(m_dlg->notice(), QString());
    QCOMPARE(m_dlg->fixCommand(), QString());
}

void TestSyncDlg::unopenableMonitorBringsTheDialogUp()
{
    QTemporaryDir rules;
    UdevRule::setFolders({rules.path()});
    QWidget window;
    window.show();
    // The dialog belongs to window and is not stored in m_dlg; scan repeats refresh() for it.
    auto* dlg = new SyncDlg(&window);
    dlg->findChild<QTimer*>()->stop();
    const auto scan = [dlg] {
        dlg->on_btnRefresh_clicked();
        QMetaObject::invokeMethod(dlg->manager(), [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    };
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not listed"));
    VirtualMonitor::refuseOpen(VirtualMonitor::attach(orbImage("ORB001")), EACCES);
    scan();
    // A monitor that cannot be opened raises the dialog by itself.
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->notice().isEmpty());

    // Closed by the user, it stays closed while nothing new happens; a new
    // problem does not push it over another dialog.
    dlg->done(QDialog::Accepted);
    scan();
    QVERIFY(!dlg->isVisible());
    QDialog other(&window);
    other.setModal(true);
    other.show();
    // Another modal dialog is active before the new problem appears.
    QCOMPARE(QApplication::activeModalWidget(), &other);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not listed"));
    VirtualMonitor::refuseOpen(VirtualMonitor::attach(orbImage("ORB002")), EBUSY);
    scan();
    QVERIFY(!dlg->isVisible());
    // The notice is still updated while the dialog stays hidden.
    QVERIFY(dlg->notice().contains("another program"));
}

void TestSyncDlg::noAccessScreenshot_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "";
    QTest::newRow("Japanese") << "-jp";
}

// docs/screenshots/sync-dialog-no-access*.png come from here
// (build/screenshots): the dialog as the program shows it, its style
// sheet applied.
void TestSyncDlg::noAccessScreenshot()
{
    QFETCH(QString, language);
    QTranslator translator;
    if (!language.isEmpty()) {
        // The "-jp" row loads the Japanese translation from resources.
        QVERIFY(translator.load(":/translations/jp.qm"));
        QCoreApplication::installTranslator(&translator);
    }
    QVERIFY(halvienApplyStyleSheet());
    QTemporaryDir rules;
    UdevRule::setFolders({rules.path()});
    makeDialog();
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    VirtualMonitor::refuseOpen(VirtualMonitor::attach(orbImage("ORB001")), EACCES);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not listed"));
    refresh();
    QVERIFY(!m_dlg->fixCommand().isEmpty());
    const QString dir = QStringLiteral(HALVIEN_BUILD_DIR "/screenshots");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(m_dlg->grab().save(dir + "/sync-dialog-no-access" + language + ".png"));
    // The dialog is destroyed before the style sheet and translator are removed, and the
    // translator stays alive until it is removed.
    m_dlg.reset();
    qApp->setStyleSheet(QString());
    QCoreApplication::removeTranslator(&translator);
}

void TestSyncDlg::downloadNeedsASelection()
{
    const int m = VirtualMonitor::attach(SampleMonitorBuilder::standardImage(50, "TAL001"));
    makeDialog();
    refresh();
    auto* list = m_dlg->findChild<QListWidget*>("listWidget");
    // Both the selection and the current row are cleared, so Download has nothing to act on.
    list->clearSelection();
    list->setCurrentRow(-1);
    VirtualMonitor::clearLogs(m);
    m_dlg->on_btnDownload_clicked();
    QVERIFY(!m_dlg->isDownloading());
    // Waiting 100 ms shows that no frame is sent later either.
    QTest::qWait(100);
    QVERIFY(VirtualMonitor::frames(m).isEmpty());
    // A double click downloads like the button.
    m_dlg->onItemDoubleClicked(list->item(0));
    // A double click does not select a row by itself.
    QVERIFY(!m_dlg->isDownloading()); // still nothing selected
    list->setCurrentRow(0);
    m_dlg->onItemDoubleClicked(list->item(0));
    QVERIFY(m_dlg->isDownloading());
    QCOMPARE(m_dlg->downloadingSn(), QStringLiteral("TAL001"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dlg->isDownloading(), 20000);
}

void TestSyncDlg::noCloseWhileDownloading()
{
    SampleMonitorBuilder b(6);
    b.setDevice(50, "TAL001");
    // Four 15-second ECG records, one minute apart.
    for (int i = 0; i < 4; ++i)
        b.addEcg(kT0.addSecs(i * 60), 15, 70);
    VirtualMonitor::attach(b.image());
    makeDialog();
    m_dlg->show();
    refresh();
    // setUsbTiming(true) slows the transfer enough for the close attempts below to fall during the
    // download.
    VirtualMonitor::setUsbTiming(true);
    m_dlg->findChild<QListWidget*>("listWidget")->setCurrentRow(0);
    m_dlg->on_btnDownload_clicked();
    QVERIFY(m_dlg->isDownloading());

    m_dlg->on_btnOK_clicked();
    QVERIFY(m_dlg->isVisible());
    m_dlg->reject();
    QVERIFY(m_dlg->isVisible());
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
    QVERIFY(m_dlg->isVisible());
    QVERIFY(!m_dlg->close());
    QVERIFY(m_dlg->isVisible());
    // A second press of Download changes nothing either.
    m_dlg->on_btnDownload_clicked();

    QTRY_VERIFY_WITH_TIMEOUT(!m_dlg->isDownloading(), 30000);
    // Exactly four rows, so the second press of Download did not run the download again.
    QCOMPARE(rows("select count(*) from tb_ecg"), 4);
    m_dlg->on_btnOK_clicked();
    QVERIFY(!m_dlg->isVisible());
    // Once the download is over, OK closes the dialog as accepted.
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
}

void TestSyncDlg::fileBarMovesDuringALargeFile()
{
    SampleMonitorBuilder b(8);
    b.setDevice(19, "NIGHT1");
    b.addSleepNight(kT0, 0.01);
    MonitorImage image = b.image();
    const int size = 16 * 6395 - 1000; // sixteen bulk replies
    QByteArray ecg(size, '\0');
    for (int i = 0; i < size; ++i)
        ecg[i] = char(i * 7);
    image.files.insert("sleepECG", ecg);
    VirtualMonitor::attach(image);
    makeDialog();
    m_dlg->show();
    refresh();
    VirtualMonitor::setUsbTiming(true);

    auto* bar = m_dlg->card(0)->findChild<QProgressBar*>("singleFileProgress");
    QVector<int> shown; // values shown while the bar's range was the sleep ECG's
    // Values are kept only while the bar's range is this file's size, because the same bar serves
    // every file.
    connect(bar, &QProgressBar::valueChanged, this, [&shown, bar, size](int value) {
        if (bar->maximum() == size)
            shown.append(value);
    });
    QVERIFY(downloadRow(0, 60000));
    QVector<int> between;
    for (int v : qAsConst(shown)) {
        if (v > 0 && v < size && !between.contains(v))
            between.append(v);
    }
    // At least ten distinct values strictly between 0 and size, in ascending order and ending at
    // size, show that the bar advances while the file arrives, not only at its end.
    QVERIFY2(between.size() >= 10, qPrintable(QString::number(between.size())));
    QVERIFY(std::is_sorted(between.begin(), between.end()));
    QCOMPARE(shown.last(), size);
}

void TestSyncDlg::closingDuringADownloadAbandonsIt()
{
    SampleMonitorBuilder b(2);
    b.setDevice(19, "ORB001");
    b.addEcg(kT0, 30, 70);
    b.addSleepNight(kT0.addDays(1), 0.5);
    const int m = VirtualMonitor::attach(b.image());
    makeDialog();
    refresh();
    const QStringList before = snapshot(dataDir());
    VirtualMonitor::setUsbTiming(true);
    halvienDevice* device = nullptr;
    m_dlg->manager()->withDevices([&device](const QList<halvienDevice*>& list) { device = list.value(0); });
    QSignalSpy start(device, &halvienDevice::startDownload);
    m_dlg->findChild<QListWidget*>("listWidget")->setCurrentRow(0);
    m_dlg->on_btnDownload_clicked();
    // startDownload has fired and slm.dat has been requested, so the download is under way.
    QVERIFY(start.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(requestedFiles(m).contains("slm.dat"), 20000);

    // The program ends: the dialog goes with the main window.
    QElapsedTimer clock;
    clock.start();
    // Destroying the dialog abandons the download. It must return within 2 s, leave the database
    // and data directory as before, close every handle to the monitor and leave no path held by
    // dIdevaz2.
    m_dlg.reset();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(snapshot(dataDir()), before);
    QCOMPARE(VirtualMonitor::openHandleCount(m), 0);
    QVERIFY(dIdevaz2::heldPaths().isEmpty());
}

HALVIEN_TEST_MAIN(TestSyncDlg)
#include "tst_syncdlg.moc"
