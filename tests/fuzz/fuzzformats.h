#pragma once

// The input formats of the database and device fuzz targets, shared by the
// targets (which decode them) and fuzz_seeds (which writes their seeds).
//
// fuzz_dbreaders: rows, one after another until the input ends:
//     u8 table (index into tables(), modulo), then one value per column.
//   A value is a tag byte (modulo 9) and its bytes: 0 a boundary integer
//   (u8 index into boundaries()), 1 int8, 2 int16, 3 int64, 4 a text of the
//   dictionary (u8 index), 5 a text (u8 length, UTF-8), 6 NULL, 7 a double
//   (8 bytes, any bit pattern), 8 a blob (u8 length).
//
// fuzz_import: u8 flags, then entries until the input ends:
//     u8 kind, u8 arg, u16 length (little-endian), length bytes of body.
//   Kinds (modulo 16) are the files of a download folder: folderFile().
//   flags: bits 0-1 the model of the dev.dat written when no entry gives
//   one (19, 50, 51, 7); bit 2 name the folder after another serial than
//   dev.dat's; bit 3 put a stored wave file in the way of the first wave;
//   bit 4 import a second folder with the same content afterwards.
//
// fuzz_download: u8 flags, u16 fault count, 30 bytes of information block,
//   then entries as above with the kinds of monitorFile() (modulo 8).
//   flags: bit 0 a database exists before the download, holding the device
//   and the nights of its slm.dat; bit 1 import and read back a complete
//   download; bits 2-3 the fault (none, a failed write, a late report, an
//   unplug) at the fault count's report.

#include "catalogue/checkfunc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class FuzzInput;

namespace FuzzFormats {

// ----- Database rows -------------------------------------------------------

struct Table {
    QString name;
    QStringList columns;
};
const QVector<Table>& tables();
const QVector<qlonglong>& boundaries();
// Serial numbers, check times, flow ids of each time and serial, user ids
// and a few odd texts.
const QStringList& dictionary();
QStringList dictionarySerials();
QStringList dictionaryUserIds();

QVariant decodeValue(FuzzInput& in);

QByteArray encodeInt(qlonglong value);
QByteArray encodeWord(int dictionaryIndex);
QByteArray encodeText(const QByteArray& utf8);
QByteArray encodeNull();
QByteArray encodeDouble(double value);
int tableIndex(const QString& name);

// ----- Folder and monitor entries ------------------------------------------

QByteArray encodeEntry(int kind, int arg, const QByteArray& body);

// A download folder's file for an entry: its path relative to the folder
// and its bytes. Empty path: the entry makes none. Stray entries make files
// and folders the download never writes.
struct FolderFile {
    QString path;
    QByteArray bytes;
};
FolderFile folderFile(int kind, int arg, const QByteArray& body);
// The entry that puts bytes at path into a download folder; empty when no
// kind makes that path.
QByteArray folderEntry(const QString& path, const QByteArray& bytes);

// A monitor's file for an entry; kinds 6 (refuse a file) and 7 (scripted
// reply) are the target's own.
enum MonitorKind { MonitorRefuse = 6, MonitorReply = 7 };
FolderFile monitorFile(int kind, int arg, const QByteArray& body);
QByteArray monitorEntry(const QString& name, const QByteArray& bytes);
// The fixed file names of kinds 0 and 6, by arg modulo their count.
const QStringList& monitorNames();

// The 14-digit name of seven bytes of date-time; empty when not real.
QString waveName(const QByteArray& dateTime);
QByteArray dateTimeOf(const QString& name);

} // namespace FuzzFormats
