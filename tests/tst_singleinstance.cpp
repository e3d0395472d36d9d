#include "testmain.h"

#include <QProcess>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    static QString helper() { return QStringLiteral(HALVIEN_SINGLEINSTANCE_HELPER); }

    static QString runOnce(const QString& mode)
    {
        QProcess p;
        p.start(helper(), {mode});
        if (!p.waitForFinished(20000))
            return QString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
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

        QVERIFY(primary.waitForFinished(10000));
        QVERIFY(QString::fromLocal8Bit(primary.readAllStandardOutput()).contains("GOT:raise_window"));
        QCOMPARE(primary.exitCode(), 0);

        // With the first copy gone, the next one runs alone.
        QVERIFY(runOnce("secondary").contains("ALONE"));
    }

    void staleLockFromCrashedCopyDoesNotBlock()
    {
        const QString id = runOnce("id").trimmed();
        QVERIFY(!id.isEmpty());

        // A process that has ended: its pid stands for a crashed copy.
        QProcess gone;
        gone.start("true", QStringList());
        QVERIFY(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());

        const QString lockPath = QDir::temp().absoluteFilePath(id + ".lock");
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(deadPid) + "\nsingleinstance_helper\n" + QSysInfo::machineHostName().toUtf8()
                   + "\n");
        lock.close();

        QVERIFY(runOnce("secondary").contains("ALONE"));
        QFile::remove(lockPath);
    }
};

HALVIEN_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
