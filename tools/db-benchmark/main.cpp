// Imports 10,000 synthetic measurements of all nine types and 20 users
// through DbOperator's writers, in the order the download's import calls
// them and in one transaction as it does, and writes the same rows with SQLite's C API in one transaction with
// prepared statements. Prints both times, their ratio, the time per writer
// step, and checks that both databases hold the same rows.
//
// usage: db-benchmark [--dir PATH] [--runs N] [--count N] [--experiments]
//   --dir    folder for the database files (default: a temporary folder)
//   --runs   repetitions; the best and the median are reported (default 3)
//   --count  measurements (default 10000)
//   --experiments  also time the writers with each statement in a
//            transaction of its own (as imports were stored before a download
//            became one transaction) and with the connection's disk syncs off,
//            and the writers' statement texts run through the C API (the
//            program does none of these)

#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "app/base/singletons.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kUsers = 10;  // usr.dat users (daily checks)
constexpr int kXUsers = 10; // xusr.dat users (pedometer, blood pressure, spot checks)
// The serial number: copied into the device record, prefixed to every user id, and appended to
// every flow id in the C API path.
const char* const kSn = "BENCH0001";

// Copies the calendar fields one by one, narrowing the year to qint16 and the others to qint8; for
// example 2015-01-01 00:01:37 becomes {2015, 1, 1, 0, 1, 37}.
DevDateTime toDev(const QDateTime& t)
{
    return DevDateTime{qint16(t.date().year()), qint8(t.date().month()), qint8(t.date().day()),
                       qint8(t.time().hour()), qint8(t.time().minute()), qint8(t.time().second())};
}

// One simulated download. The per-user lists are indexed by user position: pedo[i], nibp[i] and
// spot[i] belong to xusers[i], and daily[i] belongs to users[i].
struct Dataset {
    DeviceRecord device{};
    QString sn;
    QVector<UserInfo> users;
    QVector<UserInfo> xusers;
    QVector<EcgRecord> ecg;
    QVector<OxiRecord> oxi;
    QVector<TempRecord> temp;
    QVector<SlmRecord> slm;
    QVector<PelindraRecord> pelindra;
    // Each outer vector holds one inner list per user, so makeDataset can append to [user] without
    // growing it first.
    QVector<QVector<PedoRecord>> pedo{kXUsers};
    QVector<QVector<NibpRecord>> nibp{kXUsers};
    QVector<QVector<DailyCheckRecord>> daily{kUsers};
    QVector<QVector<SpotCheckRecord>> spot{kXUsers};
};

// Deterministic: measurement k has its own second, so every flow id differs;
// types take turns, per-user types spread over their users.
Dataset makeDataset(int count)
{
    Dataset d;
    d.device.hwMajor = 0; // unknown model: every type
    d.device.hwMinor = 1;
    d.device.bootloaderVer = 3;
    // Copies at most the size of the field, so a longer serial number would be cut off.
    std::strncpy(d.device.sn, kSn, sizeof(d.device.sn));
    d.device.appVer = 0x010203;
    d.sn = QString::fromLatin1(kSn);
    for (int i = 0; i < kUsers; ++i) {
        UserInfo u;
        u.name = QStringLiteral("User%1").arg(i);
        // The trailing '0' here and the '1' for the other group keep the two groups' ids apart,
        // for example "BENCH0001User3" + "0" against "BENCH0001P-3" + "1".
        u.userid = d.sn + u.name + QLatin1Char('0');
        u.sex = i % 2;
        u.height = quint16(150 + i);
        u.weight = quint16(50 + i);
        u.setBirthday(QDate(1950 + i, 1 + i % 12, 1 + i));
        d.users.append(u);
    }
    for (int i = 0; i < kXUsers; ++i) {
        UserInfo u;
        u.isXUser = 1;
        u.medicalid = QStringLiteral("P-%1").arg(i);
        u.name = QStringLiteral("Patient %1").arg(i);
        u.userid = d.sn + u.medicalid + QLatin1Char('1');
        // This gives i = 0, 3, 6, 9 the value 2; the rest alternate 1 and 0, so all three values
        // occur.
        u.sex = i % 3 == 0 ? 2 : i % 2;
        u.height = quint16(160 + i);
        u.weight = quint16(60 + i);
        u.setBirthday(QDate(1960 + i, 1 + i % 12, 2 + i));
        d.xusers.append(u);
    }
    // The base is in UTC, so no daylight-saving gap or repeat can give two measurements the same
    // local time.
    const QDateTime base(QDate(2015, 1, 1), QTime(0, 0, 0), Qt::UTC);
    for (int k = 0; k < count; ++k) {
        // Steps of 97 seconds give each k a distinct device time. With 10000 measurements they
        // span about 970,000 seconds, which is roughly 11 days.
        const DevDateTime t = toDev(base.addSecs(qint64(k) * 97));
        // Each block of nine consecutive k, one of each type, goes to one user. For example, k =
        // 95 gives 95 / 9 = 10, so user 0, and v = 95.
        const int user = (k / 9) % kXUsers;
        const int v = k % 100;
        // The types take turns by k % 9. With count = 10000 the first type, ECG, gets 1112 records
        // and the other eight get 1111 each.
        switch (k % 9) {
        case 0: d.ecg.append(EcgRecord{t, qint8(1 + v % 4), qint8(v % 2), 1}); break;
        case 1: d.oxi.append(OxiRecord{t, 1, qint8(90 + v % 10), quint8(50 + v), quint8(v % 20), qint8(v % 2)}); break;
        case 2: d.temp.append(TempRecord{t, qint8(v % 2), qint16(350 + v - 50), qint8(v % 2)}); break;
        case 3: d.slm.append(SlmRecord{t, quint32(20000 + v), quint16(v), quint16(v / 10), quint8(85), quint8(95), 0}); break;
        case 4: d.pelindra.append(PelindraRecord{t, 5, qint8(v % 2), 0}); break;
        case 5: d.pedo[user].append(PedoRecord{t, 1000 + v, 80 + v, 40, 3000 + v, qint16(v), 3600}); break;
        case 6: {
            // Half of them with the year kept as an offset from 2000.
            DevDateTime y = t;
            // Only odd k keep the short year. For example, k = 6 stays 2015, while k = 15 stores
            // 15.
            if (k % 2)
                y.year = qint16(y.year - 2000);
            d.nibp[user].append(NibpRecord{y, qint16(110 + v % 40), qint8(70 + v % 20), qint8(60 + v % 30)});
            break;
        }
        // With kUsers equal to kXUsers the modulo changes nothing, but it keeps the index inside
        // daily if there were more xusers than users.
        case 7: d.daily[user % kUsers].append(DailyCheckRecord{t, qint16(60 + v), 0, 97, 5, 0, 1, 2, 0, 1}); break;
        case 8:
            d.spot[user].append(SpotCheckRecord{t, 7, quint16(60 + v), 90, qint16(v - 50), 0, 0, 98, 6, 0,
                                                quint16(365), 0, quint8(v % 2), 400, 410, 160});
            break;
        }
    }
    return d;
}

// Each k appends exactly one record, so this sum equals the count that was passed to makeDataset.
int measurementCount(const Dataset& d)
{
    int n = d.ecg.size() + d.oxi.size() + d.temp.size() + d.slm.size() + d.pelindra.size();
    for (int i = 0; i < kXUsers; ++i)
        n += d.pedo[i].size() + d.nibp[i].size() + d.spot[i].size();
    for (int i = 0; i < kUsers; ++i)
        n += d.daily[i].size();
    return n;
}

// --- Through the writers ---------------------------------------------------

struct WriterRun {
    double total = 0;                    // ms
    std::map<std::string, double> steps; // ms per step
    QStringList trace;                   // the statements, in order
};

// AsShipped wraps all the writers in one transaction. SyncOff does the same and also sets
// synchronous off on the writers' connection. PerStatement opens no transaction, so each statement
// commits by itself.
enum class Variant { AsShipped, SyncOff, PerStatement };

WriterRun runWriters(const Dataset& source, Variant variant = Variant::AsShipped)
{
    Dataset d = source; // insertNibp corrects years in place
    WriterRun run;
    DbOperator db;
    QSqlQuery raw(QSqlDatabase::database(DbOperator::connectionName()));
    if (variant == Variant::SyncOff)
        raw.exec(QStringLiteral("pragma synchronous = off"));
    QStringList trace;
    // The trace stays alive until the function returns, past every writer call, and is then copied
    // into the result.
    db.setStatementTrace(&trace);
    QElapsedTimer all;
    QElapsedTimer step;
    // Adds to the step's entry rather than replacing it, converting nanoseconds to fractional
    // milliseconds; for example, 2,500,000 ns adds 2.5 ms.
    auto timed = [&](const char* name, const std::function<void()>& f) {
        step.start();
        f();
        run.steps[name] += step.nsecsElapsed() / 1e6;
    };
    // The total clock starts before the transaction opens and stops after commit. The total
    // therefore includes begin and commit, while the step times do not include the commit.
    all.start();
    // As DeviceImporter stores a download: all of it, or nothing.
    std::unique_ptr<DbOperator::Transaction> transaction;
    // For PerStatement the pointer stays null, so the commit check below is skipped as well.
    if (variant != Variant::PerStatement)
        transaction = std::make_unique<DbOperator::Transaction>(db);
    // The calls follow the import's order: the device, then users, then each measurement type.
    timed("01 device", [&] { db.insertDevice(d.device); });
    timed("02 users", [&] {
        db.insertUsers(d.sn, d.users);
        db.insertUsers(d.sn, d.xusers);
    });
    timed("03 ecg", [&] { db.insertEcg(d.sn, d.ecg); });
    timed("04 oxi", [&] { db.insertOxi(d.sn, d.oxi); });
    timed("05 temperature", [&] { db.insertTemperature(d.sn, d.temp); });
    timed("06 sleep", [&] { db.insertSlm(d.sn, d.slm); });
    timed("07 pelindra", [&] { db.insertPelindra(d.sn, d.pelindra); });
    timed("08 pedometer x10", [&] {
        // The loop pairs xusers[i] with pedo[i], following the indexing of the dataset.
        for (int i = 0; i < kXUsers; ++i)
            db.insertPedo(d.sn, d.xusers[i].userid, d.pedo[i]);
    });
    timed("09 blood pressure x10", [&] {
        for (int i = 0; i < kXUsers; ++i)
            db.insertNibp(d.sn, d.xusers[i].userid, d.nibp[i]);
    });
    timed("10 daily check x10", [&] {
        for (int i = 0; i < kUsers; ++i)
            db.insertDailyCheck(d.sn, d.users[i].userid, d.daily[i]);
    });
    timed("11 spot check x10", [&] {
        for (int i = 0; i < kXUsers; ++i)
            db.insertSpotCheck(d.sn, d.xusers[i].userid, d.spot[i]);
    });
    // A failed commit is only reported; the time is still recorded and the file is still compared
    // later.
    if (transaction && !transaction->commit())
        std::fprintf(stderr, "the writers' transaction did not commit\n");
    run.total = all.nsecsElapsed() / 1e6;
    run.trace = trace;
    return run;
}

// --- Through the C API -----------------------------------------------------

class Statement
{
public:
    // Wraps one prepared statement. text() and num() bind the next parameter, counting from 1, so
    // the calls must follow the order of the ? marks. run() executes the statement once and
    // readies it for the next row.
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(db), sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement& text(const QString& v)
    {
        const QByteArray u = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because u is destroyed when text()
        // returns.
        sqlite3_bind_text(m_stmt, ++m_i, u.constData(), u.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& num(qint64 v)
    {
        sqlite3_bind_int64(m_stmt, ++m_i, v);
        return *this;
    }
    void run()
    {
        // An insert returns no rows, so any result other than SQLITE_DONE means the row was not
        // written.
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            std::fprintf(stderr, "step failed: %s\n", sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        // Resetting lets the same compiled statement take the next row. The bindings are not
        // cleared, but every column is bound again before the next run().
        sqlite3_reset(m_stmt);
        // Restarts the counter, so the next bind goes to parameter 1.
        m_i = 0;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_i = 0;
};

// Reads the schema script from the Qt resource and cuts it at every ';'. If the resource cannot be
// opened, it returns an empty list and no tables are created. The cut holds only while no single
// statement contains a semicolon of its own.
QStringList schemaStatements()
{
    QFile f(QStringLiteral(":/ddl/db_halvien_ddl.sql"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    in.setCodec("UTF-8");
    QStringList out;
    // SkipEmptyParts drops pieces between adjacent semicolons, and the trimmed check drops
    // whitespace-only pieces such as the one after the final ';'.
    for (const QString& piece : in.readAll().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!piece.trimmed().isEmpty())
            out << piece;
    }
    return out;
}

// Returns the milliseconds spent between begin and commit; opening the file and creating the
// schema are not counted. The copy is needed because short NIBP years are widened to full years
// here.
double runCApi(const Dataset& source, const QString& file)
{
    Dataset d = source;
    for (auto& list : d.nibp) {
        for (NibpRecord& r : list) {
            // Only the odd-k records from makeDataset are below 2000; for example, 15 becomes
            // 2015.
            if (r.dt.year < 2000)
                r.dt.year = qint16(r.dt.year + 2000);
        }
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        // Returns -1 as the time when the file cannot be opened; main appends that value like any
        // other.
        return -1;
    }
    for (const QString& s : schemaStatements())
        sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr);

    QElapsedTimer timer;
    timer.start();
    // One transaction for all rows, as in the writers' AsShipped run.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    {
        Statement device(db, "insert or replace into tb_device (sn, hwMajor, hwMinor, bootloaderVer, lockBit, "
                             "hardwareVer, appVer, languageVer, agreementVer, dispname) values (?,?,?,?,?,?,?,?,?,?)");
        // Binds the columns in the order of the column list; dispname is "Halvien_" followed by
        // the serial number.
        device.text(d.sn).num(d.device.hwMajor).num(d.device.hwMinor).num(d.device.bootloaderVer)
            .num(d.device.lockBit).num(d.device.hardwareVer).num(d.device.appVer).num(d.device.languageVer)
            .num(d.device.agreementVer).text(QStringLiteral("Halvien_") + d.sn).run();

        Statement user(db, "insert or replace into tb_user (userid, medicalid, name, sex, birthday, height, weight, "
                           "isXUser) values (?,?,?,?,?,?,?,?)");
        Statement devUser(db, "insert or replace into tb_devUser (sn, userid) values (?,?)");
        for (const QVector<UserInfo>* list : {&d.users, &d.xusers}) {
            for (const UserInfo& u : *list) {
                // The birthday is stored as yyyyMMdd text, and height and weight are bound as
                // qint16 values.
                user.text(u.userid).text(u.medicalid).text(u.name).num(u.sex)
                    .text(u.birthday().toString(QStringLiteral("yyyyMMdd"))).num(qint16(u.height))
                    .num(qint16(u.weight)).num(u.isXUser).run();
                devUser.text(d.sn).text(u.userid).run();
            }
        }

        Statement devCheck(db, "insert or replace into tb_devCheck (flowid, sn, checkType) values (?,?,?)");
        Statement check(db, "insert or replace into tb_check (flowid, userid) values (?,?)");
        // Binds the first two parameters of the data statement: the flow id, which is the check
        // time text plus the serial number, and the same check time as an integer. So if ct is
        // "20160301080509", checktime gets 20160301080509. keys must therefore run before the
        // other binds. The returned closure writes the tb_devCheck row and, only when a user id is
        // given, the tb_check row.
        auto keys = [&](const DevDateTime& t, int type, const QString& userid, Statement& data) {
            const QString ct = CheckHelper::formatCheckTime(&t, QString());
            data.text(ct + d.sn).num(ct.toLongLong());
            // ct, type and userid are copied because keys has returned by the time the closure
            // runs. devCheck, check and d are captured by reference and stay alive for the whole
            // block.
            return [&, ct, type, userid] {
                devCheck.text(ct + d.sn).text(d.sn).num(type).run();
                if (!userid.isNull())
                    check.text(ct + d.sn).text(userid).run();
            };
        };

        Statement ecg(db, "insert or replace into tb_ecg (flowid, checktime, way, face, voice) values (?,?,?,?,?)");
        for (const EcgRecord& r : d.ecg) {
            // A null user id means device-level measurements: they get a tb_devCheck row but no
            // tb_check row.
            auto links = keys(r.dt, FUNC_ECG, QString(), ecg);
            ecg.num(r.way).num(r.face).num(r.voice).run();
            // The link rows are written right after their measurement row, one measurement at a
            // time.
            links();
        }
        Statement oxi(db, "insert or replace into tb_oxi (flowid, checktime, way, spo2, PR, PI, face) values "
                          "(?,?,?,?,?,?,?)");
        for (const OxiRecord& r : d.oxi) {
            auto links = keys(r.dt, FUNC_OXI, QString(), oxi);
            oxi.num(r.way).num(r.spo2).num(r.PR).num(r.PI).num(r.face).run();
            links();
        }
        Statement temp(db, "insert or replace into tb_temperature (flowid, checktime, target, temp, tempFace) "
                           "values (?,?,?,?,?)");
        for (const TempRecord& r : d.temp) {
            auto links = keys(r.dt, FUNC_TEMP, QString(), temp);
            temp.num(r.target).num(r.temp).num(r.tempFace).run();
            links();
        }
        Statement slm(db, "insert or replace into tb_slm (flowid, checktime, totalTime, lowOxiTime, lowOxiCount, "
                          "lowestOxi, averageOxi, smile) values (?,?,?,?,?,?,?,?)");
        for (const SlmRecord& r : d.slm) {
            auto links = keys(r.dt, FUNC_SLM, QString(), slm);
            slm.num(r.totalTime).num(r.lowOxiTime).num(r.lowOxiCount).num(r.lowestOxi).num(r.averageOxi)
                .num(r.smile).run();
            links();
        }
        Statement pel(db, "insert or replace into tb_pelindra (flowid, checktime, way, face, voice) values "
                          "(?,?,?,?,?)");
        for (const PelindraRecord& r : d.pelindra) {
            auto links = keys(r.dt, FUNC_PELINDRA, QString(), pel);
            pel.num(r.way).num(r.face).num(r.voice).run();
            links();
        }
        Statement pedo(db, "insert or replace into tb_pedo (flowid, checktime, Steps, Distance, AvgSpeed, TotalCal, "
                           "Fat, time) values (?,?,?,?,?,?,?,?)");
        Statement nibp(db, "insert or replace into tb_nibp (flowid, checktime, sys, dia, pr) values (?,?,?,?,?)");
        Statement daily(db, "insert or replace into tb_dailycheck (flowid, checktime, HR, ECGFace, SpO2, PI, "
                            "SpO2Face, BPFlag, BP, BPIFace, voice) values (?,?,?,?,?,?,?,?,?,?,?)");
        Statement spot(db, "insert or replace into tb_spotcheck (flowid, checktime, checkFunc, HR, QRS, ST, "
                           "ECGResult, ECGFace, Oxi, PI, OxiFace, temp, tempFace, voice, QT, QTc, PR) values "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 0; i < kXUsers; ++i) {
            for (const PedoRecord& r : d.pedo[i]) {
                // Per-user types pass the owner's id, so each of these rows also gets a tb_check
                // row linking the flow id to that user.
                auto links = keys(r.dt, FUNC_PEDO, d.xusers[i].userid, pedo);
                pedo.num(r.Steps).num(r.Distance).num(r.AvgSpeed).num(r.TotalCal).num(r.Fat).num(r.time).run();
                links();
            }
        }
        for (int i = 0; i < kXUsers; ++i) {
            for (const NibpRecord& r : d.nibp[i]) {
                auto links = keys(r.dt, FUNC_NIBP, d.xusers[i].userid, nibp);
                nibp.num(r.sys).num(r.dia).num(r.pr).run();
                links();
            }
        }
        for (int i = 0; i < kUsers; ++i) {
            for (const DailyCheckRecord& r : d.daily[i]) {
                auto links = keys(r.dt, FUNC_DAILY, d.users[i].userid, daily);
                daily.num(r.HR).num(r.ECGFace).num(r.SpO2).num(r.PI).num(r.SpO2Face).num(r.BPFlag).num(r.BP)
                    .num(r.BPIFace).num(r.voice).run();
                links();
            }
        }
        for (int i = 0; i < kXUsers; ++i) {
            for (const SpotCheckRecord& r : d.spot[i]) {
                auto links = keys(r.dt, FUNC_SPOT, d.xusers[i].userid, spot);
                spot.num(r.checkFunc).num(r.HR).num(r.QRS).num(r.ST).num(r.ECGResult).num(r.ECGFace).num(r.Oxi)
                    .num(r.PI).num(r.OxiFace).num(r.temp).num(r.tempFace).num(r.voice).num(r.QT).num(r.QTc)
                    .num(r.PR).run();
                links();
            }
        }
    }
    // Commits everything written inside the block above. The statements are finalized by then, so
    // the close that follows can succeed.
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

// The writers' own statement texts, run by SQLite alone in one transaction:
// what parsing and executing that text costs without Qt and without the
// per-statement commits.
double runTexts(const QStringList& statements, const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    for (const QString& s : schemaStatements())
        sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr);
    QVector<QByteArray> texts;
    for (const QString& s : statements)
        texts << s.toUtf8();
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    for (const QByteArray& t : texts) {
        sqlite3_stmt* st = nullptr;
        // Passes the byte length and compiles only the first statement of each text, so every
        // traced entry is expected to hold one statement.
        if (sqlite3_prepare_v2(db, t.constData(), t.size(), &st, nullptr) == SQLITE_OK) {
            // Stepping until the result is no longer SQLITE_ROW drains any rows a traced select
            // returns, and finishes inserts in one step.
            while (sqlite3_step(st) == SQLITE_ROW) {
            }
        }
        // When prepare fails, st stays null, and finalizing a null pointer does nothing.
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

// Rows that differ between the two files, table by table; with the storage
// class of every column compared too.
int compareFiles(const QString& a, const QString& b)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(a.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The second file becomes the schema "other", so one query can read both; the first is main.
    sqlite3_exec(db, QStringLiteral("attach database '%1' as other").arg(b).toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    int differences = 0;
    const char* tables[] = {"tb_device", "tb_devCheck", "tb_user", "tb_devUser", "tb_check", "tb_spotcheck",
                            "tb_dailycheck", "tb_temperature", "tb_ecg", "tb_oxi", "tb_slm", "tb_pelindra",
                            "tb_nibp", "tb_pedo", "tb_reportuser"};
    for (const char* t : tables) {
        // Columns wrapped in typeof() as well, so 20160301080509 and
        // '20160301080509' count as different.
        QStringList cols;
        sqlite3_stmt* info = nullptr;
        // Column 1 of table_info is the column name. If a table is missing, no columns are found,
        // the select below becomes invalid, and the table is reported as not comparable.
        sqlite3_prepare_v2(db, QStringLiteral("pragma table_info(%1)").arg(t).toUtf8().constData(), -1, &info, nullptr);
        while (sqlite3_step(info) == SQLITE_ROW) {
            const QString c = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            cols << c << QStringLiteral("typeof(%1)").arg(c);
        }
        sqlite3_finalize(info);
        const QString sel = cols.join(QLatin1Char(','));
        // EXCEPT in both directions gives the symmetric difference. For example, main {A, B} and
        // other {B, C} give 1 + 1 = 2. EXCEPT also collapses duplicate rows, so a row repeated on
        // one side only is not counted.
        const QString sql = QStringLiteral("select (select count(*) from (select %1 from main.%2 except select %1 from "
                                           "other.%2)) + (select count(*) from (select %1 from other.%2 except select %1 "
                                           "from main.%2)), (select count(*) from main.%2)")
                                .arg(sel, QString::fromLatin1(t));
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const int diff = sqlite3_column_int(st, 0);
            if (diff)
                std::printf("  %-15s %d rows differ\n", t, diff);
            differences += diff;
        } else {
            std::printf("  %-15s cannot compare: %s\n", t, sqlite3_errmsg(db));
            ++differences;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return differences;
}

// Takes a copy to sort. For an even count it returns the upper middle value, so {1, 2, 3, 4} gives
// 3; an empty vector gives 0.
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Keep the user's own settings out of it: the configuration lives in a
    // temporary home.
    QTemporaryDir home;
    // The variables are set before QCoreApplication and the configuration singleton exist, so
    // everything they place under the home goes into the temporary folder.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    halvienInitResources();

    QString dirArg;
    int runs = 3;
    int count = 10000;
    bool experiments = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dirArg = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--count") && i + 1 < args.size())
            count = qMax(9, args[++i].toInt());
        else if (args[i] == QLatin1String("--experiments"))
            experiments = true;
        else {
            std::fprintf(stderr, "usage: db-benchmark [--dir PATH] [--runs N] [--count N] [--experiments]\n");
            return 2;
        }
    }
    // QTemporaryDir replaces XXXXXX with a unique name and removes the folder and its contents
    // when work is destroyed, unless a given path cannot be used.
    QTemporaryDir work(dirArg.isEmpty() ? QDir::tempPath() + QStringLiteral("/db-benchmark-XXXXXX")
                                        : dirArg + QStringLiteral("/db-benchmark-XXXXXX"));
    if (!work.isValid()) {
        // When the default folder is used, dirArg is empty, so the message names no folder.
        std::fprintf(stderr, "cannot create a folder under %s\n", qPrintable(dirArg));
        return 1;
    }
    // Messages of the program (none expected) would spoil the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        // Debug output is dropped; warnings and other messages still go to stderr.
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });

    const Dataset data = makeDataset(count);
    std::printf("%d measurements, %d users, 1 device; files in %s; %d runs\n\n", measurementCount(data),
                kUsers + kXUsers, qPrintable(work.path()), runs);

    QVector<double> writerTimes;
    QVector<double> syncOffTimes;
    QVector<double> perStatementTimes;
    QVector<double> textTimes;
    qint64 sqlBytes = 0;
    QVector<double> cTimes;
    std::map<std::string, QVector<double>> stepTimes;
    int statements = 0;
    int differences = 0;
    for (int r = 0; r < runs; ++r) {
        // Each run gets its own folders, so no run finds the files of the previous one.
        const QString dir = work.path() + QStringLiteral("/run%1").arg(r);
        QDir().mkpath(dir + QStringLiteral("/writers"));
        QDir().mkpath(dir + QStringLiteral("/capi"));
        // The writers' file is then expected at this folder's HalvienOrb.db, which is where it is
        // compared below.
        AppConfig::instance()->setDataDir(dir + QStringLiteral("/writers"));
        // Removing the named connection before and after each writer run stops one run's
        // connection from carrying over once the data folder has changed.
        DbOperator::removeConnection();

        const WriterRun w = runWriters(data);
        writerTimes << w.total;
        // The statement count and byte count are overwritten on each run; since the data do not
        // change, the values from the last run stand for all runs.
        statements = w.trace.size();
        sqlBytes = 0;
        for (const QString& t : w.trace)
            sqlBytes += t.toUtf8().size();
        for (const auto& s : w.steps)
            stepTimes[s.first] << s.second;
        DbOperator::removeConnection();

        cTimes << runCApi(data, dir + QStringLiteral("/capi/c.db"));
        // Both files are compared after each run, and any difference adds to the total that sets
        // the exit code.
        differences += compareFiles(dir + QStringLiteral("/writers/HalvienOrb.db"), dir + QStringLiteral("/capi/c.db"));

        if (experiments) {
            QDir().mkpath(dir + QStringLiteral("/texts"));
            // The traced texts run into a third file, which is then checked against the C API file
            // in the same way.
            textTimes << runTexts(w.trace, dir + QStringLiteral("/texts/t.db"));
            differences += compareFiles(dir + QStringLiteral("/texts/t.db"), dir + QStringLiteral("/capi/c.db"));
            for (Variant v : {Variant::SyncOff, Variant::PerStatement}) {
                const QString sub = dir + (v == Variant::SyncOff ? QStringLiteral("/nosync") : QStringLiteral("/pertx"));
                QDir().mkpath(sub);
                AppConfig::instance()->setDataDir(sub);
                DbOperator::removeConnection();
                (v == Variant::SyncOff ? syncOffTimes : perStatementTimes) << runWriters(data, v).total;
                DbOperator::removeConnection();
                differences += compareFiles(sub + QStringLiteral("/HalvienOrb.db"), dir + QStringLiteral("/capi/c.db"));
            }
        }
    }

    std::printf("%-28s %10s %10s\n", "", "best ms", "median ms");
    // These vectors hold one entry per run and are never empty, because runs is at least 1.
    std::printf("%-28s %10.1f %10.1f   (%d statements, one transaction, as a download's import)\n", "writers (DbOperator)",
                *std::min_element(writerTimes.begin(), writerTimes.end()), median(writerTimes), statements);
    std::printf("%-28s %10.1f %10.1f   (one transaction, prepared statements)\n", "C API",
                *std::min_element(cTimes.begin(), cTimes.end()), median(cTimes));
    // A ratio above 1 means the writers took longer than the C API.
    std::printf("%-28s %10.2f\n\n", "ratio writers / C API (median)", median(writerTimes) / median(cTimes));
    if (experiments) {
        std::printf("experiments (not what the program does):\n");
        // These vectors are filled only with --experiments, so they are read only inside this
        // branch.
        std::printf("%-28s %10.1f %10.1f\n", "  writers, syncs off", *std::min_element(syncOffTimes.begin(), syncOffTimes.end()),
                    median(syncOffTimes));
        std::printf("%-28s %10.1f %10.1f\n", "  writers, per-statement tx",
                    *std::min_element(perStatementTimes.begin(), perStatementTimes.end()), median(perStatementTimes));
        std::printf("%-28s %10.1f %10.1f   (the writers' %lld bytes of SQL, by sqlite3_prepare/step)\n\n",
                    "  their texts, one tx, C API", *std::min_element(textTimes.begin(), textTimes.end()),
                    median(textTimes), sqlBytes);
    }
    std::printf("writer steps (median ms):\n");
    for (const auto& s : stepTimes)
        std::printf("  %-26s %8.1f\n", s.first.c_str(), median(s.second));
    std::printf("\nsame rows and storage classes in both files: %s\n", differences == 0 ? "yes" : "NO");
    // While the temporary home still exists: the configuration saves itself.
    halvienDestroySingletons();
    // Exits with 1 when any table differed or could not be compared.
    return differences == 0 ? 0 : 1;
}
