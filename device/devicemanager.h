#pragma once

#include <QAtomicInt>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>

#include "device/didevaz2.h"

class halvienDevice;

// Keeps the list of connected monitors: every scan drops the ones that no
// longer answer and opens the ones that appeared. Lives in a thread of its
// own (the sync dialog's); scans run only there, one after the other.
//
// Monitors are found by enumeration. A scan opens only the device paths
// this process does not hold, each at most once: a listed monitor is never
// opened or probed again, and a dead or unknown one costs one attempt per
// scan. Only the models of modelName() with a serial number that can name a
// folder are listed.
class deviceManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxDevices = 10;

    // Why an attached monitor is not listed.
    enum Refusal {
        UnknownModel = 1,
        UnusableSerial = 2,
        NoAccess = 3,            // its device node may not be opened, and the udev rule is missing
        NoAccessDespiteRule = 4, // the same with the rule installed
        InUse = 5,               // the system keeps it for another program
    };
    static constexpr int kRecheckDelayMs = 100;

    explicit deviceManager(QObject* parent = nullptr);
    // Closes what closeAll has not (the manager's thread has ended by now).
    ~deviceManager() override;

    // "Halvien Orb", "Halvien Tal", "Halvien Mira", translated; empty for
    // any other model code (DeviceModels).
    static QString modelName(int modelCode);
    static bool isKnownModel(int modelCode);

    // Any thread: queues a scan to the manager's thread. Requests made while
    // one is still queued are merged into it, so a slow scan never leaves a
    // backlog behind.
    void requestScan();

    // Any thread: starts the download of a listed device. False when there
    // is no such device. dataDir comes from the caller's (GUI) thread.
    bool downloadDevice(int index, const QString& dataDir);
    bool downloadDevice(const QString& sn, const QString& dataDir);

    // Runs f with the listed devices; the pointers stay valid while f runs.
    // Any thread. f must not call back into the manager.
    template <typename F>
    void withDevices(F f) const
    {
        QMutexLocker lock(&m_listMutex);
        f(static_cast<const QList<halvienDevice*>&>(m_devices));
    }
    int deviceCount() const;

    // From the owner's thread, before the manager's thread ends: stops the
    // scans, abandons running downloads and empties the list in the
    // manager's thread, and waits for that.
    void shutdown();
    // Closes and deletes every device. Runs in the manager's thread (or in
    // any thread once that has ended). A download cut off here loses its
    // folder; no scan runs afterwards.
    void closeAll();

public slots:
    void onRefreshDevice_SLOT();

signals:
    void hasNewConnect(QList<halvienDevice*> devices);
    void deviceDownloadEnd(QString path);
    // The reasons (Refusal) for the monitors that are attached but not
    // listed, each once; empty when there are none. Sent when they change.
    void refusedChanged(QList<int> reasons);

private slots:
    void onDeviceDownloadEnd(bool isComplete, QString path);

private:
    void runRequestedScan();
    bool dropDeadDevices();
    bool openNewDevices();
    void refuse(const QString& path, Refusal refusal, const QString& reason);
    void refuseUnopened(const QString& path, dIdevaz2::OpenFailure failure);
    void forgetRefusal(const QString& path);
    void reportRefusals();
    bool isListed(const QString& sn) const;
    static void removeDownloadFolder(const QString& path);

    // Only the manager's thread changes the list, under m_listMutex; other
    // threads read it under the same lock.
    QList<halvienDevice*> m_devices;
    mutable QMutex m_listMutex;
    QAtomicInt m_scanQueued {0};
    QAtomicInt m_closed {0};
    // Second paths of a listed monitor (path -> its serial number), left
    // alone while it stays listed.
    QHash<QString, QString> m_aliasPaths;
    // Paths refused already, with the reason: logged once, not every scan.
    QHash<QString, QString> m_refusedPaths;
    QHash<QString, int> m_refusals;   // path -> Refusal
    QList<int> m_reportedRefusals;    // what refusedChanged said last
};
