/*
 * Keeps the list of connected monitors up to date. Each scan drops devices that stopped answering
 * and opens paths not seen before. Paths that cannot be used are recorded as refusals, and the set
 * of refusal kinds is reported only when it changes. m_listMutex guards m_devices, because other
 * threads call the count and download methods and read the list copies that hasNewConnect carries.
 * m_closed stops further scans once shutdown, closeAll or the destructor has begun. Completed
 * downloads are passed on; an incomplete download's folder is removed first.
 */
#include "device/devicemanager.h"

#include "app/base/privatefiles.h"
#include "catalogue/devicemodels.h"
#include "device/devicefiles.h"
#include "device/didevaz2.h"
#include "device/halviendevice.h"
#include "device/udevrule.h"

#include <QDebug>
#include <QDir>
#include <QSet>
#include <QThread>

#include <algorithm>

deviceManager::deviceManager(QObject* parent)
    : QObject(parent)
{
    // hasNewConnect and refusedChanged cross threads.
    qRegisterMetaType<QList<halvienDevice*>>("QList<halvienDevice*>");
    qRegisterMetaType<QList<int>>("QList<int>");
}

deviceManager::~deviceManager()
{
    // Set before closeAll so that no scan queued meanwhile can open new devices.
    m_closed.storeRelease(1);
    closeAll();
}

QString deviceManager::modelName(int modelCode)
{
    return DeviceModels::name(modelCode);
}

bool deviceManager::isKnownModel(int modelCode)
{
    return DeviceModels::isKnown(modelCode);
}

void deviceManager::requestScan()
{
    if (m_closed.loadAcquire())
        return;
    // Only the first request sets the flag and queues a call; later requests fold into that
    // pending scan.
    if (m_scanQueued.testAndSetOrdered(0, 1))
        QMetaObject::invokeMethod(this, &deviceManager::runRequestedScan, Qt::QueuedConnection);
}

void deviceManager::runRequestedScan()
{
    // Cleared before scanning, so a request made during this scan queues one more.
    m_scanQueued.storeRelease(0);
    onRefreshDevice_SLOT();
}

int deviceManager::deviceCount() const
{
    QMutexLocker lock(&m_listMutex);
    return m_devices.size();
}

bool deviceManager::downloadDevice(int index, const QString& dataDir)
{
    QMutexLocker lock(&m_listMutex);
    if (index < 0 || index >= m_devices.size())
        return false;
    // The download is requested while the lock is held, so the device cannot be removed from the
    // list in between.
    m_devices.at(index)->requestDownload(dataDir);
    return true;
}

bool deviceManager::downloadDevice(const QString& sn, const QString& dataDir)
{
    QMutexLocker lock(&m_listMutex);
    for (halvienDevice* device : qAsConst(m_devices)) {
        if (device->sn() == sn) {
            device->requestDownload(dataDir);
            return true;
        }
    }
    return false;
}

bool deviceManager::isListed(const QString& sn) const
{
    // Reads m_devices without m_listMutex; openNewDevices uses it to match a serial number against
    // the listed devices.
    for (const halvienDevice* device : m_devices) {
        if (device->sn() == sn)
            return true;
    }
    return false;
}

void deviceManager::onRefreshDevice_SLOT()
{
    if (m_closed.loadAcquire())
        return;
    bool changed = dropDeadDevices();
    // openNewDevices is called before the ||, so it runs even when dropping already changed the
    // list.
    changed = openNewDevices() || changed;
    if (changed) {
        // The copy is taken under the lock and emitted outside it, so receivers on other threads
        // get a list that no later change touches.
        QList<halvienDevice*> copy;
        {
            QMutexLocker lock(&m_listMutex);
            copy = m_devices;
        }
        emit hasNewConnect(copy);
    }
}

bool deviceManager::dropDeadDevices()
{
    bool changed = false;
    // i advances only past a kept device; after removeAt the next device has moved into slot i.
    for (int i = 0; i < m_devices.size();) {
        halvienDevice* device = m_devices.at(i);
        bool gone = false;
        {
            QMutexLocker lock(&deviceMutex);
            // A downloading device is never dropped; any other device must fail two checks
            // kRecheckDelayMs apart before it is closed.
            if (device->state() != halvienDevice::Downloading && device->checkAlive() != halvienDevice::Online) {
                // No event processing while waiting: a queued scan or
                // closeAll must not run in the middle of this one.
                QThread::msleep(kRecheckDelayMs);
                if (device->checkAlive() != halvienDevice::Online) {
                    device->closeLink();
                    gone = true;
                }
            }
        }
        if (!gone) {
            ++i;
            continue;
        }
        {
            QMutexLocker lock(&m_listMutex);
            m_devices.removeAt(i);
        }
        qDebug().noquote() << "delete Device:" << device->displayName();
        // Alias paths of this monitor are erased too, so the next scan can open one of them as the
        // monitor's new path.
        for (auto it = m_aliasPaths.begin(); it != m_aliasPaths.end();) {
            if (it.value() == device->sn())
                it = m_aliasPaths.erase(it);
            else
                ++it;
        }
        delete device;
        changed = true;
    }
    return changed;
}

void deviceManager::refuse(const QString& path, Refusal refusal, const QString& reason)
{
    // value() is empty for an unknown path, so the first reason, and each later change of reason,
    // is logged once rather than at every scan.
    if (m_refusedPaths.value(path) != reason)
        qWarning().noquote() << "monitor at" << path << "not listed:" << reason;
    m_refusedPaths.insert(path, reason);
    m_refusals.insert(path, refusal);
}

void deviceManager::forgetRefusal(const QString& path)
{
    m_refusedPaths.remove(path);
    m_refusals.remove(path);
}

void deviceManager::refuseUnopened(const QString& path, dIdevaz2::OpenFailure failure)
{
    switch (failure) {
    case dIdevaz2::OpenFailure::NoAccess:
        if (UdevRule::isInstalled())
            refuse(path, NoAccessDespiteRule, QStringLiteral("no right to open it, although the udev rule is installed"));
        else
            refuse(path, NoAccess, QStringLiteral("no right to open it: the udev rule %1 is not installed")
                                       .arg(UdevRule::fileName()));
        break;
    case dIdevaz2::OpenFailure::InUse:
        refuse(path, InUse, QStringLiteral("another program holds it"));
        break;
    // Any other failure clears the path's earlier refusal, so it no longer counts in the report.
    default:
        // A monitor that does not answer or has just gone is tried again at
        // the next scan, as always.
        forgetRefusal(path);
        break;
    }
}

void deviceManager::reportRefusals()
{
    QList<int> reasons;
    // Distinct refusal kinds, sorted: two paths InUse and one NoAccess give a two-entry list, and
    // the signal fires only when that list differs from the last one sent.
    for (const int refusal : qAsConst(m_refusals)) {
        if (!reasons.contains(refusal))
            reasons.append(refusal);
    }
    std::sort(reasons.begin(), reasons.end());
    if (reasons == m_reportedRefusals)
        return;
    m_reportedRefusals = reasons;
    emit refusedChanged(reasons);
}

bool deviceManager::openNewDevices()
{
    const QStringList paths = dIdevaz2::enumeratePaths();
    const QSet<QString> present(paths.cbegin(), paths.cend());
    // Forget paths that went away: a monitor plugged in there later is new.
    for (auto it = m_aliasPaths.begin(); it != m_aliasPaths.end();)
        it = present.contains(it.key()) ? std::next(it) : m_aliasPaths.erase(it);
    for (auto it = m_refusedPaths.begin(); it != m_refusedPaths.end();)
        it = present.contains(it.key()) ? std::next(it) : m_refusedPaths.erase(it);
    for (auto it = m_refusals.begin(); it != m_refusals.end();)
        it = present.contains(it.key()) ? std::next(it) : m_refusals.erase(it);

    bool changed = false;
    const QStringList held = dIdevaz2::heldPaths();
    for (const QString& path : paths) {
        // At kMaxDevices, or once closing has begun, the remaining paths are not opened in this
        // scan, and the refusals are still reported below.
        if (m_devices.size() >= kMaxDevices || m_closed.loadAcquire())
            break;
        // Paths held open elsewhere and known aliases of a listed monitor are skipped before any
        // open is tried.
        if (held.contains(path) || m_aliasPaths.contains(path))
            continue;
        auto* device = new halvienDevice;
        if (!device->openLink(path)) {
            refuseUnopened(path, device->openFailure());
            delete device;
            continue;
        }
        QString reason;
        // UnknownModel applies only when the model test fails; for a known model the reason comes
        // from the serial check and, when non-empty, counts as UnusableSerial.
        Refusal refusal = UnknownModel;
        if (!isKnownModel(device->modelCode())) {
            reason = QStringLiteral("model code %1 is not a monitor this program reads").arg(device->modelCode());
        } else {
            reason = halvienDevice::serialProblem(device->deviceInfo());
            refusal = UnusableSerial;
        }
        if (!reason.isEmpty()) {
            refuse(path, refusal, reason);
            device->closeLink();
            delete device;
            continue;
        }
        if (isListed(device->sn())) {
            // The same monitor through a second path: a disconnect sent here
            // would end the session of the listed one.
            qWarning().noquote() << "monitor at" << path << "is" << device->displayName()
                                 << "again, listed already; left alone";
            m_aliasPaths.insert(path, device->sn());
            delete device;
            continue;
        }
        // A path that opens as a usable monitor loses any refusal recorded for it earlier.
        forgetRefusal(path);
        connect(device, &halvienDevice::downloadEnd, this, &deviceManager::onDeviceDownloadEnd);
        {
            QMutexLocker lock(&m_listMutex);
            m_devices.append(device);
        }
        qDebug().noquote() << "new Device:" << device->displayName();
        changed = true;
    }
    reportRefusals();
    return changed;
}

void deviceManager::removeDownloadFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    const QDir dir(path);
    // Only the download folders the devices make are ever removed here.
    if (!DeviceFiles::isDownloadFolderName(dir.dirName())) {
        qWarning().noquote() << "not a download folder, left alone:" << path;
        return;
    }
    QString error;
    if (!PrivateFiles::removeTree(path, &error))
        qWarning().noquote() << "cannot remove the download folder" << path << ":" << error;
}

void deviceManager::onDeviceDownloadEnd(bool isComplete, QString path)
{
    if (!isComplete) {
        removeDownloadFolder(path);
        // An incomplete download is reported with an empty path, after its folder has been
        // removed.
        path.clear();
    }
    emit deviceDownloadEnd(path);
}

void deviceManager::shutdown()
{
    m_closed.storeRelease(1);
    {
        // Running downloads (and a ping in a scan) give up at their next
        // report, so the wait below is short.
        QMutexLocker lock(&m_listMutex);
        // Run under the list lock from the calling thread, before closeAll takes the list.
        for (halvienDevice* device : qAsConst(m_devices))
            device->abortDownload();
    }
    QThread* own = thread();
    // closeAll must run on the manager's own thread. From another thread, with that thread
    // running, this call blocks until closeAll is done.
    if (own && own != QThread::currentThread() && own->isRunning())
        QMetaObject::invokeMethod(this, &deviceManager::closeAll, Qt::BlockingQueuedConnection);
    else
        closeAll();
}

void deviceManager::closeAll()
{
    m_closed.storeRelease(1);
    QList<halvienDevice*> devices;
    {
        QMutexLocker lock(&m_listMutex);
        // The list is emptied under the lock and the devices are closed outside it, so callers on
        // other threads see an empty list at once.
        devices.swap(m_devices);
    }
    for (halvienDevice* device : qAsConst(devices)) {
        // Per device the order is: abort, wait for the worker, remove an unfinished folder, clear
        // the abort, close the link, then delete.
        device->abortDownload();
        // The worker must be idle before this thread talks to the link.
        device->stopWorker();
        removeDownloadFolder(device->incompleteFolder());
        device->clearAbort();
        device->closeLink();
        delete device;
    }
    // Refusals are kept; only the alias paths, which belonged to listed devices, are cleared.
    m_aliasPaths.clear();
}
