#pragma once

// The names a wave folder may hold beside a measurement, each with the
// measurement it belongs to: the table that deletion, relocation and import
// are all held to. kKey and kOtherKey are two stored measurements; an empty
// owner is a file no measurement owns, which nothing of the program may
// touch.

#include <QString>
#include <QVector>

namespace measurementfiles {

inline const QString kKey = QStringLiteral("20160301080509");
inline const QString kOtherKey = QStringLiteral("20160301080510");

struct Entry {
    QString name;
    QString owner;
};

inline QVector<Entry> table()
{
    const QString k = kKey;
    return {
        // Everything the measurement has: wave or trend, sound, pulse wave,
        // the sleep night's recordings, the report image and its pages.
        {k, k},
        {k + ".wav", k},
        {k + ".o", k},
        {k + ".oxi", k},
        {k + ".ecg", k},
        {k + ".jpg", k},
        {k + "_1.jpg", k},
        {k + "_12.jpg", k},
        // Another measurement's.
        {kOtherKey, kOtherKey},
        {kOtherKey + ".o", kOtherKey},
        {kOtherKey + "_2.jpg", kOtherKey},
        // Nobody's: other extensions, one that merely begins with ".o",
        // copies, pages that are no page number, other names.
        {k + ".txt", QString()},
        {k + ".orig", QString()},
        {k + ".o.bak", QString()},
        {k + ".jpeg", QString()},
        {k + ".JPG", QString()},
        {k + "_0.jpg", QString()},
        {k + "_01.jpg", QString()},
        {k + "_.jpg", QString()},
        {k + "_1.png", QString()},
        {k + "1", QString()},
        {k.left(13) + ".o", QString()},
        {"x" + k, QString()},
        {"notes.txt", QString()},
    };
}

} // namespace measurementfiles
