/*
 * Deep-copies a painter's input into buffers the snapshot owns, and hands back input structs whose
 * pointers aim into those buffers. ofEcg and ofSleep copy the record bytes by the struct size of
 * the type, plus the optional wave header, samples or trend and user, each marked by a flag.
 * ecgData and sleepData rebuild the pointers, null where nothing was copied. The structs they
 * return are usable only while the snapshot they came from lives.
 */
#include "report/reportsnapshot.h"

#include "catalogue/checkfunc.h"

#include <algorithm>

namespace {

// The number of record bytes to copy for each type; 0 marks a type without an ECG-family report
// and makes ofEcg return an invalid snapshot.
int ecgFamilyRecordSize(int checkType)
{
    switch (checkType) {
    case FUNC_ECG:
        return int(sizeof(EcgRecord));
    case FUNC_PELINDRA:
        return int(sizeof(PelindraRecord));
    case FUNC_DAILY:
        return int(sizeof(DailyCheckRecord));
    case FUNC_SPOT:
        return int(sizeof(SpotCheckRecord));
    default:
        return 0;
    }
}

} // namespace

ReportSnapshot ReportSnapshot::ofEcg(const ReportData& data)
{
    ReportSnapshot s;
    const int size = ecgFamilyRecordSize(data.checkType);
    if (!data.record || size == 0)
        return s;
    s.m_checkType = data.checkType;
    // Exactly size bytes are read from data.record, so it must point at a whole record struct of
    // checkType.
    s.m_record = QByteArray(static_cast<const char*>(data.record), size);
    if (data.result) {
        s.m_hasResult = true;
        s.m_result = *data.result;
    }
    if (data.samples && data.sampleCount > 0) {
        // Qt's range constructor appends one element at a time.
        s.m_samples.resize(data.sampleCount);
        std::copy(data.samples, data.samples + data.sampleCount, s.m_samples.begin());
    }
    if (data.user) {
        s.m_hasUser = true;
        s.m_user = *data.user;
    }
    s.m_deviceSn = data.deviceSn;
    s.m_deviceModel = data.deviceModel;
    s.m_celsius = data.celsius;
    return s;
}

ReportSnapshot ReportSnapshot::ofSleep(const SlmReportData& data)
{
    ReportSnapshot s;
    if (!data.record)
        return s;
    s.m_sleep = true;
    s.m_checkType = FUNC_SLM;
    s.m_record = QByteArray(reinterpret_cast<const char*>(data.record), int(sizeof(SlmRecord)));
    if (data.samples && data.count > 0) {
        // Each trend entry is two bytes (SpO2, then pulse rate), so count entries copy 2 * count
        // bytes; 3 entries copy 6 bytes.
        s.m_trend = QByteArray(reinterpret_cast<const char*>(data.samples), 2 * data.count);
        s.m_trendCount = data.count;
    }
    if (data.user) {
        s.m_hasUser = true;
        s.m_user = *data.user;
    }
    s.m_deviceSn = data.deviceSn;
    s.m_deviceModel = data.deviceModel;
    return s;
}

ReportData ReportSnapshot::ecgData() const
{
    ReportData data;
    // A sleep snapshot or an invalid one gives a default ReportData with a null record, which the
    // ECG painter rejects.
    if (m_sleep || m_record.isEmpty())
        return data;
    data.checkType = m_checkType;
    data.record = m_record.constData();
    data.result = m_hasResult ? &m_result : nullptr;
    // When no samples were copied, the pointer is null and sampleCount is 0.
    data.samples = m_samples.isEmpty() ? nullptr : m_samples.constData();
    data.sampleCount = m_samples.size();
    data.user = m_hasUser ? &m_user : nullptr;
    data.deviceSn = m_deviceSn;
    data.deviceModel = m_deviceModel;
    data.celsius = m_celsius;
    return data;
}

SlmReportData ReportSnapshot::sleepData() const
{
    SlmReportData data;
    if (!m_sleep || m_record.isEmpty())
        return data;
    data.record = reinterpret_cast<const SlmRecord*>(m_record.constData());
    // The trend pointer stays null when no trend was copied, matching count 0.
    data.samples = m_trendCount > 0 ? reinterpret_cast<const quint8*>(m_trend.constData()) : nullptr;
    data.count = m_trendCount;
    data.user = m_hasUser ? &m_user : nullptr;
    data.deviceSn = m_deviceSn;
    data.deviceModel = m_deviceModel;
    return data;
}

const DevDateTime* ReportSnapshot::recordTime() const
{
    // Only the empty record of an invalid snapshot is too short to hold the leading date-time; it
    // gives null.
    if (m_record.size() < int(sizeof(DevDateTime)))
        return nullptr;
    return reinterpret_cast<const DevDateTime*>(m_record.constData());
}
