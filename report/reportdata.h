#pragma once

#include "model/records.h"
#include "model/userinfo.h"

#include <QString>

// What the ECG-family report painter draws: one measurement of an ECG,
// Pelindra, daily check or spot check card with its wave. The pointers
// belong to whoever built the data (a card, or a ReportSnapshot) and must
// stay valid while pages are painted.
struct ReportData {
    int checkType = 0;
    // EcgRecord, PelindraRecord, DailyCheckRecord or SpotCheckRecord.
    const void* record = nullptr;
    // The header of the wave file: the analysis of the strip.
    const EcgWaveHeader* result = nullptr;
    const qint16* samples = nullptr;
    int sampleCount = 0;
    const UserInfo* user = nullptr;
    QString deviceSn;

    // Looked up by whoever builds the data (ReportLookup), so that painting
    // reads neither the database nor the settings.
    // The device's model code; 0 when the device is not stored.
    int deviceModel = 0;
    // Unit of the spot check's temperature.
    bool celsius = true;
};
