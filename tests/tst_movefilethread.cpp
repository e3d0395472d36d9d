#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/processsingleton.h"
#include "app/datadirvalidator.h"
#include "app/movefilethread.h"
#include "db/dboperator.h"
#include "measurementfiletable.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstring>

namespace {

DevDateTime dt(int y, int mo, int d, int h, int mi, int s)
{
    return DevDateTime{qint16(y), qint8(mo), qint8(d), qint8(h), qint8(mi), qint8(s)};
}

const QString kSn = QStringLiteral("AB123");

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts rows in a database file without going through the program.
int rowsInFile(const QString& file, const QString& table)
{
    int n = -1;
    {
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
    QScopedPointer<QTemporaryDir> m_root;
    QString m_old;

    // The settings dialog's part of a relocation, without the dialog.
    struct Run {
        bool failed = false;
        QString reason;
        bool databaseMoved = false;
        QStringList moveList;
        int steps = 0;
        QStringList leftBehind;
    };
    Run relocate(const QString& from, const QString& to)
    {
        Run result;
        AppConfig::instance()->setDataDir(to);
        MoveFileThread thread;
        QSignalSpy finished(&thread, &MoveFileThread::moveFinish);
        QSignalSpy failed(&thread, &MoveFileThread::moveFailed);
        thread.setDest(DataDirValidator::toPlatformPath(to));
        thread.setSource(DataDirValidator::toPlatformPath(from));
        result.moveList = thread.moveList();
        result.steps = thread.stepCount();
        thread.start();
        if (!finished.wait(20000))
            qWarning() << "relocation did not finish";
        thread.quit();
        thread.wait();
        result.failed = !failed.isEmpty();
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
        DeviceRecord other{};
        std::strncpy(other.sn, "ZZ9", sizeof(other.sn));
        QVERIFY(db->insertDevice(other));
        UserInfo taro;
        taro.userid = kSn + "Taro0";
        taro.name = "Taro";
        db->insertUsers(kSn, {taro});

        db->insertEcg(kSn, {EcgRecord{dt(2016, 3, 1, 8, 5, 9), 1, 0, 1}});
        db->insertDailyCheck(kSn, taro.userid, {DailyCheckRecord{dt(2016, 3, 2, 8, 0, 0), 70, 0, 98, 5, 0, 0, 0, 0, 1}});
        db->insertSlm(kSn, {SlmRecord{dt(2016, 3, 3, 22, 0, 0), 3600, 10, 1, 88, 95, 0}});
        db->insertOxi(kSn, {OxiRecord{dt(2016, 3, 4, 9, 0, 0), 1, 97, 60, 5, 0}});

        const QString dev1 = m_old + "/AB123";
        writeFile(dev1 + "/ecg/20160301080509", "ecg wave");
        writeFile(dev1 + "/ecg/20990101000000", "not stored");
        writeFile(dev1 + "/dailycheck/20160302080000", "daily wave");
        writeFile(dev1 + "/dailycheck/20160302080000.o", "pulse wave");
        writeFile(dev1 + "/sleepmonitor/20160303220000", "trend");
        writeFile(dev1 + "/sleepmonitor/20160303220000.oxi", "oxi");
        writeFile(dev1 + "/sleepmonitor/20160303220000.ecg", "ecg");
        writeFile(dev1 + "/20160301080509.wav", "wav");
        writeFile(dev1 + "/notes.txt", "mine");
        writeFile(m_old + "/ZZ9/ecg/20160301080509", "device without measurements");
        writeFile(m_old + "/QQ1/ecg/20160301080509", "no such device");
        writeFile(m_old + "/loose.txt", "loose");
    }

    static QSqlDatabase gui() { return QSqlDatabase::database("db_halvien"); }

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
            DbOperator::freeChecks(type, list);
        }
        QCOMPARE(db->allDevices().size(), 2);
        QCOMPARE(db->user(kSn + "Taro0").name, QString("Taro"));
    }

private slots:
    void init()
    {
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
        ProcessSingleton<DbOperator>::destroy();
        DbOperator::removeConnection();
        DbOperator::unpinDatabaseFile();
    }

    void movesDatabaseAndStoredFiles()
    {
        const QString fresh = m_root->path() + "/new/deeper";
        QVERIFY(DataDirValidator::check(fresh, m_old) == DataDirValidator::Valid);
        const Run run = relocate(m_old, fresh);
        QVERIFY2(!run.failed, qPrintable(run.reason));
        QVERIFY(run.databaseMoved);
        // Stored devices with a folder, newest device first; QQ1 is no device.
        QCOMPARE(run.moveList, QStringList({"ZZ9", "AB123"}));
        QCOMPARE(run.steps, 5);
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
        QCOMPARE(QFile::exists(fresh + folder + name), !owner.isEmpty());
        QCOMPARE(QFile::exists(m_old + folder + name), owner.isEmpty());
        if (!owner.isEmpty())
            QCOMPARE(readFile(fresh + folder + name), name.toUtf8());
    }

    void relocatesBackAndForth()
    {
        const QString fresh = m_root->path() + "/second";
        QVERIFY(!relocate(m_old, fresh).failed);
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
        QVERIFY(DataDirValidator::isSubdirectory(link + "/sub", m_old));
        QVERIFY(DataDirValidator::isSubdirectory(m_old + "/sub", link));
        QVERIFY(DataDirValidator::check(link + "/sub/deeper", m_old) == DataDirValidator::Subdirectory);
        QVERIFY(!QDir(m_old + "/sub").exists());
        QVERIFY(DataDirValidator::isSameDirectory(link, m_old));
        QVERIFY(!DataDirValidator::isSubdirectory(link, m_old));
#endif
    }

    void failedDatabaseCopyKeepsEverything()
    {
        // The chosen folder already holds another database: it is neither
        // overwritten nor is anything moved.
        const QString fresh = m_root->path() + "/occupied";
        writeFile(fresh + "/HalvienOrb.db", "someone else's");
        const QByteArray before = readFile(m_old + "/HalvienOrb.db");

        const Run run = relocate(m_old, fresh);
        QVERIFY(run.failed);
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
        QCOMPARE(DataDirValidator::toPlatformPath(fresh), fresh);
        QVERIFY(DataDirValidator::check(fresh) == DataDirValidator::Valid);
        const Run run = relocate(m_old, fresh);
        QVERIFY2(!run.failed, qPrintable(run.reason));
        QVERIFY(QFile::exists(fresh + "/HalvienOrb.db"));
        QCOMPARE(readFile(fresh + "/AB123/ecg/20160301080509"), QByteArray("ecg wave"));
        QVERIFY(!QDir(m_root->path() + "/new").exists());
#endif
    }

    void moveWhileTheGuiThreadWrites()
    {
        // Statements of the GUI thread wait for the copy; none is lost in the
        // old file.
        const QString fresh = m_root->path() + "/busy";
        AppConfig::instance()->setDataDir(fresh);
        MoveFileThread thread;
        QSignalSpy finished(&thread, &MoveFileThread::moveFinish);
        thread.setDest(fresh);
        thread.setSource(m_old);
        thread.start();
        DbOperator* db = DbOperator::instance();
        for (int i = 0; i < 40; ++i)
            db->insertOxi(kSn, {OxiRecord{dt(2019, 1, 1, 0, 0, i), 1, 97, 60, 5, 0}});
        QVERIFY(finished.wait(20000) || !finished.isEmpty());
        thread.wait();
        QCOMPARE(db->checkCount(kSn, FUNC_OXI), 41);
        QCOMPARE(rowsInFile(fresh + "/HalvienOrb.db", "tb_oxi"), 41);
    }
};

HALVIEN_TEST_MAIN(TestMoveFileThread)
#include "tst_movefilethread.moc"
