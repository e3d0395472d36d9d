#pragma once

#include "catalogue/checkfunc.h"

#include <QString>
#include <QStringList>

class DbOperator;

// Deletes stored measurements: first their rows (the type's data row, the
// links, the report patient), in one transaction, then the files they own
// in their type's wave folder (DeviceFiles::measurementFiles). The
// measurement list calls it; nothing in the interface deletes on its own.
class MeasurementRemover
{
public:
    MeasurementRemover(DbOperator& db, const QString& dataDir);

    // key is the measurement's 14-digit check time. False when its rows
    // could not all be deleted: its files then stay, so a measurement that
    // is still stored keeps its wave. Files that cannot be deleted are
    // logged and kept in filesLeft().
    bool remove(const QString& sn, CHECKFUNC type, const QString& key);

    QStringList filesLeft() const { return m_filesLeft; }

private:
    DbOperator& m_db;
    QString m_dataDir;
    QStringList m_filesLeft;
};
