#pragma once

#include <QString>
#include <QStringList>

class DbOperator;

// Reads a database back the way the browser does, without widgets: the
// device tree and what the device card shows, every list through the list
// controller (for every type, known or not, and every user), each record
// through the texts, icons and wave or trend file its card and its delete
// question take from it, the patient and user lookups and the single-record
// readers. Traps on anything the readers promise never to hand out: a
// record without a check time, a key that names no stored measurement, a
// user or device field outside its range.
//
// serials and userids are looked up as well, whether stored or not.
void fuzzReadBack(DbOperator& db, const QString& dataDir, const QStringList& serials = {},
                  const QStringList& userids = {});
