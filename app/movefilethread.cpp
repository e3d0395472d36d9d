#include "app/movefilethread.h"

#include "app/base/appconfig.h"
#include "app/base/datadircheck.h"
#include "app/base/datadirlock.h"
#include "app/base/privatefiles.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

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

void MoveFileThread::settle(const QString& dataDir)
{
    m_pinned = false;
    // AppConfig is read without a lock on the GUI thread, so it is changed
    // there. Queued before moveFinish(), it has run when that arrives.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [dataDir] {
            AppConfig* config = AppConfig::instance();
            if (config->dataDir() != dataDir)
                config->setDataDir(dataDir);
            DbOperator::unpinDatabaseFile();
        },
        Qt::QueuedConnection);
}

void MoveFileThread::run()
{
    m_databaseMoved = false;
    m_error.clear();
    m_leftBehind.clear();

    if (DataDirCheck::isSameDirectory(m_source, m_dest)) {
        settle(m_source);
        emit moveFinish();
        return;
    }

    PrivateFiles::makePath(m_dest);
    QString error;
    // Another copy of the program working in the destination would have its
    // database overwritten by nothing but would lose its folders' files.
    if (!DataDirLock::instance()->acquire(m_dest, &error)) {
        m_error = error;
        settle(m_source);
        emit moveFailed(error);
        emit moveFinish();
        return;
    }
    if (!DbOperator::moveDatabaseFile(DbOperator::fileIn(m_source), DbOperator::fileIn(m_dest), &error)) {
        // Without the database at the new place the wave files would lose
        // their measurements: nothing moves, the old directory stays.
        m_error = error;
        DataDirLock::instance()->release(m_dest);
        settle(m_source);
        emit moveFailed(error);
        emit moveFinish();
        return;
    }
    m_databaseMoved = true;
    settle(m_dest);

    {
        DbOperator db; // this thread's connection, already at the new file
        for (const QString& sn : qAsConst(m_moveList)) {
            m_current = sn;
            moveFolder(m_source + QLatin1Char('/') + sn, m_dest + QLatin1Char('/') + sn, sn, db);
            // Fails, keeping the folder, if anything stayed behind.
            QDir(m_source).rmdir(sn);
        }
    }
    m_current.clear();
    DataDirLock::instance()->release(m_source);
    if (!m_leftBehind.isEmpty())
        qWarning() << m_leftBehind.size() << "files stayed in" << m_source;
    emit moveFinish();
}

void MoveFileThread::moveFolder(const QString& from, const QString& to, const QString& sn, DbOperator& db)
{
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            const QString target = to + QLatin1Char('/') + name;
            PrivateFiles::makePath(target);
            moveFolder(entry.filePath(), target, sn, db);
            QDir(from).rmdir(name);
            continue;
        }

        // Only the files of stored measurements belong to the data; whatever
        // else lies there is not the program's to move.
        const QString key = DeviceFiles::measurementKey(name);
        if (key.isEmpty() || !db.checkExists(sn, key))
            continue;
        PrivateFiles::makePath(to);
        if (!moveFile(entry.filePath(), to + QLatin1Char('/') + name))
            m_leftBehind.append(entry.filePath());
    }
}

bool MoveFileThread::moveFile(const QString& from, const QString& to)
{
    if (QFile::rename(from, to))
        return true;
    // A file already at the target is never replaced.
    if (QFileInfo::exists(to)) {
        qWarning().noquote() << "not moved, the target exists:" << to;
        return false;
    }
    QFile source(from);
    if (!source.copy(to)) {
        qWarning().noquote() << "could not copy" << from << "to" << to << ":" << source.errorString();
        return false;
    }
    if (QFileInfo(to).size() != QFileInfo(from).size()) {
        qWarning().noquote() << "incomplete copy, original kept:" << from;
        QFile::remove(to);
        return false;
    }
    if (!QFile::remove(from))
        qWarning().noquote() << "copied, but the original could not be removed:" << from;
    return true;
}
