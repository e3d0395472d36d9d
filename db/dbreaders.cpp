/*
 * Answers questions about devices, users and measurements by building each statement with fill()
 * and lit(), so text values go in as quoted literals. Each select() callback returns true to keep
 * reading rows or false to stop after the first one. A measurement's flow id is its checktime
 * followed by the device's sn. A failed statement is logged by select() and leaves the default
 * result: 0, false, an empty list or hash, or a default record. queryChecks() hands out heap
 * records that freeRecord() and freeChecks() delete according to the measurement type.
 */
#include "db/dboperator.h"

#include "catalogue/checkhelper.h"
#include "db/dbsession.h"
#include "db/sqltext.h"

#include <QDebug>

#include <limits>

// The record readers of DbOperator. Every one runs through select(), which
// finishes its statement once the rows are read.

using SqlText::fill;
using SqlText::lit;

// Only the first column of the first row is read, because the callback stops at once. When there
// is no row, or the statement fails, the result stays 0, so callers cannot tell a failure from a
// count of zero.
qlonglong DbOperator::selectNumber(const QString& statement, const char* what)
{
    qlonglong number = 0;
    select(statement, QString(), what, [&](DbRow& row) {
        number = row.value(0).toLongLong();
        return false;
    });
    return number;
}

// A failed statement reads as "no such device", because selectNumber() gives 0 then.
bool DbOperator::deviceExists(const QString& sn)
{
    return selectNumber(fill(QStringLiteral("select count(*) from tb_device where sn = '%1'"), {lit(sn)}),
                        "query device exist failed: ")
        > 0;
}

bool DbOperator::userExists(const QString& userid)
{
    return selectNumber(fill(QStringLiteral("select count(*) from tb_user where userid = '%1'"), {lit(userid)}),
                        "query user exist failed: ")
        > 0;
}

// The flow id is checktime followed by sn, so checktime "T1" on device "S9" looks up flow id
// "T1S9".
bool DbOperator::checkExists(const QString& sn, const QString& checktime)
{
    return selectNumber(fill(QStringLiteral("select count(*) from tb_devCheck where flowid = '%1'"),
                             {lit(checktime + sn)}),
                        "query check exist failed: ")
        > 0;
}

// Newest insertions come first (rowid descending). A row that readDevice() rejects is skipped and
// reading goes on, so one bad row does not hide the others.
QVector<DeviceInfo> DbOperator::allDevices()
{
    QVector<DeviceInfo> devices;
    select(QStringLiteral("select * from tb_device order by rowid desc"), QStringLiteral("tb_device"),
           "select all devices failed : ", [&](DbRow& row) {
               DeviceInfo device;
               if (row.readDevice(device))
                   devices.append(device);
               return true;
           });
    return devices;
}

// Only the first matching row is read. With no match, the default-constructed DeviceInfo is
// returned.
DeviceInfo DbOperator::device(const QString& sn)
{
    DeviceInfo device;
    select(fill(QStringLiteral("select * from tb_device where sn = '%1'"), {lit(sn)}), QStringLiteral("tb_device"),
           "query device error: ", [&](DbRow& row) {
               row.readDevice(device);
               return false;
           });
    return device;
}

// Gives the same number as the checkCounts() entry for this type, where an absent key counts as 0.
int DbOperator::checkCount(const QString& sn, int type)
{
    return int(selectNumber(fill(QStringLiteral("select count(flowid) from tb_devCheck where sn='%1' and checkType=%2"),
                                 {lit(sn), QString::number(type)}),
                            "get checktype item count failed. error info : "));
}

// The statement has no order by clause, so the flow ids come back in whatever order SQLite yields.
QStringList DbOperator::checkFlowids(const QString& sn, int type)
{
    QStringList flowids;
    select(fill(QStringLiteral("select flowid from tb_devCheck where sn = '%1' and checkType = %2"),
                {lit(sn), QString::number(type)}),
           QString(), "query flowids failed: ", [&](DbRow& row) {
               flowids.append(row.value(0).toString());
               return true;
           });
    return flowids;
}

// Needs one count statement per user after the list is read. The group by yields no row for a user
// without measurements of this type, so that user keeps count 0.
QVector<DbOperator::DeviceUser> DbOperator::deviceUsers(const QString& sn, int type, int isXUser)
{
    QVector<DeviceUser> users = deviceUserList(sn, isXUser);
    // Counted once the list is read: one statement open at a time.
    const QString countTemplate = QStringLiteral(
        "select count(A.flowid) from tb_devCheck as A, tb_check as B where A.flowid = B.flowid and A.sn = '%1' and "
        "A.checkType = %2 and B.userid = '%3' group by B.userid");
    for (DeviceUser& user : users) {
        select(fill(countTemplate, {lit(sn), QString::number(type), lit(user.userid)}), QString(),
               "count of a user's checks failed: ", [&](DbRow& row) {
                   user.count = row.value(0).toInt();
                   return false;
               });
    }
    return users;
}

// isXUser picks the label: any nonzero value labels users with their medicalid, and 0 labels them
// with their name.
QVector<DbOperator::DeviceUser> DbOperator::deviceUserList(const QString& sn, int isXUser)
{
    QVector<DeviceUser> users;
    select(fill(QStringLiteral("select A.userid, B.medicalid, B.name from tb_devUser as A, tb_user as B where sn = "
                               "'%1' and A.userid = B.userid and B.isXUser = %2"),
                {lit(sn), QString::number(isXUser)}),
           QStringLiteral("tb_devUser"), "query device user list failed: ", [&](DbRow& row) {
               DeviceUser user;
               user.userid = row.value(0).toString();
               if (user.userid.isEmpty()) {
                   // An empty id would select every user's measurements.
                   qWarning().noquote() << "tb_devUser row of" << sn << "skipped: no user id";
                   return true;
               }
               user.label = isXUser != 0 ? row.value(1).toString() : row.value(2).toString();
               users.append(user);
               return true;
           });
    return users;
}

namespace {

// A checkType as the per-type statements compare it: an integer; anything
// else matches no type.
bool checkTypeOf(const QVariant& value, int* type)
{
    // A checkType stored as text or as a real is rejected here, the same way the per-type
    // statements with their integer literal never match it.
    if (value.userType() != QMetaType::LongLong && value.userType() != QMetaType::Int)
        return false;
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    // A value outside the int range is rejected rather than truncated; for example, 4294967297
    // would otherwise wrap to type 1.
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return false;
    *type = int(n);
    return true;
}

} // namespace

// A type with no measurements has no key, so QHash::value() gives 0, the same as checkCount().
// Rows whose checkType is not an integer are dropped, the same as in per-type counting.
QHash<int, int> DbOperator::checkCounts(const QString& sn)
{
    QHash<int, int> counts;
    select(fill(QStringLiteral("select checkType, count(flowid) from tb_devCheck where sn = '%1' group by checkType"),
                {lit(sn)}),
           QString(), "count of checks by type failed: ", [&](DbRow& row) {
               int type = 0;
               if (checkTypeOf(row.value(0), &type))
                   counts.insert(type, row.value(1).toInt());
               return true;
           });
    return counts;
}

// The join with tb_check gives each measurement its user. The key (userid, checkType) matches what
// deviceUsers() counts one user at a time.
QHash<DbOperator::UserTypeKey, int> DbOperator::userCheckCounts(const QString& sn)
{
    QHash<UserTypeKey, int> counts;
    select(fill(QStringLiteral("select B.userid, A.checkType, count(A.flowid) from tb_devCheck as A, tb_check as B "
                               "where A.flowid = B.flowid and A.sn = '%1' group by B.userid, A.checkType"),
                {lit(sn)}),
           QString(), "count of checks by user failed: ", [&](DbRow& row) {
               int type = 0;
               const QVariant userid = row.value(0);
               // A user id stored as a number never equals the quoted text
               // the per-user statement compares it with.
               if (userid.userType() == QMetaType::QString && checkTypeOf(row.value(1), &type))
                   counts.insert(qMakePair(userid.toString(), type), row.value(2).toInt());
               return true;
           });
    return counts;
}

// Only the first row is read. A row that readUser() accepts is marked isDefault 0; a row it
// rejects resets the result to the default user. With no row, the default-constructed UserInfo is
// returned.
UserInfo DbOperator::user(const QString& userid)
{
    UserInfo result;
    select(QStringLiteral("select * from tb_user where userid = ") + fill(QStringLiteral("'%1'"), {lit(userid)}),
           QStringLiteral("tb_user"), "query user failed: ", [&](DbRow& row) {
               if (row.readUser(result))
                   result.isDefault = 0;
               else
                   result.reset();
               return false;
           });
    return result;
}

// Follows the measurement's link in tb_check to its user. A missing link, or a user row that
// readUser() rejects, yields the default user.
UserInfo DbOperator::userOfCheck(const QString& flowid)
{
    UserInfo result;
    select(fill(QStringLiteral("select A.* from tb_user as A, tb_check as B where A.userid = B.userid and "
                               "B.flowid = '%1'"),
                {lit(flowid)}),
           QStringLiteral("tb_user"), "query user of check failed: ", [&](DbRow& row) {
               if (!row.readUser(result))
                   result.reset();
               return false;
           });
    return result;
}

namespace {

// A report patient row; the default user when it does not fit.
UserInfo readReportUser(DbRow& row)
{
    UserInfo user;
    if (row.readUser(user, "flowid")) {
        user.remarks = row.text("remarks");
        user.isDefault = 0;
    } else {
        user.reset();
    }
    return user;
}

} // namespace

// Only the first row with this flow id is used; none gives a default-constructed UserInfo.
UserInfo DbOperator::reportUser(const QString& flowid)
{
    UserInfo result;
    select(fill(QStringLiteral("select * from tb_reportuser where flowid = '%1'"), {lit(flowid)}),
           QStringLiteral("tb_reportuser"), "query report user failed: ", [&](DbRow& row) {
               result = readReportUser(row);
               return false;
           });
    return result;
}

// Rows that do not fit are left out instead of being stored as the default user. Two rows with the
// same flow id leave the later one in the hash.
QHash<QString, UserInfo> DbOperator::reportUsers(const QString& sn, int type)
{
    QHash<QString, UserInfo> users;
    select(fill(QStringLiteral("select A.* from tb_reportuser as A, tb_devCheck as B where A.flowid = B.flowid and "
                               "B.sn = '%1' and B.checkType = %2"),
                {lit(sn), QString::number(type)}),
           QStringLiteral("tb_reportuser"), "query report users failed: ", [&](DbRow& row) {
               const UserInfo user = readReportUser(row);
               if (!user.isDefault)
                   users.insert(row.text("flowid"), user);
               return true;
           });
    return users;
}

// Each row that readMeasurement() accepts is copied into a new R, whose pointer goes into the list
// with its user id; rejected rows are skipped. Without a user link, every entry carries
// UserInfo::kNoUserId.
template <typename R>
void DbOperator::readChecks(const QString& statement, const QString& table, const QString& sn, bool withUser,
                           CheckList& list)
{
    select(statement, table, "query checks failed: ", [&](DbRow& row) {
        R r;
        if (row.readMeasurement(r, sn))
            list.append(qMakePair(withUser ? row.text("userid") : UserInfo::kNoUserId, static_cast<void*>(new R(r))));
        return true;
    });
}

// Builds one of three statement shapes. ECG, pelindra, oxi, temperature and SLM have no user join,
// so userid is ignored and all of the device's rows come back. Daily, pedometer, NIBP and spot
// check join tb_check, and an empty userid means every user. Rows are ordered newest checktime
// first.
DbOperator::CheckList DbOperator::queryChecks(const QString& sn, int type, const QString& userid)
{
    CheckList list;
    // An unknown type returns an empty list with a warning before CHECKFUNC() and tableName() see
    // it.
    if (!CheckHelper::isCheckFunc(type)) {
        qWarning() << "query checks: no measurement type" << type;
        return list;
    }
    const QString table = CheckHelper::tableName(CHECKFUNC(type));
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
    // A measurement type without a statement here yields an empty list.
    default:
        return list;
    }

    // The struct chosen for each type must match the cast in freeRecord(), or deleting the record
    // would destroy it as the wrong type.
    switch (type) {
    case FUNC_ECG: readChecks<EcgRecord>(statement, table, sn, withUser, list); break;
    case FUNC_PELINDRA: readChecks<PelindraRecord>(statement, table, sn, withUser, list); break;
    case FUNC_OXI: readChecks<OxiRecord>(statement, table, sn, withUser, list); break;
    case FUNC_TEMP: readChecks<TempRecord>(statement, table, sn, withUser, list); break;
    case FUNC_SLM: readChecks<SlmRecord>(statement, table, sn, withUser, list); break;
    case FUNC_DAILY: readChecks<DailyCheckRecord>(statement, table, sn, withUser, list); break;
    case FUNC_PEDO: readChecks<PedoRecord>(statement, table, sn, withUser, list); break;
    case FUNC_NIBP: readChecks<NibpRecord>(statement, table, sn, withUser, list); break;
    case FUNC_SPOT: readChecks<SpotCheckRecord>(statement, table, sn, withUser, list); break;
    default: break;
    }
    return list;
}

// A null record is ignored. For an unknown type, the record is not deleted and a warning is
// logged.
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

// Uses one type for every entry, so list must come from a queryChecks() call with that same type.
// The clear() keeps the freed pointers from being freed a second time.
void DbOperator::freeChecks(int type, CheckList& list)
{
    for (auto& pair : list)
        freeRecord(type, pair.second);
    list.clear();
}

// The table name goes into the statement unquoted, and the wrappers below pass fixed names. An
// empty sn goes to readMeasurement(). The result is false when no row exists, the row is rejected,
// or the statement fails.
template <typename R>
bool DbOperator::readSingle(const QString& table, const QString& flowid, R& out)
{
    bool found = false;
    select(fill(QStringLiteral("select * from %1 where flowid = '%2'"), {table, lit(flowid)}), table,
           "query record failed: ", [&](DbRow& row) {
               found = row.readMeasurement(out, QString());
               return false;
           });
    return found;
}

// Each wrapper looks up one flow id in its own table; false means nothing usable was found.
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
