/*
 * Turns a monitor's ECG wave file into its header and 16-bit samples. readEcgWaveFile loads the
 * file within a size cap and hands the bytes to parseEcgWave, which reads the header record, skips
 * header.gap bytes and decodes the rest as little-endian samples. Both functions reset their
 * outputs first, so a failure leaves a default header and no samples.
 */
#include "device/ecgwavefile.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <cstring>

bool parseEcgWave(const QByteArray& bytes, EcgWaveHeader& header, QVector<qint16>& samples)
{
    header = EcgWaveHeader {};
    samples.clear();
    if (bytes.size() < int(sizeof(EcgWaveHeader)))
        return false;
    header = readRecord<EcgWaveHeader>(bytes.constData());
    const int rest = bytes.size() - int(sizeof(EcgWaveHeader));
    // With 100 bytes after the header and a gap of 4, count is (100 - 4) / 2 = 48. An odd last
    // byte is dropped, and a gap longer than the data gives no samples.
    const int count = rest >= header.gap ? (rest - header.gap) / 2 : 0;
    // A header without samples still parses successfully.
    if (count == 0)
        return true;
    samples.resize(count);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + sizeof(EcgWaveHeader) + header.gap;
    // Through the raw pointer: QVector's operator[] checks for sharing on
    // every sample.
    qint16* out = samples.data();
    for (int i = 0; i < count; ++i)
        out[i] = qFromLittleEndian<qint16>(data + 2 * i);
    return true;
}

bool readEcgWaveFile(const QString& path, EcgWaveHeader& header, QVector<qint16>& samples)
{
    header = EcgWaveHeader {};
    samples.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An oversized file is refused whole rather than read in part.
    if (file.size() > kMaxEcgWaveFileSize) {
        qWarning() << "ECG wave file too large, not read:" << path << file.size() << "bytes";
        return false;
    }
    // As much as the file holds, not the maximum: read(max) would reserve
    // 64 MB for every card's strip.
    const QByteArray bytes = file.read(qMin(file.size(), kMaxEcgWaveFileSize));
    // This check repeats the one in parseEcgWave so that the reason gets logged with the path.
    if (bytes.size() < int(sizeof(EcgWaveHeader))) {
        qWarning() << "ECG wave file shorter than its header:" << path << bytes.size() << "bytes";
        return false;
    }
    return parseEcgWave(bytes, header, samples);
}
