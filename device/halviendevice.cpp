/*
 * Drives one monitor's link and download. openLink opens the transport, takes serial number, name,
 * version and model from its information block, and moves the object with its transport into its
 * own worker thread. requestDownload emits signalDownloadAllFile, and the self-connection runs
 * downloadAllFile_SLOT in that thread. The slot clears and remakes the download folder, switches
 * to Downloading under deviceMutex, hands the transport to DeviceDownload, then reports failure,
 * end and any incomplete folder. State, the request flag and the file count are atomics read from
 * other threads; the incomplete folder has its own mutex.
 */
#include "device/halviendevice.h"

#include "app/base/privatefiles.h"
#include "device/devicedownload.h"
#include "device/devicefiles.h"
#include "device/didevaz2.h"
#include "model/records.h"

#include <QDebug>
#include <QMutexLocker>

// One mutex for all devices; the download slot holds it only while it checks and sets the state,
// never during the transfer itself.
QMutex deviceMutex;

halvienDevice::halvienDevice(QObject* parent)
    : QObject(parent)
    , m_transport(new dIdevaz2(this))
{
    // Transport progress goes through onTransportProgress, which thins out byte reports before
    // they reach the GUI.
    connect(m_transport, &dIdevaz2::downloadProgress, this, &halvienDevice::onTransportProgress);
    // Once the object lives in the worker thread, an emit from another thread is queued, so the
    // download runs there and not in the caller's thread.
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
        // quit only takes effect once control is back in the event loop, so wait blocks until a
        // running download slot has returned.
        m_thread.wait();
    }
}

QString halvienDevice::serialProblem(const QByteArray& info)
{
    // A block of the wrong size is refused before readRecord reads it as a DeviceRecord.
    if (info.size() != DeviceFiles::kDeviceRecordSize)
        return QStringLiteral("its information block has %1 bytes").arg(info.size());
    return serialProblem(readRecord<DeviceRecord>(info.constData()));
}

QString halvienDevice::serialProblem(const DeviceRecord& record)
{
    const QByteArray raw = DeviceFiles::serialField(record);
    // Every byte of the raw serial field is checked; the first one outside the allowed set ends
    // the check, and the message shows the field in hex.
    for (const char c : raw) {
        if (!DeviceFiles::isSerialCharacter(c)) {
            return QStringLiteral("its serial number (%1) holds characters other than letters, digits, '-' and '_'")
                .arg(QString::fromLatin1(raw.toHex(' ')));
        }
    }
    // The serial is lowered before the prefix test, so any casing of the prefix is caught.
    if (raw.toLower().startsWith(DeviceFiles::kDownloadFolderPrefix))
        return QStringLiteral("its serial number %1 would share a folder with a download folder")
            .arg(QString::fromLatin1(raw));
    return QString();
}

int halvienDevice::openLink(const QString& path)
{
    // The transport returns 0 on success; an empty path lets it pick the monitor itself.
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
    // An unusable serial leaves m_sn empty, so the name is the bare prefix.
    m_displayName = tr("Halvien_") + m_sn;
    m_versionText = DeviceFiles::versionText(record);

    // Once the thread runs, the object already lives in it, so a later open neither moves it again
    // nor restarts the thread.
    if (!m_thread.isRunning()) {
        m_thread.setObjectName(QStringLiteral("device ") + m_sn);
        // moveToThread takes children along, so the transport and its signals live in the worker
        // thread too.
        moveToThread(&m_thread);
        m_thread.start(QThread::InheritPriority);
    }
    setState(Online);
    return 1;
}

dIdevaz2::OpenFailure halvienDevice::openFailure() const
{
    return m_transport->openFailure();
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
    // The ping result overwrites any state, Downloading included.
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
    // Only state 1 reports are dropped, and only while fewer than kProgressIntervalMs have passed
    // since the last one passed on; the report with index reaching total always passes. Example:
    // reports at 0, 10 and 45 ms pass, drop and pass.
    if (state == 1 && index < total && m_progressClock.isValid()
        && m_progressClock.elapsed() < kProgressIntervalMs)
        return;
    // Restarted at each report passed on, so the interval counts from the last forwarded one; the
    // first report finds the clock invalid and passes.
    m_progressClock.start();
    emit downloadProgress(state, index, total);
}

void halvienDevice::downloadAllFile_SLOT(const QString& dataDir)
{
    {
        QMutexLocker lock(&m_folderMutex);
        // Cleared first, so during a run incompleteFolder() reports nothing.
        m_incompleteFolder.clear();
    }
    // An empty folder name becomes the DataFolder failure below.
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
            // Clearing the name turns a folder that cannot be made into the DataFolder failure as
            // well.
            folder.clear();
        }
    }
    if (folder.isEmpty())
        failure = DownloadFailure::DataFolder;

    bool complete = false;
    bool started = false;
    if (!folder.isEmpty()) {
        {
            // Checking the state and setting Downloading under deviceMutex keeps the manager,
            // which takes the same mutex to check or drop a device, from pinging or closing it in
            // between.
            QMutexLocker lock(&deviceMutex);
            // A monitor the manager has just dropped, or a download abandoned
            // before it began, does not start.
            started = state() == Online && m_transport->isOpen() && !m_transport->isAborted();
            if (started)
                setState(Downloading);
        }
        if (started) {
            const int count = m_transport->getFileCount();
            // Published before startDownload, so fileCount() already holds the announced number
            // when a listener reacts.
            m_fileCount.storeRelease(count);
            qDebug() << "get file count: " << count;
            if (count > 0) {
                emit startDownload(count);
                DeviceDownload download(*m_transport, folder, dataDir, m_sn, m_modelCode);
                // The listener runs inside download.run on this thread, updating the atomic before
                // the signal.
                download.setFileCountListener(count, [this](int files) {
                    m_fileCount.storeRelease(files);
                    emit fileCountChanged(files);
                });
                complete = download.run();
                failure = download.failure();
            } else {
                // A count of 0 or less starts nothing; an abort explains it before the count does.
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
        // Empty when no folder could be made, so the owner then has nothing to remove.
        m_incompleteFolder = folder;
    }
    // Only a run that set Downloading puts Online back; a run that never started leaves the state
    // as it found it.
    if (started)
        setState(Online);
    // Cleared before downloadEnd, so a receiver of downloadEnd can already request the next
    // download.
    m_downloadAsked.storeRelease(0);
    // The folder goes out on failure too; it is empty only when none was made.
    emit downloadEnd(complete, folder);
}
