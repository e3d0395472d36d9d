#include "device/halviendevice.h"

#include "app/base/privatefiles.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"
#include "device/didevaz2.h"
#include "model/records.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <memory>

QMutex deviceMutex;

// One run of the download: the files of every supported type, in the order
// the monitor expects them, into one folder.
class halvienDevice::Download
{
public:
    Download(dIdevaz2& link, const QString& folder, const QString& sn, int modelCode)
        : m_link(link)
        , m_folder(folder)
        , m_sn(sn)
        , m_model(modelCode)
    {
    }

    bool run();
    // Why run() returned false.
    DownloadFailure failure() const { return m_failure; }

private:
    bool supports(CHECKFUNC func) const { return CheckHelper::modelSupports(m_model, func); }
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
    bool fetchDaily(const QVector<UserFileRecord>& users);
    bool fetchPerUserLists(CHECKFUNC func, const QVector<XUserFileRecord>& users);
    bool fetchSpot(const QVector<XUserFileRecord>& users);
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

bool halvienDevice::Download::fail(DownloadFailure why)
{
    // The first cause stands; what fails after it follows from it.
    if (m_failure == DownloadFailure::None)
        m_failure = why;
    return false;
}

bool halvienDevice::Download::aborted()
{
    if (!m_link.isAborted())
        return false;
    qDebug() << "download abandoned";
    fail(DownloadFailure::Aborted);
    return true;
}

bool halvienDevice::Download::fetch(const QString& deviceName, const QString& localPath, bool* present)
{
    if (aborted())
        return false;
    const int result = m_link.readFile(deviceName, localPath);
    if (present)
        *present = result > 0;
    return result >= 0 || transferFailed(deviceName, result);
}

bool halvienDevice::Download::transferFailed(const QString& deviceName, int result)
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
        return fail(m_link.isAborted() ? DownloadFailure::Aborted : DownloadFailure::Link);
    }
}

bool halvienDevice::Download::fetchBulk(const QString& deviceName, const QString& localPath)
{
    if (aborted())
        return false;
    const int result = m_link.readFileBulk(deviceName, localPath, DeviceFiles::kSleepBulkBlocks);
    return result >= 0 || transferFailed(deviceName, result);
}

bool halvienDevice::Download::makeFolder(CHECKFUNC func, QString* path)
{
    *path = m_folder + CheckHelper::waveFolder(func) + QLatin1Char('/');
    QString error;
    if (PrivateFiles::makePathInside(m_folder, CheckHelper::waveFolder(func), &error))
        return true;
    qWarning().noquote() << "cannot create the download folder" << *path << ":" << error;
    return fail(DownloadFailure::DataFolder);
}

template <typename R>
bool halvienDevice::Download::readFetchedList(const QString& path, QVector<R>& records)
{
    bool ok = false;
    records = DeviceFiles::readList<R>(path, &ok);
    if (!ok) {
        qWarning().noquote() << "downloaded list cannot be read:" << path;
        return fail(DownloadFailure::MonitorFiles);
    }
    return true;
}

template <typename R>
bool halvienDevice::Download::fetchWaves(CHECKFUNC func, const QString& folder, const R& record)
{
    const QVector<DeviceFiles::WaveFile> files = DeviceFiles::waveFiles(func, record.dt);
    for (const DeviceFiles::WaveFile& file : files) {
        const bool ok = file.bulk ? fetchBulk(file.deviceName, folder + file.localName)
                                  : fetch(file.deviceName, folder + file.localName);
        if (!ok)
            return false;
    }
    return true;
}

bool halvienDevice::Download::fetchEcgType(CHECKFUNC func)
{
    if (!supports(func))
        return true;
    const QString list = local(CheckHelper::fileName(func));
    bool present = false;
    if (!fetch(CheckHelper::fileName(func), list, &present))
        return false;
    if (!present || !QFileInfo::exists(list))
        return true;
    QString folder;
    QVector<EcgRecord> records;
    if (!makeFolder(func, &folder) || !readFetchedList(list, records))
        return false;
    // Pelindra entries have the ECG layout.
    const QVector<EcgRecord> named = DeviceFiles::namedRecords(records, list);
    for (const EcgRecord& record : named) {
        if (!fetchWaves(func, folder, record))
            return false;
    }
    return true;
}

bool halvienDevice::Download::nightIsStored(const QString& checktime)
{
    if (!m_dbChecked) {
        m_dbChecked = true;
        // Without a database nothing is stored; opening one here would
        // create the file, and a failed download must leave no trace.
        if (QFileInfo::exists(DbOperator::databaseFile()))
            m_db = std::make_unique<DbOperator>();
    }
    return m_db && m_db->checkExists(m_sn, checktime);
}

bool halvienDevice::Download::fetchSleep()
{
    if (!supports(FUNC_SLM))
        return true;
    const QString name = CheckHelper::fileName(FUNC_SLM);
    const QString list = local(name);
    bool present = false;
    if (!fetch(name, list, &present))
        return false;
    if (!present)
        return true;
    QString folder;
    QVector<SlmRecord> records;
    if (!makeFolder(FUNC_SLM, &folder) || !readFetchedList(list, records))
        return false;
    for (int i = 0; i < records.size(); ++i) {
        const SlmRecord& record = records.at(i);
        if (DeviceFiles::namedRecords(QVector<SlmRecord> {record}, list).isEmpty())
            continue;
        const QString checktime = DeviceFiles::checkTime(record.dt);
        if (nightIsStored(checktime))
            continue;
        // The monitor keeps the oximetry and ECG of its latest night only,
        // under fixed names: fetched for an earlier night they would file
        // that night's recording under the wrong date.
        const bool latest = i == records.size() - 1;
        const QVector<DeviceFiles::WaveFile> files = DeviceFiles::waveFiles(FUNC_SLM, record.dt);
        for (const DeviceFiles::WaveFile& file : files) {
            if (file.bulk && !latest)
                continue;
            const bool ok = file.bulk ? fetchBulk(file.deviceName, folder + file.localName)
                                      : fetch(file.deviceName, folder + file.localName);
            if (!ok)
                return false;
        }
    }
    return true;
}

bool halvienDevice::Download::fetchListOnly(CHECKFUNC func)
{
    if (!supports(func))
        return true;
    return fetch(CheckHelper::fileName(func), local(CheckHelper::fileName(func)));
}

bool halvienDevice::Download::fetchDaily(const QVector<UserFileRecord>& users)
{
    if (!supports(FUNC_DAILY))
        return true;
    QString folder;
    if (!makeFolder(FUNC_DAILY, &folder))
        return false;
    for (const UserFileRecord& user : users) {
        const QString name = DeviceFiles::perUserListName(user.userNo, FUNC_DAILY);
        bool present = false;
        if (!fetch(name, local(name), &present))
            return false;
        if (!present)
            continue;
        QVector<DailyCheckRecord> records;
        if (!readFetchedList(local(name), records))
            return false;
        const QVector<DailyCheckRecord> named = DeviceFiles::namedRecords(records, local(name));
        for (const DailyCheckRecord& record : named) {
            if (!fetchWaves(FUNC_DAILY, folder, record))
                return false;
        }
    }
    return true;
}

bool halvienDevice::Download::fetchPerUserLists(CHECKFUNC func, const QVector<XUserFileRecord>& users)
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

bool halvienDevice::Download::fetchSpot(const QVector<XUserFileRecord>& users)
{
    if (!supports(FUNC_SPOT))
        return true;
    QString folder;
    if (!makeFolder(FUNC_SPOT, &folder))
        return false;
    for (const XUserFileRecord& user : users) {
        const QString name = DeviceFiles::perUserListName(user.userNo, FUNC_SPOT);
        bool present = false;
        if (!fetch(name, local(name), &present))
            return false;
        if (!present)
            continue;
        QVector<SpotCheckRecord> records;
        if (!readFetchedList(local(name), records))
            return false;
        const QVector<SpotCheckRecord> named = DeviceFiles::namedRecords(records, local(name));
        for (const SpotCheckRecord& record : named) {
            // Without a voice recording the monitor keeps no waves for it.
            if (record.voice != 0 && !fetchWaves(FUNC_SPOT, folder, record))
                return false;
        }
    }
    return true;
}

bool halvienDevice::Download::run()
{
    if (!DeviceFiles::writeDevDat(local(QStringLiteral("dev.dat")), m_link.deviceInfo()))
        return fail(DownloadFailure::DataFolder);
    const QString usr = local(QStringLiteral("usr.dat"));
    const QString xusr = local(QStringLiteral("xusr.dat"));
    if (!fetch(QStringLiteral("usr.dat"), usr) || !fetch(QStringLiteral("xusr.dat"), xusr))
        return false;

    if (!fetchEcgType(FUNC_ECG) || !fetchEcgType(FUNC_PELINDRA) || !fetchSleep() || !fetchListOnly(FUNC_OXI)
        || !fetchListOnly(FUNC_TEMP))
        return false;

    // A missing user file means no users; the per-user lists then have no
    // owner to be asked for.
    const QVector<UserFileRecord> users = DeviceFiles::readList<UserFileRecord>(usr);
    const QVector<XUserFileRecord> xUsers = DeviceFiles::readList<XUserFileRecord>(xusr);
    return fetchDaily(users) && fetchPerUserLists(FUNC_NIBP, xUsers) && fetchPerUserLists(FUNC_PEDO, xUsers)
        && fetchSpot(xUsers) && !aborted();
}

// ---------------------------------------------------------------------------

halvienDevice::halvienDevice(QObject* parent)
    : QObject(parent)
    , m_transport(new dIdevaz2(this))
{
    connect(m_transport, &dIdevaz2::downloadProgress, this, &halvienDevice::onTransportProgress);
    connect(this, &halvienDevice::signalDownloadAllFile, this, &halvienDevice::downloadAllFile_SLOT);
}

halvienDevice::~halvienDevice()
{
    stopWorker();
}

void halvienDevice::stopWorker()
{
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    }
}

QString halvienDevice::serialProblem(const QByteArray& info)
{
    if (info.size() != DeviceFiles::kDeviceRecordSize)
        return QStringLiteral("its information block has %1 bytes").arg(info.size());
    return serialProblem(readRecord<DeviceRecord>(info.constData()));
}

QString halvienDevice::serialProblem(const DeviceRecord& record)
{
    const QByteArray raw = DeviceFiles::serialField(record);
    for (const char c : raw) {
        if (!DeviceFiles::isSerialCharacter(c)) {
            return QStringLiteral("its serial number (%1) holds characters other than letters, digits, '-' and '_'")
                .arg(QString::fromLatin1(raw.toHex(' ')));
        }
    }
    if (raw.toLower().startsWith(DeviceFiles::kDownloadFolderPrefix))
        return QStringLiteral("its serial number %1 would share a folder with a download folder")
            .arg(QString::fromLatin1(raw));
    return QString();
}

int halvienDevice::openLink(const QString& path)
{
    const int result = path.isEmpty() ? m_transport->openDevice() : m_transport->openDevicePath(path);
    if (result != 0) {
        setState(Offline);
        return 0;
    }
    const QByteArray info = m_transport->deviceInfo();
    const DeviceRecord record = readRecord<DeviceRecord>(info.constData());
    m_path = m_transport->devicePath();
    m_modelCode = record.hwMajor;
    // A serial number that cannot name a folder is refused by the manager;
    // it is not made into one here.
    m_sn = serialProblem(record).isEmpty() ? DeviceFiles::serialNumber(record) : QString();
    m_displayName = tr("Halvien_") + m_sn;
    m_versionText = DeviceFiles::versionText(record);

    if (!m_thread.isRunning()) {
        m_thread.setObjectName(QStringLiteral("device ") + m_sn);
        moveToThread(&m_thread);
        m_thread.start(QThread::InheritPriority);
    }
    setState(Online);
    return 1;
}

int halvienDevice::closeLink()
{
    const int result = m_transport->closeDevice();
    if (result != 0) {
        setState(Offline);
        return 0;
    }
    return state();
}

int halvienDevice::checkAlive()
{
    setState(m_transport->ping() == 0 ? Online : Offline);
    return state();
}

void halvienDevice::requestDownload(const QString& dataDir)
{
    // Also refused between the request and the start of its run, while the
    // state does not say Downloading yet: a second run would clear the first
    // one's folder while that is imported.
    if (m_downloadAsked.testAndSetOrdered(0, 1))
        emit signalDownloadAllFile(dataDir);
}

void halvienDevice::abortDownload()
{
    m_transport->abort();
}

void halvienDevice::clearAbort()
{
    m_transport->clearAbort();
}

QByteArray halvienDevice::deviceInfo() const
{
    return m_transport->deviceInfo();
}

QString halvienDevice::incompleteFolder() const
{
    QMutexLocker lock(&m_folderMutex);
    return m_incompleteFolder;
}

void halvienDevice::onTransportProgress(int state, int index, int total)
{
    if (state == 1 && index < total && m_progressClock.isValid()
        && m_progressClock.elapsed() < kProgressIntervalMs)
        return;
    m_progressClock.start();
    emit downloadProgress(state, index, total);
}

void halvienDevice::downloadAllFile_SLOT(const QString& dataDir)
{
    {
        QMutexLocker lock(&m_folderMutex);
        m_incompleteFolder.clear();
    }
    QString folder = DeviceFiles::downloadFolder(dataDir, m_sn);
    DownloadFailure failure = DownloadFailure::None;
    if (!folder.isEmpty()) {
        // Whatever an earlier run left behind (the program was killed) must
        // not be imported as if this monitor had sent it. What is there is
        // removed without following links, and the folder is made anew, so
        // the download writes into a folder of the user's own and nowhere
        // else.
        QString error;
        if (!PrivateFiles::removeTree(folder, &error))
            qWarning().noquote() << "cannot clear the old download folder" << folder << ":" << error;
        if (!PrivateFiles::makeFreshDir(folder, &error)) {
            qWarning().noquote() << "cannot create the download folder" << folder << ":" << error;
            folder.clear();
        }
    }
    if (folder.isEmpty())
        failure = DownloadFailure::DataFolder;

    bool complete = false;
    bool started = false;
    if (!folder.isEmpty()) {
        {
            QMutexLocker lock(&deviceMutex);
            // A monitor the manager has just dropped, or a download abandoned
            // before it began, does not start.
            started = state() == Online && m_transport->isOpen() && !m_transport->isAborted();
            if (started)
                setState(Downloading);
        }
        if (started) {
            const int count = m_transport->getFileCount();
            m_fileCount.storeRelease(count);
            qDebug() << "get file count: " << count;
            if (count > 0) {
                emit startDownload(count);
                Download download(*m_transport, folder, m_sn, m_modelCode);
                complete = download.run();
                failure = download.failure();
            } else {
                failure = m_transport->isAborted() ? DownloadFailure::Aborted : DownloadFailure::FileCount;
            }
        } else {
            failure = m_transport->isAborted() ? DownloadFailure::Aborted : DownloadFailure::Link;
        }
    }

    qDebug().noquote() << m_displayName << ":" << "downloadEnd" << complete;
    if (!complete)
        emit downloadFailed(int(failure == DownloadFailure::None ? DownloadFailure::Link : failure));
    if (!complete) {
        QMutexLocker lock(&m_folderMutex);
        m_incompleteFolder = folder;
    }
    if (started)
        setState(Online);
    m_downloadAsked.storeRelease(0);
    emit downloadEnd(complete, folder);
}
