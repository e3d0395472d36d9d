#pragma once

#include <QString>

// One stored device (a row of tb_device).
struct DeviceInfo {
    QString sn;
    QString dispname;
    int hwMajor = 0;
    int hwMinor = 0;
    int bootloaderVer = 0;
    int lockBit = 0;       // not stored in the database
    quint16 hardwareVer = 0;
    int appVer = 0;
    int languageVer = 0;
    int agreementVer = 0;

    bool isEmpty() const { return sn.isEmpty(); }
};
