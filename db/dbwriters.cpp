/*
 * Writes device, user and measurement records into the SQLite file as statement text, run on the
 * calling thread's Session. writeMeasurements turns each measurement list into up to three
 * multi-row statements in one pass: the data table's rows, tb_devCheck links to the serial number,
 * and, for types with a checkError text, tb_check links to the user. A static WriterTexts per type
 * supplies the prefix, the CHECKFUNC type and the log texts, and a lambda formats one data row.
 * Flow ids are the formatted check time followed by the serial number. That is the key
 * readMeasurement checks and deleteCheck removes from the data table and its three link tables.
 */
#include "db/dboperator.h"

#include "catalogue/checkhelper.h"
#include "db/dbsession.h"
#include "db/sqltext.h"

#include <QDebug>

#include <cstring>

// The record writers of DbOperator: one multi-row "insert or replace" per
// table and list, and the deletion of a measurement's rows.

using SqlText::fill;
using SqlText::lit;
using SqlText::num;

namespace {

// writeMeasurements treats an empty result as an impossible date-time and skips that record.
QString checkTimeOf(const DevDateTime& dt)
{
    return CheckHelper::formatCheckTime(&dt, QString());
}

} // namespace

// These are the per-type constants of writeMeasurements: the data statement's prefix, the
// checkType written to tb_devCheck, whether a missing device or user is warned about, and the log
// prefixes of the three statements.
struct DbOperator::WriterTexts {
    const char* dataPrefix;
    CHECKFUNC type;
    // This only decides the warning. Either way the list is dropped and the write returns true.
    bool logReferenceFailure;
    const char* dataError;
    const char* devCheckError;
    const char* checkError; // nullptr: the type has no tb_check rows
};

namespace {

// This prefix and row are shared by every measurement type. Each row is filled with the flow id,
// the serial number and the numeric type.
const QString kDevCheckPrefix = QStringLiteral("insert or replace into tb_devCheck (flowid, sn, checkType) values ");
const QString kDevCheckRow = QStringLiteral("('%1', '%2', %3)");
// These are used only when checkError is set. They link each flow id to the user id passed in.
const QString kCheckPrefix = QStringLiteral("insert or replace into tb_check (flowid, userid) values ");
const QString kCheckRow = QStringLiteral("('%1', '%2')");

// This is passed by every writer except insertNibp, whose records need no change before their rows
// are built.
auto noPreparation = [] {};

} // namespace

// An empty serial number or list succeeds before any Session is opened. After that, the Session's
// read lock is held for the whole call, across the reference look-ups and all three statements.
template <typename Records, typename RowFn, typename Prepare>
bool DbOperator::writeMeasurements(const QString& sn, const QString& userid, Records& records,
                                   const WriterTexts& texts, RowFn rowOf, Prepare prepare)
{
    if (sn.isEmpty() || records.isEmpty())
        return true;
    Session session(this);
    // Types without a checkError text write no tb_check rows and never check the user.
    const bool withUser = texts.checkError != nullptr;
    // A change in m_failures across the look-ups tells a failed query apart from a row that is
    // simply absent.
    const quint64 failuresBefore = m_failures;
    if (!deviceExists(sn) || (withUser && !userid.isEmpty() && !userExists(userid))) {
        // A look-up that failed is a failure of the write too.
        if (m_failures != failuresBefore)
            return false;
        if (texts.logReferenceFailure)
            qWarning() << "foreign key restrict";
        // A missing device, or a missing user when one is given, is not an error: the list is
        // dropped and true is returned.
        return true;
    }
    // This runs only after the reference checks pass and before any check time is formatted.
    // Records therefore change only when they will be written, and their flow ids use the changed
    // values.
    prepare();

    QString data = QString::fromLatin1(texts.dataPrefix);
    QString devCheck = kDevCheckPrefix;
    QString check = kCheckPrefix;
    const QString snText = lit(sn);
    const QString userText = lit(userid);
    const QString typeText = QString::number(int(texts.type));
    int rows = 0;
    // Commas are added only once a row has been kept, which is why rows is counted rather than the
    // loop index. A skipped first record then leaves no leading comma in any of the three
    // statements.
    for (const auto& record : records) {
        const QString checktime = checkTimeOf(record.dt);
        if (checktime.isEmpty()) {
            // An impossible date-time has no name; writing it would spoil the
            // whole list's statement.
            qWarning().noquote() << "skipped a record with an impossible date-time from" << sn;
            continue;
        }
        // A check time T and serial "S1" give the flow id T + "S1". The data row and both link
        // rows use this same value.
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
    // If every record was skipped, no statement is run and the call still succeeds.
    if (rows == 0)
        return true;

    QSqlQuery& query = session.query();
    // The link rows are written only for stored data rows, so the tree never
    // counts a measurement that cannot be listed.
    if (!exec(query, data)) {
        logFailure(QString::fromLatin1(texts.dataError), query, data);
        return false;
    }
    // Once the data is stored, a failing link statement does not stop the other one. The result is
    // false if either failed.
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

// The serial number is a fixed-size char field that need not end in NUL, so strnlen stops at its
// size. The display name is a translated prefix followed by sn, and it is written on each call.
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

// The users and their device links go in two statements, and each one runs even if the other
// failed. Height and weight are cast to qint16, so 65535 is written as -1. readUser accepts both
// signs and casts back to quint16.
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

// ECG rows carry no user, so checkError is nullptr and userid is passed empty. checktime is placed
// unquoted here, while tb_temperature, tb_dailycheck and tb_spotcheck quote it. checkTime reads
// either form.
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

// This has the same shape as insertEcg, with its own table, type and log texts.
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

// There is no user link. Because logReferenceFailure is true, a list for an unknown device is
// dropped with a warning.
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

// Here the check time is written as quoted text rather than a numeric literal.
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

// logReferenceFailure is false, so a list for an unknown device is dropped without a warning.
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

// Two filled templates are joined to give the eleven values in the order of the column list. A new
// column needs a placeholder in one part and a value in the same place.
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

// The three parts give 6 + 5 + 6 = 17 values, matching the 17 columns in order. Any change to the
// column list must move the placeholder and the value together.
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

// The user is checked and linked, but a missing device or user is dropped silently.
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

// Unlike the other user types, an empty userid returns true with nothing written. records is taken
// by non-const reference because the preparation step rewrites years in the caller's list.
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
                // A year y below 2000 becomes y + 2000, so 23 becomes 2023. This happens before
                // the flow ids are formatted.
                if (r.dt.year < 2000)
                    r.dt.year = qint16(r.dt.year + 2000);
            }
        });
}

// The statement is built with asprintf from the UTF-8 bytes of the lit texts rather than with
// fill. Sex, height and weight go in through %d. Height and weight are widened to int, so they are
// written unsigned here, unlike in insertUsers.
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

// The type is validated before any Session is opened, so an unknown type returns false without
// touching the file. The flow id is built as in writeMeasurements, from the check time followed by
// sn.
bool DbOperator::deleteCheck(const QString& sn, int type, const QString& checktime)
{
    const QString table = CheckHelper::isCheckFunc(type) ? CheckHelper::tableName(CHECKFUNC(type)) : QString();
    if (table.isEmpty()) {
        // Without the data table only the links would go, leaving a row
        // nobody can reach.
        qWarning() << "delete check: unknown type" << type;
        return false;
    }
    Session session(this);
    QSqlQuery& query = session.query();
    const QString flowid = lit(checktime + sn);
    const QString where = fill(QStringLiteral(" where flowid = '%1'"), {flowid});
    bool ok = true;
    // Every delete runs even if an earlier one failed, and false reports any failure. A table with
    // no matching row is not a failure.
    for (const QString& from : {table, QStringLiteral("tb_check"), QStringLiteral("tb_devCheck"),
                                QStringLiteral("tb_reportuser")}) {
        const QString statement = QStringLiteral("delete from ") + from + where;
        if (!exec(query, statement)) {
            logFailure(QStringLiteral("delete check failed: "), query, statement);
            ok = false;
        }
    }
    return ok;
}
