#pragma once

#include "catalogue/checkfunc.h"
#include "device/devicefiles.h"
#include "device/downloadfailure.h"
#include "model/records.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class DbOperator;
class dIdevaz2;

// One run of the download: the files of every supported type, in the order
// the monitor expects them, into one folder.
//
// Every list file and user file is fetched each time, so the import sees the
// monitor whole. A record's wave files are fetched only when they are new to
// the data directory: its measurement is not stored, or one of the files is
// missing from its wave folder (a measurement the user deleted comes back
// with its files). A stored sleep night is never fetched again.
class DeviceDownload
{
public:
    // Into folder (the download folder, with its trailing "/"), for the
    // monitor with this serial number and model code; dataDir holds the
    // wave folders of what is stored.
    DeviceDownload(dIdevaz2& link, const QString& folder, const QString& dataDir, const QString& sn,
                   int modelCode);
    ~DeviceDownload();

    bool run();
    // Why run() returned false.
    DownloadFailure failure() const { return m_failure; }

    // listener learns how many files the run fetches whenever that changes.
    // It begins at announced (the monitor's own count), loses the files left
    // on the monitor because they are stored and gains the requests the
    // monitor refused, which it did not count; once run() has succeeded it
    // is the number of files requested.
    void setFileCountListener(int announced, std::function<void(int)> listener);

private:
    bool supports(CHECKFUNC func) const;
    QString local(const QString& name) const { return m_folder + name; }
    bool aborted();
    // A failed transfer's result as the user's reason.
    bool transferFailed(const QString& deviceName, int result);

    // Copies one device file. False when the transfer failed; *present tells
    // whether the monitor had the file.
    bool fetch(const QString& deviceName, const QString& localPath, bool* present = nullptr);
    bool fetchBulk(const QString& deviceName, const QString& localPath);
    bool makeFolder(CHECKFUNC func, QString* path);
    template <typename R>
    bool readFetchedList(const QString& path, QVector<R>& records);
    template <typename R>
    bool fetchWaves(CHECKFUNC func, const QString& folder, const R& record);
    // The records whose wave files are to be fetched; the others' files are
    // counted as left on the monitor.
    template <typename R>
    QVector<R> recordsToFetch(CHECKFUNC func, const QVector<R>& records);
    bool isStoredWithFiles(CHECKFUNC func, const QString& checktime, const QVector<DeviceFiles::WaveFile>& files);

    bool fetchEcgType(CHECKFUNC func);
    bool fetchSleep();
    bool fetchListOnly(CHECKFUNC func);
    // The per-user lists of a type and the waves of their records (Daily
    // Check for the usr.dat users, Spot Check for the xusr.dat patients);
    // hasWaves(record) tells whether the monitor keeps waves for a record.
    template <typename R, typename User, typename HasWaves>
    bool fetchPerUserWaves(CHECKFUNC func, const QVector<User>& users, HasWaves hasWaves);
    bool fetchPerUserLists(CHECKFUNC func, const QVector<XUserFileRecord>& users);
    bool isStored(const QString& checktime);
    bool fail(DownloadFailure why);
    void leftOnMonitor(int files);
    void reportFileCount();

    dIdevaz2& m_link;
    const QString m_folder;
    const QString m_dataDir;
    const QString m_sn;
    const int m_model;
    std::unique_ptr<DbOperator> m_db;
    bool m_dbChecked = false;
    // The files of the stored measurements, by type and key; each wave
    // folder is listed once per run.
    QHash<int, QHash<QString, QStringList>> m_storedFiles;
    DownloadFailure m_failure = DownloadFailure::None;

    std::function<void(int)> m_fileCountListener;
    int m_announced = 0;
    int m_leftOnMonitor = 0;
    int m_refused = 0;
    int m_requests = 0;
    int m_fileCountTold = 0;
};
