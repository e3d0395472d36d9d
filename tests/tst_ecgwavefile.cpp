/*
 * Checks the ECG wave file parser and reader. parseEcgWave splits a byte buffer into a header and
 * 16-bit samples, and readEcgWaveFile does the same for a file on disk. Each case builds its bytes
 * with waveBytes, so the header fields, the gap before the samples and every sample value are
 * known in advance, and then compares what comes back. The cases cover truncated and oversized
 * files, a gap that runs past the end, a stray odd byte, and a read under a limited address space.
 */
#include "testmain.h"

#include "addressspacelimit.h"
#include "device/ecgwavefile.h"

#include <QRegularExpression>
#include <QtEndian>

namespace {

// A header with every field set to a value of its own, then gap filler and
// samples counting 0, -1, 2, -3, ...
QByteArray waveBytes(int gap, int sampleBytes)
{
    // The header is 21 bytes long, and the tests below rely on that when they cut a buffer to 21 +
    // 10 bytes.
    QByteArray bytes = QByteArray::fromHex("0000 c4090000 4800 fdff 5a00 0000 9b01 21 00 01 7c01");
    // The first two bytes are overwritten with the requested gap, so the header's gap always
    // matches the filler appended next; with gap 5, five 0x7F bytes sit between the header and the
    // samples.
    qToLittleEndian<quint16>(quint16(gap), bytes.data());
    bytes += QByteArray(gap, char(0x7F));
    for (int i = 0; i < sampleBytes / 2; ++i) {
        char le[2];
        // Alternating signs make each sample distinct, so a sample read from the wrong offset or
        // in the wrong byte order fails the comparison; i = 3 gives -3.
        qToLittleEndian<qint16>(qint16(i % 2 ? -i : i), le);
        bytes.append(le, 2);
    }
    // An odd byte count leaves one byte that is not a whole sample, and the 5001-byte row expects
    // the parser to drop it.
    if (sampleBytes % 2)
        bytes.append(char(0x55));
    return bytes;
}

} // namespace

class TestEcgWaveFile : public QObject
{
    Q_OBJECT

private slots:
    void header();
    void sampleCount_data();
    void sampleCount();
    void fromDisk();
    void smallFileNeedsLittleMemory();
};

void TestEcgWaveFile::header()
{
    EcgWaveHeader h {};
    QVector<qint16> samples;
    QVERIFY(parseEcgWave(waveBytes(0, 4), h, samples));
    QCOMPARE(int(h.gap), 0);
    QCOMPARE(h.waveLength, 2500u);
    QCOMPARE(int(h.hr), 72);
    QCOMPARE(int(h.st), -3);
    QCOMPARE(int(h.qrs), 90);
    QCOMPARE(int(h.qtc), 411);
    QCOMPARE(int(h.result), 0x21);
    QCOMPARE(int(h.filterMode), 1);
    QCOMPARE(int(h.qt), 380);
    QCOMPARE(samples, (QVector<qint16> {0, -1}));
}

void TestEcgWaveFile::sampleCount_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("sampleBytes");
    QTest::addColumn<int>("count");
    QTest::newRow("10 s, no gap") << 0 << 5000 << 2500;
    QTest::newRow("10 s behind a gap") << 5 << 5000 << 2500;
    QTest::newRow("odd byte left over") << 0 << 5001 << 2500;
    QTest::newRow("header only") << 0 << 0 << 0;
    QTest::newRow("gap is the rest") << 8 << 0 << 0;
    // The gap field says 65535 bytes, but the test cuts the buffer to ten bytes past the header,
    // so the samples would start beyond the end; the parse still succeeds, with no samples.
    QTest::newRow("gap beyond the end") << 0xFFFF << 0 << 0;
    QTest::newRow("60 s") << 0 << 30000 << 15000;
}

void TestEcgWaveFile::sampleCount()
{
    QFETCH(int, gap);
    QFETCH(int, sampleBytes);
    QFETCH(int, count);
    QByteArray bytes = waveBytes(gap, sampleBytes);
    if (gap == 0xFFFF)
        bytes.resize(21 + 10); // the header claims more than the file holds
    EcgWaveHeader h {};
    QVector<qint16> samples;
    QVERIFY(parseEcgWave(bytes, h, samples));
    QCOMPARE(samples.size(), count);
    for (int i = 0; i < samples.size(); ++i)
        QCOMPARE(int(samples.at(i)), i % 2 ? -i : i);
}

void TestEcgWaveFile::fromDisk()
{
    QTemporaryDir dir;
    EcgWaveHeader h {};
    // The vector starts non-empty so the checks can tell that a failed read clears it instead of
    // leaving old samples.
    QVector<qint16> samples {1, 2, 3};
    QVERIFY(!readEcgWaveFile(dir.filePath("missing"), h, samples));
    QVERIFY(samples.isEmpty());

    QFile file(dir.filePath("20150704093015"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(waveBytes(0, 5000));
    file.close();
    QVERIFY(readEcgWaveFile(file.fileName(), h, samples));
    QCOMPARE(samples.size(), 2500);
    QCOMPARE(int(h.hr), 72);

    // Less than a header is no wave.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(20, '\1'));
    file.close();
    samples = {1};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("shorter than its header"));
    QVERIFY(!readEcgWaveFile(file.fileName(), h, samples));
    QVERIFY(samples.isEmpty());
    // A failed read also resets the header: hr was 72 after the earlier good read.
    QCOMPARE(int(h.hr), 0);

    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("shorter than its header"));
    QVERIFY(!readEcgWaveFile(file.fileName(), h, samples));

    // Beyond any recording: refused without reading it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // resize makes the file one byte over the limit without writing its contents; the reader has
    // to refuse it from its size alone.
    QVERIFY(file.resize(kMaxEcgWaveFileSize + 1));
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too large"));
    QVERIFY(!readEcgWaveFile(file.fileName(), h, samples));
}

// A card reads its strip with every repaint of the list; the read takes
// what the file holds, not the 64 MB a wave file may have at most.
void TestEcgWaveFile::smallFileNeedsLittleMemory()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("20150704093015"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(waveBytes(0, 5000));
    file.close();
    EcgWaveHeader h {};
    QVector<qint16> samples;
    // With the cap at 32 MB, allocating for the largest possible file would fail, so a successful
    // read shows that the buffer is sized from the file.
    AddressSpaceLimit limit(32 * 1024 * 1024);
    if (!limit.active())
        QSKIP("the address space cannot be limited here");
    const bool read = readEcgWaveFile(file.fileName(), h, samples);
    QVERIFY(read);
    QCOMPARE(samples.size(), 2500);
}

HALVIEN_TEST_MAIN(TestEcgWaveFile)
#include "tst_ecgwavefile.moc"
