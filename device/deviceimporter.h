#pragma once

#include <QString>
#include <QStringList>

class DbOperator;
struct DeviceRecord;

// Imports a finished download: the device row, its users and every
// supported type's measurements go into the database, the wave files move
// under <dataDir>/<sn>/<type>/, and the download folder is removed.
//
// Nothing is written when dev.dat cannot be read, names a serial number
// that cannot name a folder or another folder than the one it came in, or
// when the device row cannot be written; the folder is removed all the
// same. A wave file never replaces one that is stored already.
class DeviceImporter
{
public:
    DeviceImporter(DbOperator& db, const QString& dataDir);

    // The serial number whose rows were written, or empty when the import
    // wrote nothing (also for an empty path).
    QString import(const QString& path);

    // Whether path is a download folder ("temp_..." directly inside the data
    // directory), the only kind of folder an import removes.
    static bool isDownloadFolder(const QString& dataDir, const QString& path);

    // Wave files left in the download folder because the data directory
    // held them already, or because they could not be moved; for the log.
    QStringList keptBack() const { return m_keptBack; }

private:
    bool readDevice(const QString& folder, DeviceRecord& record, QString* sn);
    void writeRows(const QString& folder, const DeviceRecord& record, const QString& sn);
    void moveWaveFiles(const QString& folder, const QString& sn);
    void removeFolder(const QString& folder);

    DbOperator& m_db;
    QString m_dataDir;
    QStringList m_keptBack;
};
