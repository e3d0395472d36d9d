#pragma once

#include <QMetaType>

// Why a download or its import did not complete, as the device card tells
// the user. The values travel through queued signals as int.
enum class DownloadFailure : int {
    None = 0,
    DataFolder,   // the download folder cannot be made in the data directory
    DiskFull,     // a file or the measurements do not fit on the disk
    FileCount,    // the monitor did not say how many files it holds
    Link,         // a transfer failed: the monitor stopped answering or was unplugged
    MonitorFiles, // what arrived cannot be read as this monitor's files
    Database,     // the measurements could not be stored
    DatabaseDamaged,
    Aborted,      // the program is closing
};
