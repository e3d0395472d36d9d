/*
 * Exercises DataDirGuard::prepare on temporary folders, with a MessageBoxAnswerer giving fixed
 * answers and recording every message text. A sound folder, new or holding rows, passes without a
 * question and leaves the data-folder lock held. A damaged HalvienOrb.db is reported with its path
 * and the name it would be moved to. Only a Yes moves it aside, and then a fresh database opens in
 * its place. cleanup destroys the process-wide DbOperator and DataDirLock and removes the
 * connection, so each row starts with no lock and no open database.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/datadirlock.h"
#include "app/base/processsingleton.h"
#include "app/datadirguard.h"
#include "db/dboperator.h"
#include "messageboxanswerer.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// What the program checks on its data folder before the main window opens:
// a damaged database is told about and never overwritten, and a folder in
// use by another copy is left to it.
namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database of the program's own with enough rows to span many pages.
void writeDatabase(const QString& dataDir)
{
    // The data folder is set in the global configuration, and the DbOperator below creates its
    // file there.
    AppConfig::instance()->setDataDir(dataDir);
    {
        DbOperator db;
        QSqlQuery q(QSqlDatabase::database(DbOperator::connectionName()));
        // All 2000 rows go in one transaction. The file must end up over 40000 bytes, which the
        // cut-off and overwrite cases check before damaging it.
        q.exec("begin");
        for (int i = 0; i < 2000; ++i)
            q.exec(QString("insert into tb_oxi (flowid, checktime, way, spo2, PR, PI, face) values "
                           "('%1ORB001', %1, 0, 97, 70, 30, 0)").arg(20160301000000LL + i));
        q.exec("commit");
    }
    // The scoped DbOperator is gone by now. Dropping the named connection makes the next open read
    // the file afresh.
    DbOperator::removeConnection();
}

} // namespace

class TestDataDirGuard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Every test leaves a lock and possibly an open database behind. Both are torn down here
        // so the next row's folder starts untouched.
        ProcessSingleton<DbOperator>::destroy();
        DbOperator::removeConnection();
        ProcessSingleton<DataDirLock>::destroy();
    }

    void sound_data()
    {
        QTest::addColumn<bool>("withDatabase");
        QTest::newRow("new data folder") << false;
        QTest::newRow("stored measurements") << true;
    }

    void sound()
    {
        QFETCH(bool, withDatabase);
        QTemporaryDir data;
        if (withDatabase)
            writeDatabase(data.path());
        // No would answer any question. The empty texts list proves none was asked.
        MessageBoxAnswerer answerer(QMessageBox::No);
        QVERIFY(DataDirGuard::prepare(nullptr, data.path()));
        QCOMPARE(answerer.texts, QStringList());
        QVERIFY(DataDirLock::instance()->holds(data.path()));
    }

    void damagedDatabaseIsNeverOverwritten_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("cut off") << "truncated";
        QTest::newRow("pages overwritten") << "overwritten";
        QTest::newRow("a folder in its place") << "folder";
    }

    void damagedDatabaseIsNeverOverwritten()
    {
        QFETCH(QString, damage);
        QTemporaryDir data;
        const QString file = data.filePath("HalvienOrb.db");
        // A directory takes the database file's name, with a subfolder so it is not empty.
        if (damage == "folder") {
            QVERIFY(QDir().mkpath(file + "/inside"));
        } else if (damage == "garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(5000, 'z')) == 5000);
        } else {
            writeDatabase(data.path());
            QFile f(file);
            QVERIFY(f.size() > 40000);
            if (damage == "truncated") {
                // Halving the size cuts off the later pages of a valid database.
                QVERIFY(f.resize(f.size() / 2));
            } else {
                // 8192 bytes of 0xA5 are written 20000 bytes before the end, which lies inside the
                // pages holding the 2000 rows.
                QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(f.size() - 20000));
                QVERIFY(f.write(QByteArray(8192, '\xA5')) == 8192);
            }
        }
        // Snapshot of the damaged content before prepare runs. It proves that neither answer
        // alters the file.
        const QByteArray before = readAll(file);
        // The damage warning is logged on every prepare call, so it is expected again before the
        // second call.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is damaged"));

        // No: nothing changes, the program does not go on.
        {
            MessageBoxAnswerer answerer(QMessageBox::No);
            QVERIFY(!DataDirGuard::prepare(nullptr, data.path()));
            QCOMPARE(answerer.texts.size(), 1);
            QVERIFY(answerer.texts.first().contains(QDir::toNativeSeparators(file)));
            // The message must name the file in native separators and the name it would be set
            // aside under.
            QVERIFY(answerer.texts.first().contains("HalvienOrb.db.damaged-"));
            QCOMPARE(readAll(file), before);
            QCOMPARE(QFileInfo(file).isDir(), damage == "folder");
        }

        // Yes: the damaged file is kept aside, and a new database starts.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is damaged"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("moved aside"));
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        QVERIFY(DataDirGuard::prepare(nullptr, data.path()));
        // AllEntries is listed because the set-aside entry is a folder in the folder case.
        const QStringList aside = QDir(data.path()).entryList({"HalvienOrb.db.damaged-*"}, QDir::AllEntries);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(data.filePath(aside.first())), before);
        QVERIFY(!QFileInfo::exists(file));

        AppConfig::instance()->setDataDir(data.path());
        QVERIFY(DbOperator::instance()->openDatabase());
        // The new database holds no rows of type 2 for the serial written earlier.
        QCOMPARE(DbOperator::instance()->checkCount("ORB001", 2), 0);
        QCOMPARE(DbOperator::inspectFile(file), DbOperator::FileFine);
    }

    void folderInUseByAnotherCopy()
    {
        QTemporaryDir data;
        DataDirLock other; // stands for the lock of another process
        QVERIFY(other.acquire(data.path()));
        // The in-use case asks nothing: prepare refuses, and the one message shown is exactly
        // inUseText for the folder.
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        QVERIFY(!DataDirGuard::prepare(nullptr, data.path()));
        QCOMPARE(answerer.texts, QStringList {DataDirGuard::inUseText(data.path())});
    }
};

HALVIEN_TEST_MAIN(TestDataDirGuard)
#include "tst_datadirguard.moc"
