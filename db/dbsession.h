#pragma once

// Inside the storage layer only: what the parts of DbOperator (its
// connection, its writers, its readers) share.

#include "db/dbconnections.h"
#include "db/dboperator.h"
#include "db/dbrow.h"

#include <QReadLocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <optional>

// One operation: holds off a relocation's copy, makes sure the calling
// thread's connection is open at the current file, and hands out a query
// object on it.
class DbOperator::Session
{
public:
    explicit Session(DbOperator* op)
        : m_locker(&DbConnections::statementLock())
    {
        QThread* self = QThread::currentThread();
        DbConnections::Thread* tc = DbConnections::current();
        bool created = false;
        DbConnections::ensure(tc, &created);
        m_name = tc->name;

        // An object moved to this thread (with its parent) takes this
        // thread's connection from now on.
        if (op->m_queryThread != self && op->thread() == self)
            op->bindQuery(tc->id, tc->serial);
        if (op->m_queryThread == self) {
            if (!op->m_query || op->m_querySerial != tc->serial)
                op->bindQuery(tc->id, tc->serial);
            m_query = op->m_query;
        } else {
            m_local.emplace(QSqlDatabase::database(m_name, false));
            m_query = &*m_local;
        }
    }

    QSqlQuery& query() { return *m_query; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QReadLocker m_locker;
    QString m_name;
    std::optional<QSqlQuery> m_local;
    QSqlQuery* m_query = nullptr;
};

template <typename EachRow>
bool DbOperator::select(const QString& statement, const QString& table, const char* what, EachRow eachRow)
{
    Session session(this);
    QSqlQuery& query = session.query();
    // Rows are read once, in order: a scrollable result would keep a copy
    // of every row of a long list.
    query.setForwardOnly(true);
    if (!exec(query, statement)) {
        logFailure(QString::fromLatin1(what), query, statement);
        return false;
    }
    DbRow row(query, table);
    while (query.next() && eachRow(row)) {
    }
    // An active read holds SQLite's shared lock on the file: another
    // thread's write could not commit until this object ran its next
    // statement.
    query.finish();
    return true;
}
