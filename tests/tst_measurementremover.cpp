/*
 * Tests that MeasurementRemover deletes one measurement's database rows and the files it owns in
 * its type's wave folder, and nothing more. init drops the DbOperator singleton and its connection
 * and points AppConfig at a fresh temporary directory. It then stores device ORB7, two ECG records
 * one second apart and a report user for kKey, and writes every name of measurementfiles::table()
 * into the ECG folder, a second type folder and the device folder. Each test runs one removal and
 * checks which rows and files survive. cleanup drops the singleton and connection again before the
 * directory is deleted.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/processsingleton.h"
#include "db/dboperator.h"
#include "device/measurementremover.h"
#include "measurementfiletable.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstring>
#include <memory>

using measurementfiles::kKey;
using measurementfiles::kOtherKey;

namespace {

// Must match the serial copied into device.sn in init, since rows are looked up by this string.
const QString kSn = QStringLiteral("ORB7");

// All test times fall on 2016-03-01 08:05, with only the second varying; at(30) is the measurement
// removed below as "20160301080530".
DevDateTime at(int second)
{
    return DevDateTime{2016, 3, 1, 8, 5, qint8(second)};
}

// Creates missing parent folders first. Returns true only when the file opens and every byte is
// written; the default content is the single byte "x".
bool writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The deletion of a measurement: its rows, then exactly the files it owns in
// its type's wave folder.
class TestMeasurementRemover : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void removesWhatTheMeasurementOwns_data();
    void removesWhatTheMeasurementOwns();
    void linkGoesAsLink();
    void rowsThatStayKeepTheirFiles();
    void typeWithoutWaveFiles();

private:
    QString dataDir() const { return m_dir->path(); }
    // Ends with a separator so that table names can be appended directly.
    QString ecgFolder() const { return dataDir() + "/" + kSn + "/ecg/"; }
    DbOperator& db() { return *DbOperator::instance(); }

    // Replaced in each init; resetting it in cleanup deletes the whole tree.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMeasurementRemover::init()
{
    // Drops the singleton before setDataDir so that db() does not reach a database opened for the
    // previous test's directory.
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppConfig::instance()->setDataDir(dataDir());
    DeviceRecord device{};
    device.hwMajor = 19;
    std::strcpy(device.sn, "ORB7");
    QVERIFY(db().insertDevice(device));
    // Two ECG measurements: the one keyed kKey is removed by the tests, and the one keyed
    // kOtherKey must survive it.
    QVERIFY(db().insertEcg(kSn, {EcgRecord{at(9), 1, 0, 1}, EcgRecord{at(10), 1, 0, 1}}));
    // Report users are keyed by measurement key plus serial; after a removal reportUser() answers
    // with a default entry.
    QVERIFY(db().insertReportUser(kKey + kSn, UserInfo()));
    // The table in the ECG folder, and the same names in another type's
    // folder and in the device folder.
    for (const measurementfiles::Entry& entry : measurementfiles::table()) {
        // Each name goes into three places, so a remover that strays outside the ECG folder leaves
        // a visible hole.
        QVERIFY(writeFile(ecgFolder() + entry.name));
        QVERIFY(writeFile(dataDir() + "/" + kSn + "/pelindra/" + entry.name));
        QVERIFY(writeFile(dataDir() + "/" + kSn + "/" + entry.name));
    }
}

void TestMeasurementRemover::cleanup()
{
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    m_dir.reset();
}

void TestMeasurementRemover::removesWhatTheMeasurementOwns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("owner");
    // One row per table entry; the owner column decides whether the ECG copy of that name must go.
    for (const measurementfiles::Entry& entry : measurementfiles::table())
        QTest::newRow(qPrintable(entry.name)) << entry.name << entry.owner;
}

void TestMeasurementRemover::removesWhatTheMeasurementOwns()
{
    QFETCH(QString, name);
    QFETCH(QString, owner);
    MeasurementRemover remover(db(), dataDir());
    QVERIFY(remover.remove(kSn, FUNC_ECG, kKey));
    // An empty filesLeft() means every owned file was actually deleted.
    QVERIFY(remover.filesLeft().isEmpty());

    // A name survives exactly when it is not owned by kKey. Names owned by kOtherKey or by nobody
    // stay, and kKey's own names go.
    QCOMPARE(QFileInfo::exists(ecgFolder() + name), owner != kKey);
    // Nothing outside the ECG folder.
    QVERIFY(QFileInfo::exists(dataDir() + "/" + kSn + "/pelindra/" + name));
    QVERIFY(QFileInfo::exists(dataDir() + "/" + kSn + "/" + name));

    // The measurement row is gone, but the count of one shows the other ECG record still stands.
    QVERIFY(!db().checkExists(kSn, kKey));
    QCOMPARE(db().checkCount(kSn, FUNC_ECG), 1);
    EcgRecord other;
    QVERIFY(db().ecgRecord(kOtherKey + kSn, other));
    // The report user of the removed measurement has been deleted, so the lookup falls back to the
    // default.
    QVERIFY(db().reportUser(kKey + kSn).isDefault);
}

// Replaces kKey.jpg with a link to a file outside the data directory and kKey.o with a link to a
// missing target. Removal must delete the links themselves and leave the linked file's content
// untouched.
void TestMeasurementRemover::linkGoesAsLink()
{
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString precious = outside.filePath("letter.txt");
    QVERIFY(writeFile(precious, "mine"));
    QFile::remove(ecgFolder() + kKey + ".jpg");
    QVERIFY(QFile::link(precious, ecgFolder() + kKey + ".jpg"));
    QFile::remove(ecgFolder() + kKey + ".o");
    QVERIFY(QFile::link(outside.filePath("gone"), ecgFolder() + kKey + ".o"));

    QVERIFY(MeasurementRemover(db(), dataDir()).remove(kSn, FUNC_ECG, kKey));
    QVERIFY(!QFileInfo(ecgFolder() + kKey + ".jpg").isSymLink());
    QVERIFY(!QFileInfo(ecgFolder() + kKey + ".o").isSymLink());
    QFile kept(precious);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("mine"));
}

void TestMeasurementRemover::rowsThatStayKeepTheirFiles()
{
    // The database refuses the deletion half-way through (after the data
    // row): nothing of it is taken, and the wave stays with its rows.
    QSqlQuery raw(QSqlDatabase::database(DbOperator::connectionName()));
    // The trigger aborts every delete on tb_devCheck, so the removal fails part of the way
    // through.
    QVERIFY(raw.exec("create trigger keep before delete on tb_devCheck begin select raise(abort, 'kept'); end"));
    MeasurementRemover remover(db(), dataDir());
    // remove() reports the failure. The check row, the ECG data row and the report user all
    // remain, which shows the earlier deletes were undone with it.
    QVERIFY(!remover.remove(kSn, FUNC_ECG, kKey));
    QVERIFY(db().checkExists(kSn, kKey));
    EcgRecord record;
    QVERIFY(db().ecgRecord(kKey + kSn, record));
    QVERIFY(!db().reportUser(kKey + kSn).isDefault);
    for (const measurementfiles::Entry& entry : measurementfiles::table())
        QVERIFY2(QFileInfo::exists(ecgFolder() + entry.name), qPrintable(entry.name));
}

void TestMeasurementRemover::typeWithoutWaveFiles()
{
    QVERIFY(db().insertOxi(kSn, {OxiRecord{at(30), 1, 97, 60, 5, 0}}));
    // OXI has no wave folder, yet removing its measurement still succeeds and empties its rows.
    QVERIFY(MeasurementRemover(db(), dataDir()).remove(kSn, FUNC_OXI, "20160301080530"));
    QCOMPARE(db().checkCount(kSn, FUNC_OXI), 0);
    // An unknown type deletes nothing at all.
    QVERIFY(!MeasurementRemover(db(), dataDir()).remove(kSn, CHECKFUNC(3), kKey));
    // The ECG check row and all the ECG files of kKey stay after the refused removal.
    QVERIFY(db().checkExists(kSn, kKey));
    for (const measurementfiles::Entry& entry : measurementfiles::table())
        QVERIFY(QFileInfo::exists(ecgFolder() + entry.name));
}

HALVIEN_TEST_MAIN(TestMeasurementRemover)
#include "tst_measurementremover.moc"
