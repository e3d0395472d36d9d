#include "model/records.h"

#include <QDate>
#include <QTime>

bool isValidDevDateTime(const DevDateTime& dt)
{
    // Four-digit years only, so that every name is exactly 14 digits.
    return dt.year >= 1900 && dt.year <= 9999
        && QDate::isValid(dt.year, dt.month, dt.day)
        && QTime::isValid(dt.hour, dt.minute, dt.second);
}
