/*
 * Binds DbOperator to its thread's SQLite connection, locates and inspects the database file, and
 * records statement failures and transactions. Opening holds the statement lock for reading while
 * DbConnections opens or reopens the thread's connection. It then binds a QSqlQuery to that
 * connection and counts this operator as one of its owners. exec records the last error, and
 * raises a process-wide flag when SQLite reports damage; damageSeen reads that flag until
 * clearDamageSeen. A Transaction holds the statement lock from construction to destruction and
 * rolls back unless commit succeeded.
 */
#include "db/dboperator.h"

#include "app/base/appconfig.h"
#include "app/base/privatefiles.h"
#include "app/base/processsingleton.h"
#include "db/dbsession.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

// DbOperator is written in three parts: this file (connection, database
// file, errors, transactions), dbwriters.cpp and dbreaders.cpp. The
// per-thread connections are DbConnections', the statement text is
// SqlText's, and the reading of result rows is DbRow's.

namespace {

const QString kDbFileName = QStringLiteral("HalvienOrb.db");

} // namespace

// --- Construction and connection -------------------------------------------

DbOperator::DbOperator(QObject* parent)
    : QObject(parent)
{
    // Opening happens at construction, so a new DbOperator already has a query bound. If the
    // connection did not open, the query is bound to that unopened connection.
    openDatabase();
}

DbOperator::~DbOperator()
{
    // The query is deleted before ownership is released, because releasing the last owner on this
    // thread removes the connection the query is bound to.
    delete m_query;
    m_query = nullptr;
    releaseOwner();
}

DbOperator* DbOperator::instance()
{
    return ProcessSingleton<DbOperator>::instance();
}

QString DbOperator::connectionName()
{
    return DbConnections::current()->name;
}

void DbOperator::removeConnection()
{
    // Only the calling thread's connection is closed. Serial 0 makes the next ensure build a fresh
    // one.
    DbConnections::Thread* tc = DbConnections::current();
    DbConnections::remove(tc->name);
    tc->serial = 0;
}

bool DbOperator::openDatabase()
{
    // Held for reading, so a relocation cannot move the file between ensure and the binding of the
    // query.
    QReadLocker locker(&DbConnections::statementLock());
    DbConnections::Thread* tc = DbConnections::current();
    bool created = false;
    const bool ok = DbConnections::ensure(tc, &created);
    bindQuery(tc->id, tc->serial);
    // A DbOperator runs the schema when it opens; a new connection already
    // did so.
    if (ok && !created)
        DbConnections::runSchema(QSqlDatabase::database(tc->name, false));
    return ok;
}

void DbOperator::bindQuery(quint64 ownerId, quint64 serial)
{
    delete m_query;
    m_query = nullptr;
    // Ownership changes only when the entry differs. Rebinding to the same entry keeps the one
    // count already held. If addOwner finds no entry, m_ownerId stays 0 and there is nothing to
    // release later.
    if (m_ownerId != ownerId) {
        releaseOwner();
        if (DbConnections::addOwner(ownerId))
            m_ownerId = ownerId;
    }
    DbConnections::Thread* tc = DbConnections::current();
    // A new query is made every time, because the connection may have been removed or reopened
    // since the old one was bound. The thread and serial it was made for are recorded with it.
    m_query = new QSqlQuery(QSqlDatabase::database(tc->name, false));
    m_queryThread = QThread::currentThread();
    m_querySerial = serial;
}

void DbOperator::releaseOwner()
{
    // m_ownerId is cleared before the call, so a second release does nothing.
    if (m_ownerId == 0)
        return;
    const quint64 id = m_ownerId;
    m_ownerId = 0;
    DbConnections::releaseOwner(id);
}

QString DbOperator::databaseFile()
{
    const QString pinned = DbConnections::pinnedFile();
    if (!pinned.isEmpty())
        return pinned;
    return fileIn(AppConfig::instance()->dataDir());
}

QString DbOperator::fileIn(const QString& dataDir)
{
    return dataDir + QLatin1Char('/') + kDbFileName;
}

DbOperator::FileState DbOperator::inspectFile(const QString& file, QString* detail)
{
    const QFileInfo info(file);
    // A dangling symlink does not count as missing. It goes on to isFile, which is false for it,
    // and is reported as damaged.
    if (!info.exists() && !info.isSymLink())
        return FileMissing;
    if (!info.isFile()) {
        if (detail)
            *detail = QStringLiteral("not a file");
        qWarning().noquote() << "the database" << file << "is damaged: not a file";
        return FileDamaged;
    }
    if (!info.isReadable() || !info.isWritable()) {
        if (detail)
            *detail = QStringLiteral("no right to read and write it");
        return FileUnreadable;
    }
    // An empty file is what a new database starts as.
    if (info.size() == 0)
        return FileFine;

    // The counter gives each inspection its own connection name, so concurrent calls never share
    // one.
    static QAtomicInt inspections {0};
    const QString name = QStringLiteral("db_halvien_inspect_%1").arg(inspections.fetchAndAddRelaxed(1));
    FileState state = FileFine;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Opened read-only, so an inspection never creates or alters the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            state = FileDamaged;
            why = db.lastError().text();
        } else {
            // quick_check reads every page: a file cut short or overwritten
            // shows here, not in the middle of a download's import.
            QSqlQuery query(db);
            // quick_check(1) stops at the first problem. A healthy file yields the single row
            // "ok"; any other text is the problem, which is kept as the detail.
            if (!query.exec(QStringLiteral("pragma quick_check(1)"))) {
                state = FileDamaged;
                why = query.lastError().text();
            } else if (!query.next() || query.value(0).toString() != QLatin1String("ok")) {
                state = FileDamaged;
                why = query.value(0).toString();
            }
            // The query and the connection handle live in inner scopes, so they are gone before
            // removeDatabase runs.
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (detail)
        *detail = why;
    if (state == FileDamaged)
        qWarning().noquote() << "the database" << file << "is damaged:" << why;
    return state;
}

QString DbOperator::asideName(const QString& file)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = file + QStringLiteral(".damaged-") + stamp;
    // A second damaged file in the same second gets -2, -3 and so on appended until the name is
    // free. A symlink counts as a taken name.
    for (int n = 2; QFileInfo::exists(target) || PrivateFiles::isSymLink(target); ++n)
        target = file + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    return target;
}

bool DbOperator::moveAside(const QString& file, const QString& target, QString* error)
{
    // An existing target is refused rather than overwritten. Once the main file has moved, a
    // companion that cannot follow is only logged.
    if (QFileInfo::exists(target) || PrivateFiles::isSymLink(target) || !QDir().rename(file, target)) {
        if (error)
            *error = QStringLiteral("cannot rename %1 to %2").arg(file, target);
        return false;
    }
    // A journal left beside it belongs to the damaged file, not to the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = file + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QDir().rename(companion, target + QLatin1String(suffix)))
            qWarning().noquote() << "cannot move" << companion << "aside";
    }
    qWarning().noquote() << "the damaged database was moved aside to" << target;
    return true;
}

void DbOperator::pinDatabaseFile(const QString& file)
{
    DbConnections::pin(file);
}

void DbOperator::unpinDatabaseFile()
{
    DbConnections::unpin();
}

bool DbOperator::moveDatabaseFile(const QString& fromFile, const QString& toFile, QString* error, int* osError,
                                  const std::function<bool()>& commit)
{
    return DbConnections::move(fromFile, toFile, error, osError, commit);
}

namespace {

// Any DbOperator or Transaction on any thread can set this flag, and it stays set until
// clearDamageSeen. One damaged statement is therefore enough for it to be noticed later.
QAtomicInt g_damageSeen {0};

// SQLite's primary result codes, as the driver reports them.
const QString kSqliteCorrupt = QStringLiteral("11");
const QString kSqliteFull = QStringLiteral("13");
const QString kSqliteNotADb = QStringLiteral("26");

} // namespace

bool DbOperator::isDiskFull(const QSqlError& error)
{
    // The driver gives the native code as text, so it is compared as a string.
    return error.nativeErrorCode() == kSqliteFull;
}

bool DbOperator::isDamage(const QSqlError& error)
{
    return error.nativeErrorCode() == kSqliteCorrupt || error.nativeErrorCode() == kSqliteNotADb;
}

bool DbOperator::damageSeen()
{
    return g_damageSeen.loadAcquire() != 0;
}

void DbOperator::clearDamageSeen()
{
    g_damageSeen.storeRelease(0);
}

bool DbOperator::exec(QSqlQuery& query, const QString& statement)
{
    if (m_trace)
        m_trace->append(statement);
    // The trace receives each statement before it runs, including the ones that fail.
    if (query.exec(statement))
        return true;
    m_lastError = query.lastError();
    // Only a failure updates m_lastError and m_failures. A success leaves the earlier error in
    // place.
    ++m_failures;
    if (isDamage(m_lastError))
        g_damageSeen.storeRelease(1);
    return false;
}

void DbOperator::logFailure(const QString& what, const QSqlQuery& query, const QString& statement)
{
    // The text comes from the query's own last error, not from m_lastError.
    qWarning().noquote() << what + query.lastError().text();
    if (!statement.isEmpty())
        qWarning().noquote() << statement;
}

// --- Transactions ----------------------------------------------------------

DbOperator::Transaction::Transaction(DbOperator& op)
    : m_op(op)
{
    // Held until the end: a relocation must not copy the file half-way
    // through. The lock is recursive, so the statements inside take it too.
    DbConnections::statementLock().lockForRead();
    DbConnections::Thread* tc = DbConnections::current();
    bool created = false;
    // The result is ignored here. A connection that did not open makes isOpen false below, which
    // leaves the transaction inactive.
    DbConnections::ensure(tc, &created);
    m_connection = tc->name;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // A transaction whose begin fails on an open connection is also inactive. In either case the
    // destructor only releases the lock.
    m_active = db.isOpen() && db.transaction();
    if (!m_active) {
        m_op.m_lastError = db.lastError();
        if (isDamage(m_op.m_lastError))
            g_damageSeen.storeRelease(1);
        qWarning().noquote() << "cannot begin a transaction:" << db.lastError().text();
    }
}

DbOperator::Transaction::~Transaction()
{
    if (m_active) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // SQLite may have ended the transaction itself after a full disk;
        // then there is nothing left to take back.
        if (!db.rollback())
            qDebug().noquote() << "rollback:" << db.lastError().text();
    }
    // Always unlocked, matching the unconditional lockForRead in the constructor, even when the
    // transaction never began.
    DbConnections::statementLock().unlock();
}

bool DbOperator::Transaction::commit()
{
    if (!m_active)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.commit()) {
        // m_active is cleared only on success, so after a failed commit the destructor still rolls
        // back.
        m_active = false;
        return true;
    }
    m_op.m_lastError = db.lastError();
    qWarning().noquote() << "commit failed:" << db.lastError().text();
    return false;
}
