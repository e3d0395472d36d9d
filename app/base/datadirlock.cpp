/*
 * Holds operating-system locks on data folders, with one lock file per folder, recorded in a
 * mutex-guarded hash keyed by the folder's normalised path. On Unix, acquire creates or opens the
 * file and takes a non-blocking flock; elsewhere it uses a QLockFile. Release drops the hash entry
 * and gives the lock up. The destructor releases every folder still held.
 */
#include "app/base/datadirlock.h"

#include "app/base/processsingleton.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutexLocker>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

DataDirLock* DataDirLock::instance()
{
    return ProcessSingleton<DataDirLock>::instance();
}

DataDirLock::~DataDirLock()
{
    // The keys are copied first because release takes each entry out of the hash.
    const QStringList dirs = m_held.keys();
    for (const QString& dir : dirs)
        release(dir);
}

QString DataDirLock::lockFileName()
{
    return QStringLiteral(".halvien-orb-browser.lock");
}

QString DataDirLock::key(const QString& dataDir)
{
    // The key is the canonical path when the folder exists and the cleaned absolute path
    // otherwise, so two spellings of one existing folder share one entry.
    const QFileInfo info(dataDir);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

bool DataDirLock::holds(const QString& dataDir) const
{
    QMutexLocker locker(&m_mutex);
    return m_held.contains(key(dataDir));
}

bool DataDirLock::acquire(const QString& dataDir, QString* error)
{
    QMutexLocker locker(&m_mutex);
    const QString k = key(dataDir);
    // Reset on every call, so a success, including an early one, reports None.
    m_lastFailure = None;
    // A folder already held returns true without touching its file again.
    if (m_held.contains(k))
        return true;
    Held held;
    held.path = k + QLatin1Char('/') + lockFileName();
#ifdef Q_OS_UNIX
    // O_NOFOLLOW: a link planted under the lock's name is not followed to
    // create or lock some other file.
    held.fd = open(QFile::encodeName(held.path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // An open failure, such as a link at the lock's name or a folder the user cannot write, counts
    // as CannotCreate.
    if (held.fd < 0) {
        m_lastFailure = CannotCreate;
        if (error)
            *error = QStringLiteral("%1: %2").arg(held.path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // LOCK_NB returns at once: EWOULDBLOCK means another open of the file holds it, and any other
    // errno counts as CannotCreate.
    if (flock(held.fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        close(held.fd);
        m_lastFailure = why == EWOULDBLOCK ? HeldElsewhere : CannotCreate;
        if (error)
            *error = why == EWOULDBLOCK ? QStringLiteral("%1 is held by another process").arg(held.path)
                                        : QStringLiteral("%1: %2").arg(held.path,
                                                                      QString::fromLocal8Bit(std::strerror(why)));
        return false;
    }
    // For whoever looks: which process holds it.
    const QByteArray pid = QByteArray::number(qint64(getpid())) + '\n';
    // The file is truncated first so a shorter pid leaves no digits of an earlier one; a failure
    // is only logged and the lock stays held.
    if (ftruncate(held.fd, 0) != 0 || write(held.fd, pid.constData(), size_t(pid.size())) < 0)
        qDebug() << "data folder lock: pid not written";
#else
    held.lockFile = new QLockFile(held.path);
    // Zero stale time means the lock is never treated as stale by age, and tryLock(0) tries
    // exactly once without waiting.
    held.lockFile->setStaleLockTime(0);
    if (!held.lockFile->tryLock(0)) {
        // Only LockFailedError means another holder; permission or unknown errors count as
        // CannotCreate.
        m_lastFailure = held.lockFile->error() == QLockFile::LockFailedError ? HeldElsewhere : CannotCreate;
        if (error)
            *error = QStringLiteral("%1 cannot be locked").arg(held.path);
        delete held.lockFile;
        return false;
    }
#endif
    m_held.insert(k, held);
    return true;
}

void DataDirLock::release(const QString& dataDir)
{
    QMutexLocker locker(&m_mutex);
    const QString k = key(dataDir);
    if (!m_held.contains(k))
        return;
    Held held = m_held.take(k);
#ifdef Q_OS_UNIX
    // Removed before it is unlocked: a copy that starts now makes a new
    // lock file rather than take the old one.
    QFile::remove(held.path);
    // Closing the descriptor is what releases the flock.
    close(held.fd);
#else
    // Destroying the QLockFile unlocks it.
    delete held.lockFile;
#endif
}
