#pragma once

#include "catalogue/checkfunc.h"
#include "model/records.h"
#include "model/userinfo.h"

#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QString>
#include <QVector>

// The files a monitor delivers, decoded: bytes in, records out. Nothing here
// talks to the monitor, the database or a widget.
//
//   list files   ecg.dat, oxi.dat, ... and the per-user <n>dlc.dat, ...:
//                fixed-size records back to back, no header (parseList,
//                readList); a partial record at the end is dropped
//   users        usr.dat (UserFileRecord) and xusr.dat (XUserFileRecord),
//                read as lists, turned into UserInfo (user, xUser)
//   names        checkTime ("yyyyMMddHHmmss"), flowId (checkTime + serial),
//                the wave files of a record (waveFiles) and their folders;
//                a record whose date-time is not real has no name and is
//                dropped with a log line (namedRecords)
//   device       dev.dat (DeviceRecord, 30 bytes) and its serial number
//   sleep trend  2-byte entries (SpO2 %, pulse rate), one per 2 s
//
// The ECG wave file has its own reader, device/ecgwavefile.h.
class DeviceFiles
{
public:
    // Larger files are not monitor files; readers refuse them.
    static constexpr qint64 kMaxListFileSize = 16 * 1024 * 1024;
    static constexpr qint64 kMaxTrendFileSize = 64 * 1024 * 1024;

    // ----- List files --------------------------------------------------

    // The records of a list file's bytes. A partial record at the end (the
    // file was cut short) is dropped and logged.
    template <typename R>
    static QVector<R> parseList(const QByteArray& bytes, const QString& what = QString());

    // Reads a list file. A missing, unreadable or oversized file gives an
    // empty list; *ok (when given) tells whether the file could be read.
    template <typename R>
    static QVector<R> readList(const QString& path, bool* ok = nullptr);

    // The device file name of a per-user list: user number, then the base
    // name of the type, e.g. "3dlc.dat".
    static QString perUserListName(quint8 userNo, CHECKFUNC func);

    // ----- Users -------------------------------------------------------

    // A usr.dat entry: userid = serial + name + "0". On a model whose users
    // have no sex (DeviceModels, the Halvien Mira) it is "not given" (2),
    // whatever the file says.
    static UserInfo user(const UserFileRecord& record, const QString& sn, int modelCode);
    // An xusr.dat entry: userid = serial + medical id + "1".
    static UserInfo xUser(const XUserFileRecord& record, const QString& sn);
    static QVector<UserInfo> users(const QVector<UserFileRecord>& records, const QString& sn, int modelCode);
    static QVector<UserInfo> xUsers(const QVector<XUserFileRecord>& records, const QString& sn);
    // xusr.dat sex code to UserInfo::sex: 1 -> 0 (male), 2 -> 1 (female),
    // 0 -> 2 (not given), anything else -> -1.
    static int xUserSex(quint8 code);
    // A NUL-terminated text field of a record; UTF-8 (ASCII on most
    // monitors), never reading past the field.
    static QString fieldText(const char* field, int size);

    // ----- Names -------------------------------------------------------

    // "yyyyMMddHHmmss", or empty when the date-time is not real.
    static QString checkTime(const DevDateTime& dt);
    // checkTime followed by the serial number; empty when checkTime is.
    static QString flowId(const DevDateTime& dt, const QString& sn);
    // Blood-pressure records may hold the year as an offset from 2000.
    static void fixNibpYear(NibpRecord& record);
    static void fixNibpYears(QVector<NibpRecord>& records);
    // The records that have a name; every other one is logged and dropped.
    // Whoever names records (keys, file names, paths) goes through here.
    template <typename R>
    static QVector<R> namedRecords(const QVector<R>& records, const QString& what);

    // One wave file of a record: the name to ask the monitor for, the name
    // to store it under in the type's folder, and whether it comes with the
    // bulk commands.
    struct WaveFile {
        QString deviceName;
        QString localName;
        bool bulk = false;
    };
    static const char* const kSleepOxiDeviceName; // "sleepOXI"
    static const char* const kSleepEcgDeviceName; // "sleepECG"
    static constexpr int kSleepBulkBlocks = 10;
    // The wave files of a record of this type, named after its check time;
    // empty for types without waves or a date-time that is not real. Whether
    // a record's files are fetched at all (Spot Check voice, sleep records
    // already stored) is the caller's decision.
    static QVector<WaveFile> waveFiles(CHECKFUNC func, const DevDateTime& dt);

    // <dataDir>/<sn>/<type sub-folder>; empty for types without waves, an
    // unusable serial number or no data directory.
    static QString waveFolder(const QString& dataDir, const QString& sn, CHECKFUNC func);
    // "<dataDir>/temp_<sn>/", where a download collects the files; empty as
    // waveFolder.
    static QString downloadFolder(const QString& dataDir, const QString& sn);
    // "temp_": what the names of the download folders begin with.
    static const char* const kDownloadFolderPrefix;
    // "temp_<sn>".
    static QString downloadFolderName(const QString& sn);
    // Whether a folder's name is that of a download folder.
    static bool isDownloadFolderName(const QString& name);

    // ----- The files of a measurement -----------------------------------

    // The key (14-digit check time) of the measurement that a file of a
    // wave folder belongs to, by the file's name; empty when it is no
    // measurement's. A measurement with key K owns exactly these:
    //   K            the ECG wave, or the sleep night's trend
    //   K.wav        a sound recording
    //   K.o          the pulse wave of a daily or spot check
    //   K.oxi, K.ecg the sleep night's oximetry and ECG
    //   K.jpg        its report as one image (also what the upload sends)
    //   K_<n>.jpg    the report's pages as images, n = 1, 2, ...
    // Deletion, relocation and import all decide by this.
    static QString measurementKey(const QString& fileName);
    // The names of the entries in folder that belong to the measurement key
    // (links included, as links; folders never).
    static QStringList measurementFiles(const QString& folder, const QString& key);
    // What measurementFiles gives for every key that owns something in
    // folder, from one listing of it.
    static QHash<QString, QStringList> measurementFilesByKey(const QString& folder);

    // ----- Device ------------------------------------------------------

    static constexpr int kDeviceRecordSize = 30;
    static const char* const kEmptySerial; // "000000"
    // The serial number of an information block: its text up to the NUL,
    // "000000" when that is empty. Characters that have no place in a file
    // name ('/', '.', spaces, non-ASCII, ...) become '_', so a serial
    // number always names one folder inside the data directory.
    static QString serialNumber(const DeviceRecord& record);
    static QString serialNumber(const QByteArray& info);
    // The serial field's bytes up to its NUL, as the monitor sent them.
    static QByteArray serialField(const DeviceRecord& record);
    // Letters, digits, '-' and '_': what a serial number may hold.
    static bool isSerialCharacter(char c);
    // dev.dat: the 30-byte information block, with "000000" and a NUL put
    // into the serial field when that is empty. Empty when info is not 30
    // bytes.
    static QByteArray devDatBytes(const QByteArray& info);
    static bool writeDevDat(const QString& path, const QByteArray& info);
    // Reads dev.dat; false when the file is missing or shorter than 30 bytes.
    static bool readDevDat(const QString& path, DeviceRecord& record);
    // "V<a>.<b>" from bytes 22 and 21 of the block (bits 16..23 and 8..15 of
    // the application version).
    static QString versionText(const DeviceRecord& record);
    static QString versionText(quint32 appVer);

    // ----- Sleep trend -------------------------------------------------

    struct TrendPoint {
        quint8 spo2 = 0; // %
        quint8 pr = 0;   // per minute
    };
    // totalTime / 2 entries, never more than the bytes hold.
    static QVector<TrendPoint> parseSleepTrend(const QByteArray& bytes, quint32 totalTime);
    static QVector<TrendPoint> readSleepTrend(const QString& path, quint32 totalTime);

private:
    static bool readWholeFile(const QString& path, qint64 maxSize, QByteArray& bytes);
    static QString recordDescription(const DevDateTime& dt);
};

template <typename R>
QVector<R> DeviceFiles::parseList(const QByteArray& bytes, const QString& what)
{
    const int count = bytes.size() / int(sizeof(R));
    QVector<R> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records.append(readRecord<R>(bytes.constData() + i * int(sizeof(R))));
    if (bytes.size() % int(sizeof(R)) != 0) {
        qWarning().noquote() << "device file" << what << ": partial record of" << bytes.size() % int(sizeof(R))
                             << "bytes at the end dropped (record size" << sizeof(R) << ")";
    }
    return records;
}

template <typename R>
QVector<R> DeviceFiles::readList(const QString& path, bool* ok)
{
    QByteArray bytes;
    const bool read = readWholeFile(path, kMaxListFileSize, bytes);
    if (ok)
        *ok = read;
    if (!read)
        return QVector<R>();
    return parseList<R>(bytes, path);
}

template <typename R>
QVector<R> DeviceFiles::namedRecords(const QVector<R>& records, const QString& what)
{
    QVector<R> named;
    named.reserve(records.size());
    for (const R& record : records) {
        if (isValidDevDateTime(record.dt))
            named.append(record);
        else
            qWarning().noquote() << what << ": record skipped, its date-time is not real:" << recordDescription(record.dt);
    }
    return named;
}
