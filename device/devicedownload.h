#pragma once

#include "catalogue/checkfunc.h"
#include "device/downloadfailure.h"
#include "model/records.h"

#include <QString>
#include <QVector>

#include <memory>

class DbOperator;
class dIdevaz2;

// One run of the download: the files of every supported type, in the order
// the monitor expects them, into one folder.
class DeviceDownload
{
public:
    // Into folder (the download folder, with its trailing "/"), for the
    // monitor with this serial number and model code.
    DeviceDownload(dIdevaz2& link, const QString& folder, const QString& sn, int modelCode);
    ~DeviceDownload();

    bool run();
    // Why run() returned false.
    DownloadFailure failure() const { return m_failure; }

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

    bool fetchEcgType(CHECKFUNC func);
    bool fetchSleep();
    bool fetchListOnly(CHECKFUNC func);
    // The per-user lists of a type and the waves of their records (Daily
    // Check for the usr.dat users, Spot Check for the xusr.dat patients);
    // hasWaves(record) tells whether the monitor keeps waves for a record.
    template <typename R, typename User, typename HasWaves>
    bool fetchPerUserWaves(CHECKFUNC func, const QVector<User>& users, HasWaves hasWaves);
    bool fetchPerUserLists(CHECKFUNC func, const QVector<XUserFileRecord>& users);
    bool nightIsStored(const QString& checktime);
    bool fail(DownloadFailure why);

    dIdevaz2& m_link;
    const QString m_folder;
    const QString m_sn;
    const int m_model;
    std::unique_ptr<DbOperator> m_db;
    bool m_dbChecked = false;
    DownloadFailure m_failure = DownloadFailure::None;
};
