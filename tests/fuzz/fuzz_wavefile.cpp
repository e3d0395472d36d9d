// The ECG wave reader and the sleep trend reader.

#include "fuzzsupport.h"

#include "device/devicefiles.h"
#include "device/ecgwavefile.h"

#include <QtEndian>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    EcgWaveHeader header {};
    QVector<qint16> samples;
    const bool ok = parseEcgWave(bytes, header, samples);
    // Parsing succeeds exactly when the 21-byte header is present, and a failure must leave no
    // samples.
    if (ok != (bytes.size() >= 21))
        __builtin_trap();
    if (!samples.isEmpty() && 21 + header.gap + 2 * qint64(samples.size()) > bytes.size())
        __builtin_trap(); // samples from beyond the end
    if (!ok && !samples.isEmpty())
        __builtin_trap();

    // The first four input bytes, read little-endian, double as the total time.
    const quint32 totalTime = size >= 4 ? qFromLittleEndian<quint32>(data) : 0;
    const auto trend = DeviceFiles::parseSleepTrend(bytes, totalTime);
    // At most one trend value per two bytes and per two units of total time; for example, a
    // totalTime of 9 allows 4 values.
    if (qint64(trend.size()) * 2 > bytes.size() || quint32(trend.size()) > totalTime / 2)
        __builtin_trap();
    return 0;
}
