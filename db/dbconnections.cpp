#include "db/dbconnections.h"

#include "app/base/privatefiles.h"
#include "db/dboperator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <QThreadStorage>
#include <QWriteLocker>

namespace {

const QString kGuiConnection = QStringLiteral("db_halvien");
const QString kSchemaResource = QStringLiteral(":/ddl/db_halvien_ddl.sql");
const QString kUserName = QStringLiteral("halvien");
const QString kPassword = QStringLiteral("kelp");

using ThreadConnection = DbConnections::Thread;

QMutex g_registryMutex;
QHash<quint64, ThreadConnection*> g_registry;
quint64 g_nextId = 1;
QAtomicInteger<quint64> g_nextSerial{0};

// Every statement holds this for reading; a relocation holds it for writing
// while it copies the file, so nothing is written to the old file after the
// copy. Recursive: a writer's reference check nests inside the writer.
QReadWriteLock g_statementLock(QReadWriteLock::Recursive);

// Bumped when the database file has moved: connections opened before reopen.
QAtomicInt g_generation{0};

QMutex g_fileMutex;
QString g_pinnedFile;
// Old database files that could not be deleted while a connection still had
// them open (Windows); tried again whenever a connection reopens.
QStringList g_staleFiles;

void removeSqlConnection(const QString& name)
{
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
}

// Ends a worker thread's connection with the thread.
struct ThreadSentinel {
    quint64 id = 0;
    ~ThreadSentinel()
    {
        QMutexLocker locker(&g_registryMutex);
        ThreadConnection* tc = g_registry.take(id);
        if (!tc)
            return;
        removeSqlConnection(tc->name);
        delete tc;
    }
};

QThreadStorage<ThreadSentinel*> g_sentinels;
ThreadConnection* g_guiConnection = nullptr;

bool isGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

ThreadConnection* currentConnection()
{
    if (isGuiThread()) {
        if (!g_guiConnection) {
            QMutexLocker locker(&g_registryMutex);
            auto* tc = new ThreadConnection;
            tc->id = g_nextId++;
            tc->name = kGuiConnection;
            tc->thread = QThread::currentThread();
            tc->gui = true;
            g_registry.insert(tc->id, tc);
            g_guiConnection = tc;
        }
        return g_guiConnection;
    }
    if (g_sentinels.hasLocalData()) {
        QMutexLocker locker(&g_registryMutex);
        if (ThreadConnection* tc = g_registry.value(g_sentinels.localData()->id))
            return tc;
    }
    QMutexLocker locker(&g_registryMutex);
    auto* tc = new ThreadConnection;
    tc->id = g_nextId++;
    tc->name = kGuiConnection + QStringLiteral("_") + QString::number(tc->id);
    tc->thread = QThread::currentThread();
    g_registry.insert(tc->id, tc);
    auto* sentinel = new ThreadSentinel;
    sentinel->id = tc->id;
    g_sentinels.setLocalData(sentinel);
    return tc;
}

void retryStaleFiles()
{
    QMutexLocker locker(&g_fileMutex);
    for (int i = g_staleFiles.size() - 1; i >= 0; --i) {
        const QString& file = g_staleFiles.at(i);
        if (!QFile::exists(file) || QFile::remove(file)) {
            qDebug().noquote() << "removed the old database file" << file;
            g_staleFiles.removeAt(i);
        }
    }
}

QString normalisedFile(const QString& file)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(file)).absoluteFilePath());
}

} // namespace

DbConnections::Thread* DbConnections::current()
{
    return currentConnection();
}

void DbConnections::remove(const QString& name)
{
    removeSqlConnection(name);
}

QReadWriteLock& DbConnections::statementLock()
{
    return g_statementLock;
}

void DbConnections::runSchema(const QSqlDatabase& db)
{
    QFile script(kSchemaResource);
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << "cannot open the schema script" << kSchemaResource;
        return;
    }
    QTextStream in(&script);
    in.setCodec("UTF-8"); // also drops the byte-order mark
    const QStringList pieces = in.readAll().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QSqlQuery query(db);
    for (const QString& piece : pieces) {
        // On an existing database "create table tb_reportuser" fails, which
        // is expected; every other statement changes nothing.
        if (!piece.trimmed().isEmpty())
            query.exec(piece);
    }
}

// Opens the calling thread's connection, or reopens it at the current file
// after a relocation. created tells whether a new one was made.
bool DbConnections::ensure(Thread* tc, bool* created)
{
    *created = false;
    const int generation = g_generation.loadAcquire();
    if (tc->serial != 0 && tc->generation == generation && QSqlDatabase::contains(tc->name)) {
        QSqlDatabase db = QSqlDatabase::database(tc->name, false);
        if (db.isOpen())
            return true;
        if (!db.open()) {
            qWarning().noquote() << "cannot open the database" << db.databaseName() << ":" << db.lastError().text();
            return false;
        }
        runSchema(db);
        return true;
    }

    removeSqlConnection(tc->name);
    tc->serial = ++g_nextSerial;
    tc->generation = generation;
    *created = true;
    bool ok = false;
    {
        const QString file = DbOperator::databaseFile();
        // Health data: made readable by the user alone before SQLite
        // creates it (its journal takes the same rights), and tightened if an
        // older release left it open.
        if (!QFileInfo::exists(file) && !PrivateFiles::isSymLink(file))
            PrivateFiles::createPrivateFile(file);
        else
            PrivateFiles::tighten(file);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), tc->name);
        db.setDatabaseName(file);
        db.setUserName(kUserName);
        db.setPassword(kPassword);
        // A write that meets another connection's lock waits for it instead
        // of failing at once; reads finish their statements as soon as they
        // have their rows, so the wait is short.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        ok = db.open();
        if (ok)
            runSchema(db);
        else
            qWarning().noquote() << "cannot open the database" << db.databaseName() << ":" << db.lastError().text();
    }
    retryStaleFiles();
    return ok;
}

bool DbConnections::addOwner(quint64 id)
{
    QMutexLocker locker(&g_registryMutex);
    ThreadConnection* tc = g_registry.value(id);
    if (!tc)
        return false;
    ++tc->owners;
    return true;
}

void DbConnections::releaseOwner(quint64 id)
{
    QMutexLocker locker(&g_registryMutex);
    ThreadConnection* tc = g_registry.value(id);
    if (!tc || --tc->owners > 0 || tc->gui)
        return;
    // Only the owning thread may close its connection; if the last owner
    // dies elsewhere, the thread's end closes it.
    if (tc->thread == QThread::currentThread()) {
        removeSqlConnection(tc->name);
        tc->serial = 0;
    }
}

QString DbConnections::pinnedFile()
{
    QMutexLocker locker(&g_fileMutex);
    return g_pinnedFile;
}

void DbConnections::pin(const QString& file)
{
    QMutexLocker locker(&g_fileMutex);
    g_pinnedFile = QDir::fromNativeSeparators(file);
}

void DbConnections::unpin()
{
    QMutexLocker locker(&g_fileMutex);
    g_pinnedFile.clear();
}

bool DbConnections::move(const QString& fromFile, const QString& toFile, QString* error, int* osError,
                         const std::function<bool()>& commit)
{
    const QString from = normalisedFile(fromFile);
    const QString to = normalisedFile(toFile);
    if (osError)
        *osError = 0;
    auto fail = [&](const QString& why) {
        qWarning().noquote() << "database not moved:" << why;
        if (error)
            *error = why;
        return false;
    };

    // Waits for every running statement and holds off new ones, so the copy
    // is complete and nothing is written to the old file afterwards.
    QWriteLocker locker(&g_statementLock);
    if (from == to)
        return fail(QStringLiteral("source and destination are the same file: %1").arg(from));
    if (!QFileInfo(from).isFile())
        return fail(QStringLiteral("no database file at %1").arg(from));
    if (QFileInfo::exists(to) || PrivateFiles::isSymLink(to)) {
        // Left by a move that was cut short before it recorded the new place.
        if (!PrivateFiles::sameContent(from, to) || !QFile::remove(to))
            return fail(QStringLiteral("a file already exists at %1").arg(to));
        qInfo().noquote() << "replaced the copy of an interrupted move at" << to;
    }
    {
        QMutexLocker fileLocker(&g_fileMutex);
        g_staleFiles.removeAll(to);
    }
    QString why;
    if (!PrivateFiles::copyDurably(from, to, &why, osError))
        return fail(QStringLiteral("copying %1 to %2 failed: %3").arg(from, to, why));
    if (QFileInfo(to).size() != QFileInfo(from).size()) {
        QFile::remove(to);
        return fail(QStringLiteral("the copy at %1 is incomplete").arg(to));
    }

    QString before;
    {
        QMutexLocker fileLocker(&g_fileMutex);
        before = g_pinnedFile;
    }
    // Connections follow the copy even if dataDir does not name its folder
    // yet; the caller unpins once it does.
    pin(to);
    g_generation.fetchAndAddOrdered(1);
    if (commit && !commit()) {
        // Nothing has been written to the copy: the old file is still the
        // database, wherever the next start looks for it.
        if (before.isEmpty())
            unpin();
        else
            pin(before);
        g_generation.fetchAndAddOrdered(1);
        QFile::remove(to);
        return fail(QStringLiteral("the new place %1 could not be recorded").arg(to));
    }
    if (!QFile::remove(from)) {
        // Still open somewhere (Windows keeps open files); removed once the
        // connections have reopened at the new place.
        qWarning().noquote() << "old database file kept for now:" << from;
        QMutexLocker fileLocker(&g_fileMutex);
        g_staleFiles.append(from);
    }
    return true;
}
