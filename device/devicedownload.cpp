/*
 * Drives one download. run() writes dev.dat and fetches the user files and each supported type's
 * list, then only the wave files of records that are not already stored with all their files. It
 * stops at the first failure. fail() keeps the first DownloadFailure. fetch and fetchBulk count
 * requests and refusals, and reportFileCount combines these with the announced count and the files
 * left on the monitor into the number passed to the listener. The database is opened lazily on the
 * first isStored call, and each type's wave folder is listed once into m_storedFiles. Without a
 * listener nothing is reported.
 */
#include "device/devicedownload.h"

#include "app/base/privatefiles.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"
#include "device/didevaz2.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

DeviceDownload::DeviceDownload(dIdevaz2& link, const QString& folder, const QString& dataDir, const QString& sn,
                               int modelCode)
    : m_link(link)
    , m_folder(folder)
    , m_dataDir(dataDir)
    , m_sn(sn)
    , m_model(modelCode)
{
}

DeviceDownload::~DeviceDownload() = default;

void DeviceDownload::setFileCountListener(int announced, std::function<void(int)> listener)
{
    m_announced = announced;
    // The told count starts at the announced one, so the first report happens only when the count
    // moves away from it.
    m_fileCountTold = announced;
    m_fileCountListener = std::move(listener);
}

void DeviceDownload::reportFileCount()
{
    // Never below what has been requested: a monitor whose count is short
    // would otherwise show more files done than there are.
    const int count = std::max(m_announced - m_leftOnMonitor + m_refused, m_requests);
    // Example: announced 10, three stored files left and one refused request give max(10 - 3 + 1,
    // 5) = 8 after five requests. An unchanged count, or no listener, reports nothing.
    if (count == m_fileCountTold || !m_fileCountListener)
        return;
    m_fileCountTold = count;
    m_fileCountListener(count);
}

void DeviceDownload::leftOnMonitor(int files)
{
    // Zero or negative counts are ignored, so a list whose records are all new causes no report.
    if (files <= 0)
        return;
    m_leftOnMonitor += files;
    reportFileCount();
}

bool DeviceDownload::supports(CHECKFUNC func) const
{
    // The model code decides. Each fetch method returns true for an unsupported type, so run()
    // carries on to the next type.
    return CheckHelper::modelSupports(m_model, func);
}

bool DeviceDownload::fail(DownloadFailure why)
{
    // The first cause stands; what fails after it follows from it.
    if (m_failure == DownloadFailure::None)
        m_failure = why;
    // Always false, so callers can write "return fail(...)" to end their step as failed.
    return false;
}

bool DeviceDownload::aborted()
{
    // Checked before every request. Aborted becomes the failure only when no earlier cause was
    // recorded.
    if (!m_link.isAborted())
        return false;
    qDebug() << "download abandoned";
    fail(DownloadFailure::Aborted);
    return true;
}

bool DeviceDownload::fetch(const QString& deviceName, const QString& localPath, bool* present)
{
    if (aborted())
        return false;
    // The request is counted before the transfer, so the listener sees it even when the transfer
    // then fails.
    ++m_requests;
    reportFileCount();
    const int result = m_link.readFile(deviceName, localPath);
    // A positive result marks the file as present. Zero counts as a refused request yet still
    // succeeds. A negative result goes to transferFailed.
    if (present)
        *present = result > 0;
    if (result == 0) {
        // Not among the files the monitor counted, yet a file of the run.
        ++m_refused;
        reportFileCount();
    }
    // transferFailed always returns false, so a negative result ends the fetch as failed with its
    // cause recorded.
    return result >= 0 || transferFailed(deviceName, result);
}

bool DeviceDownload::transferFailed(const QString& deviceName, int result)
{
    qWarning().noquote() << "download of" << deviceName << "failed:" << result;
    switch (result) {
    case dIdevaz2::ErrNoSpace:
        return fail(DownloadFailure::DiskFull);
    case dIdevaz2::ErrLocalFile:
        return fail(DownloadFailure::DataFolder);
    case dIdevaz2::ErrAborted:
        return fail(DownloadFailure::Aborted);
    default:
        // Unknown error codes become Aborted when the link reports an abort, and Link otherwise.
        return fail(m_link.isAborted() ? DownloadFailure::Aborted : DownloadFailure::Link);
    }
}

bool DeviceDownload::fetchBulk(const QString& deviceName, const QString& localPath)
{
    if (aborted())
        return false;
    ++m_requests;
    reportFileCount();
    const int result = m_link.readFileBulk(deviceName, localPath, DeviceFiles::kSleepBulkBlocks);
    // Bulk transfers have no refused case: only a negative result fails, and presence is not
    // reported.
    return result >= 0 || transferFailed(deviceName, result);
}

bool DeviceDownload::makeFolder(CHECKFUNC func, QString* path)
{
    *path = m_folder + CheckHelper::waveFolder(func) + QLatin1Char('/');
    QString error;
    if (PrivateFiles::makePathInside(m_folder, CheckHelper::waveFolder(func), &error))
        return true;
    qWarning().noquote() << "cannot create the download folder" << *path << ":" << error;
    return fail(DownloadFailure::DataFolder);
}

template <typename R>
bool DeviceDownload::readFetchedList(const QString& path, QVector<R>& records)
{
    bool ok = false;
    // A missing, unreadable or oversized list gives ok false. An empty but readable file gives ok
    // true and no records.
    records = DeviceFiles::readList<R>(path, &ok);
    if (!ok) {
        qWarning().noquote() << "downloaded list cannot be read:" << path;
        return fail(DownloadFailure::MonitorFiles);
    }
    return true;
}

template <typename R>
bool DeviceDownload::fetchWaves(CHECKFUNC func, const QString& folder, const R& record)
{
    // A record whose date-time is not real has no wave files and fetches nothing. The loop stops
    // at the first file that fails.
    const QVector<DeviceFiles::WaveFile> files = DeviceFiles::waveFiles(func, record.dt);
    for (const DeviceFiles::WaveFile& file : files) {
        const bool ok = file.bulk ? fetchBulk(file.deviceName, folder + file.localName)
                                  : fetch(file.deviceName, folder + file.localName);
        if (!ok)
            return false;
    }
    return true;
}

bool DeviceDownload::isStored(const QString& checktime)
{
    // Decided once per run, so a database file created later in the run is not noticed.
    if (!m_dbChecked) {
        m_dbChecked = true;
        // Without a database nothing is stored; opening one here would
        // create the file, and a failed download must leave no trace.
        if (QFileInfo::exists(DbOperator::databaseFile()))
            m_db = std::make_unique<DbOperator>();
    }
    // Without a database every measurement counts as not stored.
    return m_db && m_db->checkExists(m_sn, checktime);
}

bool DeviceDownload::isStoredWithFiles(CHECKFUNC func, const QString& checktime,
                                       const QVector<DeviceFiles::WaveFile>& files)
{
    // A record without wave files is never treated as stored, so it stays wanted, and fetchWaves
    // then fetches nothing for it.
    if (files.isEmpty())
        return false;
    // The wave folder of a type is listed only the first time that type is asked for.
    const auto listed = m_storedFiles.constFind(int(func));
    if (listed == m_storedFiles.constEnd()) {
        m_storedFiles.insert(int(func),
                             DeviceFiles::measurementFilesByKey(DeviceFiles::waveFolder(m_dataDir, m_sn, func)));
    }
    // An unknown key gives an empty list, so any file missing from the stored folder makes the
    // record wanted.
    const QStringList present = m_storedFiles.value(int(func)).value(checktime);
    for (const DeviceFiles::WaveFile& file : files) {
        if (!present.contains(file.localName))
            return false;
    }
    // Files without a row are a deleted measurement's leftovers; the
    // download brings it back whole.
    return isStored(checktime);
}

template <typename R>
QVector<R> DeviceDownload::recordsToFetch(CHECKFUNC func, const QVector<R>& records)
{
    QVector<R> wanted;
    int left = 0;
    for (const R& record : records) {
        const QVector<DeviceFiles::WaveFile> files = DeviceFiles::waveFiles(func, record.dt);
        if (isStoredWithFiles(func, DeviceFiles::checkTime(record.dt), files))
            left += files.size();
        else
            wanted.append(record);
    }
    // Reported once per list, after every record has been decided.
    leftOnMonitor(left);
    return wanted;
}

bool DeviceDownload::fetchEcgType(CHECKFUNC func)
{
    if (!supports(func))
        return true;
    const QString list = local(CheckHelper::fileName(func));
    bool present = false;
    if (!fetch(CheckHelper::fileName(func), list, &present))
        return false;
    // A list the monitor did not have, or one that was not written, means nothing to fetch, and
    // that is not a failure.
    if (!present || !QFileInfo::exists(list))
        return true;
    QString folder;
    QVector<EcgRecord> records;
    if (!makeFolder(func, &folder) || !readFetchedList(list, records))
        return false;
    // Pelindra entries have the ECG layout.
    const QVector<EcgRecord> wanted = recordsToFetch(func, DeviceFiles::namedRecords(records, list));
    // The run stops at the first wave file that fails.
    for (const EcgRecord& record : wanted) {
        if (!fetchWaves(func, folder, record))
            return false;
    }
    return true;
}

bool DeviceDownload::fetchSleep()
{
    if (!supports(FUNC_SLM))
        return true;
    const QString name = CheckHelper::fileName(FUNC_SLM);
    const QString list = local(name);
    bool present = false;
    if (!fetch(name, list, &present))
        return false;
    // A sleep list the monitor did not have means no nights, which is not a failure.
    if (!present)
        return true;
    QString folder;
    QVector<SlmRecord> records;
    if (!makeFolder(FUNC_SLM, &folder) || !readFetchedList(list, records))
        return false;
    for (int i = 0; i < records.size(); ++i) {
        const SlmRecord& record = records.at(i);
        // Each night is checked on its own, so i still marks the last entry of the whole list even
        // when other nights are dropped for unreal date-times.
        if (DeviceFiles::namedRecords(QVector<SlmRecord> {record}, list).isEmpty())
            continue;
        // The monitor keeps the oximetry and ECG of its latest night only,
        // under fixed names: fetched for an earlier night they would file
        // that night's recording under the wrong date.
        const bool latest = i == records.size() - 1;
        // Earlier nights fetch only their non-bulk file, the one named after the check time. The
        // latest night also gets sleepOXI and sleepECG.
        const auto nightsOwn = [latest](const DeviceFiles::WaveFile& file) { return latest || !file.bulk; };
        const QVector<DeviceFiles::WaveFile> files = DeviceFiles::waveFiles(FUNC_SLM, record.dt);
        // Sleep nights are checked against the database only, not against the files. A stored
        // night's own files count as left: one for an earlier night, three for the latest.
        if (isStored(DeviceFiles::checkTime(record.dt))) {
            leftOnMonitor(int(std::count_if(files.cbegin(), files.cend(), nightsOwn)));
            continue;
        }
        for (const DeviceFiles::WaveFile& file : files) {
            if (!nightsOwn(file))
                continue;
            const bool ok = file.bulk ? fetchBulk(file.deviceName, folder + file.localName)
                                      : fetch(file.deviceName, folder + file.localName);
            if (!ok)
                return false;
        }
    }
    return true;
}

bool DeviceDownload::fetchListOnly(CHECKFUNC func)
{
    if (!supports(func))
        return true;
    // Only the list file is fetched for these types, with no waves. A refused list still succeeds.
    return fetch(CheckHelper::fileName(func), local(CheckHelper::fileName(func)));
}

template <typename R, typename User, typename HasWaves>
bool DeviceDownload::fetchPerUserWaves(CHECKFUNC func, const QVector<User>& users, HasWaves hasWaves)
{
    if (!supports(func))
        return true;
    QString folder;
    // The folder is made before any user is asked, so a failure to create it stops the type at
    // once.
    if (!makeFolder(func, &folder))
        return false;
    for (const User& user : users) {
        // For example, user 3 asks for "3" followed by the type's base name.
        const QString name = DeviceFiles::perUserListName(user.userNo, func);
        bool present = false;
        if (!fetch(name, local(name), &present))
            return false;
        if (!present)
            continue;
        QVector<R> records;
        if (!readFetchedList(local(name), records))
            return false;
        QVector<R> withWaves;
        // Records with unreal date-times are dropped first, then those hasWaves rejects, and
        // recordsToFetch removes the stored ones last.
        const QVector<R> named = DeviceFiles::namedRecords(records, local(name));
        std::copy_if(named.cbegin(), named.cend(), std::back_inserter(withWaves), hasWaves);
        const QVector<R> wanted = recordsToFetch(func, withWaves);
        for (const R& record : wanted) {
            if (!fetchWaves(func, folder, record))
                return false;
        }
    }
    return true;
}

bool DeviceDownload::fetchPerUserLists(CHECKFUNC func, const QVector<XUserFileRecord>& users)
{
    if (!supports(func))
        return true;
    for (const XUserFileRecord& user : users) {
        const QString name = DeviceFiles::perUserListName(user.userNo, func);
        if (!fetch(name, local(name)))
            return false;
    }
    return true;
}

bool DeviceDownload::run()
{
    // dev.dat is written from the link's information block before any transfer. A block that is
    // not 30 bytes, or a failed write, counts as a DataFolder failure.
    if (!DeviceFiles::writeDevDat(local(QStringLiteral("dev.dat")), m_link.deviceInfo()))
        return fail(DownloadFailure::DataFolder);
    const QString usr = local(QStringLiteral("usr.dat"));
    const QString xusr = local(QStringLiteral("xusr.dat"));
    // A user file the monitor refuses still succeeds. Read below, it then yields no users.
    if (!fetch(QStringLiteral("usr.dat"), usr) || !fetch(QStringLiteral("xusr.dat"), xusr))
        return false;

    // Each step returns true for unsupported types. The first false stops the run with its cause
    // already recorded.
    if (!fetchEcgType(FUNC_ECG) || !fetchEcgType(FUNC_PELINDRA) || !fetchSleep() || !fetchListOnly(FUNC_OXI)
        || !fetchListOnly(FUNC_TEMP))
        return false;

    // A missing user file means no users; the per-user lists then have no
    // owner to be asked for.
    const QVector<UserFileRecord> users = DeviceFiles::readList<UserFileRecord>(usr);
    const QVector<XUserFileRecord> xUsers = DeviceFiles::readList<XUserFileRecord>(xusr);
    const auto always = [](const DailyCheckRecord&) { return true; };
    // Without a voice recording the monitor keeps no waves for a spot check.
    const auto withVoice = [](const SpotCheckRecord& record) { return record.voice != 0; };
    // The final aborted() catches an abort that arrives after the last transfer, so an aborted run
    // never reports success.
    if (!fetchPerUserWaves<DailyCheckRecord>(FUNC_DAILY, users, always) || !fetchPerUserLists(FUNC_NIBP, xUsers)
        || !fetchPerUserLists(FUNC_PEDO, xUsers) || !fetchPerUserWaves<SpotCheckRecord>(FUNC_SPOT, xUsers, withVoice)
        || aborted())
        return false;
    // Now exact, whatever the monitor counted.
    m_announced = m_requests;
    // With the left and refused counts cleared, the count is exactly m_requests; for example, 23
    // requests are reported as 23.
    m_leftOnMonitor = 0;
    m_refused = 0;
    reportFileCount();
    return true;
}
