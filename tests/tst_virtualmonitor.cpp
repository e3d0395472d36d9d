/*
 * Exercises the virtual monitor through the hidapi calls alone: enumeration and opening, probe
 * replies, refused frames and reports, file and bulk reads, hidraw-like sharing and open failures,
 * detach, image folders and the USB timing model. The helpers split each frame into 64-byte chunks
 * sent as 65-byte reports with a leading zero report number, then gather replies report by report
 * until the wanted length or a 50 ms silence. Because init() resets the monitor state before every
 * test, each test attaches its own monitor, and openFirst() finds that one. Replies carry a status
 * in byte 1 and data from byte 4 or 5.
 */
#include "testmain.h"

#include "monitortestutil.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <hidapi.h>

#include <QElapsedTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <memory>

// The virtual monitor spoken to at the hidapi API, without the transport:
// it must answer exactly as the wire protocol says, so that the transport's
// tests mean something.
namespace {

using monitortest::commandFrame;

// Lets Handle close its device with hid_close when it is reset or goes out of scope; the
// handle-count checks rely on reset() being the way a test closes one.
struct HandleCloser {
    void operator()(hid_device* h) const { hid_close(h); }
};
using Handle = std::unique_ptr<hid_device, HandleCloser>;

Handle openFirst()
{
    // A null serial takes the first device with these ids; the Handle is empty when none is
    // attached.
    return Handle(hid_open(VirtualMonitor::kVendorId, VirtualMonitor::kProductId, nullptr));
}

bool send(hid_device* h, const QByteArray& bytes)
{
    // A 1152-byte command frame becomes 18 reports; the first write that does not report 65 bytes
    // stops the loop and makes send fail.
    for (int offset = 0; offset < bytes.size(); offset += 64) {
        // The leading zero is the report number; badReportsAreRejected shows that a numbered
        // report, or a 64-byte write without this byte, is refused with -1.
        QByteArray report = QByteArray(1, '\0') + bytes.mid(offset, 64);
        if (hid_write(h, reinterpret_cast<const uchar*>(report.constData()), size_t(report.size())) != 65)
            return false;
    }
    return true;
}

// Reads whole reports until `length` bytes or a time-out.
QByteArray receive(hid_device* h, int length)
{
    QByteArray bytes;
    uchar report[64];
    while (bytes.size() < length) {
        // Each report gets 50 ms; a time-out (0) or an error (negative) ends the loop, so a short
        // or missing reply comes back shorter and the callers check its size.
        const int n = hid_read_timeout(h, report, 64, 50);
        if (n <= 0)
            break;
        bytes.append(reinterpret_cast<const char*>(report), n);
    }
    return bytes;
}

QByteArray exchange(hid_device* h, const QByteArray& bytes, int length = 640)
{
    // The default of 640 bytes is 10 reports; when send fails the result is empty.
    return send(h, bytes) ? receive(h, length) : QByteArray();
}

quint32 value(const QByteArray& reply)
{
    // Reads the little-endian 32-bit value after the 4 header bytes, e.g. 1000 for the size of a
    // 1000-byte file or 2 for a count of two files.
    return qFromLittleEndian<quint32>(reply.constData() + 4);
}

} // namespace

class TestVirtualMonitor : public QObject
{
    Q_OBJECT

private slots:
    // Resetting before each test and after the last keeps monitor ids, frame logs and timing from
    // leaking between tests.
    void init() { VirtualMonitor::reset(); }
    void cleanupTestCase() { VirtualMonitor::reset(); }

    void enumerationAndOpen();
    void probe();
    void badFramesAreRefused_data();
    void badFramesAreRefused();
    void badReportsAreRejected();
    void fileCommands();
    void bulkCommands();
    void openedTwiceLikeHidraw();
    void openRefusedLikeHidraw_data();
    void openRefusedLikeHidraw();
    void detachFailsOpenHandles();
    void imageFolders();
    void usbTimingModel();

private:
    int attachSample(const QByteArray& serial = "VM0001");
};

// Attaches a model-19 info block with the given serial and no files, and returns the id that the
// other VirtualMonitor calls take.
int TestVirtualMonitor::attachSample(const QByteArray& serial)
{
    MonitorImage image;
    image.info = SampleMonitorBuilder::infoBlock(19, serial);
    return VirtualMonitor::attach(image);
}

void TestVirtualMonitor::enumerationAndOpen()
{
    // Nothing is attached yet, so enumeration yields null and opening fails.
    QVERIFY(!hid_enumerate(0xC25A, 0x330E));
    QVERIFY(!openFirst());
    const int a = attachSample("AAA");
    // The second monitor gets an explicit node path; the first keeps the default one that
    // VirtualMonitor::path(a) reports.
    const int b = VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(50, "BBB"), {}}, "/dev/hidraw7");
    QCOMPARE(VirtualMonitor::monitors(), (QList<int> {a, b}));

    hid_device_info* list = hid_enumerate(0xC25A, 0x330E);
    // Exactly two entries, in attach order.
    QVERIFY(list && list->next && !list->next->next);
    QCOMPARE(QString(list->path), VirtualMonitor::path(a));
    QCOMPARE(QString::fromWCharArray(list->serial_number), QString("AAA"));
    QCOMPARE(int(list->vendor_id), 0xC25A);
    QCOMPARE(int(list->product_id), 0x330E);
    QCOMPARE(QString(list->next->path), QString("/dev/hidraw7"));
    hid_free_enumeration(list);
    QVERIFY(!hid_enumerate(0x1234, 0x330E));
    // Zero ids match any device, so the list is not empty.
    list = hid_enumerate(0, 0);
    QVERIFY(list);
    hid_free_enumeration(list);

    // Opening by serial counts against that monitor only; resetting the handle takes the count
    // from 2 back to 1.
    Handle bySerial(hid_open(0xC25A, 0x330E, L"BBB"));
    QVERIFY(bySerial);
    QCOMPARE(VirtualMonitor::openHandleCount(b), 1);
    QVERIFY(!hid_open(0xC25A, 0x330E, L"CCC"));
    QVERIFY(!hid_open_path("/dev/hidraw0"));
    Handle byPath(hid_open_path("/dev/hidraw7"));
    QVERIFY(byPath);
    QCOMPARE(VirtualMonitor::openHandleCount(b), 2);
    bySerial.reset();
    QCOMPARE(VirtualMonitor::openHandleCount(b), 1);
}

void TestVirtualMonitor::probe()
{
    const int m = attachSample("PROBE1");
    Handle h = openFirst();
    // A probe is 640 'C' bytes; the reply has status 0 and the 30-byte info block from byte 4.
    const QByteArray reply = exchange(h.get(), QByteArray(640, 'C'));
    QCOMPARE(reply.size(), 640);
    QCOMPARE(int(reply.at(1)), 0);
    QCOMPARE(reply.mid(4, 30), VirtualMonitor::image(m).info);

    // After refuseProbe(m, 2, 7) the next two probes get status 7 and the third gets 0 again.
    VirtualMonitor::refuseProbe(m, 2, 7);
    QCOMPARE(int(exchange(h.get(), QByteArray(640, 'C')).at(1)), 7);
    QCOMPARE(int(exchange(h.get(), QByteArray(640, 'C')).at(1)), 7);
    QCOMPARE(int(exchange(h.get(), QByteArray(640, 'C')).at(1)), 0);
}

void TestVirtualMonitor::badFramesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bad");
    QByteArray crc = commandFrame(27);
    // Index 1151 is the last byte of the 1152-byte frame; flipping its low bit breaks the CRC.
    crc[1151] = char(crc.at(1151) ^ 0x01);
    QByteArray body = commandFrame(27);
    body[500] = 1; // CRC no longer matches
    QByteArray probe(640, 'C');
    probe[300] = 'D';
    QTest::newRow("wrong CRC") << crc;
    QTest::newRow("changed byte") << body;
    QTest::newRow("probe with a foreign byte") << probe;
}

void TestVirtualMonitor::badFramesAreRefused()
{
    QFETCH(QByteArray, bad);
    const int m = attachSample();
    VirtualMonitor::setFile(m, "ecg.dat", QByteArray(10, 'e'));
    Handle h = openFirst();
    const QByteArray reply = exchange(h.get(), bad);
    QCOMPARE(reply.size(), 640);
    // A refused frame still gets a full 640-byte reply with status 0xFF, and the log keeps its
    // exact bytes, marked as not accepted.
    QCOMPARE(quint8(reply.at(1)), quint8(0xFF));
    QCOMPARE(VirtualMonitor::frames(m).size(), 1);
    QVERIFY(!VirtualMonitor::frames(m).at(0).accepted);
    QCOMPARE(VirtualMonitor::frames(m).at(0).bytes, bad);
    // The next good frame is answered.
    const QByteArray good = exchange(h.get(), commandFrame(27));
    QCOMPARE(int(good.at(1)), 0);
    // With one file set, command 27 answers 1.
    QCOMPARE(value(good), 1u);
}

void TestVirtualMonitor::badReportsAreRejected()
{
    const int m = attachSample();
    Handle h = openFirst();
    const uchar shortReport[64] = {};
    // A 64-byte write without the report-number byte fails and leaves a text in hid_error.
    QCOMPARE(hid_write(h.get(), shortReport, 64), -1);
    QVERIFY(!QString::fromWCharArray(hid_error(h.get())).isEmpty());
    uchar numbered[65] = {1, 0xAC};
    QCOMPARE(hid_write(h.get(), numbered, 65), -1);

    // A report that starts nothing is dropped and not answered.
    uchar stray[65] = {0, 0x11, 0x22};
    // The stray report is written in full but logged as a refused frame with no reply, so the 10
    // ms read returns 0.
    QCOMPARE(hid_write(h.get(), stray, 65), 65);
    QCOMPARE(VirtualMonitor::frames(m).size(), 1);
    QVERIFY(!VirtualMonitor::frames(m).at(0).accepted);
    uchar report[64];
    QCOMPARE(hid_read_timeout(h.get(), report, 64, 10), 0);
    QCOMPARE(int(exchange(h.get(), commandFrame(6)).at(1)), 0);
    // Every hid_write is logged: the two rejected writes, the stray one, and the 18 reports of the
    // command frame.
    QCOMPARE(VirtualMonitor::writes(m).size(), 3 + 18);
}

void TestVirtualMonitor::fileCommands()
{
    const int m = attachSample();
    QByteArray content(1000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    VirtualMonitor::setFile(m, "1dlc.dat", content);
    VirtualMonitor::setFile(m, "2dlc.dat", QByteArray(17, 'x'));
    VirtualMonitor::refuseFile(m, "2dlc.dat");
    Handle h = openFirst();

    // The count includes the refused file: 2.
    QCOMPARE(value(exchange(h.get(), commandFrame(27))), 2u);
    QCOMPARE(int(exchange(h.get(), commandFrame(12, "1dlc.dat")).at(1)), 1); // nothing open
    QByteArray reply = exchange(h.get(), commandFrame(11, "1dlc.dat"));
    QCOMPARE(int(reply.at(1)), 0);
    QCOMPARE(value(reply), 1000u);
    reply = exchange(h.get(), commandFrame(12, "1dlc.dat"));
    QCOMPARE(int(reply.at(1)), 0);
    // One read reply carries 635 data bytes from byte 4; the second carries the remaining 365
    // (1000 − 635) and is zero-filled to 640.
    QCOMPARE(reply.mid(4, 635), content.left(635));
    reply = exchange(h.get(), commandFrame(12, "1dlc.dat"));
    QCOMPARE(reply.mid(4, 365), content.mid(635));
    QCOMPARE(reply.mid(4 + 365), QByteArray(640 - 4 - 365, '\0'));
    QCOMPARE(int(exchange(h.get(), commandFrame(12, "1dlc.dat")).at(1)), 1); // past the end
    QCOMPARE(int(exchange(h.get(), commandFrame(13, "1dlc.dat")).at(1)), 0);

    QCOMPARE(int(exchange(h.get(), commandFrame(11, "2dlc.dat")).at(1)), 1);   // refused
    QCOMPARE(int(exchange(h.get(), commandFrame(11, "3dlc.dat")).at(1)), 1);   // missing
    // Twenty 'a' bytes leave no NUL inside the name field, so the open is refused.
    QCOMPARE(int(exchange(h.get(), commandFrame(11, QByteArray(20, 'a'))).at(1)), 1); // no NUL in the field
    QCOMPARE(int(exchange(h.get(), commandFrame(99)).at(1)), 1);               // unknown command
    QCOMPARE(int(exchange(h.get(), commandFrame(6)).at(1)), 0);
    QCOMPARE(int(exchange(h.get(), commandFrame(4)).at(1)), 0);
}

void TestVirtualMonitor::bulkCommands()
{
    const int m = attachSample();
    QByteArray content(7000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 13 + 1);
    VirtualMonitor::setFile(m, "sleepOXI", content);
    Handle h = openFirst();

    // Reading before opening fails, as does opening with 0 or 65 blocks; 10 blocks are accepted.
    QCOMPARE(int(exchange(h.get(), commandFrame(31, "sleepOXI", 10)).at(1)), 1); // nothing open
    QCOMPARE(int(exchange(h.get(), commandFrame(30, "sleepOXI", 0)).at(1)), 1);  // no blocks
    QCOMPARE(int(exchange(h.get(), commandFrame(30, "sleepOXI", 65)).at(1)), 1); // too many
    QByteArray reply = exchange(h.get(), commandFrame(30, "sleepOXI", 10));
    QCOMPARE(int(reply.at(1)), 0);
    QCOMPARE(value(reply), 7000u);
    // A 10-block read answers 6400 bytes with data from byte 5, i.e. 6395 bytes; the second read
    // gives the last 605 (7000 − 6395).
    reply = exchange(h.get(), commandFrame(31, "sleepOXI", 10), 6400);
    QCOMPARE(reply.size(), 6400);
    QCOMPARE(int(reply.at(1)), 0);
    QCOMPARE(reply.mid(5), content.left(6395));
    reply = exchange(h.get(), commandFrame(31, "sleepOXI", 10), 6400);
    QCOMPARE(reply.mid(5, 605), content.mid(6395));
    QCOMPARE(int(exchange(h.get(), commandFrame(31, "sleepOXI", 10), 6400).at(1)), 1); // past the end
    QCOMPARE(int(exchange(h.get(), commandFrame(32, "sleepOXI", 10)).at(1)), 0);
}

void TestVirtualMonitor::openedTwiceLikeHidraw()
{
    const int m = attachSample();
    Handle first = openFirst();
    Handle second = openFirst();
    QVERIFY(first && second);
    QCOMPARE(VirtualMonitor::openHandleCount(m), 2);
    // A reply reaches every reader, as input reports do on hidraw.
    QVERIFY(send(first.get(), commandFrame(6)));
    QCOMPARE(receive(first.get(), 640).size(), 640);
    QCOMPARE(receive(second.get(), 640).size(), 640);
    // Reports of two writers mix into one frame: the monitor refuses it.
    const QByteArray a = commandFrame(27), b = commandFrame(6);
    // The reports of two 18-report frames alternate between the handles, so the monitor receives
    // them mixed; the write results are not checked.
    for (int offset = 0; offset < 1152; offset += 64) {
        QByteArray ra = QByteArray(1, '\0') + a.mid(offset, 64);
        QByteArray rb = QByteArray(1, '\0') + b.mid(offset, 64);
        hid_write(first.get(), reinterpret_cast<const uchar*>(ra.constData()), 65);
        hid_write(second.get(), reinterpret_cast<const uchar*>(rb.constData()), 65);
    }
    bool anyRefused = false;
    const auto frames = VirtualMonitor::frames(m);
    for (const auto& f : frames)
        anyRefused = anyRefused || !f.accepted;
    QVERIFY(anyRefused);
}

void TestVirtualMonitor::openRefusedLikeHidraw_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("EACCES") << EACCES;
    QTest::newRow("EBUSY") << EBUSY;
}

// As the hidraw backend fails when open(2) of the node fails: NULL, errno,
// and the backend's text with strerror() in hid_error(NULL).
void TestVirtualMonitor::openRefusedLikeHidraw()
{
    QFETCH(int, error);
    const int m = VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(19, "ORB001"), {}},
                                         "/dev/hidraw3");
    // Both hid_open_path and hid_open then fail with the same errno and the same hid_error(NULL)
    // text, and no handle is counted.
    VirtualMonitor::refuseOpen(m, error);
    const QString expected = QStringLiteral("Failed to open a device with path '/dev/hidraw3': ")
        + QString::fromLocal8Bit(std::strerror(error));

    errno = 0;
    QVERIFY(!hid_open_path("/dev/hidraw3"));
    QCOMPARE(errno, error);
    QCOMPARE(QString::fromWCharArray(hid_error(nullptr)), expected);
    errno = 0;
    QVERIFY(!openFirst());
    QCOMPARE(errno, error);
    QCOMPARE(QString::fromWCharArray(hid_error(nullptr)), expected);
    QCOMPARE(VirtualMonitor::openHandleCount(m), 0);

    // The enumeration reads sysfs, which needs no right to the node.
    hid_device_info* list = hid_enumerate(0xC25A, 0x330E);
    QVERIFY(list);
    QCOMPARE(QString(list->path), QString("/dev/hidraw3"));
    hid_free_enumeration(list);

    // A path nobody has: the node is missing.
    errno = 0;
    // An unknown node fails with ENOENT.
    QVERIFY(!hid_open_path("/dev/hidraw9"));
    QCOMPARE(errno, ENOENT);

    // An error of 0 lifts the refusal, and the open succeeds.
    VirtualMonitor::refuseOpen(m, 0);
    Handle handle(hid_open_path("/dev/hidraw3"));
    QVERIFY(handle);
    QCOMPARE(VirtualMonitor::openHandleCount(m), 1);
}

void TestVirtualMonitor::detachFailsOpenHandles()
{
    const int m = attachSample();
    Handle h = openFirst();
    QVERIFY(send(h.get(), commandFrame(6)));
    // Detach succeeds only once; the handle that is still open then fails reads and writes, and
    // the monitor disappears from enumeration and open.
    QVERIFY(VirtualMonitor::detach(m));
    QVERIFY(!VirtualMonitor::detach(m));
    uchar report[65] = {};
    QCOMPARE(hid_read_timeout(h.get(), report, 64, 10), -1);
    QCOMPARE(hid_write(h.get(), report, 65), -1);
    QVERIFY(!hid_enumerate(0xC25A, 0x330E));
    QVERIFY(!openFirst());
    QVERIFY(VirtualMonitor::monitors().isEmpty());
    // The log outlives the cable.
    QCOMPARE(VirtualMonitor::frames(m).size(), 1);
}

void TestVirtualMonitor::imageFolders()
{
    QTemporaryDir dir;
    MonitorImage image;
    image.info = SampleMonitorBuilder::infoBlock(51, "FOLDER1");
    image.files.insert("ecg.dat", QByteArray(20, 'e'));
    image.files.insert("20150704093015", QByteArray(300, 'w'));
    image.files.insert("empty.dat", QByteArray());
    QString error;
    // The image is saved under mira, with its files in mira/files, as the later checks show.
    QVERIFY2(image.save(dir.filePath("mira"), &error), qPrintable(error));

    // A second save drops files the image no longer has.
    image.files.remove("ecg.dat");
    QVERIFY(image.save(dir.filePath("mira"), &error));
    QVERIFY(!QFile::exists(dir.filePath("mira/files/ecg.dat")));
    // A file with an overlong name, created directly on disk, is skipped on load, so the loaded
    // files still equal image.files.
    QFile odd(dir.filePath("mira/files/a-name-far-too-long-for-a-frame"));
    QVERIFY(odd.open(QIODevice::WriteOnly));
    odd.close();

    MonitorImage loaded;
    QVERIFY(MonitorImage::load(dir.filePath("mira"), &loaded, &error));
    QCOMPARE(loaded.info, image.info);
    QCOMPARE(loaded.files, image.files); // the long name is skipped
    QCOMPARE(loaded.serialNumber(), QString("FOLDER1"));
    QCOMPARE(loaded.model(), 51);
    QVERIFY(!MonitorImage::load(dir.filePath("none"), &loaded, &error));
    QVERIFY(!error.isEmpty());

    MonitorImage bad;
    bad.info = image.info;
    bad.files.insert("../escape", QByteArray(1, 'x'));
    // A name with "../" makes save fail, and nothing is written outside the folder.
    QVERIFY(!bad.save(dir.filePath("bad"), &error));
    QVERIFY(!QFile::exists(dir.filePath("escape")));

    // Only the existing folder is attached, so the count is 1; its path is "virtual:" plus the
    // absolute folder path.
    QCOMPARE(VirtualMonitor::attachFolders({dir.filePath("mira"), dir.filePath("none")}), 1);
    const int id = VirtualMonitor::monitors().constFirst();
    QCOMPARE(VirtualMonitor::path(id), "virtual:" + QFileInfo(dir.filePath("mira")).absoluteFilePath());
    QCOMPARE(VirtualMonitor::image(id).files, image.files);
}

void TestVirtualMonitor::usbTimingModel()
{
    attachSample();
    Handle h = openFirst();
    QElapsedTimer timer;
    timer.start();
    // Five exchanges first without timing, then five with it.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(exchange(h.get(), commandFrame(6)).size(), 640);
    const qint64 fast = timer.restart();
    VirtualMonitor::setUsbTiming(true);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(exchange(h.get(), commandFrame(6)).size(), 640);
    const qint64 timed = timer.elapsed();
    // 5 × (18 + 10) reports of 1 ms each.
    QVERIFY2(timed >= 140, qPrintable(QString::number(timed)));
    QVERIFY2(fast < timed, qPrintable(QString("%1 %2").arg(fast).arg(timed)));
}

HALVIEN_TEST_MAIN(TestVirtualMonitor)
#include "tst_virtualmonitor.moc"
