#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/privatefiles.h"
#include "app/base/processsingleton.h"
#include "db/dboperator.h"
#include "device/deviceimporter.h"
#include "device/devicefiles.h"
#include "device/halviendevice.h"
#include "device/measurementremover.h"
#include "monitortestutil.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

// A download of a monitor that has been downloaded before: what it asks the
// monitor for (the virtual monitor's frame log), and what the database and
// the data directory hold once it is imported.
namespace {

using monitortest::requestedFiles;

const QDateTime kT0(QDate(2016, 3, 1), QTime(8, 5, 9));
const QString kSn = QStringLiteral("AGAIN1");

QString nameOf(int second)
{
    return kT0.addSecs(second).toString(QStringLiteral("yyyyMMddHHmmss"));
}

// The measurements with waves, by the second after kT0 they were taken.
const QString kEcg1 = nameOf(0);
const QString kEcg2 = nameOf(10);
const QString kPelindra = nameOf(20);
const QString kNight = nameOf(30);
const QString kDaily = nameOf(40);
const QString kSpot = nameOf(50);

// Every type (model 7 is no model the program knows: all are fetched and
// imported), small waves, and a patient without lists, whose requests the
// monitor refuses.
SampleMonitorBuilder builder()
{
    SampleMonitorBuilder b(17);
    b.setDevice(7, kSn.toLatin1());
    b.addUser(1, QStringLiteral("Sora"), 1, QDate(1990, 6, 21), 55, 162);
    b.addXUser(4, QStringLiteral("P-4"), QStringLiteral("Kim"), 1, QDate(1958, 2, 14), 176, 81);
    b.addXUser(5, QStringLiteral("P-5"), QStringLiteral("Lee"), 2, QDate(1961, 9, 3), 160, 52);
    b.addEcg(kT0, 3, 70);
    b.addEcg(kT0.addSecs(10), 3, 80);
    b.addEcg(kT0.addSecs(20), 3, 75, FUNC_PELINDRA);
    b.addSleepNight(kT0.addSecs(30), 0.01);
    b.addDailyCheck(1, kT0.addSecs(40), 3, 70, 97);
    b.addSpotCheck(4, kT0.addSecs(50), 3, 70, 97, 366, true);
    b.addOxi(kT0.addSecs(60), 97, 60, 30);
    b.addTemperature(kT0.addSecs(61), 0, 366);
    b.addNibp(4, kT0.addSecs(62), 120, 80, 60);
    b.addPedometer(4, kT0.addSecs(63), 5000, 50);
    return b;
}

const QStringList kListsAndUsers {"usr.dat",  "xusr.dat", "ecg.dat",  "pld.dat",   "slm.dat",  "oxi.dat",
                                  "tmp.dat",  "1dlc.dat", "4nibp.dat", "5nibp.dat", "4ped.dat", "5ped.dat",
                                  "4spc.dat", "5spc.dat"};

// The requests for wave files, in order.
QStringList requestedWaves(int monitor)
{
    QStringList waves = requestedFiles(monitor);
    for (const QString& name : kListsAndUsers)
        waves.removeAll(name);
    return waves;
}

// Every row of every table, and every file under the data directory with
// its hash. The database file itself is left out: an import rewrites its
// pages even when no row changes.
QStringList snapshot(const QString& dataDir)
{
    QStringList lines;
    const QSqlDatabase db = QSqlDatabase::database(DbOperator::connectionName());
    const QStringList tables = db.tables();
    for (const QString& table : tables) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("select * from ") + table);
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < q.record().count(); ++c)
                values.append(q.value(c).toString());
            lines.append(table + ": " + values.join('|'));
        }
    }
    QDirIterator it(dataDir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(QLatin1String("HalvienOrb.db")))
            continue;
        QFile f(path);
        const QByteArray hash = f.open(QIODevice::ReadOnly)
            ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex()
            : QByteArray("unreadable");
        lines.append(QDir(dataDir).relativeFilePath(path) + " " + hash);
    }
    lines.sort();
    return lines;
}

QStringList minus(QStringList a, const QStringList& b)
{
    for (const QString& line : b)
        a.removeOne(line);
    return a;
}

struct DeviceDeleter {
    void operator()(halvienDevice* device) const
    {
        device->closeLink();
        delete device;
    }
};
using DevicePtr = std::unique_ptr<halvienDevice, DeviceDeleter>;

} // namespace

class TestDeviceDownload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fetchesWhatIsNewOrMissing_data();
    void fetchesWhatIsNewOrMissing();
    void failedRepeatChangesNothing();
    void fileCountEndsAtTheFilesFetched();

private:
    QString dataDir() const { return m_dir->path(); }
    // Downloads the monitor; the download folder, or empty when the
    // download failed.
    QString download();
    // Downloads and imports; false when either failed.
    bool downloadAndImport();
    void reopenDatabase();

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_monitor = 0;
    DevicePtr m_device;
};

void TestDeviceDownload::init()
{
    VirtualMonitor::reset();
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppConfig::instance()->setDataDir(dataDir());
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    m_monitor = VirtualMonitor::attach(builder().image());
    m_device.reset(new halvienDevice);
    QCOMPARE(m_device->openLink(), 1);

    // The first download fetches every wave.
    VirtualMonitor::clearLogs(m_monitor);
    QVERIFY(downloadAndImport());
    QCOMPARE(requestedWaves(m_monitor),
             QStringList({kEcg1, kEcg2, kPelindra, kNight, "sleepOXI", "sleepECG", kDaily, kDaily + ".o", kSpot,
                          kSpot + ".o"}));
    VirtualMonitor::clearLogs(m_monitor);
}

void TestDeviceDownload::cleanup()
{
    m_device.reset();
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
    VirtualMonitor::reset();
    m_dir.reset();
}

QString TestDeviceDownload::download()
{
    QSignalSpy end(m_device.get(), &halvienDevice::downloadEnd);
    m_device->requestDownload(dataDir());
    if (end.isEmpty() && !end.wait(30000))
        return QString();
    return end.first().value(0).toBool() ? end.first().value(1).toString() : QString();
}

bool TestDeviceDownload::downloadAndImport()
{
    const QString folder = download();
    return !folder.isEmpty() && DeviceImporter(*DbOperator::instance(), dataDir()).import(folder) == kSn;
}

void TestDeviceDownload::reopenDatabase()
{
    ProcessSingleton<DbOperator>::destroy();
    DbOperator::removeConnection();
}

void TestDeviceDownload::fetchesWhatIsNewOrMissing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("waves");
    QTest::addColumn<QStringList>("newFiles");

    const QString newEcg1 = nameOf(100);
    const QString newEcg2 = nameOf(110);
    QTest::newRow("nothing changed") << "none" << QStringList() << QStringList();
    QTest::newRow("two new ECGs on the monitor")
        << "new ECGs" << QStringList({newEcg1, newEcg2}) << QStringList({"ecg/" + newEcg1, "ecg/" + newEcg2});
    QTest::newRow("ECG wave removed by hand") << "remove ecg/" + kEcg2 << QStringList {kEcg2} << QStringList();
    // The stored half stays as it is; the import keeps it.
    QTest::newRow("pulse wave of a Daily Check removed by hand")
        << "remove dailycheck/" + kDaily + ".o" << QStringList({kDaily, kDaily + ".o"}) << QStringList();
    QTest::newRow("Spot Check deleted in the browser")
        << "delete spot" << QStringList({kSpot, kSpot + ".o"}) << QStringList();
    QTest::newRow("sleep night deleted in the browser")
        << "delete night" << QStringList({kNight, "sleepOXI", "sleepECG"}) << QStringList();
    // Files without a row are no stored measurement.
    QTest::newRow("Pelindra row gone, its wave left") << "drop row" << QStringList {kPelindra} << QStringList();
    QTest::newRow("database file gone")
        << "drop database"
        << QStringList({kEcg1, kEcg2, kPelindra, kNight, "sleepOXI", "sleepECG", kDaily, kDaily + ".o", kSpot,
                        kSpot + ".o"})
        << QStringList();
}

void TestDeviceDownload::fetchesWhatIsNewOrMissing()
{
    QFETCH(QString, change);
    QFETCH(QStringList, waves);
    QFETCH(QStringList, newFiles);
    const QStringList before = snapshot(dataDir());
    DbOperator& db = *DbOperator::instance();

    if (change == "new ECGs") {
        SampleMonitorBuilder more = builder();
        more.addEcg(kT0.addSecs(100), 3, 60);
        more.addEcg(kT0.addSecs(110), 3, 90);
        VirtualMonitor::setImage(m_monitor, more.image());
    } else if (change.startsWith("remove ")) {
        QVERIFY(QFile::remove(dataDir() + "/" + kSn + "/" + change.mid(7)));
    } else if (change == "delete spot") {
        QVERIFY(MeasurementRemover(db, dataDir()).remove(kSn, FUNC_SPOT, kSpot));
        QVERIFY(DeviceFiles::measurementFiles(dataDir() + "/" + kSn + "/spotcheck", kSpot).isEmpty());
    } else if (change == "delete night") {
        QVERIFY(MeasurementRemover(db, dataDir()).remove(kSn, FUNC_SLM, kNight));
    } else if (change == "drop row") {
        QVERIFY(db.deleteCheck(kSn, FUNC_PELINDRA, kPelindra));
    } else if (change == "drop database") {
        reopenDatabase();
        QVERIFY(QFile::remove(DbOperator::fileIn(dataDir())));
    }

    const QString folder = download();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(requestedWaves(m_monitor), waves);
    QCOMPARE(requestedFiles(m_monitor).mid(0, 2), QStringList({"usr.dat", "xusr.dat"}));
    // Asking whether a measurement is stored makes no database.
    QCOMPARE(QFileInfo::exists(DbOperator::fileIn(dataDir())), change != "drop database");
    QCOMPARE(DeviceImporter(*DbOperator::instance(), dataDir()).import(folder), kSn);

    // Nothing stored changed; what came in is the new measurements' rows and
    // waves, as the monitor holds them.
    const QStringList after = snapshot(dataDir());
    QCOMPARE(minus(before, after), QStringList());
    const QStringList added = minus(after, before);
    QStringList addedFiles;
    for (const QString& line : added) {
        if (!line.startsWith("tb_"))
            addedFiles.append(line.section(' ', 0, 0).section('/', 1));
    }
    QCOMPARE(addedFiles, newFiles);
    QCOMPARE(added.size() - addedFiles.size(), newFiles.size() * 2); // tb_devCheck and tb_ecg
    for (const QString& file : newFiles) {
        QFile f(dataDir() + "/" + kSn + "/" + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), VirtualMonitor::image(m_monitor).files.value(file.section('/', 1)));
    }
}

void TestDeviceDownload::failedRepeatChangesNothing()
{
    SampleMonitorBuilder more = builder();
    more.addEcg(kT0.addSecs(100), 3, 60);
    VirtualMonitor::setImage(m_monitor, more.image());
    // The monitor stops answering in the middle of the new wave.
    const QByteArray newWave = nameOf(100).toLatin1();
    VirtualMonitor::setReplyHook(m_monitor, [newWave](const QByteArray& frame, QByteArray& reply) {
        if (quint8(frame.at(1)) != 12 || QByteArray(frame.constData() + 15) != newWave)
            return false;
        reply.clear();
        return true;
    });
    const QStringList before = snapshot(dataDir());
    QCOMPARE(download(), QString());
    QCOMPARE(requestedWaves(m_monitor), QStringList {nameOf(100)});
    // What the device manager does with the folder of a failed download.
    QVERIFY(PrivateFiles::removeTree(m_device->incompleteFolder()));
    QCOMPARE(snapshot(dataDir()), before);
}

void TestDeviceDownload::fileCountEndsAtTheFilesFetched()
{
    // Both told from the worker thread, in the order the card gets them.
    QMutex mutex;
    QStringList events;
    connect(m_device.get(), &halvienDevice::fileCountChanged, this, [&](int count) {
        QMutexLocker lock(&mutex);
        events.append(QString::number(count));
    }, Qt::DirectConnection);
    connect(m_device.get(), &halvienDevice::downloadProgress, this, [&](int state, int, int) {
        QMutexLocker lock(&mutex);
        if (state == 2)
            events.append(QStringLiteral("done"));
    }, Qt::DirectConnection);
    QSignalSpy start(m_device.get(), &halvienDevice::startDownload);

    SampleMonitorBuilder more = builder();
    more.addEcg(kT0.addSecs(100), 3, 60);
    VirtualMonitor::setImage(m_monitor, more.image());
    const int monitorFiles = VirtualMonitor::image(m_monitor).files.size();
    QVERIFY(downloadAndImport());

    QCOMPARE(start.size(), 1);
    QCOMPARE(start.first().value(0).toInt(), monitorFiles);
    const int requested = requestedFiles(m_monitor).size();
    QCOMPARE(requested, kListsAndUsers.size() + 1);
    int done = 0;
    int count = monitorFiles;
    QStringList told;
    for (const QString& event : qAsConst(events)) {
        if (event == "done") {
            // The stored waves come off the count as their lists are read:
            // by the last file the bar already counts to the end, rather
            // than jumping there when the download is over.
            if (++done == requested)
                QVERIFY2(count == requested, qPrintable(events.join(' ')));
            continue;
        }
        told.append(event);
        count = event.toInt();
        // The bar never shows more files done than it counts to.
        QVERIFY2(count >= done, qPrintable(events.join(' ')));
    }
    QCOMPARE(done, requested);
    QCOMPARE(count, requested);
    QCOMPARE(m_device->fileCount(), requested);
    QVERIFY2(told.size() > 1, qPrintable(events.join(' ')));
}

HALVIEN_TEST_MAIN(TestDeviceDownload)
#include "tst_devicedownload.moc"
