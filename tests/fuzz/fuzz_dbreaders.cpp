// The database readers on a tampered database: rows written from the input
// with bound values (any integer, text, real, blob or NULL in any column,
// keys from a small dictionary so that the tables join), then everything
// the browser reads back from them (tree, lists, cards' texts, users,
// single records). See fuzzformats.h for the input.

#include "fuzzenvironment.h"
#include "fuzzformats.h"
#include "fuzzinput.h"
#include "fuzzreadback.h"

#include "db/dboperator.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// A few dozen rows reach every join; more only slow the run down.
constexpr int kMaxRows = 48;

QVector<QSqlQuery> prepareInserts()
{
    const QSqlDatabase db = QSqlDatabase::database(DbOperator::connectionName(), false);
    QVector<QSqlQuery> inserts;
    for (const FuzzFormats::Table& table : FuzzFormats::tables()) {
        QSqlQuery insert(db);
        QStringList marks;
        for (int i = 0; i < table.columns.size(); ++i)
            marks << QStringLiteral("?");
        if (!insert.prepare(QStringLiteral("insert or replace into %1 (%2) values (%3)")
                                .arg(table.name, table.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
            __builtin_trap();
        inserts.append(insert);
    }
    return inserts;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnvironment::setUp();
    DbOperator::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment& env = FuzzEnvironment::get();
    env.clearData();
    QVector<QSqlQuery> inserts = prepareInserts();
    FuzzInput in(data, size);
    for (int row = 0; row < kMaxRows && !in.atEnd(); ++row) {
        const int t = in.u8() % FuzzFormats::tables().size();
        QSqlQuery& insert = inserts[t];
        for (int c = 0; c < FuzzFormats::tables().at(t).columns.size(); ++c)
            insert.bindValue(c, FuzzFormats::decodeValue(in));
        insert.exec(); // a clash with a key written before is part of the game
    }
    fuzzReadBack(*DbOperator::instance(), env.dataDir(), FuzzFormats::dictionarySerials().mid(0, 2),
                 FuzzFormats::dictionaryUserIds());
    return 0;
}
