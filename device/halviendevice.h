#pragma once

#include <QAtomicInt>
#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include "device/didevaz2.h"
#include "device/downloadfailure.h"

struct DeviceRecord;

// Held while a device enters its downloading state, and by the device
// manager while it checks or drops one device: the manager never pings or
// closes a monitor that is downloading.
extern QMutex deviceMutex;

// One connected monitor. Owns its transport and a worker thread, in which
// the object lives once its link is open and where its download runs.
//
// The manager's thread calls openLink, checkAlive and closeLink; any thread
// may call requestDownload, state and abortDownload. sn, displayName,
// versionText and modelCode are fixed once openLink has succeeded.
class halvienDevice : public QObject
{
    Q_OBJECT

public:
    enum State { Offline = 0, Online = 1, Downloading = 2 };

    explicit halvienDevice(QObject* parent = nullptr);
    // Ends the worker thread (after its download, if one runs) and releases
    // the link without talking to the monitor: closeLink comes first, unless
    // a disconnect must not reach the monitor (a second handle on a monitor
    // that is listed already would end the first one's session).
    ~halvienDevice() override;

    // Opens the monitor at path (the first one this process does not hold
    // when path is empty) and starts the worker thread: 1 on success, 0
    // when no monitor answered.
    int openLink(const QString& path = QString());
    // Why the last openLink failed.
    dIdevaz2::OpenFailure openFailure() const;
    // Sends the disconnect and releases the link: 0 and state Offline, or,
    // when that failed, the unchanged state.
    int closeLink();
    // Pings the monitor: the new state, Online or Offline.
    int checkAlive();
    // Starts the download into the data directory's download folder, in the
    // worker thread; ignored while one is asked for or runs. dataDir is read
    // by the caller, in the GUI thread, where the configuration lives.
    void requestDownload(const QString& dataDir);
    // Makes a running or queued download end soon with downloadEnd(false):
    // between files, and inside a file at the next report. One-way until
    // clearAbort(); thread-safe.
    void abortDownload();
    void clearAbort();
    // Ends the worker thread; a running download ends first. Called before
    // the link is closed from another thread on shutdown.
    void stopWorker();

    QByteArray deviceInfo() const;
    int state() const { return m_state.loadAcquire(); }
    QString sn() const { return m_sn; }
    QString displayName() const { return m_displayName; }
    QString versionText() const { return m_versionText; }
    int modelCode() const { return m_modelCode; }
    QString devicePath() const { return m_path; }
    // What the monitor announced, then the files the download fetches as
    // fileCountChanged tells them.
    int fileCount() const { return m_fileCount.loadAcquire(); }
    // The folder of the last download that did not complete, until the next
    // download starts: what the owner removes when a download was cut off
    // on shutdown.
    QString incompleteFolder() const;

    // Why a monitor with this information block must not be used (its
    // serial number names folders and files and goes into statements), or
    // empty when it may. Only letters, digits, '-' and '_' pass, and no
    // serial that begins like the download folders ("temp_", any case),
    // whose removal would take a stored monitor's folder with it. An empty
    // serial stands for "000000".
    static QString serialProblem(const QByteArray& info);
    static QString serialProblem(const DeviceRecord& record);

    // State 1 progress reports are passed on at most this often; a fast
    // link would otherwise flood the GUI thread with events it cannot show.
    static constexpr int kProgressIntervalMs = 40;

signals:
    void signalDownloadAllFile(QString dataDir);
    void startDownload(int fileCount);
    // How many files the running download fetches, once that differs from
    // what startDownload announced: the files it leaves on the monitor
    // because they are stored already are not among them. Exact (the files
    // requested) just before a complete download's downloadEnd.
    void fileCountChanged(int fileCount);
    void downloadProgress(int state, int byteHaveDownload, int totalByteToDownload);
    void downloadEnd(bool isComplete, QString path);
    // Sent just before downloadEnd(false, ...): why the download did not
    // complete (a DownloadFailure).
    void downloadFailed(int failure);

private slots:
    void downloadAllFile_SLOT(const QString& dataDir);
    void onTransportProgress(int state, int index, int total);

private:
    void setState(int state) { m_state.storeRelease(state); }

    dIdevaz2* m_transport = nullptr; // child: moves with the object
    QThread m_thread;
    QAtomicInt m_state {Offline};
    // Set from a request until its download has ended: the state says
    // Downloading only once the worker has begun.
    QAtomicInt m_downloadAsked {0};
    QAtomicInt m_fileCount {0};
    QString m_sn;
    QString m_displayName;
    QString m_versionText;
    QString m_path;
    int m_modelCode = -1;

    mutable QMutex m_folderMutex;
    QString m_incompleteFolder;

    QElapsedTimer m_progressClock;
};
