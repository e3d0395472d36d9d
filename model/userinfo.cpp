/*
 * Resets a user to the no-user state and keeps age in step with the birthday: setBirthday stores
 * the date, then recomputes age against today through ageOn.
 */
#include "model/userinfo.h"

const QString UserInfo::kNoUserId = QStringLiteral("da5bf7m7kgq0f");

UserInfo::UserInfo()
{
    reset();
}

void UserInfo::reset()
{
    isXUser = 0;
    medicalid.clear();
    userid = kNoUserId;
    name.clear();
    remarks.clear();
    sex = 0;
    height = 0;
    weight = 0;
    isDefault = 1;
    setBirthday(QDate(2000, 1, 1));
}

void UserInfo::setBirthday(const QDate& date)
{
    m_birthday = date;
    age = ageOn(date, QDate::currentDate());
}

quint16 UserInfo::ageOn(const QDate& birthday, const QDate& today)
{
    if (!birthday.isValid() || !today.isValid())
        return 0xFFFF;
    int years = today.year() - birthday.year();
    // One year less while this year's birthday is still ahead: born 2000-05-10, on 2024-05-09
    // gives 23 and on 2024-05-10 gives 24.
    if (today.month() < birthday.month()
        || (today.month() == birthday.month() && today.day() < birthday.day()))
        --years;
    if (years < 0)
        return 0;
    return quint16(years);
}
