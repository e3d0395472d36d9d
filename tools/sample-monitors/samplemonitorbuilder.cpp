/*
 * Builds in memory what a monitor's storage would hold: one device info block plus a map from file
 * name to bytes. Each add method packs a record with writeRecord and appends it to that type's
 * record file; ECG, daily and spot checks also store synthetic waveforms under a file named after
 * the check time. Every random value comes from the one mt19937 seeded in the constructor, so the
 * same seed and the same order of calls give identical bytes, and adding or moving any uniform or
 * unitNoise call shifts every later value. image() copies the result out, and standardImage picks
 * a fixed set of checks per model.
 */
#include "samplemonitorbuilder.h"

#include "catalogue/checkhelper.h"
#include "model/records.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// ECG samples per second, so a strip of n seconds has n * 250 samples.
constexpr int kSampleRate = 250;
// Scales millivolts to stored sample units: the 1.25 mV R peak becomes about 975.
constexpr double kUnitsPerMv = 779.9732209273494;
constexpr int kPulseRate = 125; // samples per second of the ".o" pulse wave

template <typename R>
QByteArray recordBytes(const R& record)
{
    // The buffer is exactly sizeof(R) zero bytes, and writeRecord fills it in place.
    QByteArray bytes(int(sizeof(R)), '\0');
    writeRecord(record, bytes.data());
    return bytes;
}

// Copies UTF-8 text into a NUL-terminated field, never splitting a character.
void setText(char* field, int size, const QString& text)
{
    std::memset(field, 0, size_t(size));
    QByteArray utf8 = text.toUtf8();
    // The cap of size - 1 leaves at least one NUL, since the field was cleared first.
    int length = std::min(utf8.size(), size - 1);
    // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx). Example: size
    // 8 and "山田花子" (12 bytes) cap at 7, byte 7 is inside 花, so length falls to 6 and "山田" is kept.
    while (length > 0 && length < utf8.size() && (uchar(utf8.at(length)) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, utf8.constData(), size_t(length));
}

DevDateTime devDateTime(const QDateTime& when)
{
    // The values are narrowed to qint16 and qint8 with no range check.
    DevDateTime dt {};
    dt.year = qint16(when.date().year());
    dt.month = qint8(when.date().month());
    dt.day = qint8(when.date().day());
    dt.hour = qint8(when.time().hour());
    dt.minute = qint8(when.time().minute());
    dt.second = qint8(when.time().second());
    return dt;
}

// One wave of the PQRST complex: amplitude (mV), centre relative to the R
// peak and width (s).
struct Wave {
    double amplitude;
    // Seconds from the R peak; negative centres come before it.
    double centre;
    double width;
};

} // namespace

SampleMonitorBuilder::SampleMonitorBuilder(quint32 seed)
    : m_rng(seed)
    , m_info(infoBlock(19, "000000"))
{
}

int SampleMonitorBuilder::uniform(int low, int high)
{
    // An inclusive range, so uniform(0, 3) yields one of four values; an empty or reversed range
    // returns low without drawing, which leaves the generator state unchanged.
    if (high <= low)
        return low;
    return low + int(m_rng() % quint32(high - low + 1));
}

double SampleMonitorBuilder::unitNoise()
{
    // Maps the generator output onto [-1, 1].
    return double(m_rng()) / double(std::mt19937::max()) * 2.0 - 1.0;
}

QByteArray SampleMonitorBuilder::infoBlock(int model, const QByteArray& serial, int versionMajor, int versionMinor)
{
    DeviceRecord record {};
    record.hwMajor = quint8(model);
    record.hwMinor = 1;
    record.bootloaderVer = 0x0102;
    record.lockBit = 0;
    // At most sizeof sn - 1 bytes are copied, and the zero-initialised record keeps the field
    // NUL-terminated.
    std::memcpy(record.sn, serial.constData(), size_t(std::min<int>(serial.size(), sizeof record.sn - 1)));
    record.hardwareVer = 0x0201;
    // Major goes in bits 16-23, minor in bits 8-15 and 0x07 in the low byte: major 1 and minor 2
    // give 0x010207.
    record.appVer = (quint32(versionMajor & 0xFF) << 16) | (quint32(versionMinor & 0xFF) << 8) | 0x07;
    record.languageVer = 0x0100;
    record.agreementVer = 1;
    return recordBytes(record);
}

void SampleMonitorBuilder::setDevice(int model, const QByteArray& serial, int versionMajor, int versionMinor)
{
    m_info = infoBlock(model, serial, versionMajor, versionMinor);
}

QByteArray SampleMonitorBuilder::dateTimeBytes(const QDateTime& when)
{
    return recordBytes(devDateTime(when));
}

QString SampleMonitorBuilder::name(const QDateTime& when)
{
    const DevDateTime dt = devDateTime(when);
    // The check file name comes from the same DevDateTime as the record, so two checks stored in
    // the same second get one name, and the later insert replaces the earlier wave.
    return CheckHelper::formatCheckTime(&dt, QString());
}

void SampleMonitorBuilder::appendBytes(const QString& name, const QByteArray& bytes)
{
    // operator[] creates an empty entry on first use, so record files collect records in call
    // order.
    m_files[name].append(bytes);
}

void SampleMonitorBuilder::addUser(quint8 userNo, const QString& userName, int sex, const QDate& birthday,
                                   int weight, int height)
{
    UserFileRecord record {};
    record.userNo = userNo;
    setText(record.name, sizeof record.name, userName);
    record.sex = quint8(sex);
    record.birthYear = quint16(birthday.year());
    record.birthMonth = quint8(birthday.month());
    record.birthDay = quint8(birthday.day());
    record.weight = quint16(weight);
    record.height = quint16(height);
    appendBytes(QStringLiteral("usr.dat"), recordBytes(record));
}

void SampleMonitorBuilder::addXUser(quint8 userNo, const QString& medicalId, const QString& userName,
                                    quint8 sexCode, const QDate& birthday, int height, int weight)
{
    XUserFileRecord record {};
    record.userNo = userNo;
    setText(record.medicalId, sizeof record.medicalId, medicalId);
    setText(record.name, sizeof record.name, userName);
    record.sexCode = sexCode;
    record.height = quint16(height);
    record.weight = quint16(weight);
    record.birthYear = quint16(birthday.year());
    record.birthMonth = quint8(birthday.month());
    record.birthDay = quint8(birthday.day());
    appendBytes(QStringLiteral("xusr.dat"), recordBytes(record));
}

QVector<qint16> SampleMonitorBuilder::ecgSamples(int seconds, int hr)
{
    // A negative duration yields no samples, while the heart rate is clamped to 20-250 for the RR
    // interval only.
    const int count = std::max(seconds, 0) * kSampleRate;
    std::vector<float> mv(size_t(count), 0.0f);
    const double rrMean = 60.0 / std::clamp(hr, 20, 250);
    // Each beat's waves; the T wave moves with the RR interval (Bazett).
    double beat = 0.25 + 0.3 * (unitNoise() + 1.0) / 2.0;
    while (beat < seconds + 0.5) {
        // Each beat varies the RR interval by up to 3 % and the R amplitude by up to 4 %. At 60
        // bpm the T wave peaks about 0.27 s after R.
        const double rr = rrMean * (1.0 + 0.03 * unitNoise());
        const double scale = 1.0 + 0.04 * unitNoise();
        const Wave waves[] = {
            {0.15, -0.17 * std::sqrt(rr), 0.022},
            {-0.12, -0.032, 0.009},
            {1.25 * scale, 0.0, 0.011},
            {-0.28, 0.034, 0.010},
            {0.32, 0.27 * std::sqrt(rr), 0.055},
        };
        // The Gaussians are summed only within -0.4 to +0.6 s of the peak, clipped to the buffer.
        const int first = std::max(0, int((beat - 0.4) * kSampleRate));
        const int last = std::min(count - 1, int((beat + 0.6) * kSampleRate));
        for (int i = first; i <= last; ++i) {
            const double t = double(i) / kSampleRate - beat;
            double v = 0.0;
            for (const Wave& w : waves) {
                const double d = (t - w.centre) / w.width;
                v += w.amplitude * std::exp(-0.5 * d * d);
            }
            mv[size_t(i)] += float(v);
        }
        beat += rr;
    }
    // Baseline wander from breathing and a little noise.
    const double wanderPhase = 3.0 * (unitNoise() + 1.0);
    QVector<qint16> samples(count);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        const double v = mv[size_t(i)] + 0.06 * std::sin(2.0 * M_PI * 0.25 * t + wanderPhase) + 0.012 * unitNoise();
        // Clamped to ±30000 before narrowing to qint16.
        samples[i] = qint16(std::clamp(std::lround(v * kUnitsPerMv), -30000L, 30000L));
    }
    return samples;
}

QByteArray SampleMonitorBuilder::ecgWaveFile(int seconds, int hr, int gap)
{
    const QVector<qint16> samples = ecgSamples(seconds, hr);
    EcgWaveHeader header {};
    header.gap = quint16(gap);
    // Counts only the sample bytes, not the gap.
    header.waveLength = quint32(samples.size() * 2);
    header.hr = quint16(hr);
    // These draws come after the samples are made, so they take later generator values.
    header.st = qint16(uniform(-8, 8));
    header.qrs = quint16(uniform(78, 104));
    const int qt = uniform(350, 410);
    header.qt = quint16(qt);
    // Bazett: QT divided by the square root of RR. At 90 bpm RR is 0.667 s, so a QT of 380 gives
    // 465; at 60 bpm QTc equals QT.
    header.qtc = quint16(std::lround(qt / std::sqrt(60.0 / std::max(hr, 1))));
    // Bit 0x01 marks a rate above 100, and bit 0x02 a rate below 50.
    quint8 result = 0;
    if (hr > 100)
        result |= 0x01;
    if (hr < 50)
        result |= 0x02;
    header.result = result;
    header.filterMode = quint8(uniform(0, 1));
    QByteArray bytes = recordBytes(header);
    for (int i = 0; i < gap; ++i)
        bytes.append(char(0x5A));
    bytes.reserve(bytes.size() + samples.size() * 2);
    for (qint16 s : samples) {
        char le[2];
        qToLittleEndian<qint16>(s, le);
        bytes.append(le, 2);
    }
    return bytes;
}

QByteArray SampleMonitorBuilder::pulseWaveFile(int seconds, int hr)
{
    // One unsigned byte per sample at 125 per second.
    const int count = seconds * kPulseRate;
    const double beatsPerSecond = hr / 60.0;
    QByteArray bytes(count, '\0');
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        // Phase counts beats with 1 % jitter per step; at 75 bpm one beat is about 100 samples.
        phase += beatsPerSecond / kPulseRate * (1.0 + 0.01 * unitNoise());
        const double p = phase - std::floor(phase);
        // Fast systolic upstroke, dicrotic notch, slow decay.
        const double wave = std::exp(-std::pow((p - 0.15) / 0.08, 2)) + 0.35 * std::exp(-std::pow((p - 0.45) / 0.1, 2));
        // A baseline of 40 plus up to 170 for the main peak; the result is clamped to a byte.
        bytes[i] = char(uchar(std::clamp(40.0 + 170.0 * wave + 3.0 * unitNoise(), 0.0, 255.0)));
    }
    return bytes;
}

void SampleMonitorBuilder::addEcg(const QDateTime& when, int seconds, int hr, CHECKFUNC type)
{
    EcgRecord record {};
    record.dt = devDateTime(when);
    // Way 5 marks FUNC_PELINDRA; any other type draws a way from 1 to 4.
    record.way = type == FUNC_PELINDRA ? 5 : qint8(uniform(1, 4));
    record.face = (hr > 100 || hr < 50) ? 1 : 0;
    record.voice = qint8(uniform(0, 1));
    appendBytes(CheckHelper::fileName(type), recordBytes(record));
    // About one strip in four gets a 4-byte gap before its samples.
    m_files.insert(name(when), ecgWaveFile(seconds, hr, uniform(0, 3) == 0 ? 4 : 0));
}

void SampleMonitorBuilder::addOxi(const QDateTime& when, int spo2, int pr, int pi)
{
    OxiRecord record {};
    record.dt = devDateTime(when);
    record.way = 0;
    record.spo2 = qint8(spo2);
    record.PR = quint8(pr);
    record.PI = quint8(pi);
    // Face 2 for a negative SpO2, 1 below 94, and 0 otherwise.
    record.face = spo2 < 0 ? 2 : (spo2 < 94 ? 1 : 0);
    appendBytes(QStringLiteral("oxi.dat"), recordBytes(record));
}

void SampleMonitorBuilder::addTemperature(const QDateTime& when, int target, int tenthsCelsius)
{
    TempRecord record {};
    record.dt = devDateTime(when);
    record.target = qint8(target);
    record.temp = qint16(tenthsCelsius);
    // Only target 0 is flagged, from 375 tenths (37.5 °C) upward; the same value for target 1
    // stays unflagged.
    record.tempFace = (target == 0 && tenthsCelsius >= 375) ? 1 : 0;
    appendBytes(QStringLiteral("tmp.dat"), recordBytes(record));
}

void SampleMonitorBuilder::addDailyCheck(quint8 userNo, const QDateTime& when, int seconds, int hr, int spo2)
{
    DailyCheckRecord record {};
    record.dt = devDateTime(when);
    record.HR = qint16(hr);
    record.ECGFace = (hr > 100 || hr < 50) ? 1 : 0;
    record.SpO2 = qint8(spo2);
    record.PI = qint8(uniform(20, 90));
    record.SpO2Face = spo2 < 94 ? 1 : 0;
    record.BPFlag = quint8(uniform(0, 1));
    record.BP = quint8(uniform(105, 145));
    record.BPIFace = record.BP >= 140 ? 1 : 0;
    record.voice = 1;
    // The file name is per user, for example "2dlc.dat" for user 2.
    appendBytes(QString::number(userNo) + QStringLiteral("dlc.dat"), recordBytes(record));
    const QString base = name(when);
    // The ECG strip goes under the time name and the pulse wave under the same name plus ".o".
    m_files.insert(base, ecgWaveFile(seconds, hr));
    m_files.insert(base + QStringLiteral(".o"), pulseWaveFile(seconds, hr));
}

void SampleMonitorBuilder::addSpotCheck(quint8 userNo, const QDateTime& when, int seconds, int hr, int spo2,
                                        int tenthsCelsius, bool voice)
{
    SpotCheckRecord record {};
    record.dt = devDateTime(when);
    record.checkFunc = 0x07;
    record.HR = quint16(hr);
    record.QRS = quint16(uniform(80, 100));
    record.ST = qint16(uniform(-6, 6));
    // Uses the same thresholds as the wave header, and the face flag follows the result.
    record.ECGResult = hr > 100 ? 0x01 : (hr < 50 ? 0x02 : 0x00);
    record.ECGFace = record.ECGResult ? 1 : 0;
    record.Oxi = quint8(spo2);
    record.PI = quint8(uniform(20, 90));
    record.OxiFace = spo2 < 94 ? 1 : 0;
    record.temp = quint16(tenthsCelsius);
    record.tempFace = tenthsCelsius >= 375 ? 1 : 0;
    record.voice = voice ? 1 : 0;
    record.QT = quint16(uniform(350, 400));
    record.QTc = quint16(std::lround(record.QT / std::sqrt(60.0 / std::max(hr, 1))));
    record.PR = quint16(std::max(hr + uniform(-2, 2), 0)); // pulse rate of the oximeter
    appendBytes(QString::number(userNo) + QStringLiteral("spc.dat"), recordBytes(record));
    // Without voice only the record is written, with no wave files.
    if (voice) {
        const QString base = name(when);
        m_files.insert(base, ecgWaveFile(seconds, hr));
        m_files.insert(base + QStringLiteral(".o"), pulseWaveFile(seconds, hr));
    }
}

void SampleMonitorBuilder::addNibp(quint8 userNo, const QDateTime& when, int sys, int dia, int pr, bool yearAsOffset)
{
    NibpRecord record {};
    record.dt = devDateTime(when);
    if (yearAsOffset)
        record.dt.year = qint16(record.dt.year - 2000);
    record.sys = qint16(sys);
    record.dia = qint8(dia);
    record.pr = qint8(pr);
    appendBytes(QString::number(userNo) + QStringLiteral("nibp.dat"), recordBytes(record));
}

void SampleMonitorBuilder::addPedometer(quint8 userNo, const QDateTime& when, int steps, int minutes)
{
    PedoRecord record {};
    record.dt = devDateTime(when);
    record.Steps = steps;
    // 0.72 m per step. For 6511 steps in 65 minutes: 4.688 km stored as 469 hundredths, speed 43
    // tenths of km/h, TotalCal 26044, Fat 2930, and time 3900 s.
    const double km = steps * 0.00072;
    record.Distance = qint32(std::lround(km * 100));
    record.AvgSpeed = minutes > 0 ? qint32(std::lround(km / (minutes / 60.0) * 10)) : 0;
    record.TotalCal = qint32(std::lround(steps * 0.04 * 100));
    record.Fat = qint16(std::lround(steps * 0.0045 * 100));
    record.time = minutes * 60;
    appendBytes(QString::number(userNo) + QStringLiteral("ped.dat"), recordBytes(record));
}

void SampleMonitorBuilder::addSleepNight(const QDateTime& start, double hours, bool withEcg)
{
    // Rounded down to even seconds, because each trend entry spans 2 s: 7.5 h gives 27000 s and
    // 13500 entries.
    const quint32 totalTime = quint32(std::lround(hours * 3600.0)) & ~1u;
    const int entries = int(totalTime / 2);
    QVector<int> spo2(entries);
    QVector<int> pr(entries);
    double base = 96.0;
    int basePr = uniform(54, 64);
    for (int i = 0; i < entries; ++i) {
        base = std::clamp(base + 0.05 * unitNoise(), 94.5, 98.0);
        spo2[i] = int(std::lround(base + 0.4 * unitNoise()));
        pr[i] = basePr + int(std::lround(2.0 * unitNoise()));
    }
    // Desaturation dips: a fall over 20-40 s, a recovery over about 15 s,
    // with the pulse rising while the oxygen is low.
    const int dips = std::max(1, int(hours * 3.0));
    for (int d = 0; d < dips; ++d) {
        const int depth = uniform(4, 10);
        const int fall = uniform(10, 20);
        const int rise = uniform(6, 9);
        const int at = uniform(60, std::max(61, entries - fall - rise - 60));
        for (int k = 0; k < fall + rise && at + k < entries; ++k) {
            const double f = k < fall ? double(k) / fall : 1.0 - double(k - fall) / rise;
            // std::min keeps the deeper value where dips overlap, but the pulse increments add up.
            spo2[at + k] = std::min(spo2[at + k], int(std::lround(96 - depth * f)));
            pr[at + k] += int(std::lround(6 * f));
        }
    }

    QByteArray trend;
    trend.reserve(entries * 2);
    int lowest = 100;
    qint64 sum = 0;
    int lowEntries = 0;
    int lowCount = 0;
    bool inLow = false;
    for (int i = 0; i < entries; ++i) {
        trend.append(char(uchar(spo2[i])));
        trend.append(char(uchar(pr[i])));
        lowest = std::min(lowest, spo2[i]);
        sum += spo2[i];
        const bool low = spo2[i] < 90;
        lowEntries += low ? 1 : 0;
        // Counts each run of entries below 90 once. For 91, 89, 88, 92, 89 that is two episodes
        // and three low entries, so 6 s.
        if (low && !inLow)
            ++lowCount;
        inLow = low;
    }

    SlmRecord record {};
    record.dt = devDateTime(start);
    record.totalTime = totalTime;
    record.lowOxiTime = quint16(std::min(lowEntries * 2, 0xFFFF));
    record.lowOxiCount = quint16(lowCount);
    record.lowestOxi = quint8(lowest);
    // Integer mean of the entries; zero entries give 0 rather than a division by zero.
    record.averageOxi = quint8(entries ? sum / entries : 0);
    record.smile = lowCount > 0 ? 1 : 0;
    appendBytes(QStringLiteral("slm.dat"), recordBytes(record));
    m_files.insert(name(start), trend);

    // The night's oximetry, one 4-byte sample per second: SpO2, pulse rate,
    // perfusion index in tenths, motion.
    QByteArray oxi;
    oxi.reserve(int(totalTime) * 4);
    for (quint32 s = 0; s < totalTime; ++s) {
        // Each 2-second entry serves two seconds, and the std::min keeps the index in range.
        const int i = std::min(int(s / 2), entries - 1);
        oxi.append(char(uchar(spo2[i])));
        oxi.append(char(uchar(pr[i])));
        oxi.append(char(uchar(uniform(18, 60))));
        // About one second in twenty gets a motion value of 1-5.
        oxi.append(char(uchar(uniform(0, 19) == 0 ? uniform(1, 5) : 0)));
    }
    // insert replaces any earlier night's sleepOXI, so only the last night's data is kept.
    m_files.insert(QStringLiteral("sleepOXI"), oxi);

    QByteArray ecg;
    if (withEcg) {
        // Runs the ECG for the whole night at the base pulse rate: 6.5 h is 5,850,000 samples, or
        // 11.7 MB.
        const QVector<qint16> samples = ecgSamples(int(totalTime), basePr);
        ecg.resize(samples.size() * 2);
        for (int i = 0; i < samples.size(); ++i)
            qToLittleEndian<qint16>(samples[i], ecg.data() + 2 * i);
    }
    // Inserted even when empty, so a night without ECG still replaces an earlier sleepECG.
    m_files.insert(QStringLiteral("sleepECG"), ecg);
}

MonitorImage SampleMonitorBuilder::image() const
{
    // The image gets copies of the info block and files, so the builder can keep adding
    // afterwards.
    MonitorImage image;
    image.info = m_info;
    image.files = m_files;
    return image;
}

MonitorImage SampleMonitorBuilder::standardImage(int model, const QByteArray& serial, quint32 seed)
{
    SampleMonitorBuilder b(seed);
    b.setDevice(model, serial);
    // Every timestamp is offset from this one by whole days plus an odd number of seconds, which
    // keeps the check file names distinct.
    const QDateTime t0(QDate(2015, 7, 4), QTime(9, 30, 15));
    // Strips from 7 s to 60 s; 60 s runs onto a second report page.
    const int ecgSeconds[] = {7, 15, 30, 45, 60, 58, 20};
    // Paired by index with ecgSeconds: strip i runs ecgSeconds[i] seconds at ecgRates[i] bpm.
    const int ecgRates[] = {72, 48, 88, 64, 112, 76, 59};

    switch (model) {
    case 50: // Halvien Tal: ECG only
        for (int i = 0; i < 7; ++i)
            b.addEcg(t0.addDays(i * 9).addSecs(i * 3671), ecgSeconds[i], ecgRates[i]);
        break;
    case 51: { // Halvien Mira: ECG, oximeter, Daily Check for the users of usr.dat
        for (int i = 0; i < 5; ++i)
            b.addEcg(t0.addDays(i * 5).addSecs(i * 1999), ecgSeconds[i], ecgRates[i]);
        const int spo2[] = {98, 97, 93, 99, 95};
        for (int i = 0; i < 5; ++i)
            b.addOxi(t0.addDays(i * 3 + 1).addSecs(600 + i * 77), spo2[i], b.uniform(55, 95), b.uniform(20, 120));
        b.addUser(1, QStringLiteral("Taro"), 0, QDate(1961, 4, 12), 68, 171);
        b.addUser(2, QStringLiteral("山田花子"), 1, QDate(1975, 11, 3), 52, 158);
        b.addUser(3, QStringLiteral("Ren O'Dell"), 0, QDate(1988, 1, 30), 80, 183);
        for (int i = 0; i < 3; ++i) {
            // Rates 64-78 and 71-89 stay normal, while user 3's 103 bpm sets the ECG face flag.
            b.addDailyCheck(1, t0.addDays(2 + i * 6).addSecs(7 * 3600 + i * 60), 30, 64 + i * 7, 97 - i);
            b.addDailyCheck(2, t0.addDays(3 + i * 6).addSecs(20 * 3600 + i * 120), 30, 71 + i * 9, 98 - i);
        }
        b.addDailyCheck(3, t0.addDays(40).addSecs(6 * 3600), 30, 103, 96);
        break;
    }
    default: { // Halvien Orb and any other: the Orb's types
        for (int i = 0; i < 6; ++i)
            b.addEcg(t0.addDays(i * 7).addSecs(i * 2777), ecgSeconds[i], ecgRates[i]);
        const int spo2[] = {98, 96, 91, 97, 99, 95};
        for (int i = 0; i < 6; ++i)
            b.addOxi(t0.addDays(i * 4 + 2).addSecs(300 + i * 133), spo2[i], b.uniform(55, 95), b.uniform(20, 120));
        // The monitor was switched off while it stored a reading: the file
        // ends inside a record.
        b.appendBytes(QStringLiteral("oxi.dat"), QByteArray::fromHex("e007030a08"));
        const int bodies[] = {362, 368, 381};
        for (int i = 0; i < 3; ++i)
            b.addTemperature(t0.addDays(i * 2 + 1).addSecs(8 * 3600 + i * 61), 0, bodies[i]);
        b.addTemperature(t0.addDays(11).addSecs(13 * 3600), 1, 225);
        // Target 1 readings of 22.5 and -5.0 tenths-scaled degrees; the negative value tests
        // signed temperatures.
        b.addTemperature(t0.addDays(12).addSecs(13 * 3600), 1, -50);

        b.addUser(1, QStringLiteral("Sora"), 1, QDate(1990, 6, 21), 55, 162);
        b.addXUser(1, QStringLiteral("P-0001"), QStringLiteral("Lee O'Hara"), 1, QDate(1958, 2, 14), 176, 81);
        b.addXUser(2, QStringLiteral("P-0002"), QStringLiteral("山田太郎"), 1, QDate(1949, 9, 9), 165, 63);
        b.addXUser(3, QStringLiteral("K-17"), QStringLiteral("Alex Kim"), 0, QDate(2001, 12, 1), 158, 49);
        for (quint8 u = 1; u <= 3; ++u) {
            const QDateTime day = t0.addDays(20 + u * 3);
            b.addSpotCheck(u, day.addSecs(8 * 3600), 30, 60 + u * 9, 99 - u, 363 + u * 3, true);
            // Only user 2's second spot check has no voice, so it is the one check stored without
            // wave files.
            b.addSpotCheck(u, day.addDays(1).addSecs(9 * 3600 + 17), 30, 66 + u * 5, 97, 366, u != 2);
            // Only user 1's first NIBP reading stores the year as an offset.
            b.addNibp(u, day.addSecs(7 * 3600 + 300), 118 + u * 8, 76 + u * 4, 62 + u * 3, u == 1);
            b.addNibp(u, day.addDays(2).addSecs(19 * 3600), 124 + u * 6, 80 + u * 3, 70 + u);
            b.addPedometer(u, day.addSecs(21 * 3600), 4200 + u * 2311, 45 + u * 20);
            b.addPedometer(u, day.addDays(1).addSecs(21 * 3600 + 600), 7600 + u * 911, 70 + u * 9);
        }
        // The monitor keeps the oximetry and ECG of its last night only.
        b.addSleepNight(QDateTime(QDate(2015, 8, 1), QTime(23, 12, 40)), 7.5, false);
        // The second night replaces the first's sleepOXI and sleepECG, but both nights keep their
        // slm.dat record and trend file.
        b.addSleepNight(QDateTime(QDate(2015, 8, 2), QTime(22, 47, 5)), 6.5);
        break;
    }
    }
    return b.image();
}
