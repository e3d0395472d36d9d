#pragma once

#include "device/downloadfailure.h"

#include <QString>
#include <QStringList>

class DbOperator;
struct DeviceRecord;

// Imports a finished download: the device row, its users and every
// supported type's measurements go into the database, the wave files move
// under <dataDir>/<sn>/<type>/, and the download folder is removed.
//
// The rows of one download are stored all together or not at all (one
// transaction), and wave files move only once they are: the files named as
// a measurement's (DeviceFiles::measurementKey), nothing else. Nothing is written
// when dev.dat cannot be read or names a serial number that cannot name a
// folder or another folder than the one it came in. When the database
// refuses a row (a full disk, a damaged file) everything is taken back. The
// download folder is removed in every case: the monitor keeps its files, so
// downloading again is the retry. A wave file never replaces one that is
// stored already.
class DeviceImporter
{
public:
    DeviceImporter(DbOperator& db, const QString& dataDir);

    // The serial number whose rows were written, or empty when the import
    // wrote nothing (also for an empty path); failure() then tells why.
    QString import(const QString& path);
    DownloadFailure failure() const { return m_failure; }

    // Whether path is a download folder ("temp_..." directly inside the data
    // directory), the only kind of folder an import removes.
    static bool isDownloadFolder(const QString& dataDir, const QString& path);

    // Wave files left in the download folder because the data directory
    // held them already, or because they could not be moved; for the log.
    QStringList keptBack() const { return m_keptBack; }

private:
    bool readDevice(const QString& folder, DeviceRecord& record, QString* sn);
    bool writeRows(const QString& folder, const DeviceRecord& record, const QString& sn);
    QString storeFailed(const QString& folder, const char* what);
    void moveWaveFiles(const QString& folder, const QString& sn);
    void removeFolder(const QString& folder);

    DbOperator& m_db;
    QString m_dataDir;
    QStringList m_keptBack;
    DownloadFailure m_failure = DownloadFailure::None;
};
