/*
 * Tests relocation of the data directory by MoveFileThread, together with DataDirValidator's
 * checks on a chosen folder. init fills a temporary "old" directory through DbOperator with two
 * devices, a user, one measurement of each of four types, their wave files, and files that belong
 * to no measurement. relocate() does what the settings dialog does: it saves the config, sets the
 * target, hands both paths to the thread, runs it until moveFinish and collects its results. The
 * crash and full-disk cases instead run an external helper in sh, inside unshare with a small
 * tmpfs where possible, and read the "TAG:value" lines it prints. The static stage hook and
 * free-space function are reset in cleanup.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/datadirlock.h"
#include "app/base/privatefiles.h"
#include "app/base/processsingleton.h"
#include "app/datadirvalidator.h"
#include "app/movefilethread.h"
#include "db/dboperator.h"
#include "measurementfiletable.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstring>

namespace {

DevDateTime dt(int y, int mo, int d, int h, int mi, int s)
{
    // Narrows to DevDateTime's field widths: qint16 for the year and qint8 for the rest.
    return DevDateTime{qint16(y), qint8(mo), qint8(d), qint8(h), qint8(mi), qint8(s)};
}

const QString kSn = QStringLiteral("AB123");

// A failed QVERIFY here returns only from this helper, so the calling test keeps running. The
// result of write() is not checked.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A missing or unreadable file reads as an empty array, so a content comparison against the
// expected bytes fails.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The data directory config.ini names on the disk. (QSettings would answer
// from its cache of the file in this process.)
QString dataDirInConfig()
{
    QFile file(AppConfig::instance()->fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Reads only an exact "dataDir=" prefix at the start of a line; mid(8) drops those eight
    // characters. An unreadable file or a missing key gives an empty string.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("dataDir="))
            return QString::fromUtf8(line.mid(8).trimmed());
    }
    return QString();
}

// The files of the stored measurements, relative to the data directory.
const QStringList kStoredFiles = {
    "AB123/20160301080509.wav",
    "AB123/dailycheck/20160302080000",
    "AB123/dailycheck/20160302080000.o",
    "AB123/ecg/20160301080509",
    "AB123/sleepmonitor/20160303220000",
    "AB123/sleepmonitor/20160303220000.ecg",
    "AB123/sleepmonitor/20160303220000.oxi",
};

// Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen). For example, it's becomes 'it'\''s'.
QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace("'", "'\\''");
    return "'" + quoted + "'";
}

// What a stage hook saw of the disk.
struct Seen {
    // The stage the thread had reached when the hook ran.
    MoveFileThread::Stage stage;
    // dataDir as read from config.ini on disk at that moment.
    QString configDataDir;
    bool oldDatabase;
    bool newDatabase;
    bool oldWave;
    bool newWave;
};
// The hook is a plain function pointer with no context, so its inputs and results live in these
// globals; the test clears and sets them before use.
QVector<Seen> g_seen;
QString g_hookOld;
QString g_hookNew;

void recordStage(MoveFileThread::Stage stage)
{
    const QString wave = "/AB123/ecg/20160301080509";
    g_seen.append({stage, dataDirInConfig(), QFile::exists(g_hookOld + "/HalvienOrb.db"),
                   QFile::exists(g_hookNew + "/HalvienOrb.db"), QFile::exists(g_hookOld + wave),
                   QFile::exists(g_hookNew + wave)});
}

// Reports 4096 bytes free for any path, which the test expects to end in NoSpace.
qint64 noSpace(const QString&)
{
    return 4096;
}

// Counts rows in a database file without going through the program.
int rowsInFile(const QString& file, const QString& table)
{
    // Stays -1 when the file does not open read-only or the query fails.
    int n = -1;
    {
        // The inner block destroys this handle before removeDatabase, which Qt expects when it
        // drops a connection that is no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("select count(*) from " + table) && q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("raw");
    return n;
}

} // namespace

class TestMoveFileThread : public QObject
{
    Q_OBJECT

private:
    // Every directory of a test lives under this root, which is replaced in each init.
    QScopedPointer<QTemporaryDir> m_root;
    QString m_old;

    // The settings dialog's part of a relocation, without the dialog.
    struct Run {
        // True when moveFailed was emitted at least once.
        bool failed = false;
        MoveFileThread::Failure failure = MoveFileThread::NoFailure;
        QString reason;
        bool databaseMoved = false;
        QStringList moveList;
        int steps = 0;
        // Source files the thread reported as not moved.
        QStringList leftBehind;
    };
    // Dest is set before source here, and moveList and stepCount are read before start(), so they
    // describe the plan rather than a finished move.
    Run relocate(const QString& from, const QString& to)
    {
        Run result;
        // Writes the current settings to disk before only the in-memory data dir changes to the
        // target.
        AppConfig::instance()->save();
        AppConfig::instance()->setDataDir(to);
        MoveFileThread thread;
        QSignalSpy finished(&thread, &MoveFileThread::moveFinish);
        QSignalSpy failed(&thread, &MoveFileThread::moveFailed);
        thread.setDest(DataDirValidator::toPlatformPath(to));
        thread.setSource(DataDirValidator::toPlatformPath(from));
        result.moveList = thread.moveList();
        result.steps = thread.stepCount();
        thread.start();
        // After 20 seconds only a warning is logged; the results gathered below then show the
        // unfinished state.
        if (!finished.wait(20000))
            qWarning() << "relocation did not finish";
        // quit() and wait() ensure the thread has ended before its failure, databaseMoved and
        // filesLeftBehind are read.
        thread.quit();
        thread.wait();
        result.failed = !failed.isEmpty();
        result.failure = thread.failure();
        // The first argument of the first moveFailed emission is the reason text.
        result.reason = failed.isEmpty() ? QString() : failed.first().first().toString();
        result.databaseMoved = thread.databaseMoved();
        result.leftBehind = thread.filesLeftBehind();
        return result;
    }

    // A data directory with one device, stored measurements with their
    // files, and files that belong to nothing.
    void fillOldDirectory()
    {
        DbOperator* db = DbOperator::instance();
        DeviceRecord dev{};
        dev.hwMajor = 19;
        std::strncpy(dev.sn, "AB123", sizeof(dev.sn));
        QVERIFY(db->insertDevice(dev));
        // ZZ9 is a device with no measurements, so its folder must stay behind.
        DeviceRecord other{};
        std::strncpy(other.sn, "ZZ9", sizeof(other.sn));
        QVERIFY(db->insertDevice(other));
        UserInfo taro;
        // The user id is the serial followed by "Taro0", which verifyAllReadable looks up.
        taro.userid = kSn + "Taro0";
        taro.name = "Taro";
        db->insertUsers(kSn, {taro});

        // One measurement each of ECG, daily check, sleep monitor and oxi; the first three have
        // wave files below.
        db->insertEcg(kSn, {EcgRecord{dt(2016, 3, 1, 8, 5, 9), 1, 0, 1}});
        db->insertDailyCheck(kSn, taro.userid, {DailyCheckRecord{dt(2016, 3, 2, 8, 0, 0), 70, 0, 98, 5, 0, 0, 0, 0, 1}});
        db->insertSlm(kSn, {SlmRecord{dt(2016, 3, 3, 22, 0, 0), 3600, 10, 1, 88, 95, 0}});
        db->insertOxi(kSn, {OxiRecord{dt(2016, 3, 4, 9, 0, 0), 1, 97, 60, 5, 0}});

        const QString dev1 = m_old + "/AB123";
        writeFile(dev1 + "/ecg/20160301080509", "ecg wave");
        // No stored measurement has this time, so the file belongs to nothing and must not move.
        writeFile(dev1 + "/ecg/20990101000000", "not stored");
        writeFile(dev1 + "/dailycheck/20160302080000", "daily wave");
        writeFile(dev1 + "/dailycheck/20160302080000.o", "pulse wave");
        writeFile(dev1 + "/sleepmonitor/20160303220000", "trend");
        writeFile(dev1 + "/sleepmonitor/20160303220000.oxi", "oxi");
        writeFile(dev1 + "/sleepmonitor/20160303220000.ecg", "ecg");
        writeFile(dev1 + "/20160301080509.wav", "wav");
        writeFile(dev1 + "/notes.txt", "mine");
        writeFile(m_old + "/ZZ9/ecg/20160301080509", "device without measurements");
        // QQ1 is not a stored device, so this folder must stay out of the move list.
        writeFile(m_old + "/QQ1/ecg/20160301080509", "no such device");
        writeFile(m_old + "/loose.txt", "loose");
    }

    // The connection name whose databaseName shows which file the GUI thread uses.
    static QSqlDatabase gui() { return QSqlDatabase::database("db_halvien"); }

    // How a child process gets a file system of its own: "unshare" arguments
    // that allow a tmpfs mount, or none.
    QStringList m_unshare;
    // Set after the first probe, so an empty result is also cached and the probe runs once per
    // process.
    bool m_unshareProbed = false;
    // Tries "-rm" first, then "-m"; the first that can mount a 64k tmpfs on a probe folder is
    // kept. If neither works, the result is empty and callers fall back or skip.
    QStringList unshareArguments()
    {
        if (m_unshareProbed)
            return m_unshare;
        m_unshareProbed = true;
        QTemporaryDir probe;
        for (const QStringList& args : {QStringList{"-rm"}, QStringList{"-m"}}) {
            QProcess p;
            p.start("unshare", args + QStringList{"sh", "-c", "mount -t tmpfs -o size=64k tmpfs " + shellQuoted(probe.path())});
            if (p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
                m_unshare = args;
                break;
            }
        }
        return m_unshare;
    }

    // Runs script in sh, with tmpfs of the given size mounted at
    // mountPoint when that is possible here; the lines it printed.
    QStringList runScript(const QString& script, const QString& mountPoint = QString(), const QString& size = QString())
    {
        // The helpers must find the database free and the old folder unlocked.
        ProcessSingleton<DbOperator>::destroy();
        DbOperator::removeConnection();
        QProcess p;
        // Helper stderr goes straight to the test's stderr; only stdout is parsed.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!mountPoint.isEmpty()) {
            // Exits with 97 when the mount fails, so the script never runs against the real disk
            // by mistake.
            const QString mount = "mount -t tmpfs -o size=" + size + ",mode=0700 tmpfs " + shellQuoted(mountPoint)
                + " || exit 97\n";
            p.start("unshare", unshareArguments() + QStringList{"sh", "-c", mount + script});
        } else {
            // With no mount point the script runs in plain sh on the real file system.
            p.start("sh", {"-c", script});
        }
        if (!p.waitForFinished(120000))
            qWarning() << "the helper did not finish";
        // Empty lines are dropped, so a helper that printed nothing gives an empty list.
        return QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // Builds one quoted line from the helper path, the mode, the application name and the
    // arguments. The trailing newline lets commands be concatenated into one script.
    static QString helperCommand(const QString& mode, const QStringList& args)
    {
        QString command = shellQuoted(HALVIEN_RELOCATION_HELPER) + " " + mode + " "
            + shellQuoted(QCoreApplication::applicationName());
        for (const QString& arg : args)
            command += " " + shellQuoted(arg);
        return command + "\n";
    }

    // Collects what follows "tag:" on each matching line, so "COUNT:AB123:1:1" with tag COUNT
    // gives "AB123:1:1". Sorting makes the comparison independent of print order.
    static QStringList valuesOf(const QStringList& lines, const QString& tag)
    {
        QStringList values;
        for (const QString& line : lines) {
            if (line.startsWith(tag + ":"))
                values.append(line.mid(tag.size() + 1));
        }
        values.sort();
        return values;
    }

    // The settings of a program that runs on the old directory.
    void handOver()
    {
        AppConfig* config = AppConfig::instance();
        config->setDataDir(m_old);
        config->setFirstStart(false);
        // The helper processes read config.ini from disk, so it must be saved naming the old
        // directory.
        QVERIFY(config->save());
    }

    // A fresh start finds every measurement and all its files in dataDir.
    void verifyFreshStart(const QStringList& start, const QString& dataDir)
    {
        QCOMPARE(valuesOf(start, "DATADIR"), QStringList{dataDir});
        QCOMPARE(valuesOf(start, "FIRSTSTART"), QStringList{"false"});
        QCOMPARE(valuesOf(start, "DATABASE"), QStringList{QString::number(int(DbOperator::FileFine))});
        // Serial, type number and count for each of the four types: one measurement each for AB123
        // and none for ZZ9.
        QStringList counts{"AB123:1:1", "AB123:16:1", "AB123:2:1", "AB123:64:1",
                           "ZZ9:1:0",   "ZZ9:16:0",   "ZZ9:2:0",   "ZZ9:64:0"};
        counts.sort();
        QCOMPARE(valuesOf(start, "COUNT"), counts);
        const QStringList files = valuesOf(start, "FILE");
        // Every stored file must be listed; extra FILE lines are allowed.
        for (const QString& file : kStoredFiles)
            QVERIFY2(files.contains(file), qPrintable(file + " is missing in " + dataDir));
    }

    static void verifyAllReadable()
    {
        DbOperator* db = DbOperator::instance();
        QCOMPARE(db->checkCount(kSn, FUNC_ECG), 1);
        QCOMPARE(db->checkCount(kSn, FUNC_DAILY), 1);
        QCOMPARE(db->checkCount(kSn, FUNC_SLM), 1);
        QCOMPARE(db->checkCount(kSn, FUNC_OXI), 1);
        for (int type : {FUNC_ECG, FUNC_DAILY, FUNC_SLM, FUNC_OXI}) {
            DbOperator::CheckList list = db->queryChecks(kSn, type, QString());
            QCOMPARE(list.size(), 1);
            // Each list from queryChecks is released with freeChecks for the same type.
            DbOperator::freeChecks(type, list);
        }
        // AB123 and ZZ9.
        QCOMPARE(db->allDevices().size(), 2);
        QCOMPARE(db->user(kSn + "Taro0").name, QString("Taro"));
    }

private slots:
    void init()
    {
        // The singleton is dropped before setDataDir, so fillOldDirectory writes into a database
        // in the new old directory.
        ProcessSingleton<DbOperator>::destroy();
        m_root.reset(new QTemporaryDir);
        QVERIFY(m_root->isValid());
        m_old = m_root->path() + "/old";
        QVERIFY(QDir().mkpath(m_old));
        AppConfig::instance()->setDataDir(m_old);
        DbOperator::removeConnection();
        fillOldDirectory();
    }
    void cleanup()
    {
        // The hook and free-space override are static, so they would otherwise carry into the next
        // test.
        MoveFileThread::setStageHook(nullptr);
        MoveFileThread::setFreeSpaceFunction(nullptr);
        ProcessSingleton<DbOperator>::destroy();
        DbOperator::removeConnection();
        DbOperator::unpinDatabaseFile();
    }

    void movesDatabaseAndStoredFiles()
    {
        const QString fresh = m_root->path() + "/new/deeper";
        // The target and its parent do not exist yet, and the folder is still accepted as Valid.
        QVERIFY(DataDirValidator::check(fresh, m_old) == DataDirValidator::Valid);
        const Run run = relocate(m_old, fresh);
        QVERIFY2(!run.failed, qPrintable(run.reason));
        QVERIFY(run.databaseMoved);
        // Stored devices with a folder, newest device first; QQ1 is no device.
        QCOMPARE(run.moveList, QStringList({"ZZ9", "AB123"}));
        // The number of steps the thread announces for this data set.
        QCOMPARE(run.steps, 5);
        // Every stored file reached the new place, so nothing is reported as left behind.
        QCOMPARE(run.leftBehind, QStringList());

        QCOMPARE(AppConfig::instance()->dataDir(), fresh);
        QVERIFY(QFile::exists(fresh + "/HalvienOrb.db"));
        QVERIFY(!QFile::exists(m_old + "/HalvienOrb.db"));

        const QString moved = fresh + "/AB123";
        QCOMPARE(readFile(moved + "/ecg/20160301080509"), QByteArray("ecg wave"));
        QCOMPARE(readFile(moved + "/dailycheck/20160302080000"), QByteArray("daily wave"));
        QCOMPARE(readFile(moved + "/dailycheck/20160302080000.o"), QByteArray("pulse wave"));
        QCOMPARE(readFile(moved + "/sleepmonitor/20160303220000"), QByteArray("trend"));
        QCOMPARE(readFile(moved + "/sleepmonitor/20160303220000.oxi"), QByteArray("oxi"));
        QCOMPARE(readFile(moved + "/sleepmonitor/20160303220000.ecg"), QByteArray("ecg"));
        QCOMPARE(readFile(moved + "/20160301080509.wav"), QByteArray("wav"));

        // What belongs to no stored measurement stays, and so do its folders.
        QVERIFY(QFile::exists(m_old + "/AB123/notes.txt"));
        QVERIFY(QFile::exists(m_old + "/AB123/ecg/20990101000000"));
        QVERIFY(!QFile::exists(moved + "/notes.txt"));
        QVERIFY(!QFile::exists(m_old + "/AB123/ecg/20160301080509"));
        QVERIFY(!QDir(m_old + "/AB123/dailycheck").exists());
        QVERIFY(!QDir(m_old + "/AB123/sleepmonitor").exists());
        QVERIFY(QFile::exists(m_old + "/ZZ9/ecg/20160301080509"));
        QVERIFY(QFile::exists(m_old + "/QQ1/ecg/20160301080509"));
        QVERIFY(!QDir(fresh + "/QQ1").exists());
        QVERIFY(QFile::exists(m_old + "/loose.txt"));

        // The GUI thread reads and writes at the new place.
        verifyAllReadable();
        QCOMPARE(gui().databaseName(), fresh + "/HalvienOrb.db");
        // A new row written after the move lands in the new file: the original ECG row plus this
        // one makes 2.
        DbOperator::instance()->insertEcg(kSn, {EcgRecord{dt(2017, 1, 1, 0, 0, 0), 1, 0, 0}});
        QCOMPARE(rowsInFile(fresh + "/HalvienOrb.db", "tb_ecg"), 2);
        QVERIFY(!QFile::exists(m_old + "/HalvienOrb.db"));
        // So does a new object, and a second relocation back works too.
        DbOperator another;
        QCOMPARE(another.checkCount(kSn, FUNC_ECG), 2);
    }

    // Of the names a wave folder may hold, those of the stored measurements
    // move (waves, pulse waves, report images), and nothing else.
    void movesWhatTheMeasurementsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("owner");
        for (const measurementfiles::Entry& entry : measurementfiles::table())
            QTest::newRow(qPrintable(entry.name)) << entry.name << entry.owner;
    }
    void movesWhatTheMeasurementsOwn()
    {
        QFETCH(QString, name);
        QFETCH(QString, owner);
        // The table's two measurements are ECG recordings of AB123.
        DbOperator::instance()->insertEcg(kSn, {EcgRecord{dt(2016, 3, 1, 8, 5, 10), 1, 0, 1}});
        QVERIFY(DbOperator::instance()->checkExists(kSn, measurementfiles::kKey));
        QVERIFY(DbOperator::instance()->checkExists(kSn, measurementfiles::kOtherKey));
        const QString folder = "/AB123/ecg/";
        for (const measurementfiles::Entry& entry : measurementfiles::table())
            writeFile(m_old + folder + entry.name, entry.name.toUtf8());

        const QString fresh = m_root->path() + "/new";
        const Run run = relocate(m_old, fresh);
        QVERIFY2(!run.failed, qPrintable(run.reason));
        // A name moves exactly when it has an owner, and it is removed from the old folder exactly
        // then.
        QCOMPARE(QFile::exists(fresh + folder + name), !owner.isEmpty());
        QCOMPARE(QFile::exists(m_old + folder + name), owner.isEmpty());
        if (!owner.isEmpty())
            QCOMPARE(readFile(fresh + folder + name), name.toUtf8());
    }

    void recordsTheNewPlaceBeforeTheOriginalGoes()
    {
        // Whenever the process stops, one directory is whole and config.ini
        // names it.
        const QString fresh = m_root->path() + "/recorded";
        g_seen.clear();
        g_hookOld = m_old;
        g_hookNew = fresh;
        MoveFileThread::setStageHook(&recordStage);
        const Run run = relocate(m_old, fresh);
        QVERIFY2(!run.failed, qPrintable(run.reason));
        // One call per stage. The expected rows show that config.ini changes only after both
        // copies exist, and that the originals go only after it names the new place.
        QCOMPARE(g_seen.size(), 4);
        const struct {
            MoveFileThread::Stage stage;
            QString config;
            bool oldDatabase, newDatabase, oldWave, newWave;
        } expected[] = {
            {MoveFileThread::FilesCopied, m_old, true, false, true, true},
            {MoveFileThread::DatabaseCopied, m_old, true, true, true, true},
            {MoveFileThread::DataDirSaved, fresh, true, true, true, true},
            {MoveFileThread::OriginalsRemoved, fresh, false, true, false, true},
        };
        for (int i = 0; i < 4; ++i) {
            const Seen& seen = g_seen.at(i);
            QCOMPARE(seen.stage, expected[i].stage);
            QCOMPARE(seen.configDataDir, expected[i].config);
            QCOMPARE(seen.oldDatabase, expected[i].oldDatabase);
            QCOMPARE(seen.newDatabase, expected[i].newDatabase);
            QCOMPARE(seen.oldWave, expected[i].oldWave);
            QCOMPARE(seen.newWave, expected[i].newWave);
        }
        // Written again when the move has ended.
        QCOMPARE(dataDirInConfig(), fresh);
        // Counted through a fresh QSettings on the file rather than AppConfig's own object.
        QCOMPARE(QSettings(AppConfig::instance()->fileName(), QSettings::IniFormat).allKeys().size(), 13);
    }

    void leftoversOfAnInterruptedMoveAreTakenOver()
    {
        // A move cut short before config.ini named the new place left its
        // copies there; the same bytes are no obstacle, other bytes are.
        const QString fresh = m_root->path() + "/again";
        QVERIFY(QDir().mkpath(fresh + "/AB123/ecg"));
        // Byte-identical copies of the database and one wave already sit at the target.
        QVERIFY(QFile::copy(m_old + "/HalvienOrb.db", fresh + "/HalvienOrb.db"));
        QVERIFY(QFile::copy(m_old + "/AB123/ecg/20160301080509", fresh + "/AB123/ecg/20160301080509"));
        const Run run = relocate(m_old, fresh);
        QVERIFY2(!run.failed, qPrintable(run.reason));
        // The identical copies are taken over rather than reported, and the originals are still
        // removed.
        QCOMPARE(run.leftBehind, QStringList());
        QVERIFY(!QFile::exists(m_old + "/HalvienOrb.db"));
        QVERIFY(!QFile::exists(m_old + "/AB123/ecg/20160301080509"));
        QCOMPARE(readFile(fresh + "/AB123/ecg/20160301080509"), QByteArray("ecg wave"));
        verifyAllReadable();
    }

    void failureLeavesEverythingAtTheOldPlace_data()
    {
        // Which obstacle the test sets up before the move.
        QTest::addColumn<QString>("fault");
        // The Failure value the thread must then report.
        QTest::addColumn<int>("failure");
        QTest::newRow("no room") << "space" << int(MoveFileThread::NoSpace);
        QTest::newRow("config.ini cannot be written") << "config" << int(MoveFileThread::SettingsNotSaved);
        QTest::newRow("another copy works there") << "lock" << int(MoveFileThread::DestinationInUse);
    }

    void failureLeavesEverythingAtTheOldPlace()
    {
        QFETCH(QString, fault);
        QFETCH(int, failure);
        const QString fresh = m_root->path() + "/refused";
        QVERIFY(QDir().mkpath(fresh));
        const QByteArray before = readFile(m_old + "/HalvienOrb.db");
        const QString config = AppConfig::instance()->fileName();
        // config.ini now names the old directory, which the checks below expect to be unchanged.
        handOver();
        // Takes the target's lock only in the "lock" case; otherwise it is constructed and left
        // unused.
        DataDirLock other;
        if (fault == "space") {
            MoveFileThread::setFreeSpaceFunction(&noSpace);
        } else if (fault == "config") {
            // The config file is moved aside and a folder put in its place, so writing it fails
            // with the warning ignored below.
            QVERIFY(QFile::rename(config, config + ".kept"));
            QVERIFY(QDir().mkpath(config)); // a folder where the file should be
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini could not be written"));
        } else {
            QVERIFY(other.acquire(fresh));
        }

        // In memory the target is already chosen, as relocate() does; the test expects it to be
        // back at m_old afterwards.
        AppConfig::instance()->setDataDir(fresh);
        MoveFileThread thread;
        QSignalSpy finished(&thread, &MoveFileThread::moveFinish);
        QSignalSpy failed(&thread, &MoveFileThread::moveFailed);
        thread.setDest(fresh);
        thread.setSource(m_old);
        thread.start();
        QVERIFY(finished.wait(20000));
        thread.wait();
        // The real config.ini is restored before dataDirInConfig reads it below.
        if (fault == "config") {
            QVERIFY(QDir(config).removeRecursively());
            QVERIFY(QFile::rename(config + ".kept", config));
        }

        QCOMPARE(failed.size(), 1);
        QCOMPARE(int(thread.failure()), failure);
        // No failure case may move the database, and the GUI connection must still point at the
        // old file.
        QVERIFY(!thread.databaseMoved());
        QCOMPARE(AppConfig::instance()->dataDir(), m_old);
        QCOMPARE(dataDirInConfig(), m_old);
        QCOMPARE(readFile(m_old + "/HalvienOrb.db"), before);
        for (const QString& file : kStoredFiles)
            QVERIFY2(QFile::exists(m_old + "/" + file), qPrintable(file));
        // Nothing of it is left at the new place.
        QVERIFY(!QFile::exists(fresh + "/HalvienOrb.db"));
        QVERIFY(!QDir(fresh + "/AB123").exists());
        verifyAllReadable();
        QCOMPARE(gui().databaseName(), m_old + "/HalvienOrb.db");
    }

    // The stage at which the helper kills itself, and whether the data must then be found at the
    // new place; from DataDirSaved on, config.ini names the target.
    void crashLeavesOnePlaceWhole_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("atNewPlace");
        QTest::newRow("wave files copied") << int(MoveFileThread::FilesCopied) << false;
        QTest::newRow("database copied, config.ini not yet written") << int(MoveFileThread::DatabaseCopied) << false;
        QTest::newRow("right after the database copy") << int(MoveFileThread::DataDirSaved) << true;
        QTest::newRow("originals removed") << int(MoveFileThread::OriginalsRemoved) << true;
    }

    void crashLeavesOnePlaceWhole()
    {
        // The program is killed during a move to another file system; the
        // next start finds all the data in the directory config.ini names.
        QFETCH(int, stage);
        QFETCH(bool, atNewPlace);
        // The helper reads the settings from disk, so they must name the old directory.
        handOver();
        QString mountPoint;
        QString fresh;
        // With unshare, the target lies on a private tmpfs, which is a different file system from
        // m_old.
        if (!unshareArguments().isEmpty()) {
            mountPoint = m_root->path() + "/otherfs";
            QVERIFY(QDir().mkpath(mountPoint));
            fresh = mountPoint + "/data";
        } else {
            // No mount of our own here: /dev/shm where it is another file
            // system, or at least another folder.
            static QTemporaryDir shm("/dev/shm/halvien-test-XXXXXX");
            const bool other = shm.isValid() && !PrivateFiles::sameFileSystem(shm.path(), m_old);
            fresh = (other ? shm.path() : m_root->path() + "/second") + "/data" + QString::number(stage);
            qInfo() << "no tmpfs of the test's own; moving to" << fresh;
        }
        // The move helper dies at the stage, EXIT records its status, and a start helper then
        // reports what a fresh start finds.
        const QString script = helperCommand("move", {m_old, fresh, "--die-at", QString::number(stage)})
            + "echo EXIT:$?\n" + helperCommand("start", {});
        const QStringList lines = runScript(script, mountPoint, "8m");
        QVERIFY2(!lines.isEmpty(), "the helpers printed nothing");
        // 137 is the shell's status for a process ended by signal 9 (128 + 9).
        QCOMPARE(valuesOf(lines, "EXIT"), QStringList{"137"}); // killed, as by a crash
        verifyFreshStart(lines, atNewPlace ? fresh : m_old);
    }

    void fullFileSystemLosesNothing_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("trustFreeSpace");
        QTest::addColumn<int>("bigWave");
        // Size of the tmpfs, whether the free-space check may stop the move early, and the size of
        // a wave file (0 keeps the small one).
        QTest::newRow("told before anything is copied") << "32k" << true << 0;
        QTest::newRow("full during the database copy") << "48k" << false << 0;
        QTest::newRow("full during a wave file") << "64k" << false << 200000;
    }

    void fullFileSystemLosesNothing()
    {
        QFETCH(QString, size);
        QFETCH(bool, trustFreeSpace);
        QFETCH(int, bigWave);
        // These cases rely on a tmpfs small enough to fill.
        if (unshareArguments().isEmpty())
            QSKIP("no small file system of the test's own can be mounted here");
        QByteArray wave("ecg wave");
        if (bigWave > 0) {
            // A 200000-byte wave cannot fit on a 64k tmpfs, so the copy fails partway through that
            // file.
            wave = QByteArray(bigWave, 'w');
            writeFile(m_old + "/AB123/ecg/20160301080509", wave);
        }
        const QByteArray database = readFile(m_old + "/HalvienOrb.db");
        handOver();
        const QString mountPoint = m_root->path() + "/small";
        QVERIFY(QDir().mkpath(mountPoint));
        const QString fresh = mountPoint + "/data";
        QStringList options{m_old, fresh};
        // Makes the helper skip the free-space check, so the copy actually runs into the full
        // disk.
        if (!trustFreeSpace)
            options << "--ignore-free-space";
        const QStringList lines
            = runScript(helperCommand("move", options) + helperCommand("start", {}), mountPoint, size);
        QVERIFY2(!lines.isEmpty(), "the helpers printed nothing");

        // Every row must end in NoSpace with nothing left behind, no copy on the target and
        // config.ini unchanged.
        QCOMPARE(valuesOf(lines, "FAILURE"), QStringList{QString::number(int(MoveFileThread::NoSpace))});
        QCOMPARE(valuesOf(lines, "LEFT"), QStringList());
        QCOMPARE(valuesOf(lines, "DEST"), QStringList()); // no copy stayed on the full disk
        QCOMPARE(dataDirInConfig(), m_old);
        verifyFreshStart(lines, m_old);
        QCOMPARE(readFile(m_old + "/HalvienOrb.db"), database);
        QCOMPARE(readFile(m_old + "/AB123/ecg/20160301080509"), wave);
    }

    void relocatesBackAndForth()
    {
        const QString fresh = m_root->path() + "/second";
        QVERIFY(!relocate(m_old, fresh).failed);
        // Deleting the whole old tree makes the move back go into a folder that no longer exists.
        QVERIFY(QDir(m_old).removeRecursively());
        const Run back = relocate(fresh, m_old);
        QVERIFY2(!back.failed, qPrintable(back.reason));
        QCOMPARE(AppConfig::instance()->dataDir(), m_old);
        QCOMPARE(readFile(m_old + "/AB123/ecg/20160301080509"), QByteArray("ecg wave"));
        verifyAllReadable();
        QCOMPARE(gui().databaseName(), m_old + "/HalvienOrb.db");
    }

    void sameDirectoryMovesNothing()
    {
        const QByteArray before = readFile(m_old + "/HalvienOrb.db");
        // The trailing separator still names the same directory, so nothing is copied and the
        // database bytes stay the same.
        const Run run = relocate(m_old, m_old + "/");
        QVERIFY(!run.failed);
        QVERIFY(!run.databaseMoved);
        QCOMPARE(readFile(m_old + "/HalvienOrb.db"), before);
        QVERIFY(QFile::exists(m_old + "/AB123/ecg/20160301080509"));
        verifyAllReadable();
    }

    void subdirectoryIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("refused");
        // Paths are relative to m_root, so "" is the parent of old. The "/old2" row expects a
        // shared leading text without a separator not to count as a child.
        QTest::newRow("child") << "/old/sub" << true;
        QTest::newRow("grandchild") << "/old/sub/deeper" << true;
        QTest::newRow("same") << "/old" << false;
        QTest::newRow("sibling with the same start") << "/old2" << false;
        QTest::newRow("parent") << "" << false;
        QTest::newRow("name repeated further down") << "/x/old/y" << false;
    }
    void subdirectoryIsRefused()
    {
        QFETCH(QString, path);
        QFETCH(bool, refused);
        const QString candidate = m_root->path() + path;
        QCOMPARE(DataDirValidator::isSubdirectory(candidate, m_old), refused);
        QCOMPARE(DataDirValidator::check(candidate, m_old) == DataDirValidator::Subdirectory, refused);
        // check() refuses the folder without creating it.
        if (refused)
            QVERIFY(!QDir(candidate).exists()); // refused before anything is created
    }

    void subdirectoryThroughALink()
    {
#ifdef Q_OS_WIN
        QSKIP("symbolic links need rights on Windows");
#else
        // The same folder reached through a symbolic link, before the new
        // folder exists.
        const QString link = m_root->path() + "/link";
        QVERIFY(QFile::link(m_old, link));
        // Holds in both directions: a link on either side resolves to the same folder.
        QVERIFY(DataDirValidator::isSubdirectory(link + "/sub", m_old));
        QVERIFY(DataDirValidator::isSubdirectory(m_old + "/sub", link));
        QVERIFY(DataDirValidator::check(link + "/sub/deeper", m_old) == DataDirValidator::Subdirectory);
        QVERIFY(!QDir(m_old + "/sub").exists());
        QVERIFY(DataDirValidator::isSameDirectory(link, m_old));
        // The link is the same directory as the old folder, not a subdirectory of it.
        QVERIFY(!DataDirValidator::isSubdirectory(link, m_old));
#endif
    }

    void failedDatabaseCopyKeepsEverything()
    {
        // The chosen folder already holds another database: it is neither
        // overwritten nor is anything moved.
        const QString fresh = m_root->path() + "/occupied";
        // A foreign file already sits where the database would be copied.
        writeFile(fresh + "/HalvienOrb.db", "someone else's");
        const QByteArray before = readFile(m_old + "/HalvienOrb.db");

        const Run run = relocate(m_old, fresh);
        QVERIFY(run.failed);
        QCOMPARE(run.failure, MoveFileThread::DatabaseExists);
        QVERIFY(!run.reason.isEmpty());
        QVERIFY(!run.databaseMoved);
        QCOMPARE(AppConfig::instance()->dataDir(), m_old);
        QCOMPARE(readFile(m_old + "/HalvienOrb.db"), before);
        QCOMPARE(readFile(fresh + "/HalvienOrb.db"), QByteArray("someone else's"));
        QVERIFY(QFile::exists(m_old + "/AB123/ecg/20160301080509"));
        QVERIFY(QFile::exists(m_old + "/AB123/dailycheck/20160302080000.o"));
        QVERIFY(!QDir(fresh + "/AB123").exists());

        // The program still reads its data, on every thread.
        verifyAllReadable();
        QCOMPARE(gui().databaseName(), m_old + "/HalvienOrb.db");
        int fromWorker = -1;
        // A DbOperator created on another thread still opens the old file and sees the one ECG
        // row.
        QThread* worker = QThread::create([&] { fromWorker = DbOperator().checkCount(kSn, FUNC_ECG); });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QCOMPARE(fromWorker, 1);
    }

    void existingTargetFileIsNotReplaced()
    {
        const QString fresh = m_root->path() + "/partly";
        writeFile(fresh + "/AB123/ecg/20160301080509", "already here");
        const Run run = relocate(m_old, fresh);
        QVERIFY(!run.failed);
        // The source path of the file whose target already existed is reported, and both copies
        // keep their bytes; other files still move.
        QCOMPARE(run.leftBehind, QStringList({m_old + "/AB123/ecg/20160301080509"}));
        QCOMPARE(readFile(fresh + "/AB123/ecg/20160301080509"), QByteArray("already here"));
        QCOMPARE(readFile(m_old + "/AB123/ecg/20160301080509"), QByteArray("ecg wave"));
        QCOMPARE(readFile(fresh + "/AB123/dailycheck/20160302080000"), QByteArray("daily wave"));
    }

    void workerConnectionFollowsTheMove()
    {
        // A download thread that opened its connection before the move
        // writes into the moved database afterwards.
        QThread worker;
        // Created here but moved to the worker. Every later call, including delete, runs on the
        // worker through blocking queued invocations.
        auto* db = new DbOperator;
        db->moveToThread(&worker);
        worker.start();
        bool before = false;
        QMetaObject::invokeMethod(db, [&] { before = db->checkExists(kSn, "20160301080509"); },
                                  Qt::BlockingQueuedConnection);
        QVERIFY(before);

        const QString fresh = m_root->path() + "/followed";
        QVERIFY(!relocate(m_old, fresh).failed);

        QMetaObject::invokeMethod(db, [&] {
            db->insertOxi(kSn, {OxiRecord{dt(2018, 1, 1, 0, 0, 0), 1, 97, 60, 5, 0}});
            delete db;
        }, Qt::BlockingQueuedConnection);
        worker.quit();
        QVERIFY(worker.wait(10000));
        // The oxi row from fillOldDirectory plus the one inserted after the move makes 2, both in
        // the new file.
        QCOMPARE(rowsInFile(fresh + "/HalvienOrb.db", "tb_oxi"), 2);
        QCOMPARE(DbOperator::instance()->checkCount(kSn, FUNC_OXI), 2);
        QVERIFY(!QFile::exists(m_old + "/HalvienOrb.db"));
    }

    void backslashInLinuxFolderName()
    {
#ifdef Q_OS_WIN
        QSKIP("a backslash separates folders here");
#else
        // Converting to the platform's separators must not touch a name
        // that holds a backslash where "/" separates folders.
        const QString fresh = m_root->path() + "/new\\dir";
        // On this platform the backslash is part of the name and must survive the conversion
        // unchanged.
        QCOMPARE(DataDirValidator::toPlatformPath(fresh), fresh);
        QVERIFY(DataDirValidator::check(fresh) == DataDirValidator::Valid);
        const Run run = relocate(m_old, fresh);
        QVERIFY2(!run.failed, qPrintable(run.reason));
        QVERIFY(QFile::exists(fresh + "/HalvienOrb.db"));
        QCOMPARE(readFile(fresh + "/AB123/ecg/20160301080509"), QByteArray("ecg wave"));
        // No "new" folder is created, so the backslash was not taken as a separator.
        QVERIFY(!QDir(m_root->path() + "/new").exists());
#endif
    }

    void moveWhileTheGuiThreadWrites()
    {
        // Statements of the GUI thread wait for the copy; none is lost in the
        // old file.
        const QString fresh = m_root->path() + "/busy";
        // Sets the in-memory target before starting the thread, as relocate() does.
        AppConfig::instance()->setDataDir(fresh);
        MoveFileThread thread;
        QSignalSpy finished(&thread, &MoveFileThread::moveFinish);
        thread.setDest(fresh);
        thread.setSource(m_old);
        thread.start();
        DbOperator* db = DbOperator::instance();
        // Forty inserts run on the GUI thread while the copy is in progress.
        for (int i = 0; i < 40; ++i)
            db->insertOxi(kSn, {OxiRecord{dt(2019, 1, 1, 0, 0, i), 1, 97, 60, 5, 0}});
        // wait() waits for a new emission, so a moveFinish that came during the inserts is
        // accepted through isEmpty().
        QVERIFY(finished.wait(20000) || !finished.isEmpty());
        thread.wait();
        // One oxi row from fillOldDirectory plus the forty inserted during the move makes 41.
        QCOMPARE(db->checkCount(kSn, FUNC_OXI), 41);
        QCOMPARE(rowsInFile(fresh + "/HalvienOrb.db", "tb_oxi"), 41);
    }
};

HALVIEN_TEST_MAIN(TestMoveFileThread)
#include "tst_movefilethread.moc"
