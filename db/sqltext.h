#pragma once

#include <QString>

#include <initializer_list>

// The text of the statements. They are built by substitution, with text
// values as SQL literals between single quotes.
namespace SqlText {

// A text value for its place between single quotes: its own quotes doubled.
QString lit(const QString& value);

// Fills %1..%99 in one pass, so a value that itself holds "%2" stays as it is.
QString fill(const QString& tmpl, std::initializer_list<QString> args);

template <typename T>
QString num(T value)
{
    return QString::number(value);
}
// qint8 and quint8 would otherwise print as characters.
template <>
inline QString num<qint8>(qint8 value)
{
    return QString::number(int(value));
}
template <>
inline QString num<quint8>(quint8 value)
{
    return QString::number(uint(value));
}

} // namespace SqlText
