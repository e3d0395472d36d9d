#include "report/edfexport.h"

#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "catalogue/devicemodels.h"
#include "report/reportfilenames.h"
#include "report/reporthelper.h"
#include "report/reportsnapshot.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>

namespace {

// EdfFile's time unit (1/10000 s) for one sample of each kind.
constexpr qint64 kUnitsPerEcgSample = EdfFile::kTimeUnitsPerSecond / ReportHelper::kSampleRate;
constexpr qint64 kUnitsPerTrendEntry = EdfFile::kTimeUnitsPerSecond * EdfExport::kTrendSeconds;
// EDFlib's data record lengths count in 10 microseconds.
constexpr int kRecordUnitsPerSecond = 100000;

// The monitor's clock knows no time zone and no daylight saving: taken as
// UTC, every date-time it writes is one (a local 02:30 on the night of the
// spring change would not be).
QDateTime startOf(const DevDateTime* dt)
{
    if (!dt || !isValidDevDateTime(*dt))
        return QDateTime();
    return QDateTime(QDate(dt->year, dt->month, dt->day), QTime(dt->hour, dt->minute, dt->second), Qt::UTC);
}

bool inEdfYears(const QDateTime& start)
{
    return start.isValid() && start.date().year() >= 1985 && start.date().year() <= 2084;
}

// Hours, minutes and seconds, the same in every language.
QString clockDuration(quint32 seconds)
{
    return QString::asprintf("%02u:%02u:%02u", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

} // namespace

QString EdfExport::actionText()
{
    return tr("Export EDF+");
}

QString EdfExport::fileFilter()
{
    return tr("EDF+ File(*.edf)");
}

QString EdfExport::message(Outcome outcome)
{
    switch (outcome) {
    case Written:
        return QString();
    case NoSamples:
        return tr("This measurement holds no samples to export.");
    case DateOutOfRange:
        return tr("The measurement's date cannot be written in EDF+ (years 1985 to 2084).");
    case WriteFailed:
        break;
    }
    return tr("create EDF+ file failed");
}

QString EdfExport::invalidText()
{
    return tr("Invalid samples (digital minimum)");
}

QVector<EdfExport::Span> EdfExport::markedSpans(const QVector<qint16>& samples, qint16 marker, int joinGap)
{
    QVector<Span> spans;
    const int n = samples.size();
    const qint16* begin = samples.constData();
    const qint16* const stop = begin + n;
    for (int i = 0; i < n; ++i) {
        // Most recordings hold no marked sample at all.
        const qint16* found = std::find(begin + i, stop, marker);
        if (found == stop)
            break;
        i = int(found - begin);
        int end = i + 1;
        while (end < n && begin[end] == marker)
            ++end;
        if (!spans.isEmpty() && i - (spans.last().start + spans.last().length) < joinGap)
            spans.last().length = end - spans.last().start;
        else
            spans.append(Span{i, end - i});
        i = end - 1;
    }
    return spans;
}

QByteArray EdfExport::ecgLabel(const ReportData& data)
{
    // Lead kinds 1 and 3 are lead I, 2 and 4 lead II (without and with the
    // cable); the Pelindra's lead and the checks' are not named.
    switch (ReportHelper::leadKindOf(data)) {
    case 1:
    case 3:
        return QByteArrayLiteral("ECG I");
    case 2:
    case 4:
        return QByteArrayLiteral("ECG II");
    default:
        return QByteArrayLiteral("ECG");
    }
}

QStringList EdfExport::ecgValueTexts(const ReportData& data)
{
    QStringList texts;
    const EcgWaveHeader* h = data.result;
    // What each report's block shows, without its dashes.
    int hr = h ? h->hr : 0;
    int qrs = h ? h->qrs : 0;
    bool showQt = DeviceModels::measuresQt(data.deviceModel);
    bool showSt = false;
    quint8 result = h ? h->result : 0;
    bool hasResult = h != nullptr;
    switch (data.checkType) {
    case FUNC_ECG:
    case FUNC_PELINDRA: {
        QString lead;
        QString cable;
        int stFlag = 0;
        CheckHelper::leadInfo(qint8(ReportHelper::leadKindOf(data)), lead, cable, stFlag);
        showSt = stFlag == 1;
        break;
    }
    case FUNC_DAILY:
        break;
    case FUNC_SPOT: {
        // A spot check keeps its heart rate, QRS and result in the record,
        // and always shows QT and QTc; without an ECG it has none.
        const auto* r = static_cast<const SpotCheckRecord*>(data.record);
        if (!ReportHelper::spotEcgMeasured(r->checkFunc))
            return texts;
        hr = r->HR;
        qrs = r->QRS;
        result = r->ECGResult;
        hasResult = true;
        showQt = true;
        break;
    }
    default:
        return texts;
    }
    if (ReportHelper::isValidHeartRate(hr))
        texts << tr("Heart rate %1/min").arg(hr);
    if (ReportHelper::isValidQrs(qrs))
        texts << tr("QRS %1 ms").arg(qrs);
    if (showQt && h && ReportHelper::isValidQt(h->qt))
        texts << tr("QT %1 ms").arg(h->qt);
    if (showQt && h && ReportHelper::isValidQtc(h->qtc))
        texts << tr("QTc %1 ms").arg(h->qtc);
    if (showSt && h && ReportHelper::isValidSt(h->st))
        texts << tr("ST %1 mV").arg(QString::asprintf(h->st >= 0 ? "+%.2f" : "%.2f", h->st / 100.0));
    if (hasResult)
        texts << CheckHelper::ecgResultTexts(result, 0);
    return texts;
}

QStringList EdfExport::sleepValueTexts(const SlmRecord& record)
{
    // The figures of the report's block; SpO2 outside 67 to 100 prints as
    // dashes there and is left out here.
    QStringList texts;
    texts << tr("Total duration %1").arg(clockDuration(record.totalTime));
    texts << tr("SpO2 below 90%: %1 drops, %2").arg(record.lowOxiCount).arg(clockDuration(record.lowOxiTime));
    if (record.averageOxi >= 67 && record.averageOxi <= 100)
        texts << tr("Average SpO2 %1%").arg(record.averageOxi);
    if (record.lowestOxi >= 67 && record.lowestOxi <= 100)
        texts << tr("Lowest SpO2 %1%").arg(record.lowestOxi);
    return texts;
}

void EdfExport::setPatient(EdfFile& file, const UserInfo* user)
{
    if (!user)
        return;
    file.patientCode = user->medicalid;
    file.patientName = user->name;
    // A measurement without a patient of its own carries placeholders
    // (male, born 2000-01-01), not facts.
    if (!user->isDefault) {
        file.sex = user->sex;
        file.birthDate = user->birthday();
    }
}

void EdfExport::setDevice(EdfFile& file, int model, const QString& sn)
{
    file.equipment = DeviceModels::name(model);
    if (!sn.isEmpty())
        file.recordingAdditional = QStringLiteral("SN ") + sn;
}

void EdfExport::annotateSpans(EdfFile& file, const QVector<Span>& spans, qint64 unitsPerSample)
{
    for (const Span& span : spans)
        file.annotations.append({span.start * unitsPerSample, span.length * unitsPerSample, invalidText()});
}

int EdfExport::ecgRecordSamples(int count)
{
    // Whole seconds keep the record's length exact in the header's
    // eight characters, which EDFlib fills from a binary fraction.
    for (int k = kEcgRecordSamples; k >= ReportHelper::kSampleRate; k -= ReportHelper::kSampleRate) {
        if (count % k == 0)
            return k;
    }
    return EdfFile::recordSplit(count, ReportHelper::kSampleRate);
}

EdfExport::Outcome EdfExport::ecgFile(const ReportData& data, EdfFile* file)
{
    if (!data.record || !data.samples || data.sampleCount <= 0)
        return NoSamples;
    // Every record starts with its date-time.
    const QDateTime start = startOf(static_cast<const DevDateTime*>(data.record));
    if (!inEdfYears(start))
        return DateOutOfRange;

    EdfFile f;
    f.start = start;
    setPatient(f, data.user);
    setDevice(f, data.deviceModel, data.deviceSn);

    EdfFile::Channel ecg;
    ecg.label = ecgLabel(data);
    ecg.dimension = QByteArrayLiteral("mV");
    ecg.digitalMin = kEcgDigitalMin;
    ecg.digitalMax = kEcgDigitalMax;
    ecg.physicalMin = kEcgDigitalMin / ReportHelper::kUnitsPerMv;
    ecg.physicalMax = kEcgDigitalMax / ReportHelper::kUnitsPerMv;
    ecg.samples.resize(data.sampleCount);
    qint16* out = ecg.samples.data();
    for (int i = 0; i < data.sampleCount; ++i) {
        const qint16 v = data.samples[i];
        out[i] = ReportHelper::isValidSample(v) ? v : qint16(kEcgDigitalMin);
    }
    f.samplesPerRecord = ecgRecordSamples(data.sampleCount);
    f.recordDuration = f.samplesPerRecord * (kRecordUnitsPerSecond / ReportHelper::kSampleRate);

    for (const QString& text : ecgValueTexts(data))
        f.annotations.append({0, -1, text});
    // Apart by at least a second, or by a record, the stretches fit the
    // annotation fields of the records.
    annotateSpans(f, markedSpans(ecg.samples, qint16(kEcgDigitalMin), std::min(f.samplesPerRecord, kEcgJoinSamples)),
                  kUnitsPerEcgSample);
    f.channels.append(ecg);
    *file = f;
    return Written;
}

EdfExport::Outcome EdfExport::sleepFile(const SlmReportData& data, EdfFile* file)
{
    if (!data.record || !data.samples || data.count <= 0)
        return NoSamples;
    const QDateTime start = startOf(&data.record->dt);
    if (!inEdfYears(start))
        return DateOutOfRange;

    EdfFile f;
    f.start = start;
    setPatient(f, data.user);
    setDevice(f, data.deviceModel, data.deviceSn);

    EdfFile::Channel spo2;
    spo2.label = QByteArrayLiteral("SpO2");
    spo2.dimension = QByteArrayLiteral("%");
    EdfFile::Channel pulse;
    pulse.label = QByteArrayLiteral("Pulse");
    pulse.dimension = QByteArrayLiteral("bpm");
    for (EdfFile::Channel* c : {&spo2, &pulse}) {
        c->digitalMin = kTrendDigitalMin;
        c->digitalMax = kTrendDigitalMax;
        c->physicalMin = kTrendDigitalMin;
        c->physicalMax = kTrendDigitalMax;
        c->samples.resize(data.count);
    }
    qint16* spo2Out = spo2.samples.data();
    qint16* pulseOut = pulse.samples.data();
    for (int k = 0; k < data.count; ++k) {
        // SpO2 255 is the monitor's mark for no reading; the pulse of such
        // an entry is no reading either.
        const bool valid = data.samples[2 * k] != 255;
        spo2Out[k] = valid ? qint16(data.samples[2 * k]) : qint16(kTrendDigitalMin);
        pulseOut[k] = valid ? qint16(data.samples[2 * k + 1]) : qint16(kTrendDigitalMin);
    }
    f.samplesPerRecord = EdfFile::recordSplit(data.count, kTrendRecordEntries);
    f.recordDuration = f.samplesPerRecord * kTrendSeconds * kRecordUnitsPerSecond;

    for (const QString& text : sleepValueTexts(*data.record))
        f.annotations.append({0, -1, text});
    annotateSpans(f, markedSpans(spo2.samples, qint16(kTrendDigitalMin), f.samplesPerRecord), kUnitsPerTrendEntry);
    f.channels << spo2 << pulse;
    *file = f;
    return Written;
}

EdfExport::Outcome EdfExport::prepare(const ReportSnapshot& report, EdfFile* file)
{
    return report.isSleep() ? sleepFile(report.sleepData(), file) : ecgFile(report.ecgData(), file);
}

EdfExport::Outcome EdfExport::write(const ReportSnapshot& report, const QString& path, QString* error)
{
    EdfFile file;
    const Outcome built = prepare(report, &file);
    if (built != Written) {
        qWarning() << "EDF+" << path << "not written:" << message(built);
        if (error)
            *error = message(built);
        return built;
    }
    return file.write(path, error) ? Written : WriteFailed;
}

QString EdfExport::fileName(const ReportSnapshot& report)
{
    const QString sn = report.isSleep() ? report.sleepData().deviceSn : report.ecgData().deviceSn;
    return ReportFileNames::edf(sn, report.checkType(), report.recordTime());
}
