#include "db/dboperator.h"

#include "app/appconfig.h"
#include "app/privatefiles.h"
#include "app/processsingleton.h"
#include "catalogue/checkhelper.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QThread>
#include <QThreadStorage>
#include <QTime>
#include <QWriteLocker>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

const QString kGuiConnection = QStringLiteral("db_halvien");
const QString kDbFileName = QStringLiteral("HalvienOrb.db");
const QString kSchemaResource = QStringLiteral(":/ddl/db_halvien_ddl.sql");
const QString kUserName = QStringLiteral("halvien");
const QString kPassword = QStringLiteral("kelp");

// --- Connections per thread ------------------------------------------------

// One thread's connection. Its fields other than owners are touched only by
// that thread.
struct ThreadConnection {
    quint64 id = 0;
    QString name;
    QThread* thread = nullptr;
    bool gui = false;
    quint64 serial = 0;   // incarnation of the connection; 0 while none
    int generation = -1;  // file generation it was opened in
    int owners = 0;       // DbOperators that keep it open (guarded by g_registryMutex)
};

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

void runSchema(const QSqlDatabase& db)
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
bool ensureConnection(ThreadConnection* tc, bool* created)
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
        ok = db.open();
        if (ok)
            runSchema(db);
        else
            qWarning().noquote() << "cannot open the database" << db.databaseName() << ":" << db.lastError().text();
    }
    retryStaleFiles();
    return ok;
}

// --- Statement text --------------------------------------------------------

// A text value for its place between single quotes: its own quotes doubled.
QString lit(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

// Fills %1..%99 in one pass, so a value that itself holds "%2" stays as it is.
QString fill(const QString& tmpl, std::initializer_list<QString> args)
{
    const QString* values = args.begin();
    const int count = int(args.size());
    QString out;
    out.reserve(tmpl.size() + 16 * count);
    for (int i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl.at(i);
        if (c == QLatin1Char('%') && i + 1 < tmpl.size() && tmpl.at(i + 1).isDigit()) {
            int n = tmpl.at(i + 1).digitValue();
            int len = 1;
            if (i + 2 < tmpl.size() && tmpl.at(i + 2).isDigit() && n * 10 + tmpl.at(i + 2).digitValue() <= count) {
                n = n * 10 + tmpl.at(i + 2).digitValue();
                len = 2;
            }
            if (n >= 1 && n <= count) {
                out += values[n - 1];
                i += len;
                continue;
            }
        }
        out += c;
    }
    return out;
}

template <typename T>
QString num(T value)
{
    return QString::number(value);
}
// qint8 and quint8 would otherwise print as characters.
template <>
QString num<qint8>(qint8 value)
{
    return QString::number(int(value));
}
template <>
QString num<quint8>(quint8 value)
{
    return QString::number(uint(value));
}

QString checkTimeOf(const DevDateTime& dt)
{
    return CheckHelper::formatCheckTime(&dt, QString());
}

void logFailure(const QString& what, const QSqlQuery& query, const QString& statement)
{
    qWarning().noquote() << what + query.lastError().text();
    if (!statement.isEmpty())
        qWarning().noquote() << statement;
}

// --- Reading rows ----------------------------------------------------------

// One result row after another: columns looked up by name once per result,
// and every stored integer checked against the field it goes into.
//
// A value the field cannot hold, or that is no integer at all, marks the row
// as not fitting, and the reader skips the row with a log line naming the
// table and the key. The writers never store such a value, so it was put
// there by hand or by damage; cut down to the field's width it would show
// another value than the stored one, and a code or a type outside its table
// must never reach the lookups of the catalogue and the cards.
class Row
{
public:
    Row(const QSqlQuery& query, const QString& table)
        : m_query(query)
        , m_record(query.record())
        , m_table(table)
    {
    }

    // Forgets what did not fit in the row before.
    void start() { m_misfit.clear(); }
    bool fits() const { return m_misfit.isEmpty(); }
    void misfit(const QString& why)
    {
        if (m_misfit.isEmpty())
            m_misfit = why;
    }
    void logSkipped(const QString& key) const
    {
        qWarning().noquote() << m_table << "row" << key << "skipped:" << m_misfit;
    }

    // By value: the fields of the packed records are not aligned.
    template <typename T>
    T integer(const char* column)
    {
        qlonglong value = 0;
        return integerIn(column, qlonglong(std::numeric_limits<T>::min()), qlonglong(std::numeric_limits<T>::max()),
                         &value)
            ? T(value)
            : T{};
    }

    // The column's integer when it lies in [min, max]; otherwise the row is
    // marked and *out is 0. A column the table does not have reads as 0.
    bool integerIn(const char* column, qlonglong min, qlonglong max, qlonglong* out)
    {
        *out = 0;
        const int i = index(column);
        if (i < 0)
            return true;
        const QVariant value = m_query.value(i);
        bool ok = false;
        qlonglong n = 0;
        if (!value.isNull()) {
            switch (value.userType()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
                n = value.toLongLong(&ok);
                break;
            case QMetaType::Double: {
                // Only an exact integer; a double beyond 2^53 is no longer one.
                const double d = value.toDouble();
                ok = std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= 9007199254740992.0;
                n = ok ? qlonglong(d) : 0;
                break;
            }
            case QMetaType::QString:
                n = value.toString().trimmed().toLongLong(&ok);
                break;
            default:
                break;
            }
        }
        if (!ok || n < min || n > max) {
            misfit(QStringLiteral("%1 = %2 does not fit %3..%4")
                       .arg(QLatin1String(column), shown(value))
                       .arg(min)
                       .arg(max));
            return false;
        }
        *out = n;
        return true;
    }

    QString text(const char* column)
    {
        const int i = index(column);
        return i < 0 ? QString() : m_query.value(i).toString();
    }

    // A key column (serial number, flow id, user id): text, or the statements
    // that look the row up again by it would never find it.
    QString key(const char* column)
    {
        const int i = index(column);
        const QVariant value = i < 0 ? QVariant() : m_query.value(i);
        if (value.userType() != QMetaType::QString || value.isNull())
            misfit(QStringLiteral("%1 = %2 is no text").arg(QLatin1String(column), shown(value)));
        return value.toString();
    }

    // The check time, which names the measurement's key and files; a text
    // that is not one marks the row.
    DevDateTime checkTime()
    {
        // Date and time are parsed apart: as one local date-time, a moment
        // skipped by a daylight-saving change would not parse.
        const QString t = text("checktime");
        DevDateTime dt{};
        const QDate date = QDate::fromString(t.left(8), QStringLiteral("yyyyMMdd"));
        const QTime time = QTime::fromString(t.mid(8), QStringLiteral("HHmmss"));
        if (t.size() != 14 || !date.isValid() || !time.isValid() || date.year() < 1900) {
            misfit(QStringLiteral("checktime = %1 is not a check time").arg(shown(m_query.value(index("checktime")))));
            return dt;
        }
        dt.year = qint16(date.year());
        dt.month = qint8(date.month());
        dt.day = qint8(date.day());
        dt.hour = qint8(time.hour());
        dt.minute = qint8(time.minute());
        dt.second = qint8(time.second());
        return dt;
    }

private:
    int index(const char* column)
    {
        auto it = m_indexes.constFind(column);
        if (it != m_indexes.constEnd())
            return it.value();
        const int i = m_record.indexOf(QLatin1String(column));
        m_indexes.insert(column, i);
        return i;
    }

    static QString shown(const QVariant& value)
    {
        if (value.isNull())
            return QStringLiteral("NULL");
        QString text = value.toString();
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("...");
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }

    const QSqlQuery& m_query;
    QSqlRecord m_record;
    QString m_table;
    QHash<const char*, int> m_indexes;
    QString m_misfit;
};

#define HALVIEN_INT(field) r.field = row.integer<decltype(r.field)>(#field)

void readInto(Row& row, EcgRecord& r)
{
    r.dt = row.checkTime();
    HALVIEN_INT(way); HALVIEN_INT(face); HALVIEN_INT(voice);
}
void readInto(Row& row, PelindraRecord& r)
{
    r.dt = row.checkTime();
    HALVIEN_INT(way); HALVIEN_INT(face); HALVIEN_INT(voice);
}
void readInto(Row& row, OxiRecord& r)
{
    r.dt = row.checkTime();
    HALVIEN_INT(way); HALVIEN_INT(spo2); HALVIEN_INT(PR); HALVIEN_INT(PI); HALVIEN_INT(face);
}
void readInto(Row& row, TempRecord& r)
{
    r.dt = row.checkTime();
    HALVIEN_INT(target); HALVIEN_INT(temp); HALVIEN_INT(tempFace);
}
void readInto(Row& row, SlmRecord& r)
{
    r.dt = row.checkTime();
    HALVIEN_INT(totalTime); HALVIEN_INT(lowOxiTime); HALVIEN_INT(lowOxiCount);
    HALVIEN_INT(lowestOxi); HALVIEN_INT(averageOxi); HALVIEN_INT(smile);
}
void readInto(Row& row, DailyCheckRecord& r)
{
    r.dt = row.checkTime();
    HALVIEN_INT(HR); HALVIEN_INT(ECGFace); HALVIEN_INT(SpO2); HALVIEN_INT(PI); HALVIEN_INT(SpO2Face);
    HALVIEN_INT(BPFlag); HALVIEN_INT(BP); HALVIEN_INT(BPIFace); HALVIEN_INT(voice);
}
void readInto(Row& row, SpotCheckRecord& r)
{
    r.dt = row.checkTime();
    HALVIEN_INT(checkFunc); HALVIEN_INT(HR); HALVIEN_INT(QRS); HALVIEN_INT(ST); HALVIEN_INT(ECGResult);
    HALVIEN_INT(ECGFace); HALVIEN_INT(Oxi); HALVIEN_INT(PI); HALVIEN_INT(OxiFace); HALVIEN_INT(temp);
    HALVIEN_INT(tempFace); HALVIEN_INT(voice); HALVIEN_INT(QT); HALVIEN_INT(QTc); HALVIEN_INT(PR);
}
void readInto(Row& row, PedoRecord& r)
{
    r.dt = row.checkTime();
    HALVIEN_INT(Steps); HALVIEN_INT(Distance); HALVIEN_INT(AvgSpeed); HALVIEN_INT(TotalCal);
    HALVIEN_INT(Fat); HALVIEN_INT(time);
}
void readInto(Row& row, NibpRecord& r)
{
    r.dt = row.checkTime();
    HALVIEN_INT(sys); HALVIEN_INT(dia); HALVIEN_INT(pr);
}

#undef HALVIEN_INT

// One measurement row. Its flow id must be its check time followed by the
// serial number (sn, or any when sn is null): the list deletes and finds the
// wave files by the check time, so a row whose key says otherwise would take
// another measurement's rows and files with it. False, logged, when the row
// does not fit.
template <typename R>
bool readMeasurement(Row& row, R& r, const QString& sn)
{
    row.start();
    r = R{};
    const QString flowid = row.key("flowid");
    readInto(row, r);
    if (row.fits()) {
        const QString key = checkTimeOf(r.dt);
        const bool belongs = sn.isNull() ? flowid.size() > key.size() && flowid.startsWith(key) : flowid == key + sn;
        if (!belongs)
            row.misfit(QStringLiteral("its flow id is not check time %1 and a serial number").arg(key));
    }
    if (!row.fits()) {
        row.logSkipped(flowid);
        r = R{};
        return false;
    }
    return true;
}

// Sex as the user files give it (-1..255), height and weight as written
// (16 bits, either sign), isXUser 0 or 1. False, logged under the row's key
// column, when the row does not fit.
bool readUser(Row& row, UserInfo& user, const char* keyColumn = "userid")
{
    row.start();
    qlonglong sex = 0;
    qlonglong height = 0;
    qlonglong weight = 0;
    qlonglong isXUser = 0;
    row.integerIn("sex", -1, 255, &sex);
    row.integerIn("height", std::numeric_limits<qint16>::min(), std::numeric_limits<quint16>::max(), &height);
    row.integerIn("weight", std::numeric_limits<qint16>::min(), std::numeric_limits<quint16>::max(), &weight);
    row.integerIn("isXUser", 0, 1, &isXUser);
    row.key(keyColumn);
    if (!row.fits()) {
        row.logSkipped(row.text(keyColumn));
        return false;
    }
    user.userid = row.text("userid");
    user.medicalid = row.text("medicalid");
    user.name = row.text("name");
    user.sex = int(sex);
    user.height = quint16(height);
    user.weight = quint16(weight);
    user.isXUser = quint8(isXUser);
    QString birthday = row.text("birthday");
    birthday.remove(QLatin1Char('-'));
    birthday.remove(QLatin1Char('/'));
    user.setBirthday(QDate::fromString(birthday, QStringLiteral("yyyyMMdd")));
    return true;
}

// The fields of the information block at their widths; hardwareVer is
// written signed. The model code decides which types the tree shows. False,
// logged, when the row does not fit.
bool readDevice(Row& row, DeviceInfo& d)
{
    row.start();
    d = DeviceInfo();
    const QString sn = row.key("sn");
    if (sn.isEmpty())
        row.misfit(QStringLiteral("no serial number"));
    const quint8 hwMajor = row.integer<quint8>("hwMajor");
    const quint8 hwMinor = row.integer<quint8>("hwMinor");
    const quint16 bootloaderVer = row.integer<quint16>("bootloaderVer");
    qlonglong hardwareVer = 0;
    row.integerIn("hardwareVer", std::numeric_limits<qint16>::min(), std::numeric_limits<quint16>::max(),
                  &hardwareVer);
    const quint32 appVer = row.integer<quint32>("appVer");
    const quint32 languageVer = row.integer<quint32>("languageVer");
    const quint16 agreementVer = row.integer<quint16>("agreementVer");
    if (!row.fits()) {
        row.logSkipped(sn);
        return false;
    }
    d.sn = sn;
    d.dispname = row.text("dispname");
    d.hwMajor = hwMajor;
    d.hwMinor = hwMinor;
    d.bootloaderVer = bootloaderVer;
    d.hardwareVer = quint16(hardwareVer);
    // Versions above 2^31 come back negative; their bytes are what counts.
    d.appVer = int(appVer);
    d.languageVer = int(languageVer);
    d.agreementVer = agreementVer;
    return true;
}

template <typename R>
void appendChecks(QSqlQuery& query, const QString& table, const QString& sn, DbOperator::CheckList& list,
                  bool withUser)
{
    Row row(query, table);
    while (query.next()) {
        R r;
        if (!readMeasurement(row, r, sn))
            continue;
        list.append(qMakePair(withUser ? row.text("userid") : UserInfo::kNoUserId, static_cast<void*>(new R(r))));
    }
}

template <typename R>
bool readOne(QSqlQuery& query, const QString& table, R& out)
{
    if (!query.next())
        return false;
    Row row(query, table);
    return readMeasurement(row, out, QString());
}

} // namespace

// --- Session ---------------------------------------------------------------

// One operation: holds off a relocation's copy, makes sure the calling
// thread's connection is open at the current file, and hands out a query
// object on it.
class DbOperator::Session
{
public:
    explicit Session(DbOperator* op)
        : m_locker(&g_statementLock)
    {
        QThread* self = QThread::currentThread();
        ThreadConnection* tc = currentConnection();
        bool created = false;
        ensureConnection(tc, &created);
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
    // A select that was not read to its end keeps the file's read lock, and
    // SQLite then refuses every other connection's write ("database is
    // locked") until this object runs its next statement.
    ~Session()
    {
        if (m_query)
            m_query->finish();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QSqlQuery& query() { return *m_query; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QReadLocker m_locker;
    QString m_name;
    std::optional<QSqlQuery> m_local;
    QSqlQuery* m_query = nullptr;
};

// --- Construction and connection -------------------------------------------

DbOperator::DbOperator(QObject* parent)
    : QObject(parent)
{
    openDatabase();
}

DbOperator::~DbOperator()
{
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
    return currentConnection()->name;
}

void DbOperator::removeConnection()
{
    ThreadConnection* tc = currentConnection();
    removeSqlConnection(tc->name);
    tc->serial = 0;
}

bool DbOperator::openDatabase()
{
    QReadLocker locker(&g_statementLock);
    ThreadConnection* tc = currentConnection();
    bool created = false;
    const bool ok = ensureConnection(tc, &created);
    bindQuery(tc->id, tc->serial);
    // A DbOperator runs the schema when it opens; a new connection already
    // did so.
    if (ok && !created)
        runSchema(QSqlDatabase::database(tc->name, false));
    return ok;
}

void DbOperator::bindQuery(quint64 ownerId, quint64 serial)
{
    delete m_query;
    m_query = nullptr;
    if (m_ownerId != ownerId) {
        releaseOwner();
        QMutexLocker locker(&g_registryMutex);
        if (ThreadConnection* tc = g_registry.value(ownerId)) {
            ++tc->owners;
            m_ownerId = ownerId;
        }
    }
    ThreadConnection* tc = currentConnection();
    m_query = new QSqlQuery(QSqlDatabase::database(tc->name, false));
    m_queryThread = QThread::currentThread();
    m_querySerial = serial;
}

void DbOperator::releaseOwner()
{
    if (m_ownerId == 0)
        return;
    QMutexLocker locker(&g_registryMutex);
    ThreadConnection* tc = g_registry.value(m_ownerId);
    m_ownerId = 0;
    if (!tc || --tc->owners > 0 || tc->gui)
        return;
    // Only the owning thread may close its connection; if this object dies
    // elsewhere, the thread's end closes it.
    if (tc->thread == QThread::currentThread()) {
        removeSqlConnection(tc->name);
        tc->serial = 0;
    }
}

QString DbOperator::databaseFile()
{
    {
        QMutexLocker locker(&g_fileMutex);
        if (!g_pinnedFile.isEmpty())
            return g_pinnedFile;
    }
    return AppConfig::instance()->dataDir() + QLatin1Char('/') + kDbFileName;
}

DbOperator::FileState DbOperator::inspectFile(const QString& file, QString* detail)
{
    const QFileInfo info(file);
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

    static QAtomicInt inspections {0};
    const QString name = QStringLiteral("db_halvien_inspect_%1").arg(inspections.fetchAndAddRelaxed(1));
    FileState state = FileFine;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            state = FileDamaged;
            why = db.lastError().text();
        } else {
            // quick_check reads every page: a file cut short or overwritten
            // shows here, not in the middle of a download's import.
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("pragma quick_check(1)"))) {
                state = FileDamaged;
                why = query.lastError().text();
            } else if (!query.next() || query.value(0).toString() != QLatin1String("ok")) {
                state = FileDamaged;
                why = query.value(0).toString();
            }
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
    for (int n = 2; QFileInfo::exists(target) || PrivateFiles::isSymLink(target); ++n)
        target = file + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    return target;
}

bool DbOperator::moveAside(const QString& file, const QString& target, QString* error)
{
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
    QMutexLocker locker(&g_fileMutex);
    g_pinnedFile = QDir::fromNativeSeparators(file);
}

void DbOperator::unpinDatabaseFile()
{
    QMutexLocker locker(&g_fileMutex);
    g_pinnedFile.clear();
}

bool DbOperator::moveDatabaseFile(const QString& fromFile, const QString& toFile, QString* error, int* osError,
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
    pinDatabaseFile(to);
    g_generation.fetchAndAddOrdered(1);
    if (commit && !commit()) {
        // Nothing has been written to the copy: the old file is still the
        // database, wherever the next start looks for it.
        if (before.isEmpty())
            unpinDatabaseFile();
        else
            pinDatabaseFile(before);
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

namespace {

QAtomicInt g_damageSeen {0};

// SQLite's primary result codes, as the driver reports them.
const QString kSqliteCorrupt = QStringLiteral("11");
const QString kSqliteFull = QStringLiteral("13");
const QString kSqliteNotADb = QStringLiteral("26");

} // namespace

bool DbOperator::isDiskFull(const QSqlError& error)
{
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
    if (query.exec(statement))
        return true;
    m_lastError = query.lastError();
    ++m_failures;
    if (isDamage(m_lastError))
        g_damageSeen.storeRelease(1);
    return false;
}

// --- Transactions ----------------------------------------------------------

DbOperator::Transaction::Transaction(DbOperator& op)
    : m_op(op)
{
    // Held until the end: a relocation must not copy the file half-way
    // through. The lock is recursive, so the statements inside take it too.
    g_statementLock.lockForRead();
    ThreadConnection* tc = currentConnection();
    bool created = false;
    ensureConnection(tc, &created);
    m_connection = tc->name;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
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
    g_statementLock.unlock();
}

bool DbOperator::Transaction::commit()
{
    if (!m_active)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.commit()) {
        m_active = false;
        return true;
    }
    m_op.m_lastError = db.lastError();
    qWarning().noquote() << "commit failed:" << db.lastError().text();
    return false;
}

// --- Writers ---------------------------------------------------------------

struct DbOperator::WriterTexts {
    const char* dataPrefix;
    CHECKFUNC type;
    bool logReferenceFailure;
    const char* dataError;
    const char* devCheckError;
    const char* checkError; // nullptr: the type has no tb_check rows
};

namespace {

const QString kDevCheckPrefix = QStringLiteral("insert or replace into tb_devCheck (flowid, sn, checkType) values ");
const QString kDevCheckRow = QStringLiteral("('%1', '%2', %3)");
const QString kCheckPrefix = QStringLiteral("insert or replace into tb_check (flowid, userid) values ");
const QString kCheckRow = QStringLiteral("('%1', '%2')");

} // namespace

namespace {
auto noPreparation = [] {};
} // namespace

template <typename Records, typename RowFn, typename Prepare>
bool DbOperator::writeMeasurements(const QString& sn, const QString& userid, Records& records,
                                   const WriterTexts& texts, RowFn rowOf, Prepare prepare)
{
    if (sn.isEmpty() || records.isEmpty())
        return true;
    Session session(this);
    const bool withUser = texts.checkError != nullptr;
    const quint64 failuresBefore = m_failures;
    if (!deviceExists(sn) || (withUser && !userid.isEmpty() && !userExists(userid))) {
        // A look-up that failed is a failure of the write too.
        if (m_failures != failuresBefore)
            return false;
        if (texts.logReferenceFailure)
            qWarning() << "foreign key restrict";
        return true;
    }
    prepare();

    QString data = QString::fromLatin1(texts.dataPrefix);
    QString devCheck = kDevCheckPrefix;
    QString check = kCheckPrefix;
    const QString snText = lit(sn);
    const QString userText = lit(userid);
    const QString typeText = QString::number(int(texts.type));
    int rows = 0;
    for (const auto& record : records) {
        const QString checktime = checkTimeOf(record.dt);
        if (checktime.isEmpty()) {
            // An impossible date-time has no name; writing it would spoil the
            // whole list's statement.
            qWarning().noquote() << "skipped a record with an impossible date-time from" << sn;
            continue;
        }
        const QString flowid = lit(checktime + sn);
        if (rows > 0) {
            data += QLatin1Char(',');
            devCheck += QLatin1Char(',');
            check += QLatin1Char(',');
        }
        data += rowOf(flowid, checktime, record);
        devCheck += fill(kDevCheckRow, {flowid, snText, typeText});
        check += fill(kCheckRow, {flowid, userText});
        ++rows;
    }
    if (rows == 0)
        return true;

    QSqlQuery& query = session.query();
    // The link rows are written only for stored data rows, so the tree never
    // counts a measurement that cannot be listed.
    if (!exec(query, data)) {
        logFailure(QString::fromLatin1(texts.dataError), query, data);
        return false;
    }
    bool ok = true;
    if (!exec(query, devCheck)) {
        logFailure(QString::fromLatin1(texts.devCheckError), query, devCheck);
        ok = false;
    }
    if (withUser && !exec(query, check)) {
        logFailure(QString::fromLatin1(texts.checkError), query, check);
        ok = false;
    }
    return ok;
}

bool DbOperator::insertDevice(const DeviceRecord& record)
{
    Session session(this);
    const QString sn = QString::fromLatin1(record.sn, int(strnlen(record.sn, sizeof(record.sn))));
    const QString dispname = tr("Halvien_") + sn;
    const QString statement = QStringLiteral(
        "insert or replace into tb_device (sn, hwMajor, hwMinor, bootloaderVer, lockBit, hardwareVer, appVer, "
        "languageVer, agreementVer, dispname) values ")
        + fill(QStringLiteral("('%1',%2, %3, %4, %5, %6, %7, %8, %9, '%10')"),
               {lit(sn), num(record.hwMajor), num(record.hwMinor), num(record.bootloaderVer), num(record.lockBit),
                num(record.hardwareVer), num(record.appVer), num(record.languageVer), num(record.agreementVer),
                lit(dispname)});
    QSqlQuery& query = session.query();
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("insert device info failed. errorinfo: "), query, statement);
        return false;
    }
    return true;
}

bool DbOperator::insertUsers(const QString& sn, const QVector<UserInfo>& users)
{
    if (sn.isEmpty() || users.isEmpty())
        return true;
    Session session(this);
    QString userStatement = QStringLiteral(
        "insert or replace into tb_user (userid, medicalid, name, sex, birthday, height, weight, isXUser) values ");
    QString linkStatement = QStringLiteral("insert or replace into tb_devUser (sn, userid) values ");
    const QString userRow = QStringLiteral("('%1', '%2', '%3', %4, '%5', %6, %7, %8)");
    const QString linkRow = QStringLiteral("('%1', '%2')");
    bool first = true;
    for (const UserInfo& u : users) {
        if (!first) {
            userStatement += QLatin1Char(',');
            linkStatement += QLatin1Char(',');
        }
        first = false;
        userStatement += fill(userRow, {lit(u.userid), lit(u.medicalid), lit(u.name), num(u.sex),
                                        lit(u.birthday().toString(QStringLiteral("yyyyMMdd"))),
                                        num(qint16(u.height)), num(qint16(u.weight)), num(u.isXUser)});
        linkStatement += fill(linkRow, {lit(sn), lit(u.userid)});
    }
    QSqlQuery& query = session.query();
    bool ok = true;
    if (!exec(query, userStatement)) {
        logFailure(QStringLiteral("update users failed! error message : "), query, userStatement);
        ok = false;
    }
    if (!exec(query, linkStatement)) {
        logFailure(QStringLiteral("insert into tb_devUser failed. error message: "), query, linkStatement);
        ok = false;
    }
    return ok;
}

bool DbOperator::insertEcg(const QString& sn, const QVector<EcgRecord>& records)
{
    static const WriterTexts texts{
        "insert or replace into tb_ecg (flowid, checktime, way, face, voice) values ", FUNC_ECG, true,
        "insert ecg error: ", "insert ecg dev check error: ", nullptr};
    const QString row = QStringLiteral("('%1', %2, %3, %4, %5)");
    return writeMeasurements(sn, QString(), records, texts, [&](const QString& flowid, const QString& ct, const EcgRecord& r) {
        return fill(row, {flowid, ct, num(r.way), num(r.face), num(r.voice)});
    }, noPreparation);
}

bool DbOperator::insertPelindra(const QString& sn, const QVector<PelindraRecord>& records)
{
    static const WriterTexts texts{
        "insert or replace into tb_pelindra (flowid, checktime, way, face, voice) values ", FUNC_PELINDRA, true,
        "insert pelindra error: ", "insert pelindra dev check error: ", nullptr};
    const QString row = QStringLiteral("('%1', %2, %3, %4, %5)");
    return writeMeasurements(sn, QString(), records, texts,
                      [&](const QString& flowid, const QString& ct, const PelindraRecord& r) {
                          return fill(row, {flowid, ct, num(r.way), num(r.face), num(r.voice)});
                      }, noPreparation);
}

bool DbOperator::insertOxi(const QString& sn, const QVector<OxiRecord>& records)
{
    static const WriterTexts texts{
        "insert or replace into tb_oxi (flowid, checktime, way, spo2, PR, PI, face) values ", FUNC_OXI, true,
        "insert oxi error: ", "insert oxi dev check error: ", nullptr};
    const QString row = QStringLiteral("('%1', %2, %3, %4, %5, %6, %7)");
    return writeMeasurements(sn, QString(), records, texts, [&](const QString& flowid, const QString& ct, const OxiRecord& r) {
        return fill(row, {flowid, ct, num(r.way), num(r.spo2), num(r.PR), num(r.PI), num(r.face)});
    }, noPreparation);
}

bool DbOperator::insertTemperature(const QString& sn, const QVector<TempRecord>& records)
{
    static const WriterTexts texts{
        "insert or replace into tb_temperature (flowid, checktime, target, temp, tempFace) values ", FUNC_TEMP, true,
        "insert temp error: ", "insert temp dev check error: ", nullptr};
    const QString row = QStringLiteral("('%1', '%2', %3, %4, %5)");
    return writeMeasurements(sn, QString(), records, texts,
                      [&](const QString& flowid, const QString& ct, const TempRecord& r) {
                          return fill(row, {flowid, ct, num(r.target), num(r.temp), num(r.tempFace)});
                      }, noPreparation);
}

bool DbOperator::insertSlm(const QString& sn, const QVector<SlmRecord>& records)
{
    static const WriterTexts texts{
        "insert or replace into tb_slm (flowid, checktime, totalTime, lowOxiTime,lowOxiCount, lowestOxi, averageOxi, "
        "smile) values ",
        FUNC_SLM, false, "insert slm error: ", "insert slm dev check error: ", nullptr};
    const QString row = QStringLiteral("('%1', %2, %3, %4, %5, %6, %7, %8)");
    return writeMeasurements(sn, QString(), records, texts, [&](const QString& flowid, const QString& ct, const SlmRecord& r) {
        return fill(row, {flowid, ct, num(r.totalTime), num(r.lowOxiTime), num(r.lowOxiCount), num(r.lowestOxi),
                          num(r.averageOxi), num(r.smile)});
    }, noPreparation);
}

bool DbOperator::insertDailyCheck(const QString& sn, const QString& userid, const QVector<DailyCheckRecord>& records)
{
    static const WriterTexts texts{
        "insert or replace into tb_dailycheck (flowid, checktime, HR, ECGFace, SpO2, PI, SpO2Face, BPFlag, BP, BPIFace, "
        "voice) values ",
        FUNC_DAILY, true, "insert daily check error: ", "insert daily check dev check error: ",
        "insert daily check user error: "};
    const QString part1 = QStringLiteral("('%1', '%2', %3, %4, %5, %6, ");
    const QString part2 = QStringLiteral("%1, %2, %3, %4, %5)");
    return writeMeasurements(sn, userid, records, texts,
                      [&](const QString& flowid, const QString& ct, const DailyCheckRecord& r) {
                          return fill(part1, {flowid, ct, num(r.HR), num(r.ECGFace), num(r.SpO2), num(r.PI)})
                              + fill(part2, {num(r.SpO2Face), num(r.BPFlag), num(r.BP), num(r.BPIFace), num(r.voice)});
                      }, noPreparation);
}

bool DbOperator::insertSpotCheck(const QString& sn, const QString& userid, const QVector<SpotCheckRecord>& records)
{
    static const WriterTexts texts{
        "insert or replace into tb_spotcheck (flowid, checktime, checkFunc, HR, QRS, ST, ECGResult, ECGFace, Oxi, PI, "
        "OxiFace, temp, tempFace, voice, QT, QTc, PR) values ",
        FUNC_SPOT, true, "insert spot check error: ", "insert spot check dev check error: ",
        "insert spot check user error: "};
    const QString part1 = QStringLiteral("('%1', '%2', %3, %4, %5, %6, ");
    const QString part2 = QStringLiteral("%1, %2, %3, %4, %5, ");
    const QString part3 = QStringLiteral("%1, %2, %3, %4, %5, %6)");
    return writeMeasurements(sn, userid, records, texts,
                      [&](const QString& flowid, const QString& ct, const SpotCheckRecord& r) {
                          return fill(part1, {flowid, ct, num(r.checkFunc), num(r.HR), num(r.QRS), num(r.ST)})
                              + fill(part2, {num(r.ECGResult), num(r.ECGFace), num(r.Oxi), num(r.PI), num(r.OxiFace)})
                              + fill(part3, {num(r.temp), num(r.tempFace), num(r.voice), num(r.QT), num(r.QTc),
                                             num(r.PR)});
                      }, noPreparation);
}

bool DbOperator::insertPedo(const QString& sn, const QString& userid, const QVector<PedoRecord>& records)
{
    static const WriterTexts texts{
        "insert or replace into tb_pedo (flowid, checktime, Steps,Distance, AvgSpeed, TotalCal, Fat, time) values ",
        FUNC_PEDO, false, "insert pedo error: ", "insert pedo dev check error: ", "insert pedo user error: "};
    const QString row = QStringLiteral("('%1', %2, %3, %4, %5, %6, %7, %8)");
    return writeMeasurements(sn, userid, records, texts, [&](const QString& flowid, const QString& ct, const PedoRecord& r) {
        return fill(row, {flowid, ct, num(r.Steps), num(r.Distance), num(r.AvgSpeed), num(r.TotalCal), num(r.Fat),
                          num(r.time)});
    }, noPreparation);
}

bool DbOperator::insertNibp(const QString& sn, const QString& userid, QVector<NibpRecord>& records)
{
    if (sn.isEmpty() || userid.isEmpty() || records.isEmpty())
        return true;
    static const WriterTexts texts{"insert or replace into tb_nibp (flowid, checktime, sys, dia, pr) values ",
                                   FUNC_NIBP, false, "insert nibp error: ", "insert nibp dev check error: ",
                                   "insert nibp user error: "};
    const QString row = QStringLiteral("('%1', %2, %3, %4, %5)");
    return writeMeasurements(
        sn, userid, records, texts,
        [&](const QString& flowid, const QString& ct, const NibpRecord& r) {
            return fill(row, {flowid, ct, num(r.sys), num(r.dia), num(r.pr)});
        },
        [&records] {
            // The monitor may keep the year as an offset from 2000; the
            // caller's list gets the corrected year too.
            for (NibpRecord& r : records) {
                if (r.dt.year < 2000)
                    r.dt.year = qint16(r.dt.year + 2000);
            }
        });
}

bool DbOperator::insertReportUser(const QString& flowid, const UserInfo& user)
{
    Session session(this);
    const QByteArray f = lit(flowid).toUtf8();
    const QByteArray uid = lit(user.userid).toUtf8();
    const QByteArray mid = lit(user.medicalid).toUtf8();
    const QByteArray name = lit(user.name).toUtf8();
    const QByteArray birthday = lit(user.birthday().toString(QStringLiteral("yyyyMMdd"))).toUtf8();
    const QByteArray remarks = lit(user.remarks).toUtf8();
    const QString statement = QString::asprintf(
        "insert or replace into tb_reportuser (flowid, userid, medicalid, name, sex, birthday, height, weight, "
        "remarks) values ('%s', '%s', '%s', '%s', %d, '%s', %d, %d, '%s')",
        f.constData(), uid.constData(), mid.constData(), name.constData(), user.sex, birthday.constData(),
        int(user.height), int(user.weight), remarks.constData());
    QSqlQuery& query = session.query();
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("update user info error: "), query, QString());
        return false;
    }
    return true;
}

// --- Readers ---------------------------------------------------------------

bool DbOperator::deviceExists(const QString& sn)
{
    Session session(this);
    QSqlQuery& query = session.query();
    const QString statement = fill(QStringLiteral("select count(*) from tb_device where sn = '%1'"), {lit(sn)});
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("query device exist failed: "), query, statement);
        return false;
    }
    return query.next() && query.value(0).toLongLong() > 0;
}

bool DbOperator::userExists(const QString& userid)
{
    Session session(this);
    QSqlQuery& query = session.query();
    const QString statement = fill(QStringLiteral("select count(*) from tb_user where userid = '%1'"), {lit(userid)});
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("query user exist failed: "), query, statement);
        return false;
    }
    return query.next() && query.value(0).toLongLong() > 0;
}

bool DbOperator::checkExists(const QString& sn, const QString& checktime)
{
    Session session(this);
    QSqlQuery& query = session.query();
    const QString statement =
        fill(QStringLiteral("select flowid from tb_devCheck where flowid = '%1'"), {lit(checktime + sn)});
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("query check exist failed: "), query, statement);
        return false;
    }
    return query.next();
}

QVector<DeviceInfo> DbOperator::allDevices()
{
    Session session(this);
    QSqlQuery& query = session.query();
    QVector<DeviceInfo> devices;
    const QString statement = QStringLiteral("select * from tb_device order by rowid desc");
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("select all devices failed : "), query, QString());
        return devices;
    }
    Row row(query, QStringLiteral("tb_device"));
    DeviceInfo device;
    while (query.next()) {
        if (readDevice(row, device))
            devices.append(device);
    }
    return devices;
}

DeviceInfo DbOperator::device(const QString& sn)
{
    Session session(this);
    QSqlQuery& query = session.query();
    const QString statement = fill(QStringLiteral("select * from tb_device where sn = '%1'"), {lit(sn)});
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("query device error: "), query, QString());
        return DeviceInfo();
    }
    DeviceInfo device;
    if (!query.next())
        return device;
    Row row(query, QStringLiteral("tb_device"));
    readDevice(row, device);
    return device;
}

int DbOperator::checkCount(const QString& sn, int type)
{
    Session session(this);
    QSqlQuery& query = session.query();
    const QString statement = fill(QStringLiteral("select count(flowid) from tb_devCheck where sn='%1' and checkType=%2"),
                                   {lit(sn), QString::number(type)});
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("get checktype item count failed. error info : "), query, QString());
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

QStringList DbOperator::checkFlowids(const QString& sn, int type)
{
    Session session(this);
    QSqlQuery& query = session.query();
    QStringList flowids;
    const QString statement = fill(QStringLiteral("select flowid from tb_devCheck where sn = '%1' and checkType = %2"),
                                   {lit(sn), QString::number(type)});
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("query flowids failed: "), query, statement);
        return flowids;
    }
    while (query.next())
        flowids.append(query.value(0).toString());
    return flowids;
}

QVector<DbOperator::DeviceUser> DbOperator::deviceUsers(const QString& sn, int type, int isXUser)
{
    Session session(this);
    QSqlQuery& query = session.query();
    QVector<DeviceUser> users;
    const QString statement =
        fill(QStringLiteral("select A.userid, B.medicalid, B.name from tb_devUser as A, tb_user as B where sn = '%1' and "
                            "A.userid = B.userid and B.isXUser = %2"),
             {lit(sn), QString::number(isXUser)});
    if (!exec(query, statement)) {
        qWarning() << "query device user list failed.";
        qWarning().noquote() << statement;
        return users;
    }
    QSqlQuery count(session.database());
    const QString countTemplate = QStringLiteral(
        "select count(A.flowid) from tb_devCheck as A, tb_check as B where A.flowid = B.flowid and A.sn = '%1' and "
        "A.checkType = %2 and B.userid = '%3' group by B.userid");
    while (query.next()) {
        DeviceUser user;
        user.userid = query.value(0).toString();
        if (user.userid.isEmpty()) {
            // An empty id would select every user's measurements.
            qWarning().noquote() << "tb_devUser row of" << sn << "skipped: no user id";
            continue;
        }
        user.label = isXUser != 0 ? query.value(1).toString() : query.value(2).toString();
        const QString countStatement = fill(countTemplate, {lit(sn), QString::number(type), lit(user.userid)});
        if (exec(count, countStatement) && count.next())
            user.count = count.value(0).toInt();
        users.append(user);
    }
    return users;
}

UserInfo DbOperator::user(const QString& userid)
{
    Session session(this);
    QSqlQuery& query = session.query();
    UserInfo result;
    const QString statement =
        QStringLiteral("select * from tb_user where userid = ") + fill(QStringLiteral("'%1'"), {lit(userid)});
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("query user failed: "), query, statement);
        return result;
    }
    if (query.next()) {
        Row row(query, QStringLiteral("tb_user"));
        if (readUser(row, result))
            result.isDefault = 0;
        else
            result.reset();
    }
    return result;
}

UserInfo DbOperator::userOfCheck(const QString& flowid)
{
    Session session(this);
    QSqlQuery& query = session.query();
    UserInfo result;
    const QString statement = fill(QStringLiteral("select A.* from tb_user as A, tb_check as B where A.userid = B.userid "
                                                  "and B.flowid = '%1'"),
                                   {lit(flowid)});
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("query user of check failed: "), query, statement);
        return result;
    }
    if (query.next()) {
        Row row(query, QStringLiteral("tb_user"));
        if (!readUser(row, result))
            result.reset();
    }
    return result;
}

UserInfo DbOperator::reportUser(const QString& flowid)
{
    Session session(this);
    QSqlQuery& query = session.query();
    UserInfo result;
    const QString statement = fill(QStringLiteral("select * from tb_reportuser where flowid = '%1'"), {lit(flowid)});
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("query report user failed: "), query, statement);
        return result;
    }
    if (query.next()) {
        Row row(query, QStringLiteral("tb_reportuser"));
        if (readUser(row, result, "flowid")) {
            result.remarks = row.text("remarks");
            result.isDefault = 0;
        } else {
            result.reset();
        }
    }
    return result;
}

DbOperator::CheckList DbOperator::queryChecks(const QString& sn, int type, const QString& userid)
{
    CheckList list;
    if (!CheckHelper::isCheckFunc(type)) {
        qWarning() << "query checks: no measurement type" << type;
        return list;
    }
    const QString table = CheckHelper::tableName(CHECKFUNC(type));
    Session session(this);
    QSqlQuery& query = session.query();

    const QString snText = lit(sn);
    const QString typeText = QString::number(type);
    QString statement;
    bool withUser = false;
    switch (type) {
    case FUNC_ECG:
    case FUNC_PELINDRA:
    case FUNC_OXI:
    case FUNC_TEMP:
    case FUNC_SLM:
        statement = fill(QStringLiteral("select A.* from %1 as A, tb_devCheck as B where B.sn = '%2' and "
                                        "B.checkType = %3 and A.flowid = B.flowid order by A.checktime desc"),
                         {table, snText, typeText});
        break;
    case FUNC_DAILY:
    case FUNC_PEDO:
        withUser = true;
        statement = fill(QStringLiteral("select A.userid, B.* from tb_check as A, %1 as B, tb_devCheck as C where "
                                        "C.sn = '%2' and C.checkType = %3 and A.flowid = B.flowid and "
                                        "B.flowid = C.flowid "),
                         {table, snText, typeText});
        if (!userid.isEmpty())
            statement += fill(QStringLiteral("and A.userid = '%1' "), {lit(userid)});
        statement += QStringLiteral("order by B.checktime desc");
        break;
    case FUNC_NIBP:
    case FUNC_SPOT:
        withUser = true;
        statement = fill(QStringLiteral("select C.userid, B.* from tb_devCheck as A, %1 as B, tb_check as C "),
                         {table})
            + fill(QStringLiteral("where A.sn = '%1' and A.checkType = %2 and A.flowid = B.flowid and "
                                  "B.flowid = C.flowid "),
                   {snText, typeText});
        if (!userid.isEmpty())
            statement += fill(QStringLiteral("and C.userid = '%1' "), {lit(userid)});
        statement += QStringLiteral("order by B.checktime desc");
        break;
    default:
        return list;
    }

    if (!exec(query, statement)) {
        logFailure(QStringLiteral("query checks failed: "), query, statement);
        return list;
    }
    switch (type) {
    case FUNC_ECG: appendChecks<EcgRecord>(query, table, sn, list, withUser); break;
    case FUNC_PELINDRA: appendChecks<PelindraRecord>(query, table, sn, list, withUser); break;
    case FUNC_OXI: appendChecks<OxiRecord>(query, table, sn, list, withUser); break;
    case FUNC_TEMP: appendChecks<TempRecord>(query, table, sn, list, withUser); break;
    case FUNC_SLM: appendChecks<SlmRecord>(query, table, sn, list, withUser); break;
    case FUNC_DAILY: appendChecks<DailyCheckRecord>(query, table, sn, list, withUser); break;
    case FUNC_PEDO: appendChecks<PedoRecord>(query, table, sn, list, withUser); break;
    case FUNC_NIBP: appendChecks<NibpRecord>(query, table, sn, list, withUser); break;
    case FUNC_SPOT: appendChecks<SpotCheckRecord>(query, table, sn, list, withUser); break;
    default: break;
    }
    return list;
}

void DbOperator::freeRecord(int type, void* record)
{
    if (!record)
        return;
    switch (type) {
    case FUNC_ECG: delete static_cast<EcgRecord*>(record); break;
    case FUNC_PELINDRA: delete static_cast<PelindraRecord*>(record); break;
    case FUNC_OXI: delete static_cast<OxiRecord*>(record); break;
    case FUNC_TEMP: delete static_cast<TempRecord*>(record); break;
    case FUNC_SLM: delete static_cast<SlmRecord*>(record); break;
    case FUNC_DAILY: delete static_cast<DailyCheckRecord*>(record); break;
    case FUNC_PEDO: delete static_cast<PedoRecord*>(record); break;
    case FUNC_NIBP: delete static_cast<NibpRecord*>(record); break;
    case FUNC_SPOT: delete static_cast<SpotCheckRecord*>(record); break;
    default:
        qWarning() << "freeRecord: unknown type" << type << "- record leaked";
        break;
    }
}

void DbOperator::freeChecks(int type, CheckList& list)
{
    for (auto& pair : list)
        freeRecord(type, pair.second);
    list.clear();
}

template <typename R>
bool DbOperator::readSingle(const QString& table, const QString& flowid, R& out)
{
    Session session(this);
    QSqlQuery& query = session.query();
    const QString statement = fill(QStringLiteral("select * from %1 where flowid = '%2'"), {table, lit(flowid)});
    if (!exec(query, statement)) {
        logFailure(QStringLiteral("query %1 record failed: ").arg(table), query, statement);
        return false;
    }
    return readOne(query, table, out);
}

bool DbOperator::ecgRecord(const QString& flowid, EcgRecord& out)
{
    return readSingle(QStringLiteral("tb_ecg"), flowid, out);
}

bool DbOperator::pelindraRecord(const QString& flowid, PelindraRecord& out)
{
    return readSingle(QStringLiteral("tb_pelindra"), flowid, out);
}

bool DbOperator::dailyCheckRecord(const QString& flowid, DailyCheckRecord& out)
{
    return readSingle(QStringLiteral("tb_dailycheck"), flowid, out);
}

bool DbOperator::spotCheckRecord(const QString& flowid, SpotCheckRecord& out)
{
    return readSingle(QStringLiteral("tb_spotcheck"), flowid, out);
}

bool DbOperator::slmRecord(const QString& flowid, SlmRecord& out)
{
    return readSingle(QStringLiteral("tb_slm"), flowid, out);
}

void DbOperator::deleteCheck(const QString& sn, int type, const QString& checktime)
{
    const QString table = CheckHelper::isCheckFunc(type) ? CheckHelper::tableName(CHECKFUNC(type)) : QString();
    if (table.isEmpty()) {
        // Without the data table only the links would go, leaving a row
        // nobody can reach.
        qWarning() << "delete check: unknown type" << type;
        return;
    }
    Session session(this);
    QSqlQuery& query = session.query();
    const QString flowid = lit(checktime + sn);

    const QString s1 = fill(QStringLiteral("delete from %1 where flowid = '%2'"), {table, flowid});
    if (!exec(query, s1))
        logFailure(QStringLiteral("delete check failed :"), query, s1);
    const QString s2 = fill(QStringLiteral("delete from tb_check where flowid = '%1'"), {flowid});
    if (!exec(query, s2)) {
        qWarning() << "error cmd : ";
        qWarning().noquote() << s2;
    }
    const QString s3 = fill(QStringLiteral("delete from tb_devCheck where flowid = '%1'"), {flowid});
    if (!exec(query, s3)) {
        qWarning() << "error cmd : ";
        qWarning().noquote() << s3;
    }
    const QString s4 = fill(QStringLiteral("delete from tb_reportuser where flowid = '%1'"), {flowid});
    if (!exec(query, s4)) {
        qWarning() << "error cmd: ";
        qWarning().noquote() << s4;
    }
}
