#pragma once

#include "report/reportsnapshot.h"

#include <QString>

// What the upload dialog hands a run through its upload(void*) signal. The
// run that receives it owns it and deletes it.

// One measurement: its type (CHECKFUNC), the device's serial number and
// the 14-digit check time. report, when valid, is the report a viewer
// shows; its pages go up as the measurement's images.
struct SingleUploadInput {
    int checkFunc = 0;
    QString sn;
    QString checktime;
    ReportSnapshot report;
};

// Every uploadable measurement of one device.
struct DeviceUploadInput {
    QString sn;
};
