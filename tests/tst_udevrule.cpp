/*
 * Checks the udev rule helper three ways: its rule lines against the rule file kept under
 * packaging/linux, its install command run by a real shell with a sudo script the test writes onto
 * PATH, and isInstalled against folders the test picks with setFolders. The install case is
 * skipped where no sh is found. cleanup empties the folder list after every case, which puts the
 * default folders back, so one case's temporary folders never reach the next.
 */
#include "testmain.h"

#include "device/udevrule.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

// The rule the program offers to install is the one the package installs,
// and the command that installs it does so when a shell runs it.
class TestUdevRule : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { UdevRule::setFolders({}); }

    void sameRuleAsThePackage();
    void installCommandWritesTheRule();
    void installedWhenItsFileIsThere_data();
    void installedWhenItsFileIsThere();
};

void TestUdevRule::sameRuleAsThePackage()
{
    QFile file(QStringLiteral(HALVIEN_TEST_DATA_DIR "/../../packaging/linux/") + UdevRule::fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList lines;
    // Blank lines and lines starting with # are dropped and the rest trimmed, so the packaged file
    // may carry comments and indentation that the helper's lines lack.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith('#'))
            lines.append(line.trimmed());
    }
    // Without this, an empty file and an empty rule list would compare equal and pass.
    QVERIFY(!lines.isEmpty());
    QCOMPARE(UdevRule::ruleLines(), lines);
    QVERIFY(UdevRule::ruleLines().first().contains("ATTRS{idVendor}==\"c25a\""));
}

// A shell runs the command with a sudo of the test's own, which writes what
// tee is given into the test's folder and notes every other command.
void TestUdevRule::installCommandWritesTheRule()
{
    const QString sh = QStandardPaths::findExecutable("sh");
    if (sh.isEmpty())
        QSKIP("no sh");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("bin"));
    QFile sudo(dir.filePath("bin/sudo"));
    QVERIFY(sudo.open(QIODevice::WriteOnly));
    // Given tee as its first argument, the script logs "tee" with the target path and saves its
    // standard input to written; any other command line is logged whole.
    sudo.write("#!/bin/sh\n"
               "if [ \"$1\" = tee ]; then\n"
               "  echo \"tee $2\" >> \"$FAKE_ROOT/log\"\n"
               "  cat > \"$FAKE_ROOT/written\"\n"
               "else\n"
               "  echo \"$*\" >> \"$FAKE_ROOT/log\"\n"
               "fi\n");
    sudo.close();
    QVERIFY(sudo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script's folder goes first on PATH so the shell finds it before any system sudo;
    // FAKE_ROOT tells it where to write.
    env.insert("PATH", dir.filePath("bin") + ":" + env.value("PATH"));
    env.insert("FAKE_ROOT", dir.path());
    shell.setProcessEnvironment(env);
    shell.start(sh, {"-c", UdevRule::installCommand()});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitCode(), 0);

    QFile written(dir.filePath("written"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The rule reaches tee as the rule lines joined by newlines plus one final newline; two lines
    // a and b give a, newline, b, newline.
    QCOMPARE(QString::fromUtf8(written.readAll()), UdevRule::ruleLines().join('\n') + '\n');
    QFile log(dir.filePath("log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log fixes the order: the rule is written, then the rules are reloaded, then a change
    // event is triggered for hidraw.
    QCOMPARE(QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts),
             QStringList({"tee /etc/udev/rules.d/70-halvien-orb.rules", "udevadm control --reload-rules",
                          "udevadm trigger --subsystem-match=hidraw --action=change"}));
}

void TestUdevRule::installedWhenItsFileIsThere_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("installed");
    QTest::newRow("nowhere") << "" << false;
    QTest::newRow("in the first folder") << "first" << true;
    QTest::newRow("in the last folder") << "last" << true;
    QTest::newRow("a folder of its name") << "folder" << false;
}

void TestUdevRule::installedWhenItsFileIsThere()
{
    QFETCH(QString, where);
    QFETCH(bool, installed);
    QTemporaryDir first;
    QTemporaryDir last;
    if (where == "folder") {
        // A directory carrying the rule's name does not count as installed.
        QVERIFY(QDir(first.path()).mkdir(UdevRule::fileName()));
    } else if (!where.isEmpty()) {
        QFile rule(QDir(where == "first" ? first.path() : last.path()).filePath(UdevRule::fileName()));
        QVERIFY(rule.open(QIODevice::WriteOnly));
    }
    // The middle entry does not exist; the lookup passes over it and still finds a file in the
    // last folder.
    UdevRule::setFolders({first.path(), first.filePath("missing"), last.path()});
    QCOMPARE(UdevRule::isInstalled(), installed);
    UdevRule::setFolders({});
    QCOMPARE(UdevRule::folders().first(), QString("/etc/udev/rules.d"));
}

HALVIEN_TEST_MAIN(TestUdevRule)
#include "tst_udevrule.moc"
