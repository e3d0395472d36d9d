/*
 * Defines the byte formats that the fuzz targets decode and that the seed writer encodes: table
 * rows as tagged values, and download-folder and monitor files as length-prefixed entries. The
 * decoders (decodeValue, folderFile, monitorFile) map any input to some value or file, with modulo
 * and clamping doing the work. The encoders (encodeInt and its siblings, encodeEntry, folderEntry,
 * monitorEntry) build byte strings that those decoders turn back into the intended value or file.
 * A seed therefore has to be built with the same kind numbering, folder order and suffix order as
 * the decoders.
 */
#include "fuzzformats.h"

#include "fuzzinput.h"

#include "model/records.h"
#include "device/devicefiles.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace FuzzFormats {

namespace {

// The order of each array is part of the format: folderFile indexes them by kind and arg, and
// folderEntry and monitorEntry search them to recover the same indexes.
const char* const kWaveFolders[] = {"ecg", "pelindra", "dailycheck", "spotcheck", "sleepmonitor"};
const char* const kWaveSuffixes[] = {"", ".o", ".oxi", ".ecg", ".wav", ".jpg"};
const char* const kListFiles[] = {"ecg.dat", "pld.dat", "oxi.dat", "tmp.dat", "slm.dat"};
const char* const kUserLists[] = {"dlc.dat", "nibp.dat", "ped.dat", "spc.dat"};

// Letters, digits and a few marks only: a fuzzed name never leaves the
// folder it is made in.
QString safeName(const QByteArray& raw)
{
    // Every other byte is dropped, not replaced, so the name can be shorter than raw.
    QString name;
    for (const char c : raw) {
        if (DeviceFiles::isSerialCharacter(c) || c == '.')
            name += QLatin1Char(c);
    }
    // An empty name, "." or ".." would name the folder itself or its parent, so they become
    // "stray".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("stray");
    return name;
}

} // namespace

const QVector<Table>& tables()
{
    // Each table lists its columns in the order a fuzz_dbreaders row supplies values: after the
    // table byte, decodeValue is called once per column.
    static const QVector<Table> all = {
        {"tb_device", {"sn", "dispname", "hwMajor", "hwMinor", "bootloaderVer", "lockBit", "hardwareVer", "appVer",
                       "languageVer", "agreementVer"}},
        {"tb_devCheck", {"flowid", "sn", "checkType"}},
        {"tb_user", {"userid", "medicalid", "name", "sex", "birthday", "height", "weight", "isXUser"}},
        {"tb_devUser", {"sn", "userid"}},
        {"tb_check", {"flowid", "userid"}},
        {"tb_spotcheck", {"flowid", "checktime", "checkFunc", "HR", "QRS", "ST", "ECGResult", "ECGFace", "Oxi", "PI",
                          "OxiFace", "temp", "tempFace", "voice", "QT", "QTc", "PR"}},
        {"tb_dailycheck", {"flowid", "checktime", "HR", "ECGFace", "SpO2", "PI", "SpO2Face", "BPFlag", "BP",
                           "BPIFace", "voice"}},
        {"tb_temperature", {"flowid", "checktime", "target", "temp", "tempFace"}},
        {"tb_ecg", {"flowid", "checktime", "way", "face", "voice"}},
        {"tb_oxi", {"flowid", "checktime", "way", "spo2", "PR", "PI", "face"}},
        {"tb_slm", {"flowid", "checktime", "totalTime", "lowOxiTime", "lowOxiCount", "lowestOxi", "averageOxi",
                    "smile"}},
        {"tb_pelindra", {"flowid", "checktime", "way", "face", "voice"}},
        {"tb_nibp", {"flowid", "checktime", "sys", "dia", "pr"}},
        {"tb_pedo", {"flowid", "checktime", "Steps", "Distance", "AvgSpeed", "TotalCal", "Fat", "time"}},
        {"tb_reportuser", {"flowid", "userid", "medicalid", "name", "sex", "birthday", "height", "weight",
                           "remarks"}},
    };
    return all;
}

int tableIndex(const QString& name)
{
    // Linear search by exact name; -1 when no table has that name.
    for (int i = 0; i < tables().size(); ++i) {
        if (tables().at(i).name == name)
            return i;
    }
    return -1;
}

const QVector<qlonglong>& boundaries()
{
    // Edge values for integer columns: each side of the 8, 16, 32 and 64-bit signed and unsigned
    // limits, plus a few 14-digit values. decodeValue picks one with a u8 modulo the count.
    static const QVector<qlonglong> values = {
        0, 1, -1, 2, 5, 19, 50, 51, 127, 128, -128, -129, 255, 256, 512, 1024, 32767, 32768, -32768, -32769,
        65535, 65536, 2147483647LL, 2147483648LL, -2147483648LL, -2147483649LL, 4294967295LL, 4294967296LL,
        std::numeric_limits<qlonglong>::max(), std::numeric_limits<qlonglong>::min(), 20160301080509LL,
        20160302000000LL, 19000101000000LL, 99991231235959LL,
    };
    return values;
}

const QStringList& dictionary()
{
    static const QStringList words = [] {
        // The dictionary is built in a fixed order: 4 serials, 4 times, then every time followed
        // by every serial (16 entries, indexes 8 to 23), then the listed texts from index 24 on.
        const QStringList serials = {"SN1", "SN2", "", "SN1'x"};
        const QStringList times = {"20160301080509", "20160302000000", "20161301000000", "2016"};
        QStringList all = serials + times;
        for (const QString& t : times) {
            for (const QString& sn : serials)
                all << t + sn;
        }
        all << "SN1Taro0" << "SN1P-71" << "" << "da5bf7m7kgq0f";
        all << "abc" << "1e400" << "0x10" << " 12 " << "-0" << "9223372036854775808" << "Taro" << "P-7"
            << "2000-01-01" << "1990/02/03" << "Halvien_SN1";
        return all;
    }();
    return words;
}

QStringList dictionarySerials()
{
    // Indexes 0 to 3: the four serial entries built first.
    return dictionary().mid(0, 4);
}

QStringList dictionaryUserIds()
{
    // Indexes 24 to 27: the four texts appended right after the 16 time-and-serial combinations.
    return dictionary().mid(24, 4);
}

QVariant decodeValue(FuzzInput& in)
{
    // The tag is taken modulo 9, so every byte selects a case. Each case then reads its own
    // operand; past the end of the input FuzzInput returns zeros, so a cut-off value becomes tag 0
    // with boundary index 0.
    switch (in.u8() % 9) {
    case 0:
        return boundaries().at(in.u8() % boundaries().size());
    case 1:
        // The byte is reinterpreted as signed, so 0xFF gives -1.
        return qlonglong(qint8(in.u8()));
    case 2:
        return qlonglong(qint16(in.u16()));
    case 3:
        // All 64 bits are reinterpreted as signed, so values at or above 2^63 become negative.
        return qlonglong(in.u64());
    case 4:
        return dictionary().at(in.u8() % dictionary().size());
    case 5:
        return QString::fromUtf8(in.bytes(in.u8()));
    case 6:
        // A null QString variant, standing for SQL NULL, as opposed to an empty text.
        return QVariant(QVariant::String);
    case 7: {
        const quint64 bits = in.u64();
        double d;
        // The raw bits become the double unchanged, so NaNs, infinities and denormals all occur.
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    default:
        // Tag 8 and any byte whose remainder is 8: a blob whose length is the next byte, shorter
        // if the input ends.
        return in.bytes(in.u8());
    }
}

QByteArray encodeInt(qlonglong value)
{
    // Tag 3 followed by the value in eight little-endian bytes, the same order FuzzInput::u64
    // reads them.
    QByteArray out(9, '\0');
    out[0] = 3;
    qToLittleEndian<qint64>(value, out.data() + 1);
    return out;
}

QByteArray encodeWord(int dictionaryIndex)
{
    // Tag 4 and a single index byte. Indexes above 255 are truncated by the char cast, and
    // decodeValue reduces the byte modulo the dictionary size.
    return QByteArray(1, 4) + char(dictionaryIndex);
}

QByteArray encodeText(const QByteArray& utf8)
{
    // Tag 5 and a one-byte length. Texts longer than 255 bytes are cut to 255, so the length byte
    // always matches the bytes that follow.
    return QByteArray(1, 5) + char(qMin(utf8.size(), 255)) + utf8.left(255);
}

QByteArray encodeNull()
{
    return QByteArray(1, 6);
}

QByteArray encodeDouble(double value)
{
    QByteArray out(9, '\0');
    out[0] = 7;
    // The double's bytes are copied in host order; FuzzInput::u64 reads them little-endian, so the
    // bits come back unchanged on a little-endian host.
    std::memcpy(out.data() + 1, &value, sizeof value);
    return out;
}

QByteArray encodeEntry(int kind, int arg, const QByteArray& body)
{
    QByteArray out(4, '\0');
    out[0] = char(kind);
    out[1] = char(arg);
    // The length field is capped at 0xFFFF and the body is cut to the same size, so the header
    // never claims more bytes than it carries.
    qToLittleEndian<quint16>(quint16(qMin(body.size(), 0xFFFF)), out.data() + 2);
    return out + body.left(0xFFFF);
}

QString waveName(const QByteArray& dateTime)
{
    // Input shorter than a DevDateTime gives an empty name rather than a read past the buffer.
    if (dateTime.size() < int(sizeof(DevDateTime)))
        return QString();
    return DeviceFiles::checkTime(readRecord<DevDateTime>(dateTime.constData()));
}

QByteArray dateTimeOf(const QString& name)
{
    DevDateTime dt {};
    // Fixed positions in a YYYYMMDDhhmmss name: characters 0-3 are the year and each following
    // pair is one field. A pair that is not a number gives 0 from toInt.
    dt.year = qint16(name.mid(0, 4).toInt());
    dt.month = qint8(name.mid(4, 2).toInt());
    dt.day = qint8(name.mid(6, 2).toInt());
    dt.hour = qint8(name.mid(8, 2).toInt());
    dt.minute = qint8(name.mid(10, 2).toInt());
    dt.second = qint8(name.mid(12, 2).toInt());
    QByteArray out(int(sizeof dt), '\0');
    writeRecord(dt, out.data());
    return out;
}

FolderFile folderFile(int kind, int arg, const QByteArray& body)
{
    // Examples of the kind mapping, all reduced modulo 16: kind 3 gives "ecg.dat", and kind 9 with
    // arg 7 gives "7nibp.dat".
    const int userNo = arg & 0xFF;
    switch (kind % 16) {
    case 0:
        return {QStringLiteral("dev.dat"), body};
    case 1:
        return {QStringLiteral("usr.dat"), body};
    case 2:
        return {QStringLiteral("xusr.dat"), body};
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return {QLatin1String(kListFiles[kind % 16 - 3]), body};
    case 8:
    case 9:
    case 10:
    case 11:
        return {QString::number(userNo) + QLatin1String(kUserLists[kind % 16 - 8]), body};
    case 12: {
        // The first seven body bytes are the date-time that names the wave. When they give no real
        // time, the name becomes "x" plus their hex, so the entry still produces a file. The
        // file's content is everything after those seven bytes.
        QString name = waveName(body.left(7));
        if (name.isEmpty())
            name = QStringLiteral("x") + QString::fromLatin1(body.left(7).toHex());
        // One arg selects both the folder (arg % 5) and the suffix ((arg / 5) % 6). For example,
        // arg 12 gives folder 2, "dailycheck", and suffix 2, ".oxi".
        return {QLatin1String(kWaveFolders[arg % 5]) + QLatin1Char('/') + name
                    + QLatin1String(kWaveSuffixes[(arg / 5) % 6]),
                body.mid(7)};
    }
    case 13: {
        // The first byte is the name length. An empty body gives length 0 and the name "stray". If
        // the body is shorter than the length, mid returns what is there and the content is empty.
        const int length = body.isEmpty() ? 0 : quint8(body.at(0));
        return {safeName(body.mid(1, length)), body.mid(1 + length)};
    }
    case 14:
        return {QLatin1String(kWaveFolders[arg % 5]) + QStringLiteral("/nested/") + safeName(body.left(8)),
                body.mid(8)};
    default:
        return {QStringLiteral("other/") + safeName(body.left(8)), body.mid(8)};
    }
}

QByteArray folderEntry(const QString& path, const QByteArray& bytes)
{
    // Inverts folderFile for every path kinds 0 to 12 produce; the stray kinds 13 to 15 are never
    // encoded.
    const QStringList fixed = {"dev.dat", "usr.dat", "xusr.dat"};
    if (fixed.contains(path))
        return encodeEntry(fixed.indexOf(path), 0, bytes);
    for (int i = 0; i < 5; ++i) {
        if (path == QLatin1String(kListFiles[i]))
            return encodeEntry(3 + i, 0, bytes);
    }
    for (int i = 0; i < 4; ++i) {
        const QString base = QLatin1String(kUserLists[i]);
        const QString number = path.left(path.size() - base.size());
        bool ok = false;
        const int userNo = number.toInt(&ok);
        // Requiring QString::number(userNo) == number accepts only numbers in the form folderFile
        // writes them, so "07" or "+7" are refused. The range 0 to 255 is what one arg byte can
        // hold.
        if (path.endsWith(base) && ok && userNo >= 0 && userNo <= 255 && QString::number(userNo) == number)
            return encodeEntry(8 + i, userNo, bytes);
    }
    const int slash = path.indexOf(QLatin1Char('/'));
    for (int f = 0; f < 5 && slash > 0; ++f) {
        if (path.left(slash) != QLatin1String(kWaveFolders[f]))
            continue;
        const QString file = path.mid(slash + 1);
        // arg = f + 5 * s inverts folderFile's arg % 5 and (arg / 5) % 6. The largest value is 4 +
        // 25 = 29, which fits in the arg byte. The body is prefixed with the seven date-time bytes
        // parsed from the first 14 characters.
        for (int s = 5; s >= 0; --s) {
            const QString suffix = QLatin1String(kWaveSuffixes[s]);
            if (file.size() == 14 + suffix.size() && file.endsWith(suffix))
                return encodeEntry(12, f + 5 * s, dateTimeOf(file.left(14)) + bytes);
        }
    }
    // Empty for any path that no kind produces, such as one in another folder or with a name of
    // the wrong length.
    return QByteArray();
}

const QStringList& monitorNames()
{
    // There are nine names: kind 0 picks one with arg % 9.
    static const QStringList names = {"usr.dat", "xusr.dat", "ecg.dat", "pld.dat", "oxi.dat",
                                      "tmp.dat", "slm.dat", "sleepOXI", "sleepECG"};
    return names;
}

FolderFile monitorFile(int kind, int arg, const QByteArray& body)
{
    // Kinds 1 to 4 are the per-user lists, numbered by arg & 0xFF. Kinds 6 and 7 fall through to
    // the default, an empty path, because the target handles them itself.
    switch (kind % 8) {
    case 0:
        return {monitorNames().at(arg % monitorNames().size()), body};
    case 1:
    case 2:
    case 3:
    case 4:
        return {QString::number(arg & 0xFF) + QLatin1String(kUserLists[kind % 8 - 1]), body};
    case 5: {
        const QString name = waveName(body.left(7));
        // Unlike folderFile, a date-time that is not real produces no file here: the path is
        // empty.
        if (name.isEmpty())
            return {};
        // Bit 0 of arg adds the ".o" suffix.
        return {name + ((arg & 1) ? QStringLiteral(".o") : QString()), body.mid(7)};
    }
    default:
        return {};
    }
}

QByteArray monitorEntry(const QString& name, const QByteArray& bytes)
{
    if (monitorNames().contains(name))
        return encodeEntry(0, monitorNames().indexOf(name), bytes);
    for (int i = 0; i < 4; ++i) {
        const QString base = QLatin1String(kUserLists[i]);
        bool ok = false;
        // The number is whatever precedes the list name, accepted when toInt succeeds and the
        // value is between 0 and 255.
        const int userNo = name.left(name.size() - base.size()).toInt(&ok);
        if (name.endsWith(base) && ok && userNo >= 0 && userNo <= 255)
            return encodeEntry(1 + i, userNo, bytes);
    }
    const bool pulse = name.endsWith(QLatin1String(".o"));
    const QString stem = pulse ? name.left(name.size() - 2) : name;
    // Only a 14-character stem whose parsed date-time waveName accepts as real is encoded;
    // anything else returns the empty array below.
    if (stem.size() == 14 && !waveName(dateTimeOf(stem)).isEmpty())
        return encodeEntry(5, pulse ? 1 : 0, dateTimeOf(stem) + bytes);
    return QByteArray();
}

} // namespace FuzzFormats
