/*
 * Reads query rows into the model's measurement records and user and device blocks, checking each
 * integer against the range of the field it fills. A reader calls start() to clear the row's
 * reason, reads every field through integerIn, key, text and checkTime, and then tests fits(). The
 * first reason recorded by misfit() is the one kept, and it is logged with the row's key when the
 * row is skipped. Column indexes are looked up once per DbRow. checkTime also keeps the 14 digits
 * it read in m_timeKey, and keyMatches compares the flow id against them.
 */
#include "db/dbrow.h"

#include "catalogue/checkhelper.h"

#include <QDate>
#include <QDebug>
#include <QSqlQuery>
#include <QTime>

#include <cmath>

// m_query is a reference, so the DbRow must not outlive the query. The record is taken once so
// that index() can find columns by name.
DbRow::DbRow(const QSqlQuery& query, const QString& table)
    : m_query(query)
    , m_record(query.record())
    , m_table(table)
{
}

void DbRow::misfit(const QString& why)
{
    // Only the first reason is kept, so the log names the earliest field that failed rather than
    // the last one.
    if (m_misfit.isEmpty())
        m_misfit = why;
}

void DbRow::logSkipped(const QString& key) const
{
    qWarning().noquote() << m_table << "row" << key << "skipped:" << m_misfit;
}

// *out is zeroed first, so a rejected or absent column leaves 0. An absent column returns true
// without marking the row. Integers, doubles holding an exact integer, and trimmed integer texts
// are accepted. NULL and other types leave ok false. Example with range 0..255: the text ' 42 '
// gives 42, while 3.5 or 300 marks the row with a "does not fit 0..255" reason.
bool DbRow::integerIn(const char* column, qlonglong min, qlonglong max, qlonglong* out)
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
            // A value of 7.0 passes, 7.5 fails the floor test, and infinity or NaN fails isfinite.
            // This means qlonglong(d) is only reached for values it can hold.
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

// There is no type check here: whatever the column holds is turned into text, and the row is never
// marked.
QString DbRow::text(const char* column)
{
    const int i = index(column);
    return i < 0 ? QString() : m_query.value(i).toString();
}

QVariant DbRow::value(int column) const
{
    return m_query.value(column);
}

// The row is marked unless the column holds non-null text. An absent column or an integer-typed
// value counts as no text, even though toString would still give its digits, which are returned
// anyway.
QString DbRow::key(const char* column)
{
    const int i = index(column);
    const QVariant value = i < 0 ? QVariant() : m_query.value(i);
    if (value.userType() != QMetaType::QString || value.isNull())
        misfit(QStringLiteral("%1 = %2 is no text").arg(QLatin1String(column), shown(value)));
    return value.toString();
}

namespace {

// The fields of a 14-digit check time given as a number, or false. What
// parsing its text gives, without the cost of parsing a text by a pattern,
// which a list of thousands of rows paid for every row.
bool splitDigits(qlonglong n, DevDateTime* dt)
{
    // The bounds admit exactly the 14-digit numbers. The layout is YYYYMMDDhhmmss: n % 100 is the
    // second, n / 100 % 100 the minute, and so on up to n / 10^10 for the year.
    if (n < 10000000000000LL || n > 99999999999999LL)
        return false;
    const int second = int(n % 100);
    const int minute = int(n / 100 % 100);
    const int hour = int(n / 10000 % 100);
    const int day = int(n / 1000000 % 100);
    const int month = int(n / 100000000 % 100);
    const int year = int(n / 10000000000LL);
    // As on the text path of checkTime, years before 1900 are rejected. QDate::isValid also
    // rejects month 0 and day 31 of a 30-day month.
    if (year < 1900 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return false;
    *dt = DevDateTime{qint16(year), qint8(month), qint8(day), qint8(hour), qint8(minute), qint8(second)};
    return true;
}

// The number a text of exactly 14 ASCII digits stands for, or -1.
qlonglong digitsOf(const QString& t)
{
    // Each character must be 0..9, so a sign or a space gives -1. Fourteen digits always fit in
    // qlonglong.
    if (t.size() != 14)
        return -1;
    qlonglong n = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

} // namespace

// m_timeKey is cleared first so that a key from the previous row never outlives a failed read.
// Integers and 14-digit texts go through splitDigits. Any other value falls to the date and time
// parse below, which rejects it unless its text has 14 characters.
DevDateTime DbRow::checkTime()
{
    m_timeKey.clear();
    const int i = index("checktime");
    const QVariant value = i < 0 ? QVariant() : m_query.value(i);
    DevDateTime dt{};
    // The stored form: the column's numeric affinity keeps the 14 digits as
    // an integer.
    qlonglong digits = -1;
    if (value.userType() == QMetaType::LongLong || value.userType() == QMetaType::Int)
        digits = value.toLongLong();
    else if (value.userType() == QMetaType::QString)
        digits = digitsOf(value.toString());
    // A non-negative number either splits or marks the row; it never reaches the text parse. A
    // negative integer does fall through, and fails there on its size.
    if (digits >= 0) {
        if (splitDigits(digits, &dt)) {
            // The key is kept so keyMatches compares the flow id with the exact stored digits
            // instead of formatting dt again.
            m_timeKey = QString::number(digits);
            return dt;
        }
        misfit(QStringLiteral("checktime = %1 is not a check time").arg(shown(value)));
        return DevDateTime{};
    }

    // Date and time are parsed apart: as one local date-time, a moment
    // skipped by a daylight-saving change would not parse.
    const QString t = value.toString();
    const QDate date = QDate::fromString(t.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(t.mid(8), QStringLiteral("HHmmss"));
    // A NULL value, for example, gives an empty text and fails the size test. The
    // value-initialized dt is then returned, as on the digit path.
    if (t.size() != 14 || !date.isValid() || !time.isValid() || date.year() < 1900) {
        misfit(QStringLiteral("checktime = %1 is not a check time").arg(shown(value)));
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

// The cache is keyed by the pointer value of column, not by its characters. Callers pass string
// literals, so the same literal hits the cache. An equal text at another address only costs one
// more lookup. A missing column is cached as -1 as well.
int DbRow::index(const char* column)
{
    auto it = m_indexes.constFind(column);
    if (it != m_indexes.constEnd())
        return it.value();
    const int i = m_record.indexOf(QLatin1String(column));
    m_indexes.insert(column, i);
    return i;
}

// The value is quoted and cut to 40 characters plus "...", so a long damaged value cannot flood
// the log. NULL stays unquoted to tell it apart from the text 'NULL'.
QString DbRow::shown(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    QString text = value.toString();
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Each field is read from the column named after it, at the field's own type, so its width sets
// the accepted range. If a field is quint8, a stored 256 marks the row.
#define HALVIEN_INT(field) r.field = integer<decltype(r.field)>(#field)

// Every overload reads the check time first and then the integer columns. After a misfit the later
// columns are still read, but the first reason wins.
void DbRow::readFields(EcgRecord& r)
{
    r.dt = checkTime();
    HALVIEN_INT(way); HALVIEN_INT(face); HALVIEN_INT(voice);
}
void DbRow::readFields(PelindraRecord& r)
{
    r.dt = checkTime();
    HALVIEN_INT(way); HALVIEN_INT(face); HALVIEN_INT(voice);
}
void DbRow::readFields(OxiRecord& r)
{
    r.dt = checkTime();
    HALVIEN_INT(way); HALVIEN_INT(spo2); HALVIEN_INT(PR); HALVIEN_INT(PI); HALVIEN_INT(face);
}
void DbRow::readFields(TempRecord& r)
{
    r.dt = checkTime();
    HALVIEN_INT(target); HALVIEN_INT(temp); HALVIEN_INT(tempFace);
}
void DbRow::readFields(SlmRecord& r)
{
    r.dt = checkTime();
    HALVIEN_INT(totalTime); HALVIEN_INT(lowOxiTime); HALVIEN_INT(lowOxiCount);
    HALVIEN_INT(lowestOxi); HALVIEN_INT(averageOxi); HALVIEN_INT(smile);
}
void DbRow::readFields(DailyCheckRecord& r)
{
    r.dt = checkTime();
    HALVIEN_INT(HR); HALVIEN_INT(ECGFace); HALVIEN_INT(SpO2); HALVIEN_INT(PI); HALVIEN_INT(SpO2Face);
    HALVIEN_INT(BPFlag); HALVIEN_INT(BP); HALVIEN_INT(BPIFace); HALVIEN_INT(voice);
}
void DbRow::readFields(SpotCheckRecord& r)
{
    r.dt = checkTime();
    HALVIEN_INT(checkFunc); HALVIEN_INT(HR); HALVIEN_INT(QRS); HALVIEN_INT(ST); HALVIEN_INT(ECGResult);
    HALVIEN_INT(ECGFace); HALVIEN_INT(Oxi); HALVIEN_INT(PI); HALVIEN_INT(OxiFace); HALVIEN_INT(temp);
    HALVIEN_INT(tempFace); HALVIEN_INT(voice); HALVIEN_INT(QT); HALVIEN_INT(QTc); HALVIEN_INT(PR);
}
void DbRow::readFields(PedoRecord& r)
{
    r.dt = checkTime();
    HALVIEN_INT(Steps); HALVIEN_INT(Distance); HALVIEN_INT(AvgSpeed); HALVIEN_INT(TotalCal);
    HALVIEN_INT(Fat); HALVIEN_INT(time);
}
void DbRow::readFields(NibpRecord& r)
{
    r.dt = checkTime();
    HALVIEN_INT(sys); HALVIEN_INT(dia); HALVIEN_INT(pr);
}

#undef HALVIEN_INT

// The check runs only while the row still fits, so the logged reason stays the first one. With a
// null sn, the flow id must start with the key and be longer, which means it carries some serial
// number. Otherwise it must equal key + sn exactly; for key K and sn "A1" only "KA1" passes.
bool DbRow::keyMatches(const QString& flowid, const DevDateTime& dt, const QString& sn)
{
    if (fits()) {
        // The digits the time was read from are its key already.
        const QString key = m_timeKey.isEmpty() ? CheckHelper::formatCheckTime(&dt, QString()) : m_timeKey;
        const bool belongs = sn.isNull() ? flowid.size() > key.size() && flowid.startsWith(key) : flowid == key + sn;
        if (!belongs)
            misfit(QStringLiteral("its flow id is not check time %1 and a serial number").arg(key));
    }
    // This catches both this check and any misfit from reading the fields. The skipped row is
    // logged under its flow id.
    if (!fits()) {
        logSkipped(flowid);
        return false;
    }
    return true;
}

// All fields are read before fits() is tested, and user is written only after it passes. A
// rejected row therefore leaves user unchanged.
bool DbRow::readUser(UserInfo& user, const char* keyColumn)
{
    start();
    qlonglong sex = 0;
    qlonglong height = 0;
    qlonglong weight = 0;
    qlonglong isXUser = 0;
    integerIn("sex", -1, 255, &sex);
    // The range from the qint16 minimum to the quint16 maximum accepts both a signed and an
    // unsigned reading of the same 16 bits. Both -1 and 65535 then become 65535 through the
    // quint16 cast.
    integerIn("height", std::numeric_limits<qint16>::min(), std::numeric_limits<quint16>::max(), &height);
    integerIn("weight", std::numeric_limits<qint16>::min(), std::numeric_limits<quint16>::max(), &weight);
    integerIn("isXUser", 0, 1, &isXUser);
    // The key is read only to check that it is text. Its text is taken again, through text(), for
    // the log line.
    key(keyColumn);
    if (!fits()) {
        logSkipped(text(keyColumn));
        return false;
    }
    user.userid = text("userid");
    user.medicalid = text("medicalid");
    user.name = text("name");
    user.sex = int(sex);
    user.height = quint16(height);
    user.weight = quint16(weight);
    user.isXUser = quint8(isXUser);
    QString birthday = text("birthday");
    // Dashes and slashes are removed so that "yyyy-MM-dd", "yyyy/MM/dd" and "yyyyMMdd" all parse.
    // An unparsable birthday passes an invalid QDate to setBirthday instead of marking the row.
    birthday.remove(QLatin1Char('-'));
    birthday.remove(QLatin1Char('/'));
    user.setBirthday(QDate::fromString(birthday, QStringLiteral("yyyyMMdd")));
    return true;
}

// Unlike readUser, d is reset first, so a rejected row leaves a default DeviceInfo. An empty
// serial number marks the row even when it is text.
bool DbRow::readDevice(DeviceInfo& d)
{
    start();
    d = DeviceInfo();
    const QString sn = key("sn");
    if (sn.isEmpty())
        misfit(QStringLiteral("no serial number"));
    const quint8 hwMajor = integer<quint8>("hwMajor");
    const quint8 hwMinor = integer<quint8>("hwMinor");
    const quint16 bootloaderVer = integer<quint16>("bootloaderVer");
    qlonglong hardwareVer = 0;
    // As with height, -32768..65535 accepts a value read back from either signed or unsigned 16
    // bits.
    integerIn("hardwareVer", std::numeric_limits<qint16>::min(), std::numeric_limits<quint16>::max(), &hardwareVer);
    // The quint32 range is 0..4294967295, so a negative stored value marks the row.
    const quint32 appVer = integer<quint32>("appVer");
    const quint32 languageVer = integer<quint32>("languageVer");
    const quint16 agreementVer = integer<quint16>("agreementVer");
    if (!fits()) {
        logSkipped(sn);
        return false;
    }
    d.sn = sn;
    d.dispname = text("dispname");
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
