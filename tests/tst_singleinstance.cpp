/*
 * Checks that only one copy of a helper program runs at a time. It starts the helper in the modes
 * primary, secondary and lockpath, then reads the markers it prints to standard output. A primary
 * prints READY once it holds the instance. A secondary prints RUNNING and SENT:1 when it finds a
 * primary, and ALONE when it does not. Some tests write lock files by hand, with a process id, a
 * program name and the host name on three lines, and change XDG_RUNTIME_DIR or USER in the child's
 * environment to show which locks the helper trusts.
 */
#include "testmain.h"

#include <QProcess>

#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    static QString helper() { return QStringLiteral(HALVIEN_SINGLEINSTANCE_HELPER); }

    // Runs the program once with mode as its only argument, in the given environment. It returns
    // everything the program printed, or an empty string if the program has not ended within 20
    // seconds, so a contains() check on the result fails instead of hanging.
    static QString runOnce(const QString& mode, const QString& program = helper(),
                           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {mode});
        if (!p.waitForFinished(20000))
            return QString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // Starts a first copy and waits until it holds the instance.
    static bool startPrimary(QProcess& primary, const QString& program = helper())
    {
        primary.start(program, {"primary"});
        if (!primary.waitForStarted())
            return false;
        // Polls up to 100 times for 100 ms each, which gives the primary about 10 seconds to print
        // a whole line.
        for (int i = 0; i < 100 && !primary.canReadLine(); ++i)
            primary.waitForReadyRead(100);
        // trimmed() drops the line feed. A missing first line, or any first line other than READY,
        // counts as a failed start.
        return primary.readLine().trimmed() == QByteArray("READY");
    }


    // A lock that names a live process of this user, as a running copy
    // writes it.
    static void plantLiveLock(const QString& path)
    {
        QFile lock(path);
        // A failed QVERIFY here returns only from this helper, but the failure is still recorded
        // against the calling test.
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The pid is the test process itself, which stays alive for the whole test, so the lock
        // looks held.
        lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nsingleinstance_helper\n"
                   + QSysInfo::machineHostName().toUtf8() + "\n");
    }

private slots:
    void secondCopySeesFirstAndMessageArrives()
    {
        QProcess primary;
        primary.start(helper(), {"primary"});
        QVERIFY(primary.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(primary.canReadLine() || primary.waitForReadyRead(100), 10000);
        QCOMPARE(primary.readLine().trimmed(), QByteArray("READY"));

        const QString out = runOnce("secondary");
        QVERIFY2(out.contains("RUNNING"), qPrintable(out));
        QVERIFY2(out.contains("SENT:1"), qPrintable(out));

        // The primary is expected to end by itself, with exit code 0, once it has handled the
        // secondary's message.
        QVERIFY(primary.waitForFinished(10000));
        QVERIFY(QString::fromLocal8Bit(primary.readAllStandardOutput()).contains("GOT:raise_window"));
        QCOMPARE(primary.exitCode(), 0);

        // With the first copy gone, the next one runs alone.
        QVERIFY(runOnce("secondary").contains("ALONE"));
    }

    void staleLockFromCrashedCopyDoesNotBlock()
    {
        // lockpath mode prints the lock file's path, so the test writes exactly the file the
        // helper reads.
        const QString lockPath = runOnce("lockpath").trimmed();
        QVERIFY(!lockPath.isEmpty());

        // A process that has ended: its pid stands for a crashed copy.
        QProcess gone;
        gone.start("true", QStringList());
        QVERIFY(gone.waitForStarted());
        // The id is read before waiting for the end, because processId() returns 0 once the
        // process is no longer running.
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());

        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(deadPid) + "\nsingleinstance_helper\n" + QSysInfo::machineHostName().toUtf8()
                   + "\n");
        lock.close();

        // A lock naming a pid that no longer runs must not make the helper think another copy is
        // present.
        QVERIFY(runOnce("secondary").contains("ALONE"));
        QFile::remove(lockPath);
    }

    void lockLivesInAFolderOnlyTheUserCanWrite()
    {
        const QString lockPath = runOnce("lockpath").trimmed();
        QCOMPARE(QFileInfo(lockPath).absolutePath(), QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")));
        // Named after the user, not after the program's path or $USER.
        QCOMPARE(QFileInfo(lockPath).fileName(), "halvien-orb-browser-" + QString::number(getuid()) + ".lock");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("USER", "somebody-else");
        // A different USER in the child's environment must leave the path unchanged.
        QCOMPARE(runOnce("lockpath", helper(), env).trimmed(), lockPath);
    }

    void runtimeFolderOthersCanWriteIsNotUsed()
    {
        // Another user could have planted a lock there: the program keeps
        // to its own data folder instead, and starts.
        QTemporaryDir open;
        // Grants write access to others, so any user could place files in this folder.
        QVERIFY(QFile::setPermissions(open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner | QFileDevice::WriteOther
                                                       | QFileDevice::ReadOther | QFileDevice::ExeOther));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", open.path());
        // The planted lock names the live test process, so the helper would print RUNNING if it
        // read locks from this folder.
        plantLiveLock(open.path() + "/halvien-orb-browser-" + QString::number(getuid()) + ".lock");

        const QString lockPath = runOnce("lockpath", helper(), env).trimmed();
        QVERIFY2(!lockPath.startsWith(open.path()), qPrintable(lockPath));
        QVERIFY(runOnce("secondary", helper(), env).contains("ALONE"));
    }

    void runtimeFolderOfAnotherOwnerIsNotUsed()
    {
        if (geteuid() != 0)
            QSKIP("needs root to give a folder to another user");
        QTemporaryDir foreign;
        plantLiveLock(foreign.path() + "/halvien-orb-browser-0.lock");
        // The folder and its lock are handed to uid and gid 65534 after the lock is written, so
        // the helper sees a runtime folder that is not its own.
        QVERIFY(chown(QFile::encodeName(foreign.path()).constData(), 65534, 65534) == 0);
        QVERIFY(chown(QFile::encodeName(foreign.path() + "/halvien-orb-browser-0.lock").constData(), 65534, 65534)
                == 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", foreign.path());
        QVERIFY(runOnce("secondary", helper(), env).contains("ALONE"));
        QVERIFY(chown(QFile::encodeName(foreign.path()).constData(), 0, 0) == 0);
    }

    void copyOfTheProgramIsTheSameProgram()
    {
        QTemporaryDir elsewhere;
        const QString copy = elsewhere.filePath("another-name");
        // The copy sits in another folder under another file name. The check below therefore shows
        // that the instance does not depend on the executable's path or name.
        QVERIFY(QFile::copy(helper(), copy));

        QProcess primary;
        QVERIFY(startPrimary(primary));
        const QString out = runOnce("secondary", copy);
        QVERIFY2(out.contains("RUNNING"), qPrintable(out));
        QVERIFY(primary.waitForFinished(10000));
    }
};

HALVIEN_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
