#pragma once

#include "catalogue/checkfunc.h"
#include "model/deviceinfo.h"
#include "model/records.h"
#include "model/userinfo.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QSqlQuery;
class QThread;
template <typename T> class ProcessSingleton;

// The only gateway to the database file HalvienOrb.db in the data directory.
//
// Every thread that touches the database uses its own connection to the same
// file: Qt refuses a connection used from another thread than its creator.
// The GUI thread's connection is named "db_halvien"; another thread's
// connection is removed when the last DbOperator made in that thread goes
// away, or when the thread ends. A DbOperator called from a thread other than
// its own runs the statement on the calling thread's connection; one moved to
// another thread (with its parent) takes that thread's connection. Destroy it
// in the thread that uses it.
//
// While a relocation copies the file, statements wait; afterwards every
// connection reopens at the new file with its next statement.
//
// A read finishes its statement as soon as it has its rows, and a statement
// that meets another connection's lock waits for it (up to
// DbConnections::kBusyTimeoutMs): one thread's read never makes another
// thread's write fail.
//
// Text values are placed into the statements as SQL literals with their
// single quotes doubled, so any name, id or remark is stored as given.
class DbOperator : public QObject
{
    Q_OBJECT

public:
    explicit DbOperator(QObject* parent = nullptr);
    ~DbOperator() override;

    // The process-wide object for the GUI thread.
    static DbOperator* instance();

    // The connection name of the calling thread ("db_halvien" on the GUI
    // thread).
    static QString connectionName();
    // Closes the calling thread's connection; the next statement opens it
    // again at databaseFile().
    static void removeConnection();

    // Opens or reuses the calling thread's connection, binds this object's
    // query to it and runs the schema script. False when the file cannot be
    // opened (statements then fail and log).
    bool openDatabase();

    // The file that connections opened now use: dataDir/HalvienOrb.db, or the
    // old file while a relocation has not copied it yet.
    static QString databaseFile();
    // The database file of a data directory: dataDir/HalvienOrb.db.
    static QString fileIn(const QString& dataDir);

    // What a database file is like before the program uses it. Damaged
    // covers a file that is not a database, one whose pages do not fit
    // together (cut off, overwritten) and a folder in its place; a file the
    // user may not read and write is Unreadable. Nothing is written.
    enum FileState { FileMissing, FileFine, FileDamaged, FileUnreadable };
    static FileState inspectFile(const QString& file, QString* detail = nullptr);
    // A free name beside file for keeping a damaged database:
    // file.damaged-<date>-<time>.
    static QString asideName(const QString& file);
    // Renames a damaged database (and its journal) to target.
    static bool moveAside(const QString& file, const QString& target, QString* error = nullptr);

    // Relocation of the database file (see MoveFileThread). While pinned, new
    // connections keep to the given file although dataDir already names the
    // new directory.
    static void pinDatabaseFile(const QString& file);
    static void unpinDatabaseFile();
    // Copies from to to while no statement runs anywhere in the process, then
    // makes every connection reopen at to with its next statement and deletes
    // from. The copy is on the disk (synced) before anything relies on it;
    // then commit, when given, records the new place (still with no
    // statement running), and only when it returns true is from deleted. A
    // file at to that holds the same bytes as from is the copy of an
    // earlier, interrupted move and is replaced; any other file there stops
    // the move. The file stays pinned to to until the caller has made
    // dataDir name its folder and calls unpinDatabaseFile(). On failure
    // nothing changes and false is returned with the reason (and the
    // system's error number, ENOSPC for a full disk, where there was one);
    // from is never deleted unless the copy is complete and committed.
    static bool moveDatabaseFile(const QString& from, const QString& to, QString* error = nullptr,
                                 int* osError = nullptr, const std::function<bool()>& commit = nullptr);

    // Debugging aid: every statement this object runs (not the schema script)
    // is appended to trace. nullptr stops it.
    void setStatementTrace(QStringList* trace) { m_trace = trace; }

    // --- Transactions ------------------------------------------------------

    // Makes every statement that DbOperators run on the calling thread from
    // its construction on one transaction: commit() stores them all, and
    // without it the destructor takes them all back. A relocation waits
    // until it has ended. Not nested.
    class Transaction
    {
    public:
        explicit Transaction(DbOperator& op);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        // Whether the transaction could begin; writes made while it is not
        // active commit one by one.
        bool isActive() const { return m_active; }
        // False (and everything taken back) when the commit failed;
        // DbOperator::lastError() then tells why.
        bool commit();

    private:
        DbOperator& m_op;
        QString m_connection;
        bool m_active = false;
    };

    // The error of the last statement of this object that failed.
    QSqlError lastError() const { return m_lastError; }
    // What an error says about the file: full (SQLite's "database or disk is
    // full") or damaged (not a database, or its pages do not fit together).
    static bool isDiskFull(const QSqlError& error);
    static bool isDamage(const QSqlError& error);
    // Set once any statement of the process has met a damaged database file;
    // what was read from it may be incomplete.
    static bool damageSeen();
    static void clearDamageSeen();

    // --- Writers -----------------------------------------------------------
    // Each returns false when a statement failed (lastError() tells why).
    // Records that cannot be stored by design (an impossible date-time, an
    // owner that is not stored) are skipped with a log line and are no
    // failure.
    bool insertDevice(const DeviceRecord& record);
    bool insertUsers(const QString& sn, const QVector<UserInfo>& users);
    bool insertEcg(const QString& sn, const QVector<EcgRecord>& records);
    bool insertPelindra(const QString& sn, const QVector<PelindraRecord>& records);
    bool insertOxi(const QString& sn, const QVector<OxiRecord>& records);
    bool insertTemperature(const QString& sn, const QVector<TempRecord>& records);
    bool insertSlm(const QString& sn, const QVector<SlmRecord>& records);
    bool insertDailyCheck(const QString& sn, const QString& userid, const QVector<DailyCheckRecord>& records);
    bool insertSpotCheck(const QString& sn, const QString& userid, const QVector<SpotCheckRecord>& records);
    bool insertPedo(const QString& sn, const QString& userid, const QVector<PedoRecord>& records);
    // Corrects years stored as an offset from 2000 in the caller's list.
    bool insertNibp(const QString& sn, const QString& userid, QVector<NibpRecord>& records);
    bool insertReportUser(const QString& flowid, const UserInfo& user);

    // --- Readers -----------------------------------------------------------
    bool deviceExists(const QString& sn);
    bool userExists(const QString& userid);
    bool checkExists(const QString& sn, const QString& checktime);
    QVector<DeviceInfo> allDevices();
    DeviceInfo device(const QString& sn);
    int checkCount(const QString& sn, int type);
    QStringList checkFlowids(const QString& sn, int type);

    struct DeviceUser {
        QString userid;
        QString label;
        int count = 0;
    };
    QVector<DeviceUser> deviceUsers(const QString& sn, int type, int isXUser);
    // The users of one kind on a device, in database order, without counts.
    QVector<DeviceUser> deviceUserList(const QString& sn, int isXUser);

    // What the device tree counts, each in one grouped statement instead of
    // one per node, with the same numbers as checkCount() and deviceUsers():
    // a device's measurements by type, and by user id and type.
    QHash<int, int> checkCounts(const QString& sn);
    using UserTypeKey = QPair<QString, int>;
    QHash<UserTypeKey, int> userCheckCounts(const QString& sn);

    UserInfo user(const QString& userid);
    UserInfo userOfCheck(const QString& flowid);
    UserInfo reportUser(const QString& flowid);
    // The report patients of a device's measurements of one type, by flow
    // id: what a list needs, in one statement.
    QHash<QString, UserInfo> reportUsers(const QString& sn, int type);

    // (userid, newly allocated record of the type's struct). The caller owns
    // the records and frees them with freeRecord().
    using CheckList = QVector<QPair<QString, void*>>;
    CheckList queryChecks(const QString& sn, int type, const QString& userid);
    static void freeRecord(int type, void* record);
    static void freeChecks(int type, CheckList& list);

    bool ecgRecord(const QString& flowid, EcgRecord& out);
    bool pelindraRecord(const QString& flowid, PelindraRecord& out);
    bool dailyCheckRecord(const QString& flowid, DailyCheckRecord& out);
    bool spotCheckRecord(const QString& flowid, SpotCheckRecord& out);
    bool slmRecord(const QString& flowid, SlmRecord& out);

    // Removes the measurement's data row, its links and its report patient.
    // False when a statement failed (or the type is unknown).
    bool deleteCheck(const QString& sn, int type, const QString& checktime);

private:
    friend class ProcessSingleton<DbOperator>;
    class Session;
    struct WriterTexts;

    bool exec(QSqlQuery& query, const QString& statement);
    static void logFailure(const QString& what, const QSqlQuery& query, const QString& statement);
    // Runs a read statement and hands its rows (table names them in the
    // log) to eachRow(DbRow&) until that returns false; the statement is
    // finished once the rows are read. False, logged with what and the
    // statement, when it could not run.
    template <typename EachRow>
    bool select(const QString& statement, const QString& table, const char* what, EachRow eachRow);
    // The first column of the first row (a count); 0 when there is none.
    qlonglong selectNumber(const QString& statement, const char* what);
    template <typename Records, typename RowFn, typename Prepare>
    bool writeMeasurements(const QString& sn, const QString& userid, Records& records, const WriterTexts& texts,
                           RowFn row, Prepare prepare);
    template <typename R>
    bool readSingle(const QString& table, const QString& flowid, R& out);
    template <typename R>
    void readChecks(const QString& statement, const QString& table, const QString& sn, bool withUser,
                    CheckList& list);
    void bindQuery(quint64 ownerId, quint64 serial);
    void releaseOwner();

    QSqlQuery* m_query = nullptr;
    // The thread whose connection m_query runs on, and which incarnation of
    // that connection it was made for.
    QThread* m_queryThread = nullptr;
    quint64 m_querySerial = 0;
    // The thread connection this object keeps alive (0: none).
    quint64 m_ownerId = 0;
    QStringList* m_trace = nullptr;
    QSqlError m_lastError;
    quint64 m_failures = 0; // statements of this object that failed
};
