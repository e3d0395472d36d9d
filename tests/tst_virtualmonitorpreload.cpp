/*
 * Runs the monitor-files tool as a child process with the virtual monitor library in LD_PRELOAD
 * and HALVIEN_VIRTUAL_MONITORS naming the image folders to serve. initTestCase writes two sample
 * images into a temporary directory and skips everything when the system is not Linux or the tools
 * are not built. Each test goes through run, which blocks until the tool exits or 30 seconds pass,
 * and then checks its exit code and standard output. One test lists and copies from both images;
 * the other passes an empty folder list and expects the tool to report that no monitor is
 * attached.
 */
#include "testmain.h"

#include "samplemonitorbuilder.h"

#include <QProcess>

// The preloadable build of the virtual monitor, put in front of the system's
// hidapi in a program that knows nothing of it (tools/monitor-files).
class TestVirtualMonitorPreload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsAndCopiesFromImageFolders();
    void withoutFoldersNoMonitor();

private:
    // Starts the tool with the given arguments and environment, then waits up to 30 seconds. The
    // process is parented to the test object, so it is freed with it; callers read its exit code
    // and output afterwards.
    QProcess* run(const QStringList& args, const QString& folders);

    QString m_library;
    QString m_tool;
    // Holds both sample images and the folder the copy test writes into; all of it is removed with
    // the test object.
    QTemporaryDir m_dir;
};

void TestVirtualMonitorPreload::initTestCase()
{
#ifndef Q_OS_LINUX
    // QSKIP in initTestCase skips every test of the class, not only this step.
    QSKIP("LD_PRELOAD is a Linux thing");
#endif
    m_library = QStringLiteral(HALVIEN_BUILD_DIR "/tools/virtual-monitor/libhalvien_virtual_monitor.so");
    m_tool = QStringLiteral(HALVIEN_BUILD_DIR "/tools/monitor-files/monitor-files");
    if (!QFile::exists(m_library) || !QFile::exists(m_tool))
        QSKIP("the tools are not built");
    // The listing test expects these two images to show as model 50 with 8 files and model 51 with
    // 25 files.
    QVERIFY(SampleMonitorBuilder::standardImage(50, "HTL1602B0007").save(m_dir.filePath("tal")));
    QVERIFY(SampleMonitorBuilder::standardImage(51, "HMR1511C0311").save(m_dir.filePath("mira")));
}

QProcess* TestVirtualMonitorPreload::run(const QStringList& args, const QString& folders)
{
    auto* process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the library preloaded, the tool's hidapi calls reach the virtual monitor instead of the
    // system's hidapi.
    env.insert("LD_PRELOAD", m_library);
    env.insert("HALVIEN_VIRTUAL_MONITORS", folders);
    process->setProcessEnvironment(env);
    process->start(m_tool, args);
    process->waitForFinished(30000);
    return process;
}

void TestVirtualMonitorPreload::listsAndCopiesFromImageFolders()
{
    // Folders are joined with a colon; the tool should then see both images as attached monitors.
    const QString folders = m_dir.filePath("tal") + ":" + m_dir.filePath("mira");
    QProcess* listing = run({"list"}, folders);
    QCOMPARE(listing->exitCode(), 0);
    const QString out = QString::fromUtf8(listing->readAllStandardOutput());
    QVERIFY2(out.contains("model 50, serial HTL1602B0007, V1.3, 8 files"), qPrintable(out));
    QVERIFY2(out.contains("model 51, serial HMR1511C0311, V1.3, 25 files"), qPrintable(out));
    // The tool names each virtual monitor "virtual:" followed by its folder, the same form the
    // copy step passes to --path.
    QVERIFY(out.contains("virtual:" + m_dir.filePath("mira")));

    const QString outDir = m_dir.filePath("copied");
    // xusr.dat is not in the mira image: the tool must still exit with 0 and only report that file
    // as missing.
    QProcess* copy = run({"get", "--path", "virtual:" + m_dir.filePath("mira"), "--out", outDir, "usr.dat", "2dlc.dat", "xusr.dat"}, folders);
    QCOMPARE(copy->exitCode(), 0);
    // Each copied file must match, byte for byte, the file of the same name under the image's
    // files folder.
    for (const QString name : {"usr.dat", "2dlc.dat"}) {
        QFile copied(outDir + "/" + name), original(m_dir.filePath("mira/files/" + name));
        QVERIFY(copied.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), original.readAll());
    }
    QVERIFY(QString::fromUtf8(copy->readAllStandardOutput()).contains("xusr.dat: not on the monitor"));
}

void TestVirtualMonitorPreload::withoutFoldersNoMonitor()
{
    // An empty value for HALVIEN_VIRTUAL_MONITORS must leave the tool with no monitor at all.
    QProcess* listing = run({"list"}, QString());
    QCOMPARE(listing->exitCode(), 0);
    QCOMPARE(QString::fromUtf8(listing->readAllStandardOutput()).trimmed(), QString("no monitor attached"));
}

HALVIEN_TEST_MAIN(TestVirtualMonitorPreload)
#include "tst_virtualmonitorpreload.moc"
