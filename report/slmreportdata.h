#pragma once

#include "model/records.h"
#include "model/userinfo.h"

#include <QString>

// What the sleep report painter draws: one night of a sleep monitor card.
// The pointers must stay valid while the page is painted.
struct SlmReportData {
    const SlmRecord* record = nullptr;
    // count entries of two bytes: SpO2 in % (255: no reading), pulse rate.
    const quint8* samples = nullptr;
    int count = 0;
    const UserInfo* user = nullptr;
    QString deviceSn;
    // The device's model code (see ReportData); 0 when not stored.
    int deviceModel = 0;
};
