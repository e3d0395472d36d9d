#pragma once

#include "report/reportdata.h"
#include "report/slmreportdata.h"

// Builds the painters' input from what a card holds, adding what the pages
// need from the database (the device's model) and from the settings (the
// temperature unit). Runs on the thread that owns the database connection.
namespace ReportLookup {

// The stored device's model code, 0 when the device is not stored.
int deviceModel(const QString& sn);

ReportData ecgReport(int checkType, const void* record, const EcgWaveHeader* result, const qint16* samples,
                     int sampleCount, const QString& deviceSn, const UserInfo* user);

SlmReportData sleepReport(const SlmRecord* record, const quint8* samples, int count, const UserInfo* user,
                          const QString& deviceSn);

} // namespace ReportLookup
