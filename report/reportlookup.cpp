/*
 * Fills the painters' input structs from a card's pointers, adding the device's model looked up by
 * serial number and, for ECG-family reports, the temperature unit from the settings. The returned
 * structs keep the caller's pointers, so the record, samples and user must outlive them.
 */
#include "report/reportlookup.h"

#include "app/base/appconfig.h"
#include "db/dboperator.h"

namespace ReportLookup {

int deviceModel(const QString& sn)
{
    // An empty serial skips the database query and counts as an unstored device, model 0.
    if (sn.isEmpty())
        return 0;
    const DeviceInfo device = DbOperator::instance()->device(sn);
    // The stored device's hwMajor serves as the model code; an empty lookup result gives 0.
    return device.isEmpty() ? 0 : device.hwMajor;
}

ReportData ecgReport(int checkType, const void* record, const EcgWaveHeader* result, const qint16* samples,
                     int sampleCount, const QString& deviceSn, const UserInfo* user)
{
    ReportData data;
    data.checkType = checkType;
    data.record = record;
    data.result = result;
    data.samples = samples;
    data.sampleCount = sampleCount;
    data.user = user;
    data.deviceSn = deviceSn;
    data.deviceModel = deviceModel(deviceSn);
    data.celsius = AppConfig::instance()->temp();
    return data;
}

SlmReportData sleepReport(const SlmRecord* record, const quint8* samples, int count, const UserInfo* user,
                          const QString& deviceSn)
{
    SlmReportData data;
    data.record = record;
    data.samples = samples;
    data.count = count;
    data.user = user;
    data.deviceSn = deviceSn;
    data.deviceModel = deviceModel(deviceSn);
    return data;
}

} // namespace ReportLookup
