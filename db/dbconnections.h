#pragma once

#include <QReadWriteLock>
#include <QString>
#include <QtGlobal>

#include <functional>

class QSqlDatabase;
class QThread;

// The process's connections to the database file, one per thread, and the
// file they open. Qt refuses a connection used from another thread than the
// one that created it, so every thread that touches the database has its
// own: "db_halvien" on the GUI thread, "db_halvien_<n>" elsewhere. A worker
// thread's connection ends with the thread, or with the last DbOperator of
// that thread that kept it open.
//
// A relocation pins the file while dataDir already names the new folder,
// and copies it while no statement runs: every statement holds
// statementLock() for reading, the copy holds it for writing.
class DbConnections
{
public:
    // One thread's connection. Its fields other than owners are touched only
    // by that thread.
    struct Thread {
        quint64 id = 0;
        QString name;
        QThread* thread = nullptr;
        bool gui = false;
        quint64 serial = 0;  // incarnation of the connection; 0 while none
        int generation = -1; // file generation it was opened in
        int owners = 0;      // DbOperators that keep it open (under the registry's lock)
    };

    // How long a statement waits for another connection's lock before it
    // fails with "database is locked".
    static constexpr int kBusyTimeoutMs = 5000;

    // The calling thread's entry, made on first use.
    static Thread* current();
    // Opens the thread's connection, or reopens it at the current file after
    // a relocation. *created tells whether a new one was made.
    static bool ensure(Thread* tc, bool* created);
    // Closes the named connection, if there is one.
    static void remove(const QString& name);
    // Creates the tables and indexes that are missing; changes nothing else.
    static void runSchema(const QSqlDatabase& db);

    // A DbOperator keeps the connection of entry id open (false: no such
    // entry any more) or lets it go. The last one to let go closes a worker
    // thread's connection, when it does so in that thread.
    static bool addOwner(quint64 id);
    static void releaseOwner(quint64 id);

    static QReadWriteLock& statementLock();

    // The file connections keep to during a relocation; empty when none is
    // pinned.
    static QString pinnedFile();
    static void pin(const QString& file);
    static void unpin();
    // See DbOperator::moveDatabaseFile.
    static bool move(const QString& fromFile, const QString& toFile, QString* error, int* osError,
                     const std::function<bool()>& commit);
};
