// Placeholder bodies until the database access is written.
#include "db/dboperator.h"

#include "app/processsingleton.h"

DbOperator::DbOperator(QObject* parent) : QObject(parent) {}
DbOperator::~DbOperator() {}
DbOperator* DbOperator::instance() { return ProcessSingleton<DbOperator>::instance(); }
QString DbOperator::connectionName() { return QStringLiteral("db_halvien"); }
void DbOperator::removeConnection() {}
bool DbOperator::openDatabase() { return false; }
