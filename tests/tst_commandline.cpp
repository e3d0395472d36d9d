/*
 * Runs the built program as a child process with chosen arguments and checks its exit code and
 * output. Version and help must answer with the display variables removed, and the version must
 * answer while a helper process holds the running-copy role. An unknown option must exit with code
 * 1 and a message on standard error. The static run helper serves all of these process tests,
 * while unknownOptions calls CommandLine::unknownOptions directly in this process.
 */
#include "testmain.h"

#include "app/commandline.h"

#include <QProcess>
#include <QProcessEnvironment>

// The program's own options, run on the real program: they answer without a
// window, without a display and while another copy runs.
class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    // Outcome of one child run. exitCode stays -1 when the run timed out and is -2 when the child
    // did not exit normally, so neither can pass for a real exit code.
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Starts the program with args and waits up to 30 seconds. With display false, DISPLAY,
    // WAYLAND_DISPLAY and QT_QPA_PLATFORM are removed from a copy of this process's environment,
    // so the child has no display to reach; an answer then proves the option is handled before any
    // window is needed.
    static Result run(const QStringList& args, bool display)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!display) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(name);
        }
        p.setProcessEnvironment(env);
        p.start(HALVIEN_PROGRAM, args);
        Result r;
        // On a time-out the child is killed and reaped so it does not outlive the test, and r goes
        // back with exitCode -1 and empty output.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

private slots:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // The long and short version forms must print the same single line.
        QTest::newRow("--version") << QStringList{"--version"} << "halvien-orb-browser " HALVIEN_APP_VERSION "\n";
        QTest::newRow("-v") << QStringList{"-v"} << "halvien-orb-browser " HALVIEN_APP_VERSION "\n";
        QTest::newRow("--help") << QStringList{"--help"} << "--version";
        QTest::newRow("-h") << QStringList{"-h"} << "Usage:";
        // A toolkit option and its value come first; the program's own --version after them must
        // still be found and answered.
        QTest::newRow("after a toolkit option") << QStringList{"-style", "fusion", "--version"}
                                                << "halvien-orb-browser " HALVIEN_APP_VERSION "\n";
    }

    void answersWithoutADisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const Result r = run(args, false);
        QCOMPARE(r.exitCode, 0);
        // A trailing newline marks an exact expected output, such as the version line; for help
        // only a fragment of the text is searched for.
        if (expected.endsWith('\n'))
            QCOMPARE(r.out, expected);
        else
            QVERIFY2(r.out.contains(expected), qPrintable(r.out));
    }

    void versionWhileAnotherCopyRuns()
    {
        QProcess primary;
        // The helper starts in the primary role and must print READY before the program runs, so
        // the program meets an already running copy.
        primary.start(HALVIEN_SINGLEINSTANCE_HELPER, {"primary"});
        QVERIFY(primary.waitForReadyRead(10000));
        QCOMPARE(primary.readLine().trimmed(), QByteArray("READY"));

        // The display is kept here, so the running copy is the only difference from the
        // display-less case.
        const Result r = run({"--version"}, true);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString("halvien-orb-browser " HALVIEN_APP_VERSION "\n"));
        // No "already running" box, and nothing sent to the running copy.
        QVERIFY(!primary.waitForReadyRead(500));
        // The primary must still be running after the version run; it is then killed and reaped so
        // it cannot disturb later tests.
        QCOMPARE(primary.state(), QProcess::Running);
        primary.kill();
        primary.waitForFinished();
    }

    void unknownOptionIsRefused()
    {
        const Result r = run({"--bogus"}, true);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("unknown option: bogus"), qPrintable(r.err));
        // A refused option writes nothing to standard output.
        QCOMPARE(r.out, QString());
    }

    void unknownOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("unknown");
        // The first element is the program name and is never reported. Names come back without
        // their dashes, so --x and -y give x and y, and a plain file name counts as no option.
        QTest::newRow("none") << QStringList{"prog"} << QStringList();
        QTest::newRow("known") << QStringList{"prog", "--version"} << QStringList();
        QTest::newRow("a file name") << QStringList{"prog", "notes.txt"} << QStringList();
        QTest::newRow("two unknown") << QStringList{"prog", "--x", "-y"} << QStringList{"x", "y"};
    }

    void unknownOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, unknown);
        QCOMPARE(CommandLine::unknownOptions(args), unknown);
    }
};

HALVIEN_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
