#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

class QLockFile;

// Keeps every other copy of the program off the data folders this process
// uses: two copies writing one database and one set of wave folders would
// spoil each other's downloads and deletions, whatever path or user started
// them. The lock is the operating system's on a file in the data folder
// (".halvien-orb-browser.lock", 0600), so it ends with the process, a crash
// included; nothing is left to go stale.
//
// One process-wide object; any thread.
class DataDirLock
{
public:
    static DataDirLock* instance();

    // Takes the lock of dataDir (kept if held already). False when another
    // process holds it or the lock file cannot be made; *error tells which.
    bool acquire(const QString& dataDir, QString* error = nullptr);
    // Gives the lock of dataDir up and removes its file.
    void release(const QString& dataDir);
    bool holds(const QString& dataDir) const;

    // Why a failed acquire failed.
    enum Failure { None, HeldElsewhere, CannotCreate };
    Failure lastFailure() const { return m_lastFailure; }

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    static QString lockFileName();

private:
    struct Held {
        int fd = -1;
        QLockFile* lockFile = nullptr;
        QString path;
    };
    static QString key(const QString& dataDir);

    mutable QMutex m_mutex;
    QHash<QString, Held> m_held;
    Failure m_lastFailure = None;
};
