/*
 * Tests the device importer on download folders built byte by byte: helpers serialise records into
 * the device's .dat files, write them under a temp_<serial> folder with a dev.dat, run an import,
 * and then read the database and the data directory back. Each test gets a fresh data directory
 * and database from init(), and cleanup() closes the database before that directory is removed.
 * Most tests check both sides of an import: the rows written, and which wave files ended up in the
 * serial's folder. The failure cases also check that nothing was written and nothing was moved.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/processsingleton.h"
#include "db/dboperator.h"
#include "device/deviceimporter.h"
#include "measurementfiletable.h"
#include "samplemonitorbuilder.h"

#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstring>
#include <memory>

// The import of a download folder, on folders written by hand: the rows
// that must result, the files that must move, and what must stay untouched
// when the folder cannot be trusted.
namespace {

// Serialises records back to back, each into a zero-filled block of exactly sizeof(R) bytes, so a
// file of n records is n * sizeof(R) long. The importer reads fixed-size records, so any padding
// must stay zero.
template <typename R>
QByteArray bytesOf(std::initializer_list<R> records)
{
    QByteArray bytes;
    for (const R& record : records) {
        QByteArray one(int(sizeof(R)), '\0');
        writeRecord(record, one.data());
        bytes += one;
    }
    return bytes;
}

// The record is zero-initialised, so copying at most size - 1 bytes always leaves a terminating
// zero. A longer name is cut short, not overrun. Birth date, weight and height are fixed, so tests
// differ only in number, name and sex.
UserFileRecord usrEntry(quint8 no, const char* name, quint8 sex)
{
    UserFileRecord r {};
    r.userNo = no;
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.sex = sex;
    r.birthYear = 1990;
    r.birthMonth = 6;
    r.birthDay = 21;
    r.weight = 55;
    r.height = 162;
    return r;
}

// Builds the other kind of user entry. It is keyed by a medical id instead of a name, and its name
// and body values are fixed.
XUserFileRecord xusrEntry(quint8 no, const char* medicalId)
{
    XUserFileRecord r {};
    r.userNo = no;
    std::strncpy(r.medicalId, medicalId, sizeof r.medicalId - 1);
    std::strncpy(r.name, "Kim", sizeof r.name - 1);
    r.sexCode = 2;
    r.height = 170;
    r.weight = 60;
    r.birthYear = 1960;
    r.birthMonth = 1;
    r.birthDay = 2;
    return r;
}

// kName is kDt written as yyyyMMddhhmmss. A measurement's flowid is that text followed by the
// serial, for example 20160301080509ANY001.
constexpr DevDateTime kDt {2016, 3, 1, 8, 5, 9};
const QString kName = QStringLiteral("20160301080509");

// Gives kDt with only the second changed, so at(10) names 20160301080510. Tests use this to give
// each record a distinct, predictable flowid.
DevDateTime at(int second)
{
    DevDateTime dt = kDt;
    dt.second = qint8(second);
    return dt;
}

// Queries in these tests run on the connection registered under this name.
QSqlDatabase gui()
{
    return QSqlDatabase::database(QStringLiteral("db_halvien"));
}

// On a failed query this returns a single "error: ..." entry instead of an empty list, so a
// mismatching QCOMPARE shows the SQL error. Otherwise it returns the first column of every row, in
// query order.
QStringList column(const QString& sql)
{
    QStringList values;
    QSqlQuery q(gui());
    if (!q.exec(sql))
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next())
        values.append(q.value(0).toString());
    return values;
}

int count(const QString& table)
{
    return column(QStringLiteral("select count(*) from ") + table).value(0).toInt();
}

// Also lists hidden files and system entries such as symbolic links, so a link copied into the
// data directory would show up. Paths are relative and sorted, so comparisons do not depend on the
// iteration order.
QStringList filesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dir).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

// QtTest runs each private slot as a test function, with init() before and cleanup() after each
// one. Slots ending in _data supply the rows for the slot of the same name.
class TestDeviceImporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyTypeOfAnUnknownModel();
    void modelTableDecidesWhatIsImported();
    void miraUsersHaveNoSex();
    void recordsWithoutARealDateAreSkipped();
    void importTwiceKeepsOneRowEach();
    void nothingWrittenWhenTheDeviceIsUnusable_data();
    void nothingWrittenWhenTheDeviceIsUnusable();
    void foldersThatAreNotDownloadFoldersStay_data();
    void foldersThatAreNotDownloadFoldersStay();
    void waveFilesMoveButNeverReplace();
    void onlyTheFilesOfMeasurementsMove_data();
    void onlyTheFilesOfMeasurementsMove();
    void aFailedStoreTakesEverythingBack_data();
    void aFailedStoreTakesEverythingBack();

private:
    // Writes a download folder for the monitor: dev.dat from info, then the
    // files under their relative paths.
    QString writeFolder(const QByteArray& info, const QMap<QString, QByteArray>& files);
    QString import(const QString& folder);
    QString dataDir() const { return m_dir->path(); }

    // Recreated in init() and dropped in cleanup(), so no test sees another test's files or
    // database.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The previous database singleton and its connection are torn down before a new directory is made.
// The data directory must be set before openDatabase(), because the database file lives inside it,
// as the HalvienOrb.db entry checked further down shows.
void TestDeviceImporter::init()
{
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppConfig::instance()->setDataDir(dataDir());
    QVERIFY(DbOperator::instance()->openDatabase());
}

// The database is closed before the temporary directory is deleted, so the directory is not
// removed while the database file is still open.
void TestDeviceImporter::cleanup()
{
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    m_dir.reset();
}

QString TestDeviceImporter::writeFolder(const QByteArray& info, const QMap<QString, QByteArray>& files)
{
    const DeviceRecord record = readRecord<DeviceRecord>(info.constData());
    const QString folder = dataDir() + "/temp_" + QString::fromLatin1(record.sn) + "/";
    QDir().mkpath(folder);
    QMap<QString, QByteArray> all = files;
    all.insert("dev.dat", info);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QString path = folder + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
            qFatal("cannot write %s", qPrintable(path));
    }
    return folder;
}

// A fresh importer is made for each call. It returns the serial it imported, or an empty string
// when it refused or failed.
QString TestDeviceImporter::import(const QString& folder)
{
    DeviceImporter importer(*DbOperator::instance(), dataDir());
    return importer.import(folder);
}

// Each record gets its own second, from 09 to 17, so ordering the flowids pairs every file with
// the checkType it produced. The expected rows show that every list is imported for model 7. Only
// the dlc, nibp, ped and spc rows reach tb_check, tied to the user whose number matches the file's
// leading digit: usr entry 1 or xusr entry 4.
void TestDeviceImporter::everyTypeOfAnUnknownModel()
{
    EcgRecord ecg {kDt, 3, 0, 1};
    PelindraRecord pld {at(10), 5, 1, 0};
    OxiRecord oxi {at(11), 0, -1, 72, 35, 2};
    TempRecord temp {at(12), 1, -5, 0};
    SlmRecord slm {at(13), 27000, 120, 3, 86, 95, 1};
    DailyCheckRecord dlc {at(14), 72, 0, 97, 40, 0, 1, 128, 0, 1};
    NibpRecord nibp {at(15), 128, 84, 66};
    // Year 16 is stored as an offset, so the expected checktime below still reads 2016
    // (20160301080515).
    nibp.dt.year = 16; // stored as an offset from 2000
    PedoRecord ped {at(16), 8123, 585, 42, 32492, 3655, 4200};
    SpotCheckRecord spc {at(17), 7, 81, 92, -3, 0, 0, 98, 55, 0, 366, 0, 1, 380, 410, 150};
    const QString folder = writeFolder(SampleMonitorBuilder::infoBlock(7, "ANY001"),
                                       {{"usr.dat", bytesOf({usrEntry(1, "Sora", 1)})},
                                        {"xusr.dat", bytesOf({xusrEntry(4, "P-4")})},
                                        {"ecg.dat", bytesOf({ecg})},
                                        {"pld.dat", bytesOf({pld})},
                                        {"oxi.dat", bytesOf({oxi})},
                                        {"tmp.dat", bytesOf({temp})},
                                        {"slm.dat", bytesOf({slm})},
                                        {"1dlc.dat", bytesOf({dlc})},
                                        {"4nibp.dat", bytesOf({nibp})},
                                        {"4ped.dat", bytesOf({ped})},
                                        {"4spc.dat", bytesOf({spc})},
                                        {"ecg/" + kName, "wave"}});
    QCOMPARE(import(folder), QStringLiteral("ANY001"));

    QCOMPARE(column("select sn || ' ' || hwMajor || ' ' || dispname from tb_device"),
             QStringList {"ANY001 7 Halvien_ANY001"});
    QCOMPARE(column("select userid || ' ' || sex || ' ' || isXUser from tb_user order by userid"),
             QStringList({"ANY001P-41 1 1", "ANY001Sora0 1 0"}));
    QCOMPARE(column("select flowid || ' ' || checkType from tb_devCheck order by flowid"),
             QStringList({"20160301080509ANY001 1", "20160301080510ANY001 128", "20160301080511ANY001 2",
                          "20160301080512ANY001 4", "20160301080513ANY001 64", "20160301080514ANY001 16",
                          "20160301080515ANY001 256", "20160301080516ANY001 8", "20160301080517ANY001 32"}));
    QCOMPARE(column("select flowid || ' ' || userid from tb_check order by flowid"),
             QStringList({"20160301080514ANY001 ANY001Sora0", "20160301080515ANY001 ANY001P-41",
                          "20160301080516ANY001 ANY001P-41", "20160301080517ANY001 ANY001P-41"}));
    QCOMPARE(column("select way || ' ' || face || ' ' || voice from tb_ecg"), QStringList {"3 0 1"});
    QCOMPARE(column("select way || ' ' || spo2 || ' ' || PR from tb_oxi"), QStringList {"0 -1 72"});
    QCOMPARE(column("select target || ' ' || temp from tb_temperature"), QStringList {"1 -5"});
    QCOMPARE(column("select totalTime || ' ' || smile from tb_slm"), QStringList {"27000 1"});
    QCOMPARE(column("select HR || ' ' || BP || ' ' || voice from tb_dailycheck"), QStringList {"72 128 1"});
    QCOMPARE(column("select checktime || ' ' || sys || ' ' || dia from tb_nibp"),
             QStringList {"20160301080515 128 84"});
    QCOMPARE(column("select Steps || ' ' || time from tb_pedo"), QStringList {"8123 4200"});
    QCOMPARE(column("select ST || ' ' || temp || ' ' || QTc from tb_spotcheck"), QStringList {"-3 366 410"});

    // Only the wave file was moved into the serial's folder, and the download folder itself is
    // gone afterwards.
    QCOMPARE(filesUnder(dataDir() + "/ANY001"), QStringList {"ecg/" + kName});
    QVERIFY(!QFileInfo::exists(folder));
}

void TestDeviceImporter::modelTableDecidesWhatIsImported()
{
    // A Halvien Tal delivers ECG only; lists of other types in its folder
    // are not its own.
    const QString folder = writeFolder(SampleMonitorBuilder::infoBlock(50, "TAL001"),
                                       {{"usr.dat", bytesOf({usrEntry(1, "Sora", 1)})},
                                        {"ecg.dat", bytesOf({EcgRecord {kDt, 1, 0, 0}})},
                                        {"oxi.dat", bytesOf({OxiRecord {at(11), 0, 97, 72, 35, 0}})},
                                        {"slm.dat", bytesOf({SlmRecord {at(13), 100, 0, 0, 90, 95, 0}})}});
    QCOMPARE(import(folder), QStringLiteral("TAL001"));
    // The user list is still imported, although only the ECG list gives a row.
    QCOMPARE(column("select checkType from tb_devCheck"), QStringList {"1"});
    QCOMPARE(count("tb_user"), 1);
    QCOMPARE(count("tb_oxi"), 0);
    QCOMPARE(count("tb_slm"), 0);
}

void TestDeviceImporter::miraUsersHaveNoSex()
{
    const QString folder = writeFolder(SampleMonitorBuilder::infoBlock(51, "MIRA01"),
                                       {{"usr.dat", bytesOf({usrEntry(1, "Taro", 0), usrEntry(2, "Hana", 1)})}});
    QCOMPARE(import(folder), QStringLiteral("MIRA01"));
    // With model 51, both sex 0 and sex 1 in usr.dat are stored as 2.
    QCOMPARE(column("select sex from tb_user"), QStringList({"2", "2"}));
}

void TestDeviceImporter::recordsWithoutARealDateAreSkipped()
{
    EcgRecord good {kDt, 1, 0, 0};
    EcgRecord badMonth {kDt, 1, 0, 0};
    badMonth.dt.month = 13;
    EcgRecord badHour {kDt, 1, 0, 0};
    badHour.dt.hour = 24;
    // The valid record sits between the two bad ones, so the check also shows that skipping a
    // record does not stop reading the records after it.
    const QString folder = writeFolder(SampleMonitorBuilder::infoBlock(50, "TAL001"),
                                       {{"ecg.dat", bytesOf({badMonth, good, badHour})}});
    // Ignored messages must be registered before the call that logs them. An expected message that
    // never appears makes the test fail.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("record skipped, its date-time is not real: 2016-13-1"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("record skipped, its date-time is not real: 2016-3-1 24"));
    QCOMPARE(import(folder), QStringLiteral("TAL001"));
    QCOMPARE(column("select flowid from tb_ecg"), QStringList {kName + "TAL001"});
}

// All fields other than the time and checkFunc stay zero.
static SpotCheckRecord spotRecord(const DevDateTime& dt, quint16 checkFunc)
{
    SpotCheckRecord r {};
    r.dt = dt;
    r.checkFunc = checkFunc;
    return r;
}

void TestDeviceImporter::importTwiceKeepsOneRowEach()
{
    const QByteArray info = SampleMonitorBuilder::infoBlock(19, "ORB001");
    const QMap<QString, QByteArray> files {{"xusr.dat", bytesOf({xusrEntry(4, "P-4")})},
                                           {"ecg.dat", bytesOf({EcgRecord {kDt, 1, 0, 0}})},
                                           {"4spc.dat", bytesOf({spotRecord(at(17), 7)})}};
    // The first import removes the download folder, so it is written again for the second run. The
    // counts then show that repeated rows replace each other: two devCheck rows (ECG and spot
    // check), and one tb_check row, because only the 4-prefixed list is tied to a user.
    QCOMPARE(import(writeFolder(info, files)), QStringLiteral("ORB001"));
    QCOMPARE(import(writeFolder(info, files)), QStringLiteral("ORB001"));
    QCOMPARE(count("tb_device"), 1);
    QCOMPARE(count("tb_user"), 1);
    QCOMPARE(count("tb_devUser"), 1);
    QCOMPARE(count("tb_devCheck"), 2);
    QCOMPARE(count("tb_check"), 1);
    QCOMPARE(count("tb_ecg"), 1);
    QCOMPARE(count("tb_spotcheck"), 1);
}

void TestDeviceImporter::nothingWrittenWhenTheDeviceIsUnusable_data()
{
    // fault picks how dev.dat or the database is spoiled, and log is a fragment of the warning the
    // importer must emit.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("log");
    QTest::newRow("dev.dat missing") << "missing" << "dev.dat cannot be read";
    QTest::newRow("dev.dat short") << "short" << "dev.dat cannot be read";
    QTest::newRow("serial that leaves the folder") << "hostile" << "holds characters other than";
    QTest::newRow("dev.dat of another monitor") << "other" << "dev.dat names the monitor OTHER1";
    QTest::newRow("device row refused") << "refused" << "the device row cannot be written";
}

void TestDeviceImporter::nothingWrittenWhenTheDeviceIsUnusable()
{
    QFETCH(QString, fault);
    QFETCH(QString, log);
    const QMap<QString, QByteArray> files {{"usr.dat", bytesOf({usrEntry(1, "Sora", 1)})},
                                           {"ecg.dat", bytesOf({EcgRecord {kDt, 1, 0, 0}})},
                                           {"ecg/" + kName, "wave"}};
    // The folder is written for ORB001 first, so the faults below change dev.dat while the folder
    // name still says temp_ORB001.
    const QString folder = writeFolder(SampleMonitorBuilder::infoBlock(7, "ORB001"), files);
    if (fault == "missing") {
        QVERIFY(QFile::remove(folder + "dev.dat"));
    } else if (fault == "short") {
        // The info block is 30 bytes, as the writes below check, so 29 bytes is one byte short.
        QVERIFY(QFile::resize(folder + "dev.dat", 29));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dev.dat too short"));
    } else if (fault == "hostile") {
        // This writes a serial containing path separators, which would lead outside the data
        // directory if it were used as a folder name.
        QByteArray info = SampleMonitorBuilder::infoBlock(7, "../../x");
        QFile f(folder + "dev.dat");
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(info) == 30);
    } else if (fault == "other") {
        QFile f(folder + "dev.dat");
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(SampleMonitorBuilder::infoBlock(7, "OTHER1")) == 30);
    } else {
        QSqlQuery q(gui());
        // Every insert into tb_device is aborted, so the failure comes from the database and not
        // from the folder.
        QVERIFY(q.exec("create trigger refuse_devices before insert on tb_device "
                       "begin select raise(abort, 'refused'); end"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert device info failed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert or replace into tb_device"));
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(log));

    QCOMPARE(import(folder), QString());
    for (const char* table : {"tb_device", "tb_user", "tb_devUser", "tb_devCheck", "tb_ecg"})
        QCOMPARE(count(table), 0);
    // Nothing moved anywhere (a folder with an empty name is the data
    // directory itself), and the download folder is gone.
    QCOMPARE(filesUnder(dataDir()), QStringList {"HalvienOrb.db"});
    // The hostile serial must not have created anything next to the temporary directory either.
    QVERIFY(!QFileInfo::exists(m_dir->path() + "/../x"));
}

void TestDeviceImporter::foldersThatAreNotDownloadFoldersStay_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("outside the data directory") << "outside";
    QTest::newRow("deeper inside") << "nested";
    QTest::newRow("not a temp_ folder") << "plain";
    QTest::newRow("the data directory itself") << "self";
}

void TestDeviceImporter::foldersThatAreNotDownloadFoldersStay()
{
    QFETCH(QString, where);
    // Declared for every row, but only the "outside" row puts the folder under it.
    QTemporaryDir outside;
    QString folder;
    if (where == "outside")
        folder = outside.path() + "/temp_ORB001/";
    else if (where == "nested")
        folder = dataDir() + "/ORB001/temp_ORB001/";
    else if (where == "plain")
        folder = dataDir() + "/ORB001/";
    else
        folder = dataDir() + "/";
    QVERIFY(QDir().mkpath(folder));
    QFile f(folder + "dev.dat");
    // Only dev.dat is written, named correctly, so each row is refused purely because of where the
    // folder is.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(SampleMonitorBuilder::infoBlock(19, "ORB001")) == 30);
    f.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("import refused: not a download folder"));
    QCOMPARE(import(folder), QString());
    // The refused folder keeps its dev.dat: unlike the failures above, a folder that is not a
    // download folder is never removed.
    QVERIFY(QFileInfo::exists(folder + "dev.dat"));
    QCOMPARE(count("tb_device"), 0);

    // An empty path is refused too, with nothing returned.
    QCOMPARE(import(QString()), QString());
}

void TestDeviceImporter::waveFilesMoveButNeverReplace()
{
    const QString target = dataDir() + "/ORB001/ecg/";
    QVERIFY(QDir().mkpath(target));
    QFile stored(target + kName);
    // A wave file already stored under the same name must keep its content when the download
    // brings a different one.
    QVERIFY(stored.open(QIODevice::WriteOnly) && stored.write("stored") == 6);
    stored.close();
    const QString other = "20160301080510";
    const QString folder = writeFolder(SampleMonitorBuilder::infoBlock(19, "ORB001"),
                                       {{"ecg.dat", bytesOf({EcgRecord {kDt, 1, 0, 0}, EcgRecord {at(10), 1, 0, 0}})},
                                        {"ecg/" + kName, "downloaded again"},
                                        {"ecg/" + other, "new"},
                                        {"spotcheck/" + other + ".o", "pulse"},
                                        {"unknown/file", "not a wave folder"}});
    // The download has another ECG wave, a spot-check wave, a folder not in the wave list and an
    // empty wave folder, so the listing below shows which of them are carried over.
    QDir().mkpath(folder + "sleepmonitor"); // empty: no folder made for it
    // A link in the download folder is not followed into the data folder.
    QVERIFY(QFile::link("/etc/hostname", folder + "ecg/20160301080511"));

    DeviceImporter importer(*DbOperator::instance(), dataDir());
    QCOMPARE(importer.import(folder), QStringLiteral("ORB001"));
    // keptBack() reports the download's copy that was not allowed to overwrite the stored file, by
    // its path in the download folder.
    QCOMPARE(importer.keptBack(), QStringList {folder + "ecg/" + kName});
    // unknown/file, the empty sleepmonitor folder and the link are all missing. Since filesUnder
    // lists links, the link was neither moved nor copied.
    QCOMPARE(filesUnder(dataDir() + "/ORB001"), QStringList({"ecg/" + kName, "ecg/" + other,
                                                             "spotcheck/" + other + ".o"}));
    QFile kept(target + kName);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("stored"));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(count("tb_ecg"), 2);
}

void TestDeviceImporter::onlyTheFilesOfMeasurementsMove_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("owner");
    // One row per measurement file entry. An empty owner means a file of that name is expected to
    // stay behind.
    for (const measurementfiles::Entry& entry : measurementfiles::table())
        QTest::newRow(qPrintable(entry.name)) << entry.name << entry.owner;
}

void TestDeviceImporter::onlyTheFilesOfMeasurementsMove()
{
    QFETCH(QString, name);
    QFETCH(QString, owner);
    // Two ECG records, at 09 and 10 seconds, give the measurements whose files may move. Every
    // table entry is then put in ecg/ at once, so each row checks one name against all the others
    // present.
    QMap<QString, QByteArray> files {{"ecg.dat", bytesOf({EcgRecord {kDt, 1, 0, 0}, EcgRecord {at(10), 1, 0, 0}})}};
    for (const measurementfiles::Entry& entry : measurementfiles::table())
        files.insert("ecg/" + entry.name, entry.name.toUtf8());
    const QString folder = writeFolder(SampleMonitorBuilder::infoBlock(19, "ORB001"), files);
    QCOMPARE(import(folder), QStringLiteral("ORB001"));
    QCOMPARE(QFileInfo::exists(dataDir() + "/ORB001/ecg/" + name), !owner.isEmpty());
    // What stays goes with the download folder.
    QVERIFY(!QFileInfo::exists(folder));
}

void TestDeviceImporter::aFailedStoreTakesEverythingBack_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("failure");
    QTest::newRow("the disk fills up") << "full" << int(DownloadFailure::DiskFull);
    QTest::newRow("a measurement is refused") << "refused" << int(DownloadFailure::Database);
}

void TestDeviceImporter::aFailedStoreTakesEverythingBack()
{
    QFETCH(QString, fault);
    QFETCH(int, failure);
    const QByteArray info = SampleMonitorBuilder::infoBlock(19, "ORB001");
    // A first import stores one ECG and its wave file, the state the failed import must leave
    // untouched.
    QCOMPARE(import(writeFolder(info, {{"ecg.dat", bytesOf({EcgRecord {kDt, 1, 0, 0}})}, {"ecg/" + kName, "stored"}})),
             QStringLiteral("ORB001"));
    const QStringList flowidsBefore = column("select flowid from tb_devCheck order by flowid");

    // The next download: a new recording, a new user and a long oximeter
    // list; the oximeter rows are the ones that cannot be stored.
    const QString other = "20160301080510";
    QByteArray oxi;
    // Gives 3000 distinct, valid times: i = minute*672 + hour*28 + (day - 1). For example, i =
    // 2999 gives day 4, hour 11, minute 4. The long list needs new pages in the database, which is
    // what makes the page limit bite.
    for (int i = 0; i < 3000; ++i) {
        DevDateTime dt = kDt;
        dt.day = qint8(1 + i % 28);
        dt.hour = qint8(i / 28 % 24);
        dt.minute = qint8(i / 28 / 24);
        oxi += bytesOf({OxiRecord {dt, 0, 97, 72, 35, 0}});
    }
    const QString folder = writeFolder(info, {{"xusr.dat", bytesOf({xusrEntry(4, "P-4")})},
                                              {"ecg.dat", bytesOf({EcgRecord {kDt, 1, 0, 0}, EcgRecord {at(10), 1, 0, 0}})},
                                              {"oxi.dat", oxi},
                                              {"ecg/" + kName, "downloaded again"},
                                              {"ecg/" + other, "new"}});
    QSqlQuery q(gui());
    if (fault == "full") {
        // SQLite's own limit stands in for a full disk: it fails the same
        // way ("database or disk is full").
        QVERIFY(q.exec("pragma page_count") && q.next());
        // The database may not grow past its current size, so the first insert that needs a new
        // page fails.
        QVERIFY(q.exec("pragma max_page_count = " + q.value(0).toString()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert oxi error: database or disk is full"));
    } else {
        QVERIFY(q.exec("create trigger refuse_oxi before insert on tb_oxi begin select raise(abort, 'refused'); end"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert oxi error: refused"));
    }
    // The failing insert statement itself is also logged, so its text is ignored too.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert or replace into tb_oxi"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("taken back: a measurement cannot be written"));

    DeviceImporter importer(*DbOperator::instance(), dataDir());
    // The import fails as a whole, returns no serial, and failure() tells a full disk from a
    // refused row.
    QCOMPARE(importer.import(folder), QString());
    QCOMPARE(int(importer.failure()), failure);
    // The limit is raised again so that the checks and the re-import below can write.
    q.exec("pragma max_page_count = 1073741823");

    // The database is as it was: not the ECG row, not the user that came
    // before the refused rows.
    QCOMPARE(column("select flowid from tb_devCheck order by flowid"), flowidsBefore);
    QCOMPARE(count("tb_ecg"), 1);
    // Before this import tb_user was empty, because the first download had no user list. The xusr
    // entry stored ahead of the refused oxi rows was therefore taken back as well.
    QCOMPARE(count("tb_user"), 0);
    QCOMPARE(count("tb_oxi"), 0);
    // No wave file of an unstored measurement came in; the stored one is
    // untouched.
    QCOMPARE(filesUnder(dataDir() + "/ORB001"), QStringList {"ecg/" + kName});
    QFile kept(dataDir() + "/ORB001/ecg/" + kName);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("stored"));

    // Once the database takes rows again, downloading again stores it all.
    if (fault == "refused")
        QVERIFY(q.exec("drop trigger refuse_oxi"));
    // With the limit raised or the trigger dropped, a new download of the second ECG and its wave
    // file is stored normally, next to the first one.
    QCOMPARE(import(writeFolder(info, {{"ecg.dat", bytesOf({EcgRecord {at(10), 1, 0, 0}})}, {"ecg/" + other, "new"}})),
             QStringLiteral("ORB001"));
    QCOMPARE(filesUnder(dataDir() + "/ORB001"), QStringList({"ecg/" + kName, "ecg/" + other}));
}

HALVIEN_TEST_MAIN(TestDeviceImporter)
#include "tst_deviceimporter.moc"
