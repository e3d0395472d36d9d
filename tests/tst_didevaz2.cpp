#include "testmain.h"

#include "device/didevaz2.h"
#include "monitortestutil.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <QSignalSpy>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <random>

// Lets the OpenFailure enum travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(dIdevaz2::OpenFailure)

namespace {

using monitortest::commandFrame;
using monitortest::frameCommands;
using monitortest::referenceCrc8;
using Progress = QVector<QVector<int>>;

// The same size and seed always give the same bytes, each one the low byte of an mt19937 draw, so
// a failing row can be reproduced.
QByteArray patternBytes(int size, quint32 seed)
{
    std::mt19937 rng(seed);
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(rng() & 0xFF);
    return bytes;
}

// The command frames as the host wrote them, from the reports that went out
// (including one whose hid_write failed). Only the first report of a
// command frame starts with 0xAC.
QVector<QByteArray> sentFrames(int monitor)
{
    QVector<QByteArray> frames;
    QByteArray current;
    const auto writes = VirtualMonitor::writes(monitor);
    for (const QByteArray& w : writes) {
        // w.at(1) is the first payload byte after the report id. A 0xAC there discards any partial
        // frame, so a frame cut short by a failed write is not joined to the next one.
        if (quint8(w.at(1)) == 0xAC)
            current.clear();
        current += w.mid(1);
        // A frame is kept once its 64-byte pieces add up to 1152, which takes 18 reports.
        if (current.size() == 1152 && quint8(current.at(0)) == 0xAC)
            frames.append(current);
    }
    return frames;
}

Progress progressOf(const QSignalSpy& spy)
{
    Progress result;
    // Each emission becomes its three integer arguments, in order.
    for (const QList<QVariant>& args : spy)
        result.append({args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt()});
    return result;
}

// The progress of a transfer of `size` bytes in pieces of `piece`.
Progress expectedProgress(int size, int piece)
{
    // Expects a start entry {0, 0, size}, one {1, done, size} per piece, then {2, 0, 0}. For
    // example, size 1270 with piece 635 gives {0,0,1270}, {1,635,1270}, {1,1270,1270}, {2,0,0}.
    // std::min makes the last piece end exactly at size.
    Progress p {{0, 0, size}};
    for (int done = 0; done < size;) {
        done = std::min(size, done + piece);
        p.append({1, done, size});
    }
    p.append({2, 0, 0});
    return p;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing file reads as empty, so a test that must tell the two apart also checks
    // QFile::exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDIdevaz2 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void crc8_data();
    void crc8();

    void fileOpenFrameByteForByte();
    void fileCountFrameAndReports();
    void frameBufferReusedWithinTransfer();

    void readFileSizes_data();
    void readFileSizes();
    void refusedOpen();
    void localFileCannotBeCreated();
    void bulkRead_data();
    void bulkRead();
    void bulkRefusedAndBadBlockCount();

    void probeRetries_data();
    void probeRetries();
    void deviceInfoFromProbe();
    void openFailureFrom_data();
    void openFailureFrom();
    void refusedOpenTellsWhy_data();
    void refusedOpenTellsWhy();

    void failedWriteAndTimeout_data();
    void failedWriteAndTimeout();
    void cablePulledMidFile();
    void bulkTimeoutIsNotSuccess();

    void fileCount_data();
    void fileCount();
    void unusableReplies_data();
    void unusableReplies();

    void closedLink();
    void closeSendsDisconnect();
    void pingAfterUnplug();
    void badNamesAreNotSent_data();
    void badNamesAreNotSent();

    void heldDevicesAreNeverProbedAgain();
    void enumerationIsDeduplicated();

    void abortStopsAtTheNextReport_data();
    void abortStopsAtTheNextReport();

private:
    // Returns the index that every VirtualMonitor call takes; model and serial go into the info
    // block that the probe hands back.
    int attachMonitor(const QByteArray& serial = "A1B2C3", int model = 19);
    QString localPath(const QString& name) const { return m_dir->filePath(name); }

    // Recreated in init and destroyed in cleanup, so each test writes into its own folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDIdevaz2::init()
{
    // VirtualMonitor state lives behind static calls, so it is reset both before and after each
    // test.
    VirtualMonitor::reset();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestDIdevaz2::cleanup()
{
    m_dir.reset();
    VirtualMonitor::reset();
}

int TestDIdevaz2::attachMonitor(const QByteArray& serial, int model)
{
    // Only the info block is set here; files are added afterwards with setFile.
    MonitorImage image;
    image.info = SampleMonitorBuilder::infoBlock(model, serial);
    return VirtualMonitor::attach(image);
}

void TestDIdevaz2::crc8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    QTest::newRow("check value") << QByteArray("123456789") << 0xF4;
    // No bytes leave the result at zero.
    QTest::newRow("empty") << QByteArray() << 0x00;
    QTest::newRow("one bit") << QByteArray("\x01", 1) << 0x07;
    QTest::newRow("top bit") << QByteArray("\x80", 1) << 0x89;
    QTest::newRow("ff") << QByteArray("\xff", 1) << 0xF3;
    // 1151 bytes is the span a frame's CRC covers, everything before its last byte; this row
    // checks against monitortest's reference rather than a fixed value.
    const QByteArray random = patternBytes(1151, 7);
    QTest::newRow("frame-sized") << random << int(referenceCrc8(random));
}

void TestDIdevaz2::crc8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(int(dIdevaz2::crc8(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size())), crc);
}

void TestDIdevaz2::fileOpenFrameByteForByte()
{
    const int m = attachMonitor();
    VirtualMonitor::setFile(m, "usr.dat", QByteArray(27, 'u'));
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    // Drops the probe frame sent by openDevice, so the logs hold only the operation under test.
    VirtualMonitor::clearLogs(m);
    // readFile returns 640 on success throughout these tests; 0 means the monitor refused the file
    // and negative values mean errors.
    QCOMPARE(link.readFile("usr.dat", localPath("usr.dat")), 640);

    const auto frames = VirtualMonitor::frames(m);
    QCOMPARE(frames.size(), 3); // open, read, close
    const QByteArray open = frames.at(0).bytes;
    QCOMPARE(open, commandFrame(11, "usr.dat"));
    // Spelled out as well: header, command, name with its NUL, zeros, CRC.
    QCOMPARE(quint8(open.at(0)), quint8(0xAC));
    QCOMPARE(quint8(open.at(1)), quint8(11));
    QCOMPARE(open.mid(15, 8), QByteArray("usr.dat\0", 8));
    QCOMPARE(open.mid(2, 13), QByteArray(13, '\0'));
    QCOMPARE(open.mid(23, 1151 - 23), QByteArray(1151 - 23, '\0'));
    QCOMPARE(quint8(open.at(1151)), referenceCrc8(open.left(1151)));
    QVERIFY(frames.at(0).accepted);
}

void TestDIdevaz2::fileCountFrameAndReports()
{
    const int m = attachMonitor();
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    VirtualMonitor::clearLogs(m);
    QCOMPARE(link.getFileCount(), 0);

    // The count frame carries no name: only the 0xAC header, command 0x1B (27) and the CRC over
    // bytes 0 to 1150 are non-zero.
    QByteArray frame27(1152, '\0');
    frame27[0] = char(0xAC);
    frame27[1] = char(0x1B);
    frame27[1151] = char(referenceCrc8(frame27.left(1151)));
    // A single frame: the file count is one command and one reply.
    QCOMPARE(VirtualMonitor::frames(m).size(), 1);
    QCOMPARE(VirtualMonitor::frames(m).at(0).bytes, frame27);

    // 1152 bytes go out as 18 reports of 65 bytes, each led by report id 0.
    const auto writes = VirtualMonitor::writes(m);
    QCOMPARE(writes.size(), 18);
    QByteArray payload;
    for (const QByteArray& w : writes) {
        QCOMPARE(w.size(), 65);
        QCOMPARE(w.at(0), '\0');
        payload += w.mid(1);
    }
    QCOMPARE(payload, frame27);
}

void TestDIdevaz2::frameBufferReusedWithinTransfer()
{
    const int m = attachMonitor();
    VirtualMonitor::setFile(m, "3dlc.dat", QByteArray(1300, 'd'));
    VirtualMonitor::setFile(m, "sleepECG", QByteArray(7000, 'e'));
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    // A plain read and a bulk read run on the same link, with the logs cleared before each.
    for (bool bulk : {false, true}) {
        VirtualMonitor::clearLogs(m);
        // 1300 bytes take three 635-byte reads, and 7000 bytes take two 6395-byte bulk replies at
        // 10 blocks, so each pass sees more than one read frame.
        const int result = bulk ? link.readFileBulk("sleepECG", localPath("e"), 10) : link.readFile("3dlc.dat", localPath("d"));
        QCOMPARE(result, 640);
        const auto frames = VirtualMonitor::frames(m);
        QVERIFY(frames.size() >= 3);
        const QByteArray first = frames.first().bytes;
        for (const auto& f : frames) {
            QVERIFY(f.accepted);
            // Only the command and the CRC change between open, read and close.
            QByteArray a = first, b = f.bytes;
            a[1] = b[1] = 0;
            a[1151] = b[1151] = 0;
            QCOMPARE(b, a);
        }
        if (bulk)
            QCOMPARE(qFromLittleEndian<quint32>(frames.last().bytes.constData() + 35), 10u);
    }
}

void TestDIdevaz2::readFileSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("reads");
    // Reads are ceil(size / 635): 635 fits one reply and 636 needs two. 1000003 needs 1575 because
    // 635 * 1574 = 999490 falls short.
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("one piece") << 635 << 1;
    QTest::newRow("one byte more") << 636 << 2;
    QTest::newRow("two pieces") << 1270 << 2;
    QTest::newRow("large") << 1000003 << 1575;
}

void TestDIdevaz2::readFileSizes()
{
    QFETCH(int, size);
    QFETCH(int, reads);
    const int m = attachMonitor();
    const QByteArray content = patternBytes(size, quint32(size));
    VirtualMonitor::setFile(m, "20150704093015", content);
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    VirtualMonitor::clearLogs(m);
    QSignalSpy spy(&link, &dIdevaz2::downloadProgress);

    QCOMPARE(link.readFile("20150704093015", localPath("wave")), 640);

    // Checked on its own because an empty file and a missing one both read back as empty, which
    // matters for the size 0 row.
    QVERIFY(QFile::exists(localPath("wave")));
    QCOMPARE(readAll(localPath("wave")), content);
    const QVector<int> cmds = frameCommands(m);
    // The count of 12s is the number of read replies; one 11 opens the transfer and one 13 closes
    // it.
    QCOMPARE(cmds.count(12), reads);
    QCOMPARE(cmds.first(), 11);
    QCOMPARE(cmds.last(), 13);
    QCOMPARE(cmds.size(), reads + 2);
    if (size == 0)
        QCOMPARE(progressOf(spy), (Progress {{0, 0, 0}, {2, 0, 0}}));
    else
        QCOMPARE(progressOf(spy), expectedProgress(size, 635));
}

void TestDIdevaz2::refusedOpen()
{
    const int m = attachMonitor();
    VirtualMonitor::setFile(m, "ecg.dat", QByteArray(40, 'x'));
    VirtualMonitor::refuseFile(m, "ecg.dat");
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    VirtualMonitor::clearLogs(m);
    QSignalSpy spy(&link, &dIdevaz2::downloadProgress);

    // A refused file returns 0, not an error code, and gives only the start and end progress
    // entries.
    QCOMPARE(link.readFile("ecg.dat", localPath("ecg.dat")), 0);
    QCOMPARE(progressOf(spy), (Progress {{0, 0, 0}, {2, 0, 0}}));
    QCOMPARE(frameCommands(m), (QVector<int> {11, 13})); // the close frame is still sent
    // When the monitor refuses, nothing is created locally.
    QVERIFY(!QFile::exists(localPath("ecg.dat")));

    // A file the monitor does not have at all is the same.
    QCOMPARE(link.readFile("pld.dat", localPath("pld.dat")), 0);
}

void TestDIdevaz2::localFileCannotBeCreated()
{
    const int m = attachMonitor();
    VirtualMonitor::setFile(m, "ecg.dat", QByteArray(40, 'x'));
    VirtualMonitor::setFile(m, "sleepOXI", QByteArray(40, 'x'));
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    // The folders on this path do not exist, so the local file cannot be opened.
    const QString nowhere = localPath("no/such/folder/ecg.dat");
    for (bool bulk : {false, true}) {
        VirtualMonitor::clearLogs(m);
        QSignalSpy spy(&link, &dIdevaz2::downloadProgress);
        // Each pass must print the "cannot create" warning; ignoreMessage also fails the test if
        // it never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot create"));
        const int result = bulk ? link.readFileBulk("sleepOXI", nowhere, 10) : link.readFile("ecg.dat", nowhere);
        // Not a success: the caller would take the type for empty.
        QCOMPARE(result, int(dIdevaz2::ErrLocalFile));
        QCOMPARE(progressOf(spy), (Progress {{0, 0, 0}, {2, 0, 0}}));
        // The monitor still sees the open and the close with no read between them: the remote file
        // is opened before the local one is tried, and it is closed afterwards.
        QCOMPARE(frameCommands(m), bulk ? (QVector<int> {30, 32}) : (QVector<int> {11, 13}));
    }
    // The link is still good.
    QCOMPARE(link.ping(), 0);
}

void TestDIdevaz2::bulkRead_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("reads");
    // Reads are ceil(size / (blocks * 640 - 5)). At 10 blocks a reply carries 6395 bytes, so
    // 300000 needs 47; at 1 block it carries 635, so 1300 needs 3.
    QTest::newRow("empty") << 0 << 10 << 0;
    QTest::newRow("one reply") << 6395 << 10 << 1;
    QTest::newRow("one byte more") << 6396 << 10 << 2;
    QTest::newRow("night") << 300000 << 10 << 47;
    QTest::newRow("one block") << 1300 << 1 << 3;
}

void TestDIdevaz2::bulkRead()
{
    QFETCH(int, size);
    QFETCH(int, blocks);
    QFETCH(int, reads);
    const int m = attachMonitor();
    const QByteArray content = patternBytes(size, 99);
    VirtualMonitor::setFile(m, "sleepOXI", content);
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    VirtualMonitor::clearLogs(m);
    QSignalSpy spy(&link, &dIdevaz2::downloadProgress);

    QCOMPARE(link.readFileBulk("sleepOXI", localPath("night.oxi"), blocks), 640);
    QCOMPARE(readAll(localPath("night.oxi")), content);
    QVector<int> expected {30};
    // One 30 opens, one 31 goes out per read, and one 32 closes.
    expected += QVector<int>(reads, 31);
    expected += 32;
    QCOMPARE(frameCommands(m), expected);
    const auto frames = VirtualMonitor::frames(m);
    // The open frame carries the block count, which commandFrame takes as its third argument.
    QCOMPARE(frames.first().bytes, commandFrame(30, "sleepOXI", quint32(blocks)));
    if (size == 0)
        QCOMPARE(progressOf(spy), (Progress {{0, 0, 0}, {2, 0, 0}}));
    else
        QCOMPARE(progressOf(spy), expectedProgress(size, blocks * 640 - 5));
}

void TestDIdevaz2::bulkRefusedAndBadBlockCount()
{
    const int m = attachMonitor();
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    VirtualMonitor::clearLogs(m);
    QSignalSpy spy(&link, &dIdevaz2::downloadProgress);
    // No sleepECG file was set on this monitor, so the bulk open is refused: result 0, just the
    // open and close frames, and no local file.
    QCOMPARE(link.readFileBulk("sleepECG", localPath("x.ecg"), 10), 0);
    QCOMPARE(progressOf(spy), (Progress {{0, 0, 0}, {2, 0, 0}}));
    QCOMPARE(frameCommands(m), (QVector<int> {30, 32}));
    QVERIFY(!QFile::exists(localPath("x.ecg")));

    VirtualMonitor::clearLogs(m);
    // Zero, a negative count and one past kMaxBulkBlocks are all rejected with ErrNotOpen before
    // any frame is sent.
    for (int blocks : {0, -1, dIdevaz2::kMaxBulkBlocks + 1}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bad block count"));
        QCOMPARE(link.readFileBulk("sleepECG", localPath("x.ecg"), blocks), int(dIdevaz2::ErrNotOpen));
    }
    QVERIFY(VirtualMonitor::frames(m).isEmpty());
}

void TestDIdevaz2::probeRetries_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("probes");
    // There are at most four probes: a monitor busy three times answers on the fourth, and one
    // busy four or more times fails with -2 after the fourth.
    QTest::newRow("answers at once") << 0 << 0 << 1;
    QTest::newRow("busy once") << 1 << 0 << 2;
    QTest::newRow("busy three times") << 3 << 0 << 4;
    QTest::newRow("busy four times") << 4 << -2 << 4;
    QTest::newRow("busy for good") << 1000 << -2 << 4;
}

void TestDIdevaz2::probeRetries()
{
    QFETCH(int, refusals);
    QFETCH(int, result);
    QFETCH(int, probes);
    const int m = attachMonitor();
    VirtualMonitor::refuseProbe(m, refusals, 0x05);
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), result);
    // Probe frames are logged as command -1, so this counts the probes.
    QCOMPARE(frameCommands(m), QVector<int>(probes, -1));
    QCOMPARE(link.isOpen(), result == 0);
    // A failed probe leaves no handle and no claim on the device behind.
    QCOMPARE(VirtualMonitor::openHandleCount(m), result == 0 ? 1 : 0);
    QCOMPARE(dIdevaz2::heldPaths().isEmpty(), result != 0);
}

void TestDIdevaz2::openFailureFrom_data()
{
    using Failure = dIdevaz2::OpenFailure;
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Failure>("failure");
    // Builds the message a failed open reports, ending in the errno text of the given code.
    const auto backend = [](int code) {
        return QStringLiteral("Failed to open a device with path '/dev/hidraw3': ")
            + QString::fromLocal8Bit(std::strerror(code));
    };
    QTest::newRow("EACCES") << EACCES << backend(EACCES) << Failure::NoAccess;
    QTest::newRow("EPERM") << EPERM << backend(EPERM) << Failure::NoAccess;
    QTest::newRow("EBUSY") << EBUSY << backend(EBUSY) << Failure::InUse;
    // When errno is 0 or no longer matches, the text decides: an EACCES message gives NoAccess,
    // and an EBUSY message gives InUse even with ENOMEM in errno.
    QTest::newRow("errno lost, the text says no access") << 0 << backend(EACCES) << Failure::NoAccess;
    QTest::newRow("errno changed since, the text says busy") << ENOMEM << backend(EBUSY) << Failure::InUse;
    QTest::newRow("gone") << ENOENT << backend(ENOENT) << Failure::Other;
    // ENOENT and ENOTTY are neither access nor busy errors, so they map to Other, as does the case
    // with no errno and no text.
    QTest::newRow("not a hidraw node") << ENOTTY << QStringLiteral("ioctl(GRDESCSIZE) error") << Failure::Other;
    QTest::newRow("nothing said") << 0 << QString() << Failure::Other;
}

void TestDIdevaz2::openFailureFrom()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(dIdevaz2::OpenFailure, failure);
    QCOMPARE(dIdevaz2::openFailureFrom(error, text), failure);
}

void TestDIdevaz2::refusedOpenTellsWhy_data()
{
    using Failure = dIdevaz2::OpenFailure;
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("probeRefusals");
    QTest::addColumn<Failure>("failure");
    QTest::newRow("no right to the node") << EACCES << 0 << Failure::NoAccess;
    QTest::newRow("kept for another program") << EBUSY << 0 << Failure::InUse;
    // The node opens, but every probe is refused; this is reported as NoAnswer rather than as an
    // open error.
    QTest::newRow("opened, no answer") << 0 << 1000 << Failure::NoAnswer;
    QTest::newRow("opened") << 0 << 0 << Failure::None;
}

void TestDIdevaz2::refusedOpenTellsWhy()
{
    QFETCH(int, error);
    QFETCH(int, probeRefusals);
    QFETCH(dIdevaz2::OpenFailure, failure);
    const int m = attachMonitor();
    VirtualMonitor::refuseOpen(m, error);
    VirtualMonitor::refuseProbe(m, probeRefusals);
    // Through the enumeration and by path: the same answer.
    for (const bool byPath : {false, true}) {
        dIdevaz2 link;
        const int result = byPath ? link.openDevicePath(VirtualMonitor::path(m)) : link.openDevice();
        // Every failure returns ErrNotOpen, and openFailure() tells which kind it was.
        QCOMPARE(result, failure == dIdevaz2::OpenFailure::None ? 0 : int(dIdevaz2::ErrNotOpen));
        QCOMPARE(link.openFailure(), failure);
        if (result == 0)
            QCOMPARE(link.closeDevice(), 640);
        // Neither a failed link nor a closed one leaves a path held.
        QVERIFY(dIdevaz2::heldPaths().isEmpty());
    }
    // A node that cannot be opened is never written to.
    if (error != 0)
        QVERIFY(VirtualMonitor::writes(m).isEmpty());

    // Once the right is given, the same transport opens it.
    VirtualMonitor::refuseOpen(m, 0);
    VirtualMonitor::refuseProbe(m, 0);
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    QCOMPARE(link.openFailure(), dIdevaz2::OpenFailure::None);
}

void TestDIdevaz2::deviceInfoFromProbe()
{
    // Model 51 and a 12-character serial go into the info block, and the link must keep the probe
    // reply as it arrived.
    const int m = attachMonitor("SN123456789A", 51);
    dIdevaz2 link;
    QVERIFY(link.deviceInfo().isEmpty());
    QCOMPARE(link.openDevice(), 0);
    QCOMPARE(link.deviceInfo(), VirtualMonitor::image(m).info);
    QCOMPARE(link.devicePath(), VirtualMonitor::path(m));
    // Byte 0 holds the model, and bytes 5 to 17 hold the serial with its NUL.
    QCOMPARE(quint8(link.deviceInfo().at(0)), quint8(51));
    QCOMPARE(link.deviceInfo().mid(5, 13), QByteArray("SN123456789A\0", 13));
}

void TestDIdevaz2::failedWriteAndTimeout_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("stored");
    // The open takes 18 writes and 10 reads; each read request as many.
    QTest::newRow("write fails in the open") << true << 5 << -17 << -1;
    // 18 * 3 + 1 = 55. Writes 1 to 18 carry the open, 19 to 54 the first two reads, and 55 starts
    // the third read, so two 635-byte pieces are stored.
    QTest::newRow("write fails in the third read") << true << 18 * 3 + 1 << -17 << 2 * 635;
    QTest::newRow("read times out in the open reply") << false << 3 << -18 << -1;
    // 10 * 2 + 4 = 24. Reads 1 to 10 are the open reply and 11 to 20 the first read reply, so the
    // 24th is the fourth report of the second reply and one piece is stored.
    QTest::newRow("read times out in the second read") << false << 10 * 2 + 4 << -18 << 635;
}

void TestDIdevaz2::failedWriteAndTimeout()
{
    QFETCH(bool, write);
    QFETCH(int, k);
    QFETCH(int, result);
    QFETCH(int, stored);
    const int m = attachMonitor();
    const QByteArray content = patternBytes(5000, 5);
    VirtualMonitor::setFile(m, "20150704093015", content);
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    VirtualMonitor::clearLogs(m);
    if (write)
        VirtualMonitor::failWriteAt(m, k);
    else
        VirtualMonitor::timeOutReadAt(m, k);
    QSignalSpy spy(&link, &dIdevaz2::downloadProgress);

    QCOMPARE(link.readFile("20150704093015", localPath("wave")), result);
    if (stored < 0) {
        QVERIFY(!QFile::exists(localPath("wave")));
    } else {
        QCOMPARE(readAll(localPath("wave")), content.left(stored));
    }
    // Whatever the failure, the last progress entry is {2, 0, 0}.
    QCOMPARE(progressOf(spy).last(), (QVector<int> {2, 0, 0}));
    // The close frame is still sent after the failure (the monitor may not
    // make sense of it when a report of the frame before went missing).
    QCOMPARE(sentFrames(m).last(), commandFrame(13, "20150704093015"));

    // The same faults on the file count give a value that is no count.
    VirtualMonitor::clearLogs(m);
    // The first write or read of the count fails, and getFileCount returns the same code that
    // readFile did.
    if (write)
        VirtualMonitor::failWriteAt(m, 1);
    else
        VirtualMonitor::timeOutReadAt(m, 1);
    QCOMPARE(link.getFileCount(), result);
}

void TestDIdevaz2::cablePulledMidFile()
{
    const int m = attachMonitor();
    const QByteArray content = patternBytes(20000, 11);
    VirtualMonitor::setFile(m, "20150704093015", content);
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    // Open reply and four read replies arrive, then the cable is gone.
    VirtualMonitor::unplugAfterReads(m, 10 * 5);
    QSignalSpy spy(&link, &dIdevaz2::downloadProgress);

    const int result = link.readFile("20150704093015", localPath("wave"));
    QVERIFY(result < 0);
    // Four whole pieces of 635 bytes are on disk; the interrupted fifth piece is not.
    QCOMPARE(readAll(localPath("wave")), content.left(4 * 635));
    const Progress progress = progressOf(spy);
    QCOMPARE(progress.at(progress.size() - 2), (QVector<int> {1, 4 * 635, 20000}));
    QCOMPARE(progress.last(), (QVector<int> {2, 0, 0}));

    // After the unplug, ping fails and close reports an error, yet close still frees the handle
    // and the held path.
    QCOMPARE(link.ping(), int(dIdevaz2::ErrPing));
    QVERIFY(link.closeDevice() < 0);
    QVERIFY(!link.isOpen());
    QCOMPARE(VirtualMonitor::openHandleCount(m), 0);
    QVERIFY(dIdevaz2::heldPaths().isEmpty());
}

void TestDIdevaz2::bulkTimeoutIsNotSuccess()
{
    const int m = attachMonitor();
    const QByteArray content = patternBytes(30000, 3);
    VirtualMonitor::setFile(m, "sleepECG", content);
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    // Open reply (10 reports), one bulk reply (100), then a lost report.
    VirtualMonitor::timeOutReadAt(m, 10 + 100 + 7);
    // A report lost mid-reply gives ErrRead, not the 640 of success, while the first full reply of
    // 6395 bytes stays on disk.
    QCOMPARE(link.readFileBulk("sleepECG", localPath("n.ecg"), 10), int(dIdevaz2::ErrRead));
    QCOMPARE(readAll(localPath("n.ecg")), content.left(6395));
    // The close frame still goes out after the timeout.
    QCOMPARE(frameCommands(m).last(), 32);
}

void TestDIdevaz2::fileCount_data()
{
    QTest::addColumn<int>("files");
    QTest::newRow("none") << 0;
    QTest::newRow("some") << 37;
}

void TestDIdevaz2::fileCount()
{
    QFETCH(int, files);
    const int m = attachMonitor();
    // Only the number of files matters to the count; their contents do not.
    for (int i = 0; i < files; ++i)
        VirtualMonitor::setFile(m, QString::number(i) + "ped.dat", QByteArray(29, 'p'));
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    QCOMPARE(link.getFileCount(), files);
}

void TestDIdevaz2::unusableReplies_data()
{
    // Replies the monitor would not send; the hook answers one command.
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("result");

    // A 640-byte reply with the status in byte 1, a little-endian 32-bit value at bytes 4 to 7,
    // and zeros elsewhere.
    auto reply = [](quint8 status, quint32 value) {
        QByteArray r(640, '\0');
        r[1] = char(status);
        qToLittleEndian<quint32>(value, r.data() + 4);
        return r;
    };
    QTest::newRow("count beyond reason") << 27 << reply(0, 0xFFFFFFFFu) << "count" << -18;
    // A refused count returns its value negated: 12 gives -12, and 0 gives 0.
    QTest::newRow("count refused") << 27 << reply(3, 12) << "count" << -12;
    QTest::newRow("count refused, no value") << 27 << reply(3, 0) << "count" << 0;
    // Sizes such as 0xFFFFFFF0 and 0x80000000 give -18; the checks after the call make sure no
    // long read loop followed.
    QTest::newRow("size beyond reason") << 11 << reply(0, 0xFFFFFFF0u) << "read" << -18;
    QTest::newRow("read refused mid-file") << 12 << reply(1, 0) << "read" << -18;
    QTest::newRow("bulk size beyond reason") << 30 << reply(0, 0x80000000u) << "bulk" << -18;
    // A whole 10-block bulk reply, 640 * 10 bytes, whose first block carries status 1.
    QTest::newRow("bulk read refused") << 31 << reply(1, 0) + QByteArray(640 * 9, '\0') << "bulk" << -18;
    // Only 64 bytes, one report, where every other reply here is 640.
    QTest::newRow("short reply") << 27 << QByteArray(64, '\0') << "count" << -18;
}

void TestDIdevaz2::unusableReplies()
{
    QFETCH(int, command);
    QFETCH(QByteArray, reply);
    QFETCH(QString, operation);
    QFETCH(int, result);
    const int m = attachMonitor();
    VirtualMonitor::setFile(m, "oxi.dat", QByteArray(3000, 'o'));
    VirtualMonitor::setFile(m, "sleepOXI", QByteArray(30000, 'o'));
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    VirtualMonitor::setReadTimeoutCap(0);
    // The hook answers only whole 1152-byte frames of the chosen command; returning false leaves
    // every other frame to the monitor's normal answer.
    VirtualMonitor::setReplyHook(m, [command, reply](const QByteArray& frame, QByteArray& out) {
        if (frame.size() != 1152 || quint8(frame.at(1)) != command)
            return false;
        out = reply;
        return true;
    });
    VirtualMonitor::clearLogs(m);
    int got = 0;
    if (operation == "count")
        got = link.getFileCount();
    else if (operation == "read")
        got = link.readFile("oxi.dat", localPath("oxi.dat"));
    else
        got = link.readFileBulk("sleepOXI", localPath("n.oxi"), 10);
    QCOMPARE(got, result);
    // Nothing was read beyond what the reply allowed, and the file stays
    // small: no attempt to fetch four gigabytes.
    QVERIFY(QFileInfo(localPath("oxi.dat")).size() <= 3000);
    QVERIFY(frameCommands(m).size() <= 10);
    // With the hook removed, a successful ping shows the link survived the bad reply.
    VirtualMonitor::setReplyHook(m, nullptr);
    QCOMPARE(link.ping(), 0);
}

void TestDIdevaz2::closedLink()
{
    const int m = attachMonitor();
    VirtualMonitor::setFile(m, "usr.dat", QByteArray(27, 'u'));
    dIdevaz2 link;
    QSignalSpy spy(&link, &dIdevaz2::downloadProgress);
    // On a link never opened, every call fails without sending a frame or emitting progress: -2
    // for transfers and buffer I/O, -16 for ping, 16 for close.
    QCOMPARE(link.readFile("usr.dat", localPath("usr.dat")), -2);
    QCOMPARE(link.readFileBulk("sleepOXI", localPath("n.oxi"), 10), -2);
    QVERIFY(link.getFileCount() <= 0);
    QCOMPARE(link.ping(), -16);
    QCOMPARE(link.closeDevice(), 16);
    uchar buffer[64] = {};
    QCOMPARE(link.sendBuffer(buffer, 64, 100), -2);
    QCOMPARE(link.receiveBuffer(buffer, 64, 100), -2);
    QVERIFY(spy.isEmpty());
    QVERIFY(VirtualMonitor::frames(m).isEmpty());
    QVERIFY(!QFile::exists(localPath("usr.dat")));

    QCOMPARE(link.openDevice(), 0);
    // A second open on a link that is already open returns -2.
    QCOMPARE(link.openDevice(), -2); // already open
    // Buffers must be exactly 64 bytes, one report's payload; 63 and 65 are refused even on an
    // open link.
    QCOMPARE(link.sendBuffer(buffer, 63, 100), -2);
    QCOMPARE(link.receiveBuffer(buffer, 65, 100), -2);
}

void TestDIdevaz2::closeSendsDisconnect()
{
    const int m = attachMonitor();
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    VirtualMonitor::clearLogs(m);
    // Close sends one frame, command 4, and returns 640.
    QCOMPARE(link.closeDevice(), 640);
    QCOMPARE(VirtualMonitor::frames(m).size(), 1);
    QCOMPARE(VirtualMonitor::frames(m).at(0).bytes, commandFrame(4));
    QVERIFY(!link.isOpen());
    QCOMPARE(VirtualMonitor::openHandleCount(m), 0);
    QVERIFY(dIdevaz2::heldPaths().isEmpty());
    // A second close returns 16, as it does on a link never opened.
    QCOMPARE(link.closeDevice(), 16);
    // Reopened, it probes again.
    QCOMPARE(link.openDevice(), 0);
    // The last logged frame is a probe (-1) again.
    QCOMPARE(frameCommands(m).last(), -1);
}

void TestDIdevaz2::pingAfterUnplug()
{
    const int m = attachMonitor();
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    QCOMPARE(link.ping(), 0);
    // A ping is a single command-6 frame.
    QCOMPARE(VirtualMonitor::frames(m).last().bytes, commandFrame(6));
    VirtualMonitor::detach(m);
    // Once the monitor is detached, ping gives -16 and close gives -17, but the link still ends up
    // closed; with no monitor left, open returns -2.
    QCOMPARE(link.ping(), -16);
    QCOMPARE(link.closeDevice(), -17);
    QVERIFY(!link.isOpen());
    QCOMPARE(link.openDevice(), -2); // nothing attached any more
}

void TestDIdevaz2::badNamesAreNotSent_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    // Each name is refused before anything is sent: an empty name, one of 20 characters,
    // characters outside Latin-1, or a NUL inside.
    QTest::newRow("20 characters") << QString(20, 'a');
    QTest::newRow("not Latin-1") << QString::fromUtf8("心電図.dat");
    QTest::newRow("embedded NUL") << QString::fromLatin1("ecg\0dat", 7);
}

void TestDIdevaz2::badNamesAreNotSent()
{
    QFETCH(QString, name);
    const int m = attachMonitor();
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    VirtualMonitor::clearLogs(m);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("file name cannot be sent"));
    QCOMPARE(link.readFile(name, localPath("x")), -2);
    QVERIFY(VirtualMonitor::frames(m).isEmpty());
}

void TestDIdevaz2::heldDevicesAreNeverProbedAgain()
{
    const int a = attachMonitor("AAA");
    const int b = attachMonitor("BBB");
    // Each open takes the first monitor no other link holds, so first gets a and second gets b.
    dIdevaz2 first, second, third;
    QCOMPARE(first.openDevice(), 0);
    QCOMPARE(second.openDevice(), 0);
    QCOMPARE(first.devicePath(), VirtualMonitor::path(a));
    QCOMPARE(second.devicePath(), VirtualMonitor::path(b));
    QCOMPARE(second.deviceInfo().mid(5, 3), QByteArray("BBB"));

    // Both monitors are held: a third open finds nothing and sends nothing.
    QCOMPARE(third.openDevice(), -2);
    // Opening a held path directly is refused as well.
    QCOMPARE(third.openDevicePath(VirtualMonitor::path(a)), -2);
    // Each monitor saw only the probe of its own link, none from third.
    QCOMPARE(frameCommands(a), QVector<int> {-1});
    QCOMPARE(frameCommands(b), QVector<int> {-1});
    QCOMPARE(VirtualMonitor::openHandleCount(a), 1);

    // A download on one is not disturbed by the other transports.
    VirtualMonitor::setFile(a, "ecg.dat", QByteArray(100, 'e'));
    QCOMPARE(first.readFile("ecg.dat", localPath("ecg.dat")), 640);
    QCOMPARE(readAll(localPath("ecg.dat")), QByteArray(100, 'e'));

    QCOMPARE(first.closeDevice(), 640);
    // Once first closes, a is free and third opens it by path; heldPaths lists a before b.
    QCOMPARE(third.openDevicePath(VirtualMonitor::path(a)), 0);
    QCOMPARE(dIdevaz2::heldPaths(), QStringList({VirtualMonitor::path(a), VirtualMonitor::path(b)}));
    QCOMPARE(third.openDevicePath("no-such-device"), -2);
}

void TestDIdevaz2::enumerationIsDeduplicated()
{
    const int a = attachMonitor("AAA");
    const int b = attachMonitor("BBB");
    // a appears three times in the enumeration, yet each path is listed once, in attach order.
    VirtualMonitor::setEnumerationCopies(a, 3);
    QCOMPARE(dIdevaz2::enumeratePaths(), QStringList({VirtualMonitor::path(a), VirtualMonitor::path(b)}));
    // A detached monitor drops out of the list.
    VirtualMonitor::detach(a);
    QCOMPARE(dIdevaz2::enumeratePaths(), QStringList({VirtualMonitor::path(b)}));
}

void TestDIdevaz2::abortStopsAtTheNextReport_data()
{
    QTest::addColumn<bool>("bulk");
    QTest::newRow("file read") << false;
    QTest::newRow("bulk read") << true;
}

void TestDIdevaz2::abortStopsAtTheNextReport()
{
    QFETCH(bool, bulk);
    const int m = attachMonitor();
    const QByteArray content = patternBytes(40000, 5);
    VirtualMonitor::setFile(m, "sleepECG", content);
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);

    // Another thread asks for the abort while the third read is answered.
    int reads = 0;
    // Counts read commands (12 or 31) and calls abort() while the third one is being answered;
    // returning false means the monitor still sends that reply as usual.
    VirtualMonitor::setReplyHook(m, [&](const QByteArray& frame, QByteArray&) {
        if ((quint8(frame.at(1)) == 12 || quint8(frame.at(1)) == 31) && ++reads == 3)
            link.abort();
        return false;
    });
    const int result = bulk ? link.readFileBulk("sleepECG", localPath("n.ecg"), 10)
                            : link.readFile("sleepECG", localPath("n.ecg"));
    QCOMPARE(result, int(dIdevaz2::ErrAborted));
    // Two pieces arrived whole; the third reply was not read to its end,
    // and nothing more went out, not even the close frame.
    const int piece = bulk ? 6395 : 635;
    QCOMPARE(readAll(localPath("n.ecg")), content.left(2 * piece));
    // The logs were not cleared, so the probe (-1) comes first, then the open and three reads,
    // with no close.
    QCOMPARE(frameCommands(m), (QVector<int> {-1, bulk ? 30 : 11, bulk ? 31 : 12, bulk ? 31 : 12, bulk ? 31 : 12}));
    // While the link is aborted, ping fails with ErrPing.
    QCOMPARE(link.ping(), int(dIdevaz2::ErrPing));

    // Cleared, the link works again; the stale rest of the reply is dropped.
    VirtualMonitor::setReplyHook(m, nullptr);
    link.clearAbort();
    QVERIFY(!link.isAborted());
    QCOMPARE(link.readFile("sleepECG", localPath("again")), 640);
    // The second download matches the content exactly, so no byte of the cut-off reply got into
    // it.
    QCOMPARE(readAll(localPath("again")), content);
}

HALVIEN_TEST_MAIN(TestDIdevaz2)
#include "tst_didevaz2.moc"
