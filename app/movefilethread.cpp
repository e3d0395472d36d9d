#include "app/movefilethread.h"

#include "app/base/appconfig.h"
#include "app/base/datadircheck.h"
#include "app/base/datadirlock.h"
#include "app/base/privatefiles.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"

#include <QAtomicPointer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <cerrno>
#include <type_traits>

namespace {

qint64 realFreeSpace(const QString& folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

QAtomicPointer<std::remove_pointer_t<MoveFileThread::StageHook>> g_stageHook {nullptr};
QAtomicPointer<std::remove_pointer_t<MoveFileThread::FreeSpaceFunction>> g_freeSpace {&realFreeSpace};

void reach(MoveFileThread::Stage stage)
{
    if (auto hook = g_stageHook.loadAcquire())
        hook(stage);
}

// Removes the empty folders of the tree at path, path included, bottom up;
// a folder that still holds anything stays, and no link is followed.
void removeEmptyFolders(const QString& path)
{
    if (PrivateFiles::isSymLink(path) || !QFileInfo(path).isDir())
        return;
    const QFileInfoList folders
        = QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& folder : folders)
        removeEmptyFolders(folder.filePath());
    QDir().rmdir(path);
}

} // namespace

MoveFileThread::MoveFileThread(QObject* parent)
    : QThread(parent)
{
}

MoveFileThread::~MoveFileThread()
{
    // Never started: the database stays where it is.
    if (m_pinned && !isRunning())
        DbOperator::unpinDatabaseFile();
}

void MoveFileThread::setStageHook(StageHook hook)
{
    g_stageHook.storeRelease(hook);
}

void MoveFileThread::setFreeSpaceFunction(FreeSpaceFunction function)
{
    g_freeSpace.storeRelease(function ? function : &realFreeSpace);
}

void MoveFileThread::setDest(const QString& path)
{
    m_dest = DataDirCheck::fromPlatformPath(path);
}

void MoveFileThread::setSource(const QString& path)
{
    m_source = DataDirCheck::fromPlatformPath(path);
    // dataDir may already name the destination; until the copy is made,
    // every connection keeps to the file at the source.
    DbOperator::pinDatabaseFile(DbOperator::fileIn(m_source));
    m_pinned = true;

    const QVector<DeviceInfo> devices = DbOperator::instance()->allDevices();
    const QStringList dirs = QDir(m_source).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    const QSet<QString> folders(dirs.begin(), dirs.end());
    m_moveList.clear();
    m_stepCount = 0;
    for (const DeviceInfo& device : devices) {
        if (!device.sn.isEmpty() && folders.contains(device.sn) && !m_moveList.contains(device.sn)) {
            m_moveList.append(device.sn);
            ++m_stepCount;
        }
    }
    m_stepCount += 3;
}

void MoveFileThread::settle(const QString& dataDir, bool save)
{
    m_pinned = false;
    // AppConfig is read without a lock on the GUI thread, so it is changed
    // there. Queued before moveFinish(), it has run when that arrives.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [dataDir, save] {
            AppConfig* config = AppConfig::instance();
            if (config->dataDir() != dataDir)
                config->setDataDir(dataDir);
            DbOperator::unpinDatabaseFile();
            if (save && !config->save())
                qWarning() << "the settings could not be saved after the move; config.ini names" << dataDir;
        },
        Qt::QueuedConnection);
}

void MoveFileThread::fail(Failure failure, const QString& reason)
{
    m_failure = failure;
    m_error = reason;
    qWarning().noquote() << "the data directory was not moved to" << m_dest << ":" << reason;
    DataDirLock::instance()->release(m_dest);
    settle(m_source, false);
    emit moveFailed(reason);
    emit moveFinish();
}

void MoveFileThread::run()
{
    m_databaseMoved = false;
    m_failure = NoFailure;
    m_error.clear();
    m_leftBehind.clear();
    m_placements.clear();

    if (DataDirCheck::isSameDirectory(m_source, m_dest)) {
        settle(m_source, false);
        emit moveFinish();
        return;
    }

    QString error;
    if (!PrivateFiles::makePath(m_dest, &error)) {
        fail(CopyFailed, error);
        return;
    }
    // Another copy of the program working in the destination would have its
    // folders' files mixed with these.
    if (!DataDirLock::instance()->acquire(m_dest, &error)) {
        fail(DataDirLock::instance()->lastFailure() == DataDirLock::HeldElsewhere ? DestinationInUse : CopyFailed,
             error);
        return;
    }
    const QString sourceDb = DbOperator::fileIn(m_source);
    const QString destDb = DbOperator::fileIn(m_dest);
    // Checked again under the database's lock; asked here so that nothing is
    // copied for a move that cannot happen.
    if ((QFileInfo::exists(destDb) || PrivateFiles::isSymLink(destDb))
        && !PrivateFiles::sameContent(sourceDb, destDb)) {
        fail(DatabaseExists, QStringLiteral("a file already exists at %1").arg(destDb));
        return;
    }

    {
        DbOperator db; // this thread's connection; it follows the database
        for (const QString& sn : qAsConst(m_moveList))
            collect(m_source + QLatin1Char('/') + sn, m_dest + QLatin1Char('/') + sn, sn, db);

        if (!enoughSpace()) {
            fail(NoSpace, QStringLiteral("not enough free space in %1").arg(m_dest));
            return;
        }
        if (!placeFiles()) {
            undoPlacements();
            fail(NoSpace, QStringLiteral("the disk of %1 is full").arg(m_dest));
            return;
        }
        m_current.clear();
        reach(FilesCopied);

        bool recorded = true;
        int osError = 0;
        const bool moved = DbOperator::moveDatabaseFile(sourceDb, destDb, &error, &osError, [this, &recorded] {
            reach(DatabaseCopied);
            // The next start must look for the database where it now is,
            // before the old file goes.
            recorded = AppConfig::instance()->saveDataDir(m_dest);
            if (recorded)
                reach(DataDirSaved);
            return recorded;
        });
        if (!moved) {
            // Without the database at the new place the wave files would
            // lose their measurements: nothing moves, the old directory stays.
            undoPlacements();
            Failure failure = CopyFailed;
            if (!recorded)
                failure = SettingsNotSaved;
            else if (osError == ENOSPC)
                failure = NoSpace;
            else if (QFileInfo::exists(destDb))
                failure = DatabaseExists;
            fail(failure, error);
            return;
        }
        m_databaseMoved = true;
        removeOriginals();
    }
    DataDirLock::instance()->release(m_source);
    if (!m_leftBehind.isEmpty())
        qWarning() << m_leftBehind.size() << "files stayed in" << m_source;
    reach(OriginalsRemoved);
    settle(m_dest, true);
    emit moveFinish();
}

void MoveFileThread::collect(const QString& from, const QString& to, const QString& sn, DbOperator& db)
{
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            collect(entry.filePath(), to + QLatin1Char('/') + name, sn, db);
            continue;
        }
        // Only the files of stored measurements belong to the data; whatever
        // else lies there is not the program's to move.
        const QString key = DeviceFiles::measurementKey(name);
        if (key.isEmpty() || !db.checkExists(sn, key))
            continue;
        if (entry.isSymLink() || !entry.isFile()) {
            // Not a file of this program's making; what it points at is
            // nobody's to move.
            m_leftBehind.append(entry.filePath());
            continue;
        }
        Placement placement;
        placement.sn = sn;
        placement.from = entry.filePath();
        placement.to = to + QLatin1Char('/') + name;
        placement.size = entry.size();
        m_placements.append(placement);
    }
}

bool MoveFileThread::enoughSpace() const
{
    const qint64 free = g_freeSpace.loadAcquire()(m_dest);
    if (free < 0)
        return true; // unknown: the copies will tell
    // Every file takes whole blocks.
    const qint64 block = qMax<qint64>(QStorageInfo(m_dest).blockSize(), 512);
    auto onDisk = [block](qint64 size) { return (size + block - 1) / block * block; };
    qint64 needed = onDisk(QFileInfo(DbOperator::fileIn(m_source)).size());
    // Second names on the same file system take no room.
    if (!PrivateFiles::sameFileSystem(m_source, m_dest)) {
        for (const Placement& p : m_placements)
            needed += onDisk(p.size);
    }
    if (needed > free) {
        qWarning() << "the data needs" << needed << "bytes," << free << "are free in" << m_dest;
        return false;
    }
    return true;
}

bool MoveFileThread::placeFiles()
{
    const bool sameFileSystem = PrivateFiles::sameFileSystem(m_source, m_dest);
    for (Placement& p : m_placements) {
        m_current = p.sn;
        QString error;
        if (!PrivateFiles::makePath(QFileInfo(p.to).path(), &error)) {
            qWarning().noquote() << "not moved:" << p.from << ":" << error;
            m_leftBehind.append(p.from);
            continue;
        }
        if (QFileInfo::exists(p.to) || PrivateFiles::isSymLink(p.to)) {
            // The same bytes were copied by a move that was cut short; a
            // different file there is never replaced.
            if (PrivateFiles::sameContent(p.from, p.to)) {
                p.placed = true;
            } else {
                qWarning().noquote() << "not moved, the target exists:" << p.to;
                m_leftBehind.append(p.from);
            }
            continue;
        }
        int osError = 0;
        bool ok = sameFileSystem && PrivateFiles::linkDurably(p.from, p.to, &error, &osError);
        if (!ok && osError != ENOSPC)
            ok = PrivateFiles::copyDurably(p.from, p.to, &error, &osError);
        if (ok) {
            p.placed = p.created = true;
            continue;
        }
        qWarning().noquote() << "could not copy" << p.from << "to" << p.to << ":" << error;
        if (osError == ENOSPC)
            return false;
        m_leftBehind.append(p.from);
    }
    return true;
}

void MoveFileThread::undoPlacements()
{
    for (Placement& p : m_placements) {
        if (p.created && !QFile::remove(p.to))
            qWarning().noquote() << "could not remove the copy" << p.to;
        p.placed = p.created = false;
    }
    for (const QString& sn : qAsConst(m_moveList))
        removeEmptyFolders(m_dest + QLatin1Char('/') + sn);
    m_leftBehind.clear();
}

void MoveFileThread::removeOriginals()
{
    for (const Placement& p : qAsConst(m_placements)) {
        if (p.placed && !QFile::remove(p.from))
            qWarning().noquote() << "moved, but the original could not be removed:" << p.from;
    }
    // A folder stays if anything was left behind in it.
    for (const QString& sn : qAsConst(m_moveList)) {
        m_current = sn;
        removeEmptyFolders(m_source + QLatin1Char('/') + sn);
    }
    m_current.clear();
}
