#pragma once

#include <QDate>
#include <QString>

// One device user, or the patient of a report. A new or reset object stands
// for "no user": its id is kNoUserId and its birthday 2000-01-01.
class UserInfo
{
public:
    static const QString kNoUserId; // "da5bf7m7kgq0f"

    UserInfo();

    void reset();

    // Changing the birthday recomputes age (0xFFFF for an invalid date).
    QDate birthday() const { return m_birthday; }
    void setBirthday(const QDate& date);

    // Whole years from birthday to the given day.
    static quint16 ageOn(const QDate& birthday, const QDate& today);

    quint8 isXUser = 0;
    QString medicalid;
    QString userid;
    QString name;
    QString remarks;
    int sex = 0;
    quint16 height = 0;
    quint16 weight = 0;
    quint16 age = 0;
    quint8 isDefault = 1;

private:
    QDate m_birthday;
};
