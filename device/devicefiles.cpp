/*
 * Decodes and names the files a monitor delivers. List files are read whole under a size limit and
 * split into fixed-size records, and user records become UserInfo. Check times name records, their
 * wave files and their folders, and measurementKey decides which files of a wave folder belong to
 * which measurement. The serial number is made folder-safe before it names anything, and dev.dat
 * is written through QSaveFile, so the target is replaced only on commit. All members are static
 * and keep no state.
 */
#include "device/devicefiles.h"

#include "catalogue/checkhelper.h"
#include "catalogue/devicemodels.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

const char* const DeviceFiles::kSleepOxiDeviceName = "sleepOXI";
const char* const DeviceFiles::kSleepEcgDeviceName = "sleepECG";
const char* const DeviceFiles::kEmptySerial = "000000";
const char* const DeviceFiles::kDownloadFolderPrefix = "temp_";

bool DeviceFiles::readWholeFile(const QString& path, qint64 maxSize, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The size is checked before reading, so an oversized file is refused without its bytes being
    // loaded.
    if (file.size() > maxSize) {
        qWarning() << "device file too large, not read:" << path << file.size() << "bytes";
        return false;
    }
    // Only what the file holds is asked for: read(maxSize) would reserve the
    // whole maximum for every small file. One byte more tells whether it
    // grew beyond the maximum meanwhile.
    bytes = file.read(std::min(file.size(), maxSize) + 1);
    // More than maxSize bytes means the file grew after its size was taken. That is refused like a
    // read error.
    if (file.error() != QFile::NoError || bytes.size() > maxSize) {
        qWarning() << "device file cannot be read:" << path << file.errorString();
        bytes.clear();
        return false;
    }
    return true;
}

QString DeviceFiles::perUserListName(quint8 userNo, CHECKFUNC func)
{
    const QString base = CheckHelper::fileName(func);
    // A type without a base name gives an empty name rather than a bare user number.
    if (base.isEmpty())
        return QString();
    return QString::number(userNo) + base;
}

QString DeviceFiles::fieldText(const char* field, int size)
{
    // memchr searches only size bytes, so a field without a NUL is taken whole. For example, an
    // 8-byte "ANNA" followed by NULs gives "ANNA".
    const char* end = static_cast<const char*>(std::memchr(field, '\0', size_t(size)));
    const int length = end ? int(end - field) : size;
    return QString::fromUtf8(field, length);
}

UserInfo DeviceFiles::user(const UserFileRecord& record, const QString& sn, int modelCode)
{
    UserInfo info;
    info.isXUser = 0;
    info.name = fieldText(record.name, sizeof record.name);
    // For example, serial "A1B2" and name "ANNA" give "A1B2ANNA0". The trailing digit keeps a
    // usr.dat user apart from an xusr.dat patient with the same text.
    info.userid = sn + info.name + QLatin1Char('0');
    info.sex = DeviceModels::usersHaveSex(modelCode) ? record.sex : 2;
    // Impossible day, month or year values make the QDate invalid, and it is passed on as it is.
    info.setBirthday(QDate(record.birthYear, record.birthMonth, record.birthDay));
    info.height = record.height;
    info.weight = record.weight;
    return info;
}

UserInfo DeviceFiles::xUser(const XUserFileRecord& record, const QString& sn)
{
    UserInfo info;
    info.isXUser = 1;
    info.medicalid = fieldText(record.medicalId, sizeof record.medicalId);
    info.name = fieldText(record.name, sizeof record.name);
    // For example, serial "A1B2" and medical id "M7" give "A1B2M71".
    info.userid = sn + info.medicalid + QLatin1Char('1');
    info.sex = xUserSex(record.sexCode);
    info.setBirthday(QDate(record.birthYear, record.birthMonth, record.birthDay));
    info.height = record.height;
    info.weight = record.weight;
    return info;
}

QVector<UserInfo> DeviceFiles::users(const QVector<UserFileRecord>& records, const QString& sn, int modelCode)
{
    QVector<UserInfo> result;
    result.reserve(records.size());
    for (const UserFileRecord& record : records)
        result.append(user(record, sn, modelCode));
    return result;
}

QVector<UserInfo> DeviceFiles::xUsers(const QVector<XUserFileRecord>& records, const QString& sn)
{
    QVector<UserInfo> result;
    result.reserve(records.size());
    for (const XUserFileRecord& record : records)
        result.append(xUser(record, sn));
    return result;
}

int DeviceFiles::xUserSex(quint8 code)
{
    switch (code) {
    case 0:
        return 2;
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return -1;
    }
}

QString DeviceFiles::checkTime(const DevDateTime& dt)
{
    // An unreal date-time gives an empty name. Callers treat empty as "no name".
    if (!isValidDevDateTime(dt))
        return QString();
    return CheckHelper::formatCheckTime(&dt, QString());
}

QString DeviceFiles::flowId(const DevDateTime& dt, const QString& sn)
{
    const QString name = checkTime(dt);
    return name.isEmpty() ? QString() : name + sn;
}

void DeviceFiles::fixNibpYear(NibpRecord& record)
{
    // For example, 24 becomes 2024. Years of 2000 or later are left unchanged.
    if (record.dt.year < 2000)
        record.dt.year = qint16(record.dt.year + 2000);
}

void DeviceFiles::fixNibpYears(QVector<NibpRecord>& records)
{
    for (NibpRecord& record : records)
        fixNibpYear(record);
}

QString DeviceFiles::recordDescription(const DevDateTime& dt)
{
    // The numbers are unpadded, for example "2024-3-5 7:8:9", so even nonsensical fields show as
    // they are in the log.
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(dt.year)
        .arg(dt.month)
        .arg(dt.day)
        .arg(dt.hour)
        .arg(dt.minute)
        .arg(dt.second);
}

QVector<DeviceFiles::WaveFile> DeviceFiles::waveFiles(CHECKFUNC func, const DevDateTime& dt)
{
    const QString name = checkTime(dt);
    if (name.isEmpty())
        return {};
    const QString pulse = name + QStringLiteral(".o");
    switch (func) {
    case FUNC_ECG:
    case FUNC_PELINDRA:
        // The ECG layout has one file, under the check-time name on the monitor and in the folder
        // alike.
        return {{name, name, false}};
    case FUNC_DAILY:
    case FUNC_SPOT:
        return {{name, name, false}, {pulse, pulse, false}};
    case FUNC_SLM:
        // The trend is stored under the check time. Oximetry and ECG come by bulk transfer under
        // fixed monitor names and are stored with ".oxi" and ".ecg" added.
        return {{name, name, false},
                {QLatin1String(kSleepOxiDeviceName), name + QStringLiteral(".oxi"), true},
                {QLatin1String(kSleepEcgDeviceName), name + QStringLiteral(".ecg"), true}};
    default:
        return {};
    }
}

namespace {

// Both halves of a folder name must be there, and the serial number must
// stay one folder below the data directory: an empty data directory would
// put the folder at the root of the file system.
bool canNameFolder(const QString& dataDir, const QString& sn)
{
    // For example, a serial of ".." or "a/b" would leave the single folder level below the data
    // directory.
    return !dataDir.isEmpty() && !sn.isEmpty() && sn != QLatin1String(".") && sn != QLatin1String("..")
        && !sn.contains(QLatin1Char('/')) && !sn.contains(QLatin1Char('\\'));
}

} // namespace

QString DeviceFiles::waveFolder(const QString& dataDir, const QString& sn, CHECKFUNC func)
{
    const QString sub = CheckHelper::waveFolder(func);
    if (sub.isEmpty() || !canNameFolder(dataDir, sn))
        return QString();
    // For example, "/data", serial "A1B2" and the type's sub-folder give "/data/A1B2/<sub>", with
    // no trailing slash.
    return dataDir + QLatin1Char('/') + sn + QLatin1Char('/') + sub;
}

QString DeviceFiles::downloadFolder(const QString& dataDir, const QString& sn)
{
    if (!canNameFolder(dataDir, sn))
        return QString();
    // The trailing slash lets callers append file names directly.
    return dataDir + QLatin1Char('/') + downloadFolderName(sn) + QLatin1Char('/');
}

QString DeviceFiles::downloadFolderName(const QString& sn)
{
    return QLatin1String(kDownloadFolderPrefix) + sn;
}

bool DeviceFiles::isDownloadFolderName(const QString& name)
{
    // Only the prefix is checked, so "temp_" alone also counts.
    return name.startsWith(QLatin1String(kDownloadFolderPrefix));
}

QString DeviceFiles::measurementKey(const QString& fileName)
{
    constexpr int kKeyLength = 14;
    // For example, in "20240305070809_2.jpg" the first 14 digits are the key and the rest is
    // "_2.jpg".
    if (fileName.size() < kKeyLength)
        return QString();
    for (int i = 0; i < kKeyLength; ++i) {
        const QChar c = fileName.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    }
    const QString key = fileName.left(kKeyLength);
    const QStringRef rest = fileName.midRef(kKeyLength);
    for (const char* suffix : {"", ".wav", ".o", ".oxi", ".ecg", ".jpg"}) {
        if (rest == QLatin1String(suffix))
            return key;
    }
    // A report page: "_", a page number from 1 without leading zeros, ".jpg".
    if (rest.startsWith(QLatin1Char('_')) && rest.endsWith(QLatin1String(".jpg"))) {
        // The page is the text between "_" and ".jpg": "_12.jpg" gives "12", while "_0.jpg",
        // "_01.jpg" and "_.jpg" are rejected.
        const QStringRef page = rest.mid(1, rest.size() - 5);
        bool number = !page.isEmpty() && page.at(0) != QLatin1Char('0');
        for (const QChar c : page)
            number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (number)
            return key;
    }
    return QString();
}

namespace {

// System: dangling links too; they are the measurement's names as well.
constexpr QDir::Filters kMeasurementEntries = QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;

} // namespace

QStringList DeviceFiles::measurementFiles(const QString& folder, const QString& key)
{
    QStringList owned;
    if (folder.isEmpty() || key.isEmpty())
        return owned;
    // The wildcard only narrows the listing. measurementKey then drops names such as a 15-digit
    // number or "K.txt" that start with the key but are not the measurement's.
    const QStringList names = QDir(folder).entryList({key + QLatin1Char('*')}, kMeasurementEntries);
    for (const QString& name : names) {
        if (measurementKey(name) == key)
            owned.append(name);
    }
    return owned;
}

QHash<QString, QStringList> DeviceFiles::measurementFilesByKey(const QString& folder)
{
    QHash<QString, QStringList> owned;
    if (folder.isEmpty())
        return owned;
    // One listing serves every key. Names that no measurement owns are left out.
    const QStringList names = QDir(folder).entryList(kMeasurementEntries);
    for (const QString& name : names) {
        const QString key = measurementKey(name);
        if (!key.isEmpty())
            owned[key].append(name);
    }
    return owned;
}

QByteArray DeviceFiles::serialField(const DeviceRecord& record)
{
    const char* end = static_cast<const char*>(std::memchr(record.sn, '\0', sizeof record.sn));
    // Without a NUL, the whole field is the serial.
    return QByteArray(record.sn, end ? int(end - record.sn) : int(sizeof record.sn));
}

bool DeviceFiles::isSerialCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
}

QString DeviceFiles::serialNumber(const DeviceRecord& record)
{
    const QByteArray raw = serialField(record);
    // An empty field becomes "000000", the same text devDatBytes writes into dev.dat.
    if (raw.isEmpty())
        return QLatin1String(kEmptySerial);
    QString sn;
    bool replaced = false;
    for (const char c : raw) {
        const bool safe = isSerialCharacter(c);
        // Each byte is checked on its own, so "AB/12" becomes "AB_12" and a multi-byte character
        // becomes several underscores.
        sn += safe ? QLatin1Char(c) : QLatin1Char('_');
        replaced = replaced || !safe;
    }
    if (replaced) {
        qWarning().noquote() << "serial number" << raw.toHex(' ')
                             << "holds characters that cannot name a folder; used as" << sn;
    }
    return sn;
}

QString DeviceFiles::serialNumber(const QByteArray& info)
{
    // A block that is too short gives an empty string, unlike an empty serial field, which gives
    // "000000".
    if (info.size() < kDeviceRecordSize)
        return QString();
    return serialNumber(readRecord<DeviceRecord>(info.constData()));
}

QByteArray DeviceFiles::devDatBytes(const QByteArray& info)
{
    if (info.size() != kDeviceRecordSize)
        return QByteArray();
    QByteArray bytes = info;
    // Only the first byte is tested. Seven bytes, the six digits and their NUL, replace the start
    // of the field.
    if (bytes.at(offsetof(DeviceRecord, sn)) == '\0') {
        const int size = int(std::strlen(kEmptySerial)) + 1;
        bytes.replace(int(offsetof(DeviceRecord, sn)), size, kEmptySerial, size);
    }
    return bytes;
}

bool DeviceFiles::writeDevDat(const QString& path, const QByteArray& info)
{
    const QByteArray bytes = devDatBytes(info);
    if (bytes.isEmpty()) {
        qWarning() << "dev.dat not written: the information block has" << info.size() << "bytes";
        return false;
    }
    QSaveFile file(path);
    // Open, write all bytes, then commit. Any failing step leaves the existing file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning() << "dev.dat cannot be written:" << path << file.errorString();
        return false;
    }
    return true;
}

bool DeviceFiles::readDevDat(const QString& path, DeviceRecord& record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 30 bytes are read, so a longer file is accepted and its excess ignored.
    const QByteArray bytes = file.read(kDeviceRecordSize);
    if (bytes.size() != kDeviceRecordSize) {
        qWarning() << "dev.dat too short:" << path << bytes.size() << "bytes";
        return false;
    }
    record = readRecord<DeviceRecord>(bytes.constData());
    return true;
}

QString DeviceFiles::versionText(const DeviceRecord& record)
{
    return versionText(record.appVer);
}

QString DeviceFiles::versionText(quint32 appVer)
{
    // For example, 0x00010200 gives "V1.2". Bits 0..7 are not shown.
    return QStringLiteral("V%1.%2").arg((appVer >> 16) & 0xFF).arg((appVer >> 8) & 0xFF);
}

QVector<DeviceFiles::TrendPoint> DeviceFiles::parseSleepTrend(const QByteArray& bytes, quint32 totalTime)
{
    // The count is limited by both inputs. A totalTime of 7200 asks for 3600 entries, but a
    // 5000-byte file yields only 2500, and an odd last byte is ignored.
    const int count = int(std::min<quint32>(totalTime / 2, quint32(bytes.size() / 2)));
    QVector<TrendPoint> points(count);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (int i = 0; i < count; ++i)
        points[i] = TrendPoint {data[2 * i], data[2 * i + 1]};
    return points;
}

QVector<DeviceFiles::TrendPoint> DeviceFiles::readSleepTrend(const QString& path, quint32 totalTime)
{
    QByteArray bytes;
    // A missing, unreadable or oversized file gives no points.
    if (!readWholeFile(path, kMaxTrendFileSize, bytes))
        return {};
    return parseSleepTrend(bytes, totalTime);
}
