/*
 * Tests DbOperator against real SQLite files, with a fresh temporary data folder for every test.
 * It covers schema creation and upgrade, and the exact insert statements each writer emits,
 * captured through setStatementTrace. It also covers values read back byte for byte, refused and
 * hand-altered rows, deletion, quoting, and use from several threads. Samples holds one record for
 * each measurement type. The Writer enum indexes parallel tables of type codes, table names and
 * record sizes, so data-driven rows can cover all nine writers. Direct checks go through the GUI
 * thread's connection db_halvien. init and cleanup destroy the process-wide instance and remove
 * that connection between tests.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/processsingleton.h"
#include "db/dboperator.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <cstring>
#include <functional>

namespace {

// Collects log lines while alive.
class LogCapture
{
public:
    // Installs itself as the process-wide message handler and keeps the previous one. s_current
    // holds only the newest capture, and the destructor clears it, so captures are not meant to
    // nest.
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    // Restores the handler that was in place before, then stops collecting.
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        // Lines can arrive from worker threads, so reading and the handler share this mutex.
        QMutexLocker locker(&m_mutex);
        return m_lines;
    }
    bool contains(const QString& text) const
    {
        for (const QString& line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    // Every message type is kept. The previous handler is not called, so captured lines do not
    // also reach the test log.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg)
    {
        if (s_current) {
            QMutexLocker locker(&s_current->m_mutex);
            s_current->m_lines.append(msg);
        }
    }
    static inline LogCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Builds a device date-time field by field, narrowing without checks. This lets tests store
// impossible dates such as month 13 or a year of 16.
DevDateTime dt(int y, int mo, int d, int h, int mi, int s)
{
    DevDateTime t;
    t.year = qint16(y);
    t.month = qint8(mo);
    t.day = qint8(d);
    t.hour = qint8(h);
    t.minute = qint8(mi);
    t.second = qint8(s);
    return t;
}

// kFlow is the flow id the writers build for kTime and kSn: the 14-digit date-time followed by the
// serial. kUser and kXUser are the user ids that prepareDevice registers for kSn.
const DevDateTime kTime = dt(2016, 3, 1, 8, 5, 9);
const QString kSn = QStringLiteral("AB123");
const QString kFlow = QStringLiteral("20160301080509AB123");
const QString kUser = QStringLiteral("AB123Taro0");
const QString kXUser = QStringLiteral("AB123P-71");

// Device fields as they appear in the expected tb_device statement. hardwareVer -3 reads back as
// 65533.
DeviceRecord deviceRecord(const char* sn)
{
    DeviceRecord r{};
    r.hwMajor = 19;
    r.hwMinor = 2;
    r.bootloaderVer = 258;
    r.lockBit = 0;
    // qstrncpy cuts the serial to the array and always terminates it.
    qstrncpy(r.sn, sn, sizeof(r.sn));
    r.hardwareVer = -3;
    r.appVer = 65794;
    r.languageVer = 7;
    r.agreementVer = 3;
    return r;
}

// isX chooses between an extended user, listed by medical id, and a plain device user, listed by
// name. Sex, height, weight and birthday are fixed so expected statements can spell them out.
UserInfo makeUser(const QString& userid, const QString& name, const QString& medicalid, int isX)
{
    UserInfo u;
    u.userid = userid;
    u.name = name;
    u.medicalid = medicalid;
    u.isXUser = quint8(isX);
    u.sex = 1;
    u.height = 170;
    u.weight = 65;
    u.setBirthday(QDate(1980, 5, 17));
    return u;
}

// The defaults, way 3, face 0 and voice 1, match the first ECG row expected in otherStatements.
EcgRecord ecg(const DevDateTime& t, int way = 3, int face = 0, int voice = 1)
{
    return EcgRecord{t, qint8(way), qint8(face), qint8(voice)};
}

// One sample record of every type, with signed fields negative and unsigned
// fields above the signed range where the layout allows.
struct Samples {
    EcgRecord ecg{kTime, 3, -1, 1};
    PelindraRecord pelindra{kTime, 5, 1, 0};
    OxiRecord oxi{kTime, 200, -1, 250, 12, 1};
    TempRecord temp{kTime, 0, -5, 1};
    SlmRecord slm{kTime, 4000000000u, 65000, 12, 85, 95, 1};
    DailyCheckRecord daily{kTime, -2, 1, 97, 5, 0, 200, 3, -1, 1};
    SpotCheckRecord spot{kTime, 7, 65535, 90, -12, 200, 1, 98, 6, 0, 365, 1, 1, 400, 410, 160};
    PedoRecord pedo{kTime, 12345, -1, 50, 2147483647, -7, 3600};
    NibpRecord nibp{kTime, 128, 82, 70};
};

// The order must match the arrays in typeOf, tableOf, recordBytes and sampleBytes. hasUser also
// relies on WDaily and everything after it being the user-bound writers.
enum Writer { WEcg, WPelindra, WOxi, WTemp, WSlm, WDaily, WSpot, WPedo, WNibp };

int typeOf(Writer w)
{
    // The check type each writer stores in tb_devCheck. writerStatements spells them out: 1, 128,
    // 2, 4, 64, 16, 32, 8 and 256 in enum order.
    static const int types[] = {FUNC_ECG, FUNC_PELINDRA, FUNC_OXI, FUNC_TEMP, FUNC_SLM,
                                FUNC_DAILY, FUNC_SPOT, FUNC_PEDO, FUNC_NIBP};
    return types[w];
}

QString tableOf(Writer w)
{
    static const char* tables[] = {"tb_ecg", "tb_pelindra", "tb_oxi", "tb_temperature", "tb_slm",
                                   "tb_dailycheck", "tb_spotcheck", "tb_pedo", "tb_nibp"};
    return QString::fromLatin1(tables[w]);
}

bool hasUser(Writer w)
{
    // Daily, spot, pedo and blood pressure also link the flow id to a user in tb_check.
    return w >= WDaily;
}

void write(DbOperator& db, Writer w, const QString& sn, const QString& userid, const Samples& s = Samples())
{
    switch (w) {
    case WEcg: db.insertEcg(sn, {s.ecg}); break;
    case WPelindra: db.insertPelindra(sn, {s.pelindra}); break;
    case WOxi: db.insertOxi(sn, {s.oxi}); break;
    case WTemp: db.insertTemperature(sn, {s.temp}); break;
    case WSlm: db.insertSlm(sn, {s.slm}); break;
    case WDaily: db.insertDailyCheck(sn, userid, {s.daily}); break;
    case WSpot: db.insertSpotCheck(sn, userid, {s.spot}); break;
    case WPedo: db.insertPedo(sn, userid, {s.pedo}); break;
    // insertNibp corrects years in the list it is given, as nibpYearCorrection shows, so it gets a
    // named vector instead of a braced temporary.
    case WNibp: {
        QVector<NibpRecord> list{s.nibp};
        db.insertNibp(sn, userid, list);
        break;
    }
    }
}

// The raw bytes of the record the reader returned, for comparison with the
// record written.
QByteArray recordBytes(Writer w, const void* r)
{
    static const int sizes[] = {sizeof(EcgRecord), sizeof(PelindraRecord), sizeof(OxiRecord),
                                sizeof(TempRecord), sizeof(SlmRecord), sizeof(DailyCheckRecord),
                                sizeof(SpotCheckRecord), sizeof(PedoRecord), sizeof(NibpRecord)};
    // Copies the record's full size as raw bytes, so one comparison covers every field.
    return QByteArray(static_cast<const char*>(r), sizes[w]);
}

QByteArray sampleBytes(Writer w, const Samples& s)
{
    const void* p[] = {&s.ecg, &s.pelindra, &s.oxi, &s.temp, &s.slm, &s.daily, &s.spot, &s.pedo, &s.nibp};
    return recordBytes(w, p[w]);
}

// Keeps only statements that start with insert.
QStringList inserts(const QStringList& trace)
{
    QStringList out;
    for (const QString& s : trace) {
        if (s.startsWith(QLatin1String("insert")))
            out.append(s);
    }
    return out;
}

} // namespace

// Lets Writer be used as a QTest data column.
Q_DECLARE_METATYPE(Writer)

class TestDbOperator : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_dir;

    // The GUI thread's named connection. Direct test queries go through it, outside DbOperator.
    static QSqlDatabase gui() { return QSqlDatabase::database(QStringLiteral("db_halvien")); }

    // An invalid QVariant comes back when the query fails or yields no row, so count gives 0 in
    // both cases.
    static QVariant scalar(const QString& sql)
    {
        QSqlQuery q(gui());
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }
    static int count(const QString& sql) { return scalar(sql).toInt(); }

    // Registers the device and its two users: kUser as a plain user and kXUser as an extended user
    // with medical id P-7. The writers refuse rows for a device or user missing from these tables.
    static void prepareDevice(DbOperator& db, const QString& sn = kSn)
    {
        QVERIFY(db.insertDevice(deviceRecord(sn.toLatin1().constData())));
        db.insertUsers(sn, {makeUser(sn + "Taro0", "Taro", "", 0)});
        db.insertUsers(sn, {makeUser(sn + "P-71", "Hanako", "P-7", 1)});
    }

private slots:
    // The instance is destroyed and the connection removed before the folder changes, so the next
    // DbOperator opens the new folder's file.
    void init()
    {
        ProcessSingleton<DbOperator>::destroy();
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        AppConfig::instance()->setDataDir(m_dir->path());
        DbOperator::removeConnection();
    }
    void cleanup()
    {
        ProcessSingleton<DbOperator>::destroy();
        DbOperator::removeConnection();
    }

    void schemaScript()
    {
        // The schema script is a Qt resource and must start with a UTF-8 byte order mark, which is
        // dropped before parsing.
        QFile f(":/ddl/db_halvien_ddl.sql");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        // The first group captures "if not exists". Only tb_reportuser may be created without it,
        // and the table order must match the script exactly.
        QRegularExpression re("create table (if not exists )?(\\w+)");
        QStringList order;
        QStringList plain;
        auto it = re.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            order << m.captured(2);
            if (m.captured(1).isEmpty())
                plain << m.captured(2);
        }
        QCOMPARE(order, QStringList({"tb_device", "tb_devCheck", "tb_user", "tb_devUser", "tb_check", "tb_spotcheck",
                                     "tb_dailycheck", "tb_temperature", "tb_ecg", "tb_oxi", "tb_slm", "tb_pelindra",
                                     "tb_nibp", "tb_pedo", "tb_reportuser"}));
        QCOMPARE(plain, QStringList({"tb_reportuser"}));
    }

    void newDatabaseHasAllTables()
    {
        DbOperator db;
        QCOMPARE(DbOperator::connectionName(), QString("db_halvien"));
        QVERIFY(QFile::exists(m_dir->path() + "/HalvienOrb.db"));
        QCOMPARE(gui().databaseName(), m_dir->path() + "/HalvienOrb.db");
        // 15 tables, one for each create statement in the script.
        QCOMPARE(count("select count(*) from sqlite_master where type = 'table'"), 15);

        // Columns as the download and the readers expect them.
        const QSqlRecord spot = gui().record("tb_spotcheck");
        // tb_spotcheck has 17 columns, with PR last, the order the spot writer lists them in.
        QCOMPARE(spot.count(), 17);
        QCOMPARE(spot.fieldName(16), QString("PR"));
        QCOMPARE(gui().record("tb_reportuser").fieldName(8), QString("remarks"));
    }

    // A second DbOperator in the same thread must leave the schema text and the stored rows
    // unchanged. It uses the same connection name, and both objects go on working.
    void secondOperatorChangesNothing()
    {
        DbOperator first;
        prepareDevice(first);
        first.insertEcg(kSn, {ecg(kTime)});
        UserInfo patient = makeUser("p", "Patient", "M1", 0);
        first.insertReportUser(kFlow, patient);
        // Snapshot of the SQL of every schema entry, sorted by name so the two snapshots compare
        // line for line.
        const QString schema = [] {
            QStringList all;
            QSqlQuery q(gui());
            q.exec("select sql from sqlite_master order by name");
            while (q.next())
                all << q.value(0).toString();
            return all.join('\n');
        }();

        DbOperator second;
        QCOMPARE(DbOperator::connectionName(), QString("db_halvien"));
        QCOMPARE(count("select count(*) from sqlite_master where type = 'table'"), 15);
        QSqlQuery q(gui());
        q.exec("select sql from sqlite_master order by name");
        QStringList after;
        while (q.next())
            after << q.value(0).toString();
        QCOMPARE(after.join('\n'), schema);
        QCOMPARE(count("select count(*) from tb_ecg"), 1);
        QCOMPARE(count("select count(*) from tb_reportuser"), 1);
        QCOMPARE(second.reportUser(kFlow).name, QString("Patient"));
        // Both objects keep working on the shared connection.
        QCOMPARE(first.checkCount(kSn, FUNC_ECG), 1);
        QCOMPARE(second.checkCount(kSn, FUNC_ECG), 1);
    }

    // A database written by an earlier release has no indexes; it gains
    // them when it opens, rows untouched, and the tree's and the list's
    // statements search them instead of reading whole tables.
    void existingDatabaseGainsItsIndexes()
    {
        {
            DbOperator first;
            prepareDevice(first);
            first.insertEcg(kSn, {ecg(kTime)});
            QSqlQuery q(gui());
            // Dropping all three indexes makes the file look like one made before they existed.
            for (const char* index : {"idx_devCheck_sn_type", "idx_check_flowid_user", "idx_check_user"})
                QVERIFY(q.exec(QString("drop index %1").arg(index)));
            QCOMPARE(count("select count(*) from sqlite_master where type = 'index' and name like 'idx_%'"), 0);
        }
        // Both the singleton and the named connection go, so "again" reopens the file and must add
        // the three indexes back.
        ProcessSingleton<DbOperator>::destroy();
        DbOperator::removeConnection();

        DbOperator again;
        QCOMPARE(count("select count(*) from sqlite_master where type = 'index' and name like 'idx_%'"), 3);
        QCOMPARE(again.checkCount(kSn, FUNC_ECG), 1);
        QCOMPARE(again.checkCounts(kSn).value(FUNC_ECG), 1);

        // explain query plan returns one row per step, with the step's text in column 3. The steps
        // are joined into one string for the checks below.
        auto plan = [](const QString& sql) {
            QSqlQuery q(gui());
            QStringList steps;
            if (q.exec("explain query plan " + sql)) {
                while (q.next())
                    steps << q.value(3).toString();
            }
            return steps.join(" / ");
        };
        const QStringList statements = {
            QString("select checkType, count(flowid) from tb_devCheck where sn = '%1' group by checkType").arg(kSn),
            QString("select B.userid, A.checkType, count(A.flowid) from tb_devCheck as A, tb_check as B where "
                    "A.flowid = B.flowid and A.sn = '%1' group by B.userid, A.checkType").arg(kSn),
        };
        for (const QString& sql : statements) {
            const QString steps = plan(sql);
            // Each plan must use idx_devCheck_sn_type and must not scan alias A or start with a
            // full scan of any tb_ table. A failure prints the plan.
            QVERIFY2(steps.contains("idx_devCheck_sn_type") && !steps.contains("SCAN A") && !steps.startsWith("SCAN tb_"),
                     qPrintable(steps));
        }
    }

    void writerStatements_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QStringList>("expected");

        // %1 is filled with the writer's check type.
        const QString devCheck = "insert or replace into tb_devCheck (flowid, sn, checkType) values "
                                 "('20160301080509AB123', 'AB123', %1)";
        // Only the user-bound writers add this link, here to kXUser.
        const QString check = "insert or replace into tb_check (flowid, userid) values "
                              "('20160301080509AB123', 'AB123P-71')";
        QTest::newRow("ecg") << WEcg
                             << QStringList{"insert or replace into tb_ecg (flowid, checktime, way, face, voice) values "
                                            "('20160301080509AB123', 20160301080509, 3, -1, 1)",
                                            devCheck.arg(1)};
        QTest::newRow("pelindra")
            << WPelindra
            << QStringList{"insert or replace into tb_pelindra (flowid, checktime, way, face, voice) values "
                           "('20160301080509AB123', 20160301080509, 5, 1, 0)",
                           devCheck.arg(128)};
        QTest::newRow("oxi") << WOxi
                             << QStringList{"insert or replace into tb_oxi (flowid, checktime, way, spo2, PR, PI, face) "
                                            "values ('20160301080509AB123', 20160301080509, 200, -1, 250, 12, 1)",
                                            devCheck.arg(2)};
        // The temperature, daily and spot writers quote checktime, while the others write it bare.
        // storedValues checks that both forms are stored as integers.
        QTest::newRow("temperature")
            << WTemp
            << QStringList{"insert or replace into tb_temperature (flowid, checktime, target, temp, tempFace) values "
                           "('20160301080509AB123', '20160301080509', 0, -5, 1)",
                           devCheck.arg(4)};
        // totalTime 4000000000 is above the signed 32-bit range and must be written unsigned.
        QTest::newRow("slm") << WSlm
                             << QStringList{"insert or replace into tb_slm (flowid, checktime, totalTime, "
                                            "lowOxiTime,lowOxiCount, lowestOxi, averageOxi, smile) values "
                                            "('20160301080509AB123', 20160301080509, 4000000000, 65000, 12, 85, 95, 1)",
                                            devCheck.arg(64)};
        QTest::newRow("daily") << WDaily
                               << QStringList{"insert or replace into tb_dailycheck (flowid, checktime, HR, ECGFace, "
                                              "SpO2, PI, SpO2Face, BPFlag, BP, BPIFace, voice) values "
                                              "('20160301080509AB123', '20160301080509', -2, 1, 97, 5, 0, 200, 3, -1, 1)",
                                              devCheck.arg(16), check};
        QTest::newRow("spot") << WSpot
                              << QStringList{"insert or replace into tb_spotcheck (flowid, checktime, checkFunc, HR, QRS, "
                                             "ST, ECGResult, ECGFace, Oxi, PI, OxiFace, temp, tempFace, voice, QT, QTc, "
                                             "PR) values ('20160301080509AB123', '20160301080509', 7, 65535, 90, -12, "
                                             "200, 1, 98, 6, 0, 365, 1, 1, 400, 410, 160)",
                                             devCheck.arg(32), check};
        QTest::newRow("pedo") << WPedo
                              << QStringList{"insert or replace into tb_pedo (flowid, checktime, Steps,Distance, AvgSpeed, "
                                             "TotalCal, Fat, time) values ('20160301080509AB123', 20160301080509, 12345, "
                                             "-1, 50, 2147483647, -7, 3600)",
                                             devCheck.arg(8), check};
        QTest::newRow("nibp") << WNibp
                              << QStringList{"insert or replace into tb_nibp (flowid, checktime, sys, dia, pr) values "
                                             "('20160301080509AB123', 20160301080509, 128, 82, 70)",
                                             devCheck.arg(256), check};
    }

    void writerStatements()
    {
        QFETCH(Writer, writer);
        QFETCH(QStringList, expected);
        DbOperator db;
        prepareDevice(db);
        QStringList trace;
        // From here on, each statement's text is appended to trace as it runs.
        db.setStatementTrace(&trace);
        write(db, writer, kSn, kXUser);
        QCOMPARE(inserts(trace), expected);
        // Every statement succeeded: the rows are there.
        QCOMPARE(count(QString("select count(*) from %1 where flowid = '%2'").arg(tableOf(writer), kFlow)), 1);
        // The checkType read back as a number must equal the writer's code.
        QCOMPARE(count(QString("select checkType from tb_devCheck where flowid = '%1'").arg(kFlow)), typeOf(writer));
        QCOMPARE(count(QString("select count(*) from tb_check where flowid = '%1'").arg(kFlow)), hasUser(writer) ? 1 : 0);
    }

    void otherStatements()
    {
        DbOperator db;
        QStringList trace;
        db.setStatementTrace(&trace);

        // dispname is built as Halvien_ followed by the serial.
        QVERIFY(db.insertDevice(deviceRecord("AB123")));
        QCOMPARE(trace.last(),
                 QString("insert or replace into tb_device (sn, hwMajor, hwMinor, bootloaderVer, lockBit, hardwareVer, "
                         "appVer, languageVer, agreementVer, dispname) values ('AB123',19, 2, 258, 0, -3, 65794, 7, 3, "
                         "'Halvien_AB123')"));

        UserInfo a = makeUser("AB123Taro0", "Taro", "", 0);
        UserInfo b = makeUser("AB123P-71", "Hanako", "P-7", 1);
        b.height = 40000; // written as a signed 16-bit number
        b.sex = 2;
        trace.clear();
        // Both users go into one multi-row insert, with height 40000 becoming -25536 (40000 -
        // 65536). A second insert then links both of them to the device.
        db.insertUsers(kSn, {a, b});
        QCOMPARE(trace, QStringList({"insert or replace into tb_user (userid, medicalid, name, sex, birthday, height, "
                                     "weight, isXUser) values ('AB123Taro0', '', 'Taro', 1, '19800517', 170, 65, 0),"
                                     "('AB123P-71', 'P-7', 'Hanako', 2, '19800517', -25536, 65, 1)",
                                     "insert or replace into tb_devUser (sn, userid) values ('AB123', 'AB123Taro0'),"
                                     "('AB123', 'AB123P-71')"}));

        UserInfo patient = makeUser("AB123P-71", "Hanako", "P-7", 1);
        patient.remarks = "ok";
        trace.clear();
        db.insertReportUser(kFlow, patient);
        QCOMPARE(trace, QStringList({"insert or replace into tb_reportuser (flowid, userid, medicalid, name, sex, "
                                     "birthday, height, weight, remarks) values ('20160301080509AB123', 'AB123P-71', "
                                     "'P-7', 'Hanako', 1, '19800517', 170, 65, 'ok')"}));

        // Several records: rows joined by a bare comma, in list order.
        trace.clear();
        db.insertEcg(kSn, {ecg(kTime), ecg(dt(2016, 3, 2, 9, 0, 0), 1, 0, 0)});
        QCOMPARE(inserts(trace).first(),
                 QString("insert or replace into tb_ecg (flowid, checktime, way, face, voice) values "
                         "('20160301080509AB123', 20160301080509, 3, 0, 1),('20160302090000AB123', 20160302090000, 1, "
                         "0, 0)"));
        QCOMPARE(inserts(trace).last(),
                 QString("insert or replace into tb_devCheck (flowid, sn, checkType) values ('20160301080509AB123', "
                         "'AB123', 1),('20160302090000AB123', 'AB123', 1)"));
    }

    void storedValues()
    {
        DbOperator db;
        prepareDevice(db);
        for (Writer w : {WEcg, WPelindra, WOxi, WTemp, WSlm, WDaily, WSpot, WPedo, WNibp})
            write(db, w, kSn, kXUser);
        // Bare and quoted check times alike are stored as integers.
        for (Writer w : {WEcg, WPelindra, WOxi, WTemp, WSlm, WDaily, WSpot, WPedo, WNibp}) {
            QCOMPARE(scalar(QString("select typeof(checktime) from %1").arg(tableOf(w))).toString(), QString("integer"));
            QCOMPARE(scalar(QString("select checktime from %1").arg(tableOf(w))).toLongLong(), 20160301080509LL);
            QCOMPARE(scalar(QString("select typeof(flowid) from %1").arg(tableOf(w))).toString(), QString("text"));
        }
        QCOMPARE(scalar("select temp from tb_temperature").toInt(), -5);
        QCOMPARE(scalar("select spo2 from tb_oxi").toInt(), -1);
        QCOMPARE(scalar("select PR from tb_oxi").toInt(), 250);
        // 65535, 250 and 4000000000 stay unsigned instead of wrapping negative.
        QCOMPARE(scalar("select HR from tb_spotcheck").toInt(), 65535);
        QCOMPARE(scalar("select totalTime from tb_slm").toLongLong(), 4000000000LL);
        QCOMPARE(scalar("select typeof(birthday) from tb_user limit 1").toString(), QString("text"));
        QCOMPARE(scalar("select dispname from tb_device").toString(), QString("Halvien_AB123"));
    }

    void sameListTwice_data()
    {
        QTest::addColumn<Writer>("writer");
        for (Writer w : {WEcg, WPelindra, WOxi, WTemp, WSlm, WDaily, WSpot, WPedo, WNibp})
            QTest::newRow(qPrintable(tableOf(w))) << w;
    }
    // Writing the same list twice replaces rows by flow id and adds none. Writing an existing user
    // again replaces it too, so there are still two users and two links.
    void sameListTwice()
    {
        QFETCH(Writer, writer);
        DbOperator db;
        prepareDevice(db);
        write(db, writer, kSn, kXUser);
        write(db, writer, kSn, kXUser);
        QCOMPARE(count("select count(*) from " + tableOf(writer)), 1);
        QCOMPARE(count("select count(*) from tb_devCheck"), 1);
        QCOMPARE(count("select count(*) from tb_check"), hasUser(writer) ? 1 : 0);
        db.insertUsers(kSn, {makeUser(kUser, "Taro", "", 0)});
        QCOMPARE(count("select count(*) from tb_user"), 2);
        QCOMPARE(count("select count(*) from tb_devUser"), 2);
    }

    // Without prepareDevice, or with a user id that is not stored, every write is refused: no row
    // lands in the measurement, device-link or user-link table. Only some writers log "foreign key
    // restrict"; slm, pedo and blood pressure stay silent.
    void unknownReferences_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<bool>("unknownUser");
        QTest::newRow("ecg") << WEcg << true << false;
        QTest::newRow("pelindra") << WPelindra << true << false;
        QTest::newRow("oxi") << WOxi << true << false;
        QTest::newRow("temperature") << WTemp << true << false;
        QTest::newRow("slm") << WSlm << false << false;
        QTest::newRow("daily") << WDaily << true << false;
        QTest::newRow("spot") << WSpot << true << false;
        QTest::newRow("pedo") << WPedo << false << false;
        QTest::newRow("nibp") << WNibp << false << false;
        QTest::newRow("daily, unknown user") << WDaily << true << true;
        QTest::newRow("spot, unknown user") << WSpot << true << true;
        QTest::newRow("pedo, unknown user") << WPedo << false << true;
        QTest::newRow("nibp, unknown user") << WNibp << false << true;
    }
    void unknownReferences()
    {
        QFETCH(Writer, writer);
        QFETCH(bool, logged);
        QFETCH(bool, unknownUser);
        DbOperator db;
        if (unknownUser)
            prepareDevice(db);
        LogCapture log;
        write(db, writer, kSn, unknownUser ? QString("nobody") : kXUser);
        QCOMPARE(count("select count(*) from " + tableOf(writer)), 0);
        QCOMPARE(count("select count(*) from tb_devCheck"), 0);
        QCOMPARE(count("select count(*) from tb_check"), 0);
        QCOMPARE(log.contains("foreign key restrict"), logged);
    }

    // An empty serial, an empty record list or an empty user list sends no statement at all. Blood
    // pressure also sends nothing without a user id.
    void emptyArgumentsWriteNothing()
    {
        DbOperator db;
        prepareDevice(db);
        QStringList trace;
        db.setStatementTrace(&trace);
        db.insertEcg(QString(), {ecg(kTime)});
        db.insertEcg(kSn, {});
        db.insertUsers(QString(), {makeUser("x", "x", "", 0)});
        QVector<NibpRecord> nibp{Samples().nibp};
        db.insertNibp(kSn, QString(), nibp); // blood pressure needs a user
        QCOMPARE(trace, QStringList());
        // The other user-bound writers accept a missing user id.
        db.insertPedo(kSn, QString(), {Samples().pedo});
        // The missing user id is stored as an empty string in tb_check.
        QCOMPARE(scalar("select userid from tb_check").toString(), QString(""));
    }

    void flowidAndCheckType()
    {
        DbOperator db;
        prepareDevice(db);
        // 2016-03-01 08:05:09 as the monitor writes it (year 0x07E0).
        const char bytes[10] = {char(0xE0), 0x07, 0x03, 0x01, 0x08, 0x05, 0x09, 0x03, 0x00, 0x01};
        // readRecord turns the monitor's bytes into an EcgRecord. The flow id and the check time
        // are then derived from its date-time and the serial.
        db.insertEcg(kSn, {readRecord<EcgRecord>(bytes)});
        QCOMPARE(scalar("select flowid from tb_ecg").toString(), QString("20160301080509AB123"));
        QCOMPARE(scalar("select checktime from tb_ecg").toString(), QString("20160301080509"));
        QCOMPARE(scalar("select checkType from tb_devCheck where flowid = '20160301080509AB123'").toInt(), 1);
        QCOMPARE(scalar("select sn from tb_devCheck").toString(), QString("AB123"));
    }

    void nibpYearCorrection()
    {
        DbOperator db;
        prepareDevice(db);
        // A year of 16 is turned into 2016 in the caller's own list, and a four-digit year stays
        // as it is.
        QVector<NibpRecord> list{NibpRecord{dt(16, 3, 1, 8, 5, 9), 120, 80, 60},
                                 NibpRecord{dt(2017, 1, 2, 3, 4, 5), 121, 81, 61}};
        db.insertNibp(kSn, kXUser, list);
        QCOMPARE(int(list[0].dt.year), 2016);
        QCOMPARE(int(list[1].dt.year), 2017);
        // The corrected year gives the same flow id as kTime.
        QCOMPARE(count("select count(*) from tb_nibp where flowid = '20160301080509AB123'"), 1);
        QCOMPARE(scalar("select checktime from tb_nibp order by checktime limit 1").toLongLong(), 20160301080509LL);

        // A refused write leaves the caller's list as it was.
        QVector<NibpRecord> refused{NibpRecord{dt(15, 3, 1, 8, 5, 9), 120, 80, 60}};
        // The serial "unknown" has no device row, so the write is refused and the list keeps year
        // 15.
        db.insertNibp("unknown", kXUser, refused);
        QCOMPARE(int(refused[0].dt.year), 15);
    }

    void impossibleDateIsSkipped()
    {
        DbOperator db;
        prepareDevice(db);
        LogCapture log;
        // A year of two digits names no 14-digit key: stored bare, it would
        // come back as a 12-digit number no reader or file name matches.
        db.insertEcg(kSn, {ecg(dt(2016, 13, 1, 8, 5, 9)), ecg(kTime), ecg(dt(2016, 2, 30, 0, 0, 0)),
                           ecg(dt(16, 3, 1, 8, 5, 9))});
        // Of month 13, February 30, year 16 and kTime, only kTime is written. ECG does not correct
        // two-digit years the way blood pressure does.
        QCOMPARE(count("select count(*) from tb_ecg"), 1);
        QCOMPARE(count("select count(*) from tb_devCheck"), 1);
        QVERIFY(log.contains("impossible date-time"));
        // Nothing valid: nothing runs.
        QStringList trace;
        db.setStatementTrace(&trace);
        // An all-zero date is impossible as well. The list is empty after filtering, so no insert
        // is traced.
        db.insertTemperature(kSn, {TempRecord{dt(0, 0, 0, 0, 0, 0), 0, 365, 0}});
        QCOMPARE(inserts(trace), QStringList());
    }

    void readBack_data()
    {
        QTest::addColumn<Writer>("writer");
        for (Writer w : {WEcg, WPelindra, WOxi, WTemp, WSlm, WDaily, WSpot, WPedo, WNibp})
            QTest::newRow(qPrintable(tableOf(w))) << w;
    }
    void readBack()
    {
        QFETCH(Writer, writer);
        DbOperator db;
        prepareDevice(db);
        Samples s;
        write(db, writer, kSn, kXUser, s);
        // An empty user filter means every user. Each entry pairs a user id with a record
        // allocated by queryChecks. freeChecks releases the records by type and empties the list,
        // so it must get the same type.
        DbOperator::CheckList list = db.queryChecks(kSn, typeOf(writer), QString());
        QCOMPARE(list.size(), 1);
        // Writers without a user report UserInfo::kNoUserId.
        QCOMPARE(list[0].first, hasUser(writer) ? kXUser : UserInfo::kNoUserId);
        QCOMPARE(recordBytes(writer, list[0].second), sampleBytes(writer, s));
        DbOperator::freeChecks(typeOf(writer), list);
        QVERIFY(list.isEmpty());

        // Single-record readers where they exist.
        bool found = true;
        QByteArray single;
        // Oxi, temperature, pedo and blood pressure have no single-record reader and end the test
        // at default.
        switch (writer) {
        case WEcg: { EcgRecord r; found = db.ecgRecord(kFlow, r); single = recordBytes(writer, &r); break; }
        case WPelindra: { PelindraRecord r; found = db.pelindraRecord(kFlow, r); single = recordBytes(writer, &r); break; }
        case WDaily: { DailyCheckRecord r; found = db.dailyCheckRecord(kFlow, r); single = recordBytes(writer, &r); break; }
        case WSpot: { SpotCheckRecord r; found = db.spotCheckRecord(kFlow, r); single = recordBytes(writer, &r); break; }
        case WSlm: { SlmRecord r; found = db.slmRecord(kFlow, r); single = recordBytes(writer, &r); break; }
        default: return;
        }
        QVERIFY(found);
        QCOMPARE(single, sampleBytes(writer, s));
        EcgRecord none;
        // A flow id that is not stored returns false.
        QVERIFY(!db.ecgRecord("nothing", none));
    }

    void queryChecksOrderAndUsers()
    {
        DbOperator db;
        prepareDevice(db);
        // Written out of date order. queryChecks returns the newest first, so 2017 (way 2), 2016
        // (way 1) and 2015 (way 3) give 2, 1, 3.
        db.insertEcg(kSn, {ecg(dt(2016, 3, 2, 0, 0, 0), 1), ecg(dt(2017, 1, 1, 0, 0, 0), 2),
                           ecg(dt(2015, 12, 31, 23, 59, 59), 3)});
        // ECG has no user, so the filter text is ignored, and every entry carries the same fixed
        // id.
        DbOperator::CheckList list = db.queryChecks(kSn, FUNC_ECG, "ignored");
        QCOMPARE(list.size(), 3);
        QList<int> ways;
        for (const auto& p : list) {
            QCOMPARE(p.first, QString("da5bf7m7kgq0f"));
            ways << static_cast<EcgRecord*>(p.second)->way;
        }
        QCOMPARE(ways, QList<int>({2, 1, 3}));
        DbOperator::freeChecks(FUNC_ECG, list);

        // Daily checks of two users on one device.
        const QString other = kSn + "Jiro0";
        db.insertUsers(kSn, {makeUser(other, "Jiro", "", 0)});
        Samples s;
        s.daily.HR = 60;
        db.insertDailyCheck(kSn, kUser, {s.daily});
        s.daily.dt = dt(2016, 4, 1, 0, 0, 0);
        s.daily.HR = 70;
        db.insertDailyCheck(kSn, other, {s.daily});
        // Newest first again, so the other user's April row leads. A user filter narrows the list
        // to that user.
        list = db.queryChecks(kSn, FUNC_DAILY, QString());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].first, other);
        QCOMPARE(int(static_cast<DailyCheckRecord*>(list[0].second)->HR), 70);
        QCOMPARE(list[1].first, kUser);
        DbOperator::freeChecks(FUNC_DAILY, list);
        list = db.queryChecks(kSn, FUNC_DAILY, kUser);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].first, kUser);
        DbOperator::freeChecks(FUNC_DAILY, list);

        // Another device's measurements and unknown types stay out.
        QCOMPARE(db.queryChecks("other", FUNC_ECG, QString()).size(), 0);
        // 3 has two bits set and 512 matches no writer's code, so neither returns anything.
        QCOMPARE(db.queryChecks(kSn, 3, QString()).size(), 0);
        QCOMPARE(db.queryChecks(kSn, 512, QString()).size(), 0);
    }

    void countsAndLists()
    {
        DbOperator db;
        QVERIFY(!db.deviceExists(kSn));
        prepareDevice(db);
        QVERIFY(db.insertDevice(deviceRecord("ZZ9")));
        QVERIFY(db.deviceExists(kSn));
        QVERIFY(db.userExists(kUser));
        QVERIFY(!db.userExists("nobody"));
        db.insertEcg(kSn, {ecg(kTime), ecg(dt(2016, 3, 2, 0, 0, 0))});
        QVERIFY(db.checkExists(kSn, "20160301080509"));
        QVERIFY(!db.checkExists(kSn, "20160301080510"));
        // checkExists matches the 14-digit time together with the serial. The same time under ZZ9
        // is not found.
        QVERIFY(!db.checkExists("ZZ9", "20160301080509"));
        QCOMPARE(db.checkCount(kSn, FUNC_ECG), 2);
        QCOMPARE(db.checkCount(kSn, FUNC_OXI), 0);
        QCOMPARE(db.checkFlowids(kSn, FUNC_ECG), QStringList({"20160301080509AB123", "20160302000000AB123"}));

        // Most recently written first; writing a device again moves it up.
        QVector<DeviceInfo> all = db.allDevices();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].sn, QString("ZZ9"));
        QVERIFY(db.insertDevice(deviceRecord("AB123")));
        all = db.allDevices();
        QCOMPARE(all[0].sn, QString("AB123"));

        const DeviceInfo d = db.device(kSn);
        QCOMPARE(d.sn, kSn);
        QCOMPARE(d.dispname, QString("Halvien_AB123"));
        QCOMPARE(d.hwMajor, 19);
        QCOMPARE(d.hwMinor, 2);
        QCOMPARE(d.bootloaderVer, 258);
        QCOMPARE(d.lockBit, 0);
        QCOMPARE(int(d.hardwareVer), 65533); // -3 in 16 bits
        QCOMPARE(d.appVer, 65794);
        QCOMPARE(d.languageVer, 7);
        QCOMPARE(d.agreementVer, 3);
        QVERIFY(db.device("nothing").isEmpty());
    }

    void deviceUsersAndCounts()
    {
        DbOperator db;
        prepareDevice(db);
        const QString second = kSn + "P-81";
        db.insertUsers(kSn, {makeUser(second, "Ichiro", "P-8", 1)});
        Samples s;
        db.insertSpotCheck(kSn, kXUser, {s.spot});
        s.spot.dt = dt(2016, 3, 2, 0, 0, 0);
        db.insertSpotCheck(kSn, kXUser, {s.spot});

        // The last argument chooses extended users (1) or plain users (0). count is that user's
        // checks of the given type, and users without any are listed with 0.
        QVector<DbOperator::DeviceUser> users = db.deviceUsers(kSn, FUNC_SPOT, 1);
        QCOMPARE(users.size(), 2);
        std::sort(users.begin(), users.end(), [](const auto& a, const auto& b) { return a.userid < b.userid; });
        QCOMPARE(users[0].userid, kXUser);
        QCOMPARE(users[0].label, QString("P-7")); // extended users go by medical id
        QCOMPARE(users[0].count, 2);
        QCOMPARE(users[1].userid, second);
        QCOMPARE(users[1].count, 0);

        users = db.deviceUsers(kSn, FUNC_DAILY, 0);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0].label, QString("Taro"));
        QCOMPARE(users[0].count, 0);
        QCOMPARE(db.deviceUsers("other", FUNC_DAILY, 0).size(), 0);
    }

    void usersAndPatients()
    {
        DbOperator db;
        prepareDevice(db);
        // No patient is stored for the flow, so a default user comes back: isDefault 1, birthday
        // 2000-01-01 and an empty name.
        const UserInfo none = db.reportUser(kFlow);
        QCOMPARE(none.userid, QString("da5bf7m7kgq0f"));
        QCOMPARE(none.birthday(), QDate(2000, 1, 1));
        QCOMPARE(int(none.isDefault), 1);
        QCOMPARE(none.name, QString());

        UserInfo u = db.user(kXUser);
        QCOMPARE(int(u.isDefault), 0);
        QCOMPARE(u.name, QString("Hanako"));
        QCOMPARE(u.medicalid, QString("P-7"));
        QCOMPARE(int(u.isXUser), 1);
        QCOMPARE(u.sex, 1);
        QCOMPARE(int(u.height), 170);
        QCOMPARE(int(u.weight), 65);
        QCOMPARE(u.birthday(), QDate(1980, 5, 17));
        // The age is computed from the stored birthday against today's date.
        QCOMPARE(u.age, UserInfo::ageOn(QDate(1980, 5, 17), QDate::currentDate()));
        QCOMPARE(int(db.user("nobody").isDefault), 1);

        db.insertPedo(kSn, kXUser, {Samples().pedo});
        QCOMPARE(db.userOfCheck(kFlow).userid, kXUser);
        QCOMPARE(db.userOfCheck("nothing").userid, UserInfo::kNoUserId);

        UserInfo patient = makeUser("pid", "Patient", "M-1", 0);
        patient.remarks = "two\nlines";
        // 65535 must come back unchanged from the patient table.
        patient.height = 65535;
        db.insertReportUser(kFlow, patient);
        const UserInfo back = db.reportUser(kFlow);
        QCOMPARE(int(back.isDefault), 0);
        QCOMPARE(back.userid, QString("pid"));
        QCOMPARE(back.remarks, QString("two\nlines"));
        QCOMPARE(int(back.height), 65535);
        QCOMPARE(back.birthday(), QDate(1980, 5, 17));

        // Birthdays written with separators by older releases.
        QSqlQuery q(gui());
        QVERIFY(q.exec("update tb_user set birthday = '1990-02/03' where userid = 'AB123Taro0'"));
        QCOMPARE(db.user(kUser).birthday(), QDate(1990, 2, 3));
        QVERIFY(q.exec("update tb_user set birthday = 'unknown' where userid = 'AB123Taro0'"));
        // A birthday that cannot be read gives age 0xFFFF.
        QCOMPARE(int(db.user(kUser).age), 0xFFFF);
    }

    void deleteCheck()
    {
        DbOperator db;
        prepareDevice(db);
        db.insertSpotCheck(kSn, kXUser, {Samples().spot});
        db.insertReportUser(kFlow, makeUser("p", "P", "", 0));
        db.insertEcg(kSn, {ecg(dt(2016, 3, 2, 0, 0, 0))});

        QStringList trace;
        db.setStatementTrace(&trace);
        LogCapture log;
        // Deletion removes the measurement, the user link, the device link and the patient, in
        // that order. The ECG dated 2016-03-02 keeps its device link.
        db.deleteCheck(kSn, FUNC_SPOT, "20160301080509");
        QCOMPARE(trace, QStringList({"delete from tb_spotcheck where flowid = '20160301080509AB123'",
                                     "delete from tb_check where flowid = '20160301080509AB123'",
                                     "delete from tb_devCheck where flowid = '20160301080509AB123'",
                                     "delete from tb_reportuser where flowid = '20160301080509AB123'"}));
        QCOMPARE(count("select count(*) from tb_spotcheck"), 0);
        QCOMPARE(count("select count(*) from tb_check"), 0);
        QCOMPARE(count("select count(*) from tb_reportuser"), 0);
        QCOMPARE(count("select count(*) from tb_devCheck"), 1);

        // A flow id that is not stored: all four run, nothing fails or changes.
        trace.clear();
        db.deleteCheck(kSn, FUNC_ECG, "20990101000000");
        QCOMPARE(trace.size(), 4);
        QCOMPARE(log.lines(), QStringList());
        QCOMPARE(count("select count(*) from tb_ecg"), 1);
        QCOMPARE(count("select count(*) from tb_devCheck"), 1);

        // An unknown type would only remove the links: nothing runs.
        trace.clear();
        db.deleteCheck(kSn, 3, "20160302000000");
        QCOMPARE(trace, QStringList());
        QCOMPARE(count("select count(*) from tb_devCheck"), 1);
    }

    // Quotes, SQL text, QString placeholders and non-Latin characters must pass unchanged through
    // every statement built from strings.
    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << QString("O'Brien");
        QTest::newRow("injection") << QString("x'); drop table tb_ecg; --");
        QTest::newRow("placeholders") << QString("%1 100% '%2'");
        QTest::newRow("non-latin") << QString::fromUtf8("山田'太郎 \"x\"");
    }
    void quoting()
    {
        QFETCH(QString, text);
        DbOperator db;
        // The serial number, user names, ids and the patient all carry the text.
        const QString sn = "S" + text.left(12);
        // The serial is cut to 12 UTF-8 bytes, which may split a character. The stored serial is
        // therefore read back and used from here on.
        QVERIFY(db.insertDevice(deviceRecord(sn.toUtf8().left(12).constData())));
        const QString storedSn = db.allDevices().value(0).sn;
        QVERIFY(!storedSn.isEmpty());
        QVERIFY(db.deviceExists(storedSn));
        const QString userid = storedSn + text + "1";
        db.insertUsers(storedSn, {makeUser(userid, text, text, 1)});
        QVERIFY(db.userExists(userid));
        db.insertEcg(storedSn, {ecg(dt(2016, 3, 2, 0, 0, 0))});
        db.insertSpotCheck(storedSn, userid, {Samples().spot});
        const QString flowid = "20160301080509" + storedSn;

        QVERIFY(db.checkExists(storedSn, "20160301080509"));
        QCOMPARE(db.checkCount(storedSn, FUNC_ECG), 1);
        QCOMPARE(db.queryChecks(storedSn, FUNC_ECG, QString()).size(), 1);
        DbOperator::CheckList spots = db.queryChecks(storedSn, FUNC_SPOT, userid);
        QCOMPARE(spots.size(), 1);
        QCOMPARE(spots[0].first, userid);
        DbOperator::freeChecks(FUNC_SPOT, spots);
        const UserInfo u = db.user(userid);
        QCOMPARE(u.name, text);
        QCOMPARE(u.medicalid, text);
        QCOMPARE(db.userOfCheck(flowid).userid, userid);
        QCOMPARE(db.deviceUsers(storedSn, FUNC_SPOT, 1).value(0).label, text);
        QCOMPARE(db.deviceUsers(storedSn, FUNC_SPOT, 1).value(0).count, 1);

        UserInfo patient = makeUser(text, text, text, 0);
        // Two extra apostrophes check that already doubled quotes are kept as written.
        patient.remarks = text + "''";
        db.insertReportUser(flowid, patient);
        const UserInfo p = db.reportUser(flowid);
        QCOMPARE(p.userid, text);
        QCOMPARE(p.name, text);
        QCOMPARE(p.remarks, text + "''");

        db.deleteCheck(storedSn, FUNC_SPOT, "20160301080509");
        // Deleting the spot check also removes its patient.
        QCOMPARE(db.reportUser(flowid).isDefault, quint8(1));
        // All 15 tables and the ECG row still exist, so the text was stored only as data.
        QCOMPARE(count("select count(*) from sqlite_master where type = 'table'"), 15);
        QCOMPARE(count("select count(*) from tb_ecg"), 1);
    }

    // Rows changed by hand: a stored value that no writer can produce is
    // skipped with a log line naming the table and the key, and the rows
    // around it are still read.
    void tamperedMeasurementRowsAreSkipped_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("change");
        QTest::newRow("ecg lead above 8 bits") << WEcg << "way = 300";
        QTest::newRow("ecg face as text") << WEcg << "face = 'happy'";
        QTest::newRow("ecg impossible check time") << WEcg << "checktime = 20161301080509";
        QTest::newRow("ecg short check time") << WEcg << "checktime = 2016";
        QTest::newRow("ecg check time of another key") << WEcg << "checktime = 20160301080510";
        QTest::newRow("pelindra voice not whole") << WPelindra << "voice = 1.5";
        QTest::newRow("oxi lead negative") << WOxi << "way = -1";
        QTest::newRow("oxi spo2 below 8 bits") << WOxi << "spo2 = -129";
        QTest::newRow("temperature above 16 bits") << WTemp << "temp = 40000";
        QTest::newRow("slm duration above 32 bits") << WSlm << "totalTime = 4294967296";
        QTest::newRow("slm result NULL") << WSlm << "smile = NULL";
        QTest::newRow("daily flag beyond any integer") << WDaily << "BPFlag = 1e300";
        QTest::newRow("spot result code above 8 bits") << WSpot << "ECGResult = 256";
        QTest::newRow("spot measured-types bits as blob") << WSpot << "checkFunc = x'01'";
        QTest::newRow("pedo duration above 32 bits") << WPedo << "time = 2147483648";
        QTest::newRow("nibp systolic below 16 bits") << WNibp << "sys = -32769";
    }
    void tamperedMeasurementRowsAreSkipped()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, change);
        DbOperator db;
        prepareDevice(db);
        Samples kept;
        // The kept records are dated a day later, so they get their own flow id and the update
        // does not touch them.
        kept.ecg.dt = kept.pelindra.dt = kept.oxi.dt = kept.temp.dt = kept.slm.dt = kept.daily.dt = kept.spot.dt =
            kept.pedo.dt = kept.nibp.dt = dt(2016, 3, 2, 0, 0, 0);
        write(db, writer, kSn, kXUser, kept);
        // The default samples under kFlow are the rows the update below alters.
        write(db, writer, kSn, kXUser);
        QSqlQuery q(gui());
        QVERIFY2(q.exec(QString("update %1 set %2 where flowid = '%3'").arg(tableOf(writer), change, kFlow)),
                 qPrintable(q.lastError().text()));

        LogCapture log;
        DbOperator::CheckList list = db.queryChecks(kSn, typeOf(writer), QString());
        QCOMPARE(list.size(), 1);
        // Only the kept row comes back, byte for byte, and the log must name the table and the
        // altered row's key.
        QCOMPARE(recordBytes(writer, list[0].second), sampleBytes(writer, kept));
        DbOperator::freeChecks(typeOf(writer), list);
        QVERIFY2(log.contains(tableOf(writer) + " row " + kFlow + " skipped"), qPrintable(log.lines().join('\n')));

        bool found = false;
        switch (writer) {
        case WEcg: { EcgRecord r; found = db.ecgRecord(kFlow, r); break; }
        case WPelindra: { PelindraRecord r; found = db.pelindraRecord(kFlow, r); break; }
        case WDaily: { DailyCheckRecord r; found = db.dailyCheckRecord(kFlow, r); break; }
        case WSpot: { SpotCheckRecord r; found = db.spotCheckRecord(kFlow, r); break; }
        case WSlm: { SlmRecord r; found = db.slmRecord(kFlow, r); break; }
        default: break;
        }
        // The single-record readers refuse the altered row as well.
        QVERIFY(!found);
    }

    void tamperedUsersAndDevicesAreSkipped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("skipped");
        QTest::newRow("user sex beyond the user files")
            << "update tb_user set sex = 1000 where userid = 'AB123P-71'" << "tb_user row AB123P-71 skipped";
        QTest::newRow("user neither device user nor patient")
            << "update tb_user set isXUser = 2 where userid = 'AB123P-71'" << "tb_user row AB123P-71 skipped";
        QTest::newRow("user height as text")
            << "update tb_user set height = 'tall' where userid = 'AB123P-71'" << "tb_user row AB123P-71 skipped";
        QTest::newRow("report patient sex negative")
            << "update tb_reportuser set sex = -2" << "tb_reportuser row 20160301080509AB123 skipped";
        QTest::newRow("device model code above 8 bits")
            << "update tb_device set hwMajor = 300 where sn = 'AB123'" << "tb_device row AB123 skipped";
        QTest::newRow("device version negative")
            << "update tb_device set appVer = -1 where sn = 'AB123'" << "tb_device row AB123 skipped";
        QTest::newRow("device without serial number")
            << "update tb_device set sn = '' where sn = 'AB123'" << "tb_device row  skipped";
        QTest::newRow("device serial number as blob")
            << "update tb_device set sn = x'4142' where sn = 'AB123'" << "tb_device row AB skipped";
    }
    void tamperedUsersAndDevicesAreSkipped()
    {
        QFETCH(QString, change);
        QFETCH(QString, skipped);
        DbOperator db;
        prepareDevice(db);
        QVERIFY(db.insertDevice(deviceRecord("ZZ9")));
        db.insertSpotCheck(kSn, kXUser, {Samples().spot});
        db.insertReportUser(kFlow, makeUser("pid", "Patient", "M-1", 0));
        QSqlQuery q(gui());
        QVERIFY2(q.exec(change), qPrintable(q.lastError().text()));

        LogCapture log;
        const bool userTampered = skipped.startsWith("tb_user");
        // A skipped user makes user() return a default and userOfCheck the no-user id. A skipped
        // device drops out of allDevices and device(), leaving ZZ9, written last, first in the
        // list.
        QCOMPARE(int(db.user(kXUser).isDefault), userTampered ? 1 : 0);
        QCOMPARE(db.userOfCheck(kFlow).userid, userTampered ? UserInfo::kNoUserId : kXUser);
        QCOMPARE(int(db.reportUser(kFlow).isDefault), skipped.startsWith("tb_reportuser") ? 1 : 0);
        const bool deviceTampered = skipped.startsWith("tb_device");
        QStringList serials;
        for (const DeviceInfo& d : db.allDevices())
            serials << d.sn;
        const QStringList expected = deviceTampered ? QStringList{"ZZ9"} : QStringList{"ZZ9", kSn};
        QCOMPARE(serials, expected);
        QCOMPARE(db.device(kSn).isEmpty(), deviceTampered);
        QVERIFY2(log.contains(skipped), qPrintable(log.lines().join('\n')));
        // The other rows of the table still read.
        QCOMPARE(db.user(kUser).name, QString("Taro"));
        QCOMPARE(db.device("ZZ9").sn, QString("ZZ9"));
    }

    // A type stored outside the catalogue is never a table, a record or a
    // card; the tree's own types still count and list.
    void storedTypeOutsideTheCatalogue_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("no bit") << 0;
        QTest::newRow("two bits") << 3;
        QTest::newRow("bit 9") << 512;
        QTest::newRow("bit 20") << (1 << 20);
        QTest::newRow("negative") << -1;
    }
    void storedTypeOutsideTheCatalogue()
    {
        QFETCH(int, stored);
        DbOperator db;
        prepareDevice(db);
        db.insertEcg(kSn, {ecg(kTime), ecg(dt(2016, 3, 2, 0, 0, 0))});
        QSqlQuery q(gui());
        // kFlow's stored type is replaced by a code that matches no table.
        QVERIFY(q.exec(QString("update tb_devCheck set checkType = %1 where flowid = '%2'").arg(stored).arg(kFlow)));

        LogCapture log;
        // Counting matches the stored number as it is, so the altered row counts once. Listing or
        // deleting for that code runs nothing and logs "no measurement type".
        QCOMPARE(db.checkCount(kSn, stored), 1);
        QCOMPARE(db.queryChecks(kSn, stored, QString()).size(), 0);
        QVERIFY(log.contains("no measurement type"));
        QStringList trace;
        db.setStatementTrace(&trace);
        db.deleteCheck(kSn, stored, "20160301080509");
        QCOMPARE(trace, QStringList());
        db.setStatementTrace(nullptr);
        // The other ECG row is untouched and still lists and counts.
        DbOperator::CheckList list = db.queryChecks(kSn, FUNC_ECG, QString());
        QCOMPARE(list.size(), 1);
        DbOperator::freeChecks(FUNC_ECG, list);
        QCOMPARE(db.checkCount(kSn, FUNC_ECG), 1);
    }

    void workerThreadUsesItsOwnConnection()
    {
        DbOperator gui;
        prepareDevice(gui);
        LogCapture log;

        QString workerName;
        bool sawGuiRows = false;
        bool removedAtDestruction = false;
        // A DbOperator made in the worker gets a connection name that starts with db_halvien_. It
        // must see rows committed by the GUI thread and remove its connection when destroyed.
        QThread* worker = QThread::create([&] {
            {
                DbOperator db;
                workerName = DbOperator::connectionName();
                sawGuiRows = db.deviceExists(kSn) && db.userExists(kXUser);
                db.insertEcg(kSn, {ecg(dt(2016, 3, 2, 0, 0, 0))});
                db.insertPedo(kSn, kXUser, {Samples().pedo});
            }
            // Checked after the inner scope has ended, once the worker's DbOperator is destroyed.
            removedAtDestruction = !QSqlDatabase::contains(workerName);
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;

        QVERIFY(workerName.startsWith("db_halvien_"));
        QVERIFY(sawGuiRows);
        QVERIFY(removedAtDestruction);
        QCOMPARE(gui.checkCount(kSn, FUNC_ECG), 1);
        QCOMPARE(gui.checkCount(kSn, FUNC_PEDO), 1);
        QCOMPARE(DbOperator::connectionName(), QString("db_halvien"));
        // Neither of Qt's warnings, for a connection used from another thread or one removed while
        // still in use, may appear.
        QVERIFY(!log.contains("does not belong to the calling thread"));
        QVERIFY(!log.contains("still in use"));
    }

    void sharedObjectFromWorkerThreads()
    {
        // The process-wide instance belongs to the GUI thread, but the two workers call it
        // directly.
        DbOperator* shared = DbOperator::instance();
        prepareDevice(*shared);
        shared->insertEcg(kSn, {ecg(kTime)});
        LogCapture log;

        // Two threads ask the GUI thread's object while the GUI thread writes.
        QAtomicInt found{0};
        QStringList names;
        QMutex namesMutex;
        // Each job asks 50 times, so two threads must reach 100. Each records the connection name
        // it saw under a mutex.
        auto job = [&] {
            for (int i = 0; i < 50; ++i) {
                if (shared->checkExists(kSn, "20160301080509"))
                    found.fetchAndAddRelaxed(1);
            }
            QMutexLocker locker(&namesMutex);
            names << DbOperator::connectionName();
        };
        QThread* a = QThread::create(job);
        QThread* b = QThread::create(job);
        a->start();
        b->start();
        // Meanwhile the GUI thread writes 20 oxi rows, one second apart in time.
        for (int i = 0; i < 20; ++i)
            shared->insertOxi(kSn, {OxiRecord{dt(2016, 4, 1, 0, 0, i), 1, 98, 60, 5, 0}});
        QVERIFY(a->wait(20000));
        QVERIFY(b->wait(20000));
        delete a;
        delete b;

        QCOMPARE(found.loadRelaxed(), 100);
        QCOMPARE(names.size(), 2);
        // Each thread got its own connection.
        QVERIFY(names[0] != names[1]);
        // Their connections ended with the threads.
        QVERIFY(!QSqlDatabase::contains(names[0]));
        QVERIFY(!QSqlDatabase::contains(names[1]));
        QCOMPARE(shared->checkCount(kSn, FUNC_OXI), 20);
        QVERIFY(!log.contains("does not belong to the calling thread"));
    }

    void objectMovedToWorkerThread()
    {
        // A device object made in one thread and run in its worker thread
        // carries its DbOperator along.
        auto* db = new DbOperator;
        prepareDevice(*db);
        QThread worker;
        // Moved before the thread starts. The lambda below then runs in the worker and deletes db
        // there.
        db->moveToThread(&worker);
        worker.start();
        bool exists = false;
        QString name;
        QMetaObject::invokeMethod(db, [&] {
            exists = db->checkExists(kSn, "20160301080509");
            db->insertEcg(kSn, {ecg(kTime)});
            name = DbOperator::connectionName();
            delete db;
        }, Qt::BlockingQueuedConnection);
        worker.quit();
        QVERIFY(worker.wait(10000));
        // No ECG existed before the insert inside the lambda.
        QVERIFY(!exists);
        QVERIFY(name != "db_halvien");
        QVERIFY(!QSqlDatabase::contains(name));
        // A new GUI-thread object sees the worker's write.
        DbOperator gui;
        QCOMPARE(gui.checkCount(kSn, FUNC_ECG), 1);
    }

    void openFailureIsReported()
    {
        // The data folder does not exist. Opening fails, reads return false or empty, and the
        // failure is logged.
        AppConfig::instance()->setDataDir(m_dir->path() + "/missing/deeper");
        DbOperator::removeConnection();
        LogCapture log;
        DbOperator db;
        QVERIFY(!db.openDatabase());
        QVERIFY(!db.deviceExists(kSn));
        QCOMPARE(db.allDevices().size(), 0);
        QVERIFY(log.contains("cannot open the database"));
        // Once the folder is there, the next statement opens it.
        QVERIFY(QDir().mkpath(m_dir->path() + "/missing/deeper"));
        // A failed open is not remembered: once the folder exists, the same object opens it.
        QVERIFY(db.openDatabase());
        QVERIFY(db.insertDevice(deviceRecord("AB123")));
        QVERIFY(db.deviceExists(kSn));
    }

    // Right after a read on one thread, a write on another goes through at
    // once. A read whose statement stayed open would keep SQLite's shared
    // lock on the file, and the write could not commit until the reading
    // object ran its next statement.
    void readThenWriteOnAnotherThread_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("guiReads");
        // Each reader is paired with a write from the other thread, in both directions.
        const QStringList readers = {"deviceExists", "userExists", "checkExists", "allDevices", "device",
                                     "checkCount", "checkFlowids", "deviceUsers", "user", "userOfCheck",
                                     "reportUser", "reportUsers", "queryChecks", "spotCheckRecord"};
        for (const QString& reader : readers) {
            QTest::newRow(qPrintable("GUI thread's " + reader + ", a worker's write")) << reader << true;
            QTest::newRow(qPrintable("a worker's " + reader + ", the GUI thread's write")) << reader << false;
        }
    }
    void readThenWriteOnAnotherThread()
    {
        QFETCH(QString, reader);
        QFETCH(bool, guiReads);
        DbOperator* shared = DbOperator::instance();
        prepareDevice(*shared);
        shared->insertSpotCheck(kSn, kXUser, {Samples().spot});
        shared->insertReportUser(kFlow, makeUser("p", "P", "", 0));

        // Each read finds a row: a statement that ran out of rows has let
        // its lock go anyway.
        const auto read = [&reader](DbOperator& db) {
            if (reader == "deviceExists")
                return db.deviceExists(kSn);
            if (reader == "userExists")
                return db.userExists(kXUser);
            if (reader == "checkExists")
                return db.checkExists(kSn, "20160301080509");
            if (reader == "allDevices")
                return db.allDevices().size() == 1;
            if (reader == "device")
                return !db.device(kSn).isEmpty();
            if (reader == "checkCount")
                return db.checkCount(kSn, FUNC_SPOT) == 1;
            if (reader == "checkFlowids")
                return db.checkFlowids(kSn, FUNC_SPOT) == QStringList{kFlow};
            if (reader == "deviceUsers")
                return db.deviceUsers(kSn, FUNC_SPOT, 1).size() == 1;
            if (reader == "user")
                return db.user(kXUser).name == "Hanako";
            if (reader == "userOfCheck")
                return db.userOfCheck(kFlow).name == "Hanako";
            if (reader == "reportUser")
                return db.reportUser(kFlow).name == "P";
            if (reader == "reportUsers")
                return db.reportUsers(kSn, FUNC_SPOT).contains(kFlow);
            if (reader == "queryChecks") {
                DbOperator::CheckList list = db.queryChecks(kSn, FUNC_SPOT, QString());
                const bool found = list.size() == 1;
                DbOperator::freeChecks(FUNC_SPOT, list);
                return found;
            }
            SpotCheckRecord r;
            return db.spotCheckRecord(kFlow, r);
        };
        const OxiRecord oxi{dt(2016, 4, 1, 0, 0, 0), 1, 97, 60, 5, 0};

        bool readOk = false;
        bool written = false;
        qint64 writeMs = -1;
        QSemaphore readDone;
        QSemaphore writeDone;
        QThread* worker = QThread::create([&] {
            DbOperator db; // this thread's connection
            // When the GUI thread reads, the worker waits for readDone and then times its own
            // write.
            if (guiReads) {
                if (!readDone.tryAcquire(1, 10000))
                    return;
                QElapsedTimer clock;
                clock.start();
                written = db.insertOxi(kSn, {oxi});
                writeMs = clock.elapsed();
            } else {
                // When the worker reads, it stays alive with its connection open until the GUI
                // thread's timed write is done.
                readOk = read(db);
                readDone.release();
                // Alive until the GUI thread has written.
                writeDone.tryAcquire(1, 10000);
            }
        });
        worker->start();
        if (guiReads) {
            readOk = read(*shared);
            readDone.release();
        } else {
            QVERIFY(readDone.tryAcquire(1, 10000));
            QElapsedTimer clock;
            clock.start();
            written = shared->insertOxi(kSn, {oxi});
            writeMs = clock.elapsed();
            writeDone.release();
        }
        QVERIFY(worker->wait(20000));
        delete worker;

        QVERIFY(readOk);
        QVERIFY2(written, qPrintable(shared->lastError().text()));
        // Well below the connections' busy time-out, which a write held up
        // by an open read would run into.
        QVERIFY2(writeMs < 2000, qPrintable(QString::number(writeMs)));
        QCOMPARE(shared->checkCount(kSn, FUNC_OXI), 1);
    }

    // A write that meets another thread's transaction waits for it to end
    // instead of failing with "database is locked".
    void writeWaitsForAnotherThreadsTransaction()
    {
        DbOperator* shared = DbOperator::instance();
        prepareDevice(*shared);
        // begun is released after the worker's insert inside an open transaction. The GUI write
        // below therefore starts while that transaction stays open for 500 ms.
        QSemaphore begun;
        bool committed = false;
        QThread* worker = QThread::create([&] {
            DbOperator db;
            DbOperator::Transaction transaction(db);
            db.insertEcg(kSn, {ecg(kTime)});
            begun.release();
            QThread::msleep(500);
            committed = transaction.commit();
        });
        worker->start();
        QVERIFY(begun.tryAcquire(1, 10000));
        // This write must wait for the commit instead of failing, and both rows must be there
        // afterwards.
        const bool written = shared->insertOxi(kSn, {OxiRecord{dt(2016, 4, 1, 0, 0, 0), 1, 97, 60, 5, 0}});
        QVERIFY(worker->wait(20000));
        delete worker;
        QVERIFY(committed);
        QVERIFY2(written, qPrintable(shared->lastError().text()));
        QCOMPARE(shared->checkCount(kSn, FUNC_ECG), 1);
        QCOMPARE(shared->checkCount(kSn, FUNC_OXI), 1);
    }
};

HALVIEN_TEST_MAIN(TestDbOperator)
#include "tst_dboperator.moc"
