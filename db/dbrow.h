#pragma once

#include "model/deviceinfo.h"
#include "model/records.h"
#include "model/userinfo.h"

#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <limits>

class QSqlQuery;

// One result row after another: columns looked up by name once per result,
// and every stored integer checked against the field it goes into.
//
// A value the field cannot hold, or that is no integer at all, marks the row
// as not fitting, and the reader skips the row with a log line naming the
// table and the key. The writers never store such a value, so it was put
// there by hand or by damage; cut down to the field's width it would show
// another value than the stored one, and a code or a type outside its table
// must never reach the lookups of the catalogue and the cards.
class DbRow
{
public:
    // table names the rows in the log lines.
    DbRow(const QSqlQuery& query, const QString& table);

    // Forgets what did not fit in the row before.
    void start() { m_misfit.clear(); }
    bool fits() const { return m_misfit.isEmpty(); }
    void misfit(const QString& why);
    void logSkipped(const QString& key) const;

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
    bool integerIn(const char* column, qlonglong min, qlonglong max, qlonglong* out);

    QString text(const char* column);
    // The value of a column by its place in the result.
    QVariant value(int column) const;

    // A key column (serial number, flow id, user id): text, or the statements
    // that look the row up again by it would never find it.
    QString key(const char* column);

    // The check time, which names the measurement's key and files; a text
    // that is not one marks the row.
    DevDateTime checkTime();

    // One measurement row. Its flow id must be its check time followed by
    // the serial number (sn, or any when sn is null): the list deletes and
    // finds the wave files by the check time, so a row whose key says
    // otherwise would take another measurement's rows and files with it.
    // False, logged, when the row does not fit.
    template <typename R>
    bool readMeasurement(R& r, const QString& sn)
    {
        start();
        r = R{};
        const QString flowid = key("flowid");
        readFields(r);
        if (!keyMatches(flowid, r.dt, sn)) {
            r = R{};
            return false;
        }
        return true;
    }

    // Sex as the user files give it (-1..255), height and weight as written
    // (16 bits, either sign), isXUser 0 or 1. False, logged under the row's
    // key column, when the row does not fit.
    bool readUser(UserInfo& user, const char* keyColumn = "userid");

    // The fields of the information block at their widths; hardwareVer is
    // written signed. The model code decides which types the tree shows.
    // False, logged, when the row does not fit.
    bool readDevice(DeviceInfo& d);

private:
    void readFields(EcgRecord& r);
    void readFields(PelindraRecord& r);
    void readFields(OxiRecord& r);
    void readFields(TempRecord& r);
    void readFields(SlmRecord& r);
    void readFields(DailyCheckRecord& r);
    void readFields(SpotCheckRecord& r);
    void readFields(PedoRecord& r);
    void readFields(NibpRecord& r);
    // The flow id check of readMeasurement; logs a row that does not fit.
    bool keyMatches(const QString& flowid, const DevDateTime& dt, const QString& sn);

    int index(const char* column);
    static QString shown(const QVariant& value);

    const QSqlQuery& m_query;
    QSqlRecord m_record;
    QString m_table;
    QHash<const char*, int> m_indexes;
    QString m_misfit;
    // The 14 digits checkTime() read, when it read them as digits.
    QString m_timeKey;
};
