/*
 * Tests for DeviceFiles, which turns the monitor's raw list files into fixed-layout records and
 * names the files and folders a download uses. Each record test builds bytes with hex() or
 * withDt(), parses them with parseList, and checks every field against the value those bytes must
 * give. Other tests cover user records, reading lists from disk with size limits, date-times that
 * cannot name a measurement, wave file names per function, folders guarded against unsafe serial
 * numbers, dev.dat bytes, version text and the sleep trend. The _data slots feed rows to the slot
 * of the same name.
 */
#include "testmain.h"

#include "addressspacelimit.h"
#include "device/devicefiles.h"
#include "measurementfiletable.h"

#include <QRegularExpression>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the tests can space byte groups
// freely and they still join into one buffer.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// 2015-07-04 09:30:15 as the monitor writes it.
const char kDt[] = "df07070409 1e0f";

// Prefixes the fixed 7-byte date-time, so a record test only spells out the fields that follow it.
QByteArray withDt(const char* rest)
{
    return hex(kDt) + hex(rest);
}

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestDeviceFiles : public QObject
{
    Q_OBJECT

private slots:
    void ecgEntry();
    void oxiEntry();
    void temperatureEntry();
    void sleepEntry();
    void dailyCheckEntry();
    void nibpEntryAndYearOffset();
    void pedometerEntry();
    void spotCheckEntry();

    void usrEntry();
    void usrEntryOnMira();
    void xusrEntry();
    void xusrSex_data();
    void xusrSex();
    void userNames_data();
    void userNames();

    void listSizes_data();
    void listSizes();
    void listFromDisk();
    void smallFilesNeedLittleMemory();

    void recordsWithoutName_data();
    void recordsWithoutName();

    void waveFiles_data();
    void waveFiles();
    void folders();
    void perUserListName();
    void filesOfAMeasurement_data();
    void filesOfAMeasurement();

    void devDatEmptySerial();
    void devDatRoundTrip();
    void serialNumbers_data();
    void serialNumbers();
    void versionText();

    void sleepTrend_data();
    void sleepTrend();
};

void TestDeviceFiles::ecgEntry()
{
    const QByteArray bytes = hex("df 07 07 04 09 1e 0f 03 00 01");
    // One entry of exactly 10 bytes gives exactly one record; the same bytes are parsed as a
    // Pelindra record below.
    const auto list = DeviceFiles::parseList<EcgRecord>(bytes);
    QCOMPARE(list.size(), 1);
    const EcgRecord& r = list.at(0);
    QCOMPARE(int(r.dt.year), 2015);
    QCOMPARE(int(r.dt.month), 7);
    QCOMPARE(int(r.dt.day), 4);
    QCOMPARE(int(r.way), 3);
    QCOMPARE(int(r.face), 0);
    QCOMPARE(int(r.voice), 1);
    // checkTime gives the date-time as 14 digits, yyyyMMddHHmmss, and flowId appends the serial
    // number to that.
    QCOMPARE(DeviceFiles::checkTime(r.dt), QString("20150704093015"));
    QCOMPARE(DeviceFiles::flowId(r.dt, "A1"), QString("20150704093015A1"));
    // Pelindra entries have the same layout.
    QCOMPARE(int(DeviceFiles::parseList<PelindraRecord>(bytes).at(0).way), 3);
}

void TestDeviceFiles::oxiEntry()
{
    const auto r = DeviceFiles::parseList<OxiRecord>(withDt("02 ff c8 2d 01")).at(0);
    QCOMPARE(int(r.way), 2);
    QCOMPARE(int(r.spo2), -1); // signed: 0xFF is "no value"
    QCOMPARE(int(r.PR), 200);  // unsigned
    QCOMPARE(int(r.PI), 45);
    QCOMPARE(int(r.face), 1);
}

void TestDeviceFiles::temperatureEntry()
{
    // Two records back to back; temp is signed 16-bit little-endian, so fb ff reads as -5 and 6d
    // 01 as 365.
    const auto r = DeviceFiles::parseList<TempRecord>(withDt("01 fb ff 00") + withDt("00 6d 01 01"));
    QCOMPARE(r.size(), 2);
    QCOMPARE(int(r.at(0).target), 1);
    QCOMPARE(int(r.at(0).temp), -5);
    QCOMPARE(int(r.at(1).temp), 365);
    QCOMPARE(int(r.at(1).tempFace), 1);
}

void TestDeviceFiles::sleepEntry()
{
    // totalTime is 32-bit little-endian: 78 69 00 00 is 0x6978, which is 27000; lowOxiTime 2c 01
    // is 300.
    const auto r = DeviceFiles::parseList<SlmRecord>(withDt("78 69 00 00 2c 01 07 00 55 5f 01")).at(0);
    QCOMPARE(r.totalTime, 27000u);
    QCOMPARE(int(r.lowOxiTime), 300);
    QCOMPARE(int(r.lowOxiCount), 7);
    QCOMPARE(int(r.lowestOxi), 85);
    QCOMPARE(int(r.averageOxi), 95);
    QCOMPARE(int(r.smile), 1);
}

void TestDeviceFiles::dailyCheckEntry()
{
    const auto r = DeviceFiles::parseList<DailyCheckRecord>(withDt("48 00 00 61 32 00 01 8c 01 01")).at(0);
    QCOMPARE(int(r.HR), 72);
    QCOMPARE(int(r.ECGFace), 0);
    QCOMPARE(int(r.SpO2), 97);
    QCOMPARE(int(r.PI), 50);
    QCOMPARE(int(r.SpO2Face), 0);
    QCOMPARE(int(r.BPFlag), 1);
    QCOMPARE(int(r.BP), 140);
    QCOMPARE(int(r.BPIFace), 1);
    QCOMPARE(int(r.voice), 1);
}

void TestDeviceFiles::nibpEntryAndYearOffset()
{
    // Year 15, then a full year 2016.
    QByteArray bytes = hex("0f00 03 01 08 05 09 7a00 50 48") + hex("e007 03 01 08 05 09 8200 52 4a");
    // The first record has the short year 15 and the second the full year 2016 (e0 07); sys 7a 00
    // reads as 122.
    auto list = DeviceFiles::parseList<NibpRecord>(bytes);
    QCOMPARE(list.size(), 2);
    QCOMPARE(int(list.at(0).dt.year), 15);
    QCOMPARE(int(list.at(0).sys), 122);
    QCOMPARE(int(list.at(0).dia), 80);
    QCOMPARE(int(list.at(0).pr), 72);
    // Before the fix the record has no name at all.
    QVERIFY(DeviceFiles::checkTime(list.at(0).dt).isEmpty());
    // Raises the short year to 2015 and leaves 2016 as it is; only after this call does checkTime
    // give the first record a name.
    DeviceFiles::fixNibpYears(list);
    QCOMPARE(int(list.at(0).dt.year), 2015);
    QCOMPARE(int(list.at(1).dt.year), 2016);
    QCOMPARE(DeviceFiles::checkTime(list.at(0).dt), QString("20150301080509"));
}

void TestDeviceFiles::pedometerEntry()
{
    // Steps, Distance, AvgSpeed, TotalCal and time are 32-bit little-endian and Fat is 16-bit: 10
    // 27 00 00 is 10000, a0 86 01 00 is 100000, e8 03 is 1000 and 08 07 00 00 is 1800.
    const auto r = DeviceFiles::parseList<PedoRecord>(
        withDt("10 27 00 00  c2 01 00 00  30 00 00 00  a0 86 01 00  e8 03  08 07 00 00")).at(0);
    QCOMPARE(r.Steps, 10000);
    QCOMPARE(r.Distance, 450);
    QCOMPARE(r.AvgSpeed, 48);
    QCOMPARE(r.TotalCal, 100000);
    QCOMPARE(int(r.Fat), 1000);
    QCOMPARE(r.time, 1800);
}

void TestDeviceFiles::spotCheckEntry()
{
    // ST is signed 16-bit, so fd ff gives -3; QT 7c 01, QTc 9b 01 and PR 96 00 read as 380, 411
    // and 150.
    const QByteArray bytes = withDt("07 00  48 00  5a 00  fd ff  00 01 61 32 00  71 01 00 00  7c 01 9b 01 96 00");
    const auto r = DeviceFiles::parseList<SpotCheckRecord>(bytes).at(0);
    QCOMPARE(int(r.checkFunc), 7);
    QCOMPARE(int(r.HR), 72);
    QCOMPARE(int(r.QRS), 90);
    QCOMPARE(int(r.ST), -3);
    QCOMPARE(int(r.ECGResult), 0);
    QCOMPARE(int(r.ECGFace), 1);
    QCOMPARE(int(r.Oxi), 97);
    QCOMPARE(int(r.PI), 50);
    QCOMPARE(int(r.OxiFace), 0);
    QCOMPARE(int(r.temp), 369);
    QCOMPARE(int(r.tempFace), 0);
    QCOMPARE(int(r.voice), 0); // no wave files for this one
    QCOMPARE(int(r.QT), 380);
    QCOMPARE(int(r.QTc), 411);
    QCOMPARE(int(r.PR), 150);
}

void TestDeviceFiles::usrEntry()
{
    // The 17-byte NUL-padded name is followed by sex, year b1 07 (1969), month, day 0c (12),
    // weight 44 00 (68) and height ab 00 (171).
    QByteArray bytes = hex("02") + QByteArray("Taro").leftJustified(17, '\0') + hex("01 b1 07 04 0c 44 00 ab 00");
    const auto list = DeviceFiles::parseList<UserFileRecord>(bytes);
    QCOMPARE(list.size(), 1);
    QCOMPARE(int(list.at(0).userNo), 2);
    // The userid is the serial number, then the name, then the isXUser digit 0.
    const UserInfo u = DeviceFiles::user(list.at(0), "A1", 19);
    QCOMPARE(u.userid, QString("A1Taro0"));
    QCOMPARE(u.name, QString("Taro"));
    QVERIFY(u.medicalid.isEmpty());
    QCOMPARE(u.sex, 1);
    QCOMPARE(u.birthday(), QDate(1969, 4, 12));
    QCOMPARE(int(u.weight), 68);
    QCOMPARE(int(u.height), 171);
    QCOMPARE(int(u.isXUser), 0);
}

void TestDeviceFiles::usrEntryOnMira()
{
    UserFileRecord r {};
    std::memcpy(r.name, "Taro", 4);
    for (quint8 sex : {0, 1}) {
        r.sex = sex;
        // With 51 as the third argument the sex byte is ignored and 2 is returned for both 0 and
        // 1; with 50 it passes through unchanged.
        QCOMPARE(DeviceFiles::user(r, "A1", 51).sex, 2);
        QCOMPARE(DeviceFiles::user(r, "A1", 50).sex, int(sex));
    }
    // users() keeps one entry per record, identical records included.
    QCOMPARE(DeviceFiles::users({r, r}, "A1", 51).size(), 2);
}

void TestDeviceFiles::xusrEntry()
{
    // The extended record holds a 32-byte medical id and a 32-byte name, then the sex code 02,
    // height a0 00 (160), weight 3c 00 (60) and birthday be 07 02 0e (1982-02-14).
    QByteArray bytes = hex("05") + QByteArray("P-7").leftJustified(32, '\0') + QByteArray("Lee O'Hara").leftJustified(32, '\0')
        + hex("02 00 a0 00 3c 00 be 07 02 0e");
    const auto list = DeviceFiles::parseList<XUserFileRecord>(bytes);
    QCOMPARE(list.size(), 1);
    QCOMPARE(int(list.at(0).userNo), 5);
    const UserInfo u = DeviceFiles::xUser(list.at(0), "A1");
    // For an extended user the userid is built from the medical id, not the name, and ends in 1.
    QCOMPARE(u.userid, QString("A1P-71"));
    QCOMPARE(u.medicalid, QString("P-7"));
    QCOMPARE(u.name, QString("Lee O'Hara"));
    QCOMPARE(u.sex, 1);
    QCOMPARE(int(u.height), 160);
    QCOMPARE(int(u.weight), 60);
    QCOMPARE(u.birthday(), QDate(1982, 2, 14));
    QCOMPARE(int(u.isXUser), 1);
    QCOMPARE(DeviceFiles::xUsers(list, "A1").at(0).userid, QString("A1P-71"));
}

// The extended list codes sex differently from the user list: 0 gives 2, 1 gives 0, 2 gives 1, and
// any other code gives -1.
void TestDeviceFiles::xusrSex_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("sex");
    QTest::newRow("not given") << 0 << 2;
    QTest::newRow("male") << 1 << 0;
    QTest::newRow("female") << 2 << 1;
    QTest::newRow("3") << 3 << -1;
    QTest::newRow("255") << 255 << -1;
}

void TestDeviceFiles::xusrSex()
{
    QFETCH(int, code);
    QFETCH(int, sex);
    QCOMPARE(DeviceFiles::xUserSex(quint8(code)), sex);
    XUserFileRecord r {};
    r.sexCode = quint8(code);
    QCOMPARE(DeviceFiles::xUser(r, "A1").sex, sex);
}

void TestDeviceFiles::userNames_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("name");
    // The name ends at the first NUL, so the bytes behind it are dropped; the field is read as
    // UTF-8.
    QTest::newRow("ascii") << QByteArray("Sora\0garbage", 12) << "Sora";
    QTest::newRow("japanese") << QString::fromUtf8("山田花子").toUtf8() << QString::fromUtf8("山田花子");
    QTest::newRow("apostrophe") << QByteArray("Ren O'Dell") << "Ren O'Dell";
    QTest::newRow("empty") << QByteArray() << "";
    // No NUL in the whole field: the name ends with the field.
    QTest::newRow("field full") << QByteArray(17, 'x') << QString(17, 'x');
}

void TestDeviceFiles::userNames()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, name);
    UserFileRecord r {};
    // Copies at most the size of the name field; the shorter rows leave the rest zeroed.
    std::memcpy(r.name, field.constData(), size_t(std::min<int>(field.size(), sizeof r.name)));
    // The byte after the field is the sex; it must not leak into the name.
    r.sex = 'Z';
    const UserInfo u = DeviceFiles::user(r, "SN", 19);
    QCOMPARE(u.name, name);
    QCOMPARE(u.userid, "SN" + name + "0");
}

void TestDeviceFiles::listSizes_data()
{
    // An ECG entry is 10 bytes: the record count is bytes / 10 rounded down, so 15 bytes give 1
    // record and 10001 give 1000, and the remainder is dropped.
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("records");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("less than a record") << 9 << 0;
    QTest::newRow("one") << 10 << 1;
    QTest::newRow("one and a half") << 15 << 1;
    QTest::newRow("many") << 10000 << 1000;
    QTest::newRow("many and a bit") << 10001 << 1000;
}

void TestDeviceFiles::listSizes()
{
    QFETCH(int, bytes);
    QFETCH(int, records);
    QByteArray data;
    for (int i = 0; i < bytes; ++i)
        data.append(char(i % 10 == 7 ? 4 : 1)); // way 4 in every entry
    // The warning is expected only when a remainder exists; Qt Test fails a case whose ignored
    // message never arrives.
    if (bytes % 10)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("partial record of \\d+ bytes"));
    const auto list = DeviceFiles::parseList<EcgRecord>(data, "ecg.dat");
    QCOMPARE(list.size(), records);
    for (const EcgRecord& r : list)
        QCOMPARE(int(r.way), 4); // a dropped partial record leaves nothing behind
}

void TestDeviceFiles::listFromDisk()
{
    QTemporaryDir dir;
    bool ok = true;
    // A missing file gives an empty list and sets ok to false.
    QVERIFY(DeviceFiles::readList<OxiRecord>(dir.filePath("missing.dat"), &ok).isEmpty());
    QVERIFY(!ok);

    // Three 12-byte records (7 bytes of date-time plus 5) and a 2-byte tail: 38 bytes give 3
    // records and one warning about the 2 bytes.
    QVERIFY(writeFile(dir.filePath("oxi.dat"), withDt("00 61 48 32 00").repeated(3) + hex("df07")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("partial record of 2 bytes"));
    const auto list = DeviceFiles::readList<OxiRecord>(dir.filePath("oxi.dat"), &ok);
    QVERIFY(ok);
    QCOMPARE(list.size(), 3);
    QCOMPARE(int(list.at(2).spo2), 97);

    QVERIFY(writeFile(dir.filePath("empty.dat"), QByteArray()));
    // An empty file is also an empty list, but with ok true, so a caller can tell no records from
    // no readable file.
    QVERIFY(DeviceFiles::readList<OxiRecord>(dir.filePath("empty.dat"), &ok).isEmpty());
    QVERIFY(ok);

    // Far larger than any monitor's list: refused, not read into memory.
    QFile big(dir.filePath("big.dat"));
    // resize makes the file one byte over kMaxListFileSize without writing data; readList must
    // refuse it by its size.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(DeviceFiles::kMaxListFileSize + 1));
    big.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too large"));
    QVERIFY(DeviceFiles::readList<OxiRecord>(big.fileName(), &ok).isEmpty());
    QVERIFY(!ok);

    // A folder where a file is expected.
    QVERIFY(DeviceFiles::readList<OxiRecord>(dir.path(), &ok).isEmpty());
    QVERIFY(!ok);
}

void TestDeviceFiles::recordsWithoutName_data()
{
    QTest::addColumn<QByteArray>("dt");
    // Each row is a date-time that no calendar has, such as 29 February in 2015 or an unfixed
    // two-digit year, plus one with every byte 0xFF.
    QTest::newRow("month 13") << hex("df07 0d 04 09 1e 0f");
    QTest::newRow("month 0") << hex("df07 00 04 09 1e 0f");
    QTest::newRow("day 0") << hex("df07 07 00 09 1e 0f");
    QTest::newRow("30 February") << hex("e007 02 1e 09 1e 0f");
    QTest::newRow("29 February 2015") << hex("df07 02 1d 09 1e 0f");
    QTest::newRow("hour 24") << hex("df07 07 04 18 1e 0f");
    QTest::newRow("minute 60") << hex("df07 07 04 09 3c 0f");
    QTest::newRow("second -1") << hex("df07 07 04 09 1e ff");
    QTest::newRow("year 15 not fixed") << hex("0f00 07 04 09 1e 0f");
    QTest::newRow("year -1") << hex("ffff 07 04 09 1e 0f");
    QTest::newRow("all bytes ff") << hex("ffff ff ff ff ff ff");
}

void TestDeviceFiles::recordsWithoutName()
{
    QFETCH(QByteArray, dt);
    const QByteArray good = withDt("01 00 00");
    // The impossible date-time sits between two good records; parseList still returns all three,
    // because only naming depends on the date-time.
    const auto list = DeviceFiles::parseList<EcgRecord>(good + dt + hex("01 00 00") + good);
    QCOMPARE(list.size(), 3);
    const DevDateTime bad = list.at(1).dt;
    QVERIFY(DeviceFiles::checkTime(bad).isEmpty());
    QVERIFY(DeviceFiles::flowId(bad, "A1").isEmpty());
    QVERIFY(DeviceFiles::waveFiles(FUNC_ECG, bad).isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ecg.dat : record skipped, its date-time is not real"));
    // namedRecords drops each record whose date-time has no check time and logs one warning naming
    // the list.
    const auto named = DeviceFiles::namedRecords(list, "ecg.dat");
    QCOMPARE(named.size(), 2);
    for (const EcgRecord& r : named)
        QCOMPARE(DeviceFiles::checkTime(r.dt).size(), 14);
}

void TestDeviceFiles::waveFiles_data()
{
    // For each function, the names the monitor gives its waves, the names they get on disk, and
    // whether each file is fetched in bulk; OXI and NIBP have no waves.
    QTest::addColumn<int>("func");
    QTest::addColumn<QStringList>("device");
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QList<bool>>("bulk");
    const QString n = "20150704093015";
    QTest::newRow("ecg") << int(FUNC_ECG) << QStringList {n} << QStringList {n} << QList<bool> {false};
    QTest::newRow("pelindra") << int(FUNC_PELINDRA) << QStringList {n} << QStringList {n} << QList<bool> {false};
    QTest::newRow("daily") << int(FUNC_DAILY) << QStringList {n, n + ".o"} << QStringList {n, n + ".o"}
                           << QList<bool> {false, false};
    QTest::newRow("spot") << int(FUNC_SPOT) << QStringList {n, n + ".o"} << QStringList {n, n + ".o"}
                          << QList<bool> {false, false};
    // The sleep oxi and ecg parts have fixed names on the monitor, and on disk they get the check
    // time plus .oxi or .ecg.
    QTest::newRow("sleep") << int(FUNC_SLM) << QStringList {n, "sleepOXI", "sleepECG"}
                           << QStringList {n, n + ".oxi", n + ".ecg"} << QList<bool> {false, true, true};
    QTest::newRow("oxi") << int(FUNC_OXI) << QStringList {} << QStringList {} << QList<bool> {};
    QTest::newRow("nibp") << int(FUNC_NIBP) << QStringList {} << QStringList {} << QList<bool> {};
}

void TestDeviceFiles::waveFiles()
{
    QFETCH(int, func);
    QFETCH(QStringList, device);
    QFETCH(QStringList, local);
    QFETCH(QList<bool>, bulk);
    // Parses the kDt date-time, so the n of the rows is its check time.
    const DevDateTime dt = DeviceFiles::parseList<EcgRecord>(withDt("000000")).at(0).dt;
    const auto files = DeviceFiles::waveFiles(CHECKFUNC(func), dt);
    QCOMPARE(files.size(), device.size());
    for (int i = 0; i < files.size(); ++i) {
        QCOMPARE(files.at(i).deviceName, device.at(i));
        QCOMPARE(files.at(i).localName, local.at(i));
        QCOMPARE(files.at(i).bulk, bulk.at(i));
        // No name asked of the monitor is longer than 19 characters.
        QVERIFY(files.at(i).deviceName.size() <= 19);
    }
}

void TestDeviceFiles::folders()
{
    QCOMPARE(DeviceFiles::waveFolder("/data", "A1", FUNC_ECG), QString("/data/A1/ecg"));
    QCOMPARE(DeviceFiles::waveFolder("/data", "A1", FUNC_PELINDRA), QString("/data/A1/pelindra"));
    QCOMPARE(DeviceFiles::waveFolder("/data", "A1", FUNC_DAILY), QString("/data/A1/dailycheck"));
    QCOMPARE(DeviceFiles::waveFolder("/data", "A1", FUNC_SPOT), QString("/data/A1/spotcheck"));
    QCOMPARE(DeviceFiles::waveFolder("/data", "A1", FUNC_SLM), QString("/data/A1/sleepmonitor"));
    QVERIFY(DeviceFiles::waveFolder("/data", "A1", FUNC_OXI).isEmpty());
    // The download folder is temp_ plus the serial number under the data directory, with a
    // trailing slash.
    QCOMPARE(DeviceFiles::downloadFolder("/data", "A1"), QString("/data/temp_A1/"));
    // A serial number never leads out of the data directory.
    for (const QString& sn : {QString(), QString(".."), QString("../x"), QString("a/b"), QString("a\\b")}) {
        // An empty serial number, "..", or one with either kind of slash gives an empty path
        // rather than a folder.
        QVERIFY(DeviceFiles::waveFolder("/data", sn, FUNC_ECG).isEmpty());
        QVERIFY(DeviceFiles::downloadFolder("/data", sn).isEmpty());
    }
    // Nor does a missing data directory put them at the root.
    QVERIFY(DeviceFiles::waveFolder(QString(), "A1", FUNC_ECG).isEmpty());
    QVERIFY(DeviceFiles::downloadFolder(QString(), "A1").isEmpty());
}

void TestDeviceFiles::perUserListName()
{
    // The user number in decimal, then a suffix per function; any quint8 number works, and a
    // function with no per-user list, such as 3, gives an empty name.
    QCOMPARE(DeviceFiles::perUserListName(3, FUNC_DAILY), QString("3dlc.dat"));
    QCOMPARE(DeviceFiles::perUserListName(0, FUNC_SPOT), QString("0spc.dat"));
    QCOMPARE(DeviceFiles::perUserListName(255, FUNC_NIBP), QString("255nibp.dat"));
    QCOMPARE(DeviceFiles::perUserListName(12, FUNC_PEDO), QString("12ped.dat"));
    QVERIFY(DeviceFiles::perUserListName(1, CHECKFUNC(3)).isEmpty());
}

void TestDeviceFiles::filesOfAMeasurement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("owner");
    // One row per entry of the shared table; owner is the key that name must be filed under.
    for (const measurementfiles::Entry& entry : measurementfiles::table())
        QTest::newRow(qPrintable(entry.name)) << entry.name << entry.owner;
}

void TestDeviceFiles::filesOfAMeasurement()
{
    QFETCH(QString, name);
    QFETCH(QString, owner);
    QCOMPARE(DeviceFiles::measurementKey(name), owner);

    // Listed from a folder, among all the others of the table, as a file or
    // as a link; never as a folder.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const measurementfiles::Entry& entry : measurementfiles::table()) {
        if (entry.name == name)
            QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath(name)));
        else
            QVERIFY(writeFile(dir.filePath(entry.name), "x"));
    }
    // A folder whose name looks like a measurement file must never be listed.
    QVERIFY(QDir(dir.path()).mkdir(measurementfiles::kKey + "_3.jpg"));
    const QStringList listed = DeviceFiles::measurementFiles(dir.path(), measurementfiles::kKey);
    QCOMPARE(listed.contains(name), owner == measurementfiles::kKey);
    for (const QString& file : listed)
        QCOMPARE(DeviceFiles::measurementKey(file), measurementfiles::kKey);
    QVERIFY(!listed.contains(measurementfiles::kKey + "_3.jpg"));
    QVERIFY(DeviceFiles::measurementFiles(QString(), measurementfiles::kKey).isEmpty());

    // One listing of the whole folder says the same for every key.
    const QHash<QString, QStringList> byKey = DeviceFiles::measurementFilesByKey(dir.path());
    // The table holds two keys; QHash gives no order, so each list is sorted before the
    // comparison.
    QCOMPARE(byKey.size(), 2);
    for (const QString& key : {measurementfiles::kKey, measurementfiles::kOtherKey}) {
        QStringList one = byKey.value(key);
        QStringList all = DeviceFiles::measurementFiles(dir.path(), key);
        one.sort();
        all.sort();
        QCOMPARE(one, all);
    }
    QVERIFY(DeviceFiles::measurementFilesByKey(QString()).isEmpty());
}

void TestDeviceFiles::devDatEmptySerial()
{
    // A 30-byte record whose serial field starts at byte 5, with byte 5 zero, so the serial is
    // empty.
    QByteArray info(30, '\0');
    info[0] = char(19);
    info[20] = char(0x07);
    info[21] = char(0x03);
    info[22] = char(0x01);
    info.replace(6, 4, "JUNK"); // behind the NUL: still an empty serial
    const QByteArray dat = DeviceFiles::devDatBytes(info);
    QCOMPARE(dat.size(), 30);
    // devDatBytes writes "000000" and a NUL over bytes 5 to 11 and leaves every other byte
    // unchanged.
    QCOMPARE(dat.mid(5, 7), QByteArray("000000\0", 7));
    QCOMPARE(dat.left(5), info.left(5));
    QCOMPARE(dat.mid(12), info.mid(12));
    QCOMPARE(DeviceFiles::serialNumber(info), QString("000000"));
    QCOMPARE(DeviceFiles::serialNumber(dat), QString("000000"));

    // A serial number is left as it is.
    QByteArray named = info;
    named.replace(5, 4, QByteArray("A1\0\0", 4));
    QCOMPARE(DeviceFiles::devDatBytes(named), named);

    // Any size other than 30 bytes gives no bytes at all.
    QVERIFY(DeviceFiles::devDatBytes(QByteArray(29, '\0')).isEmpty());
    QVERIFY(DeviceFiles::devDatBytes(QByteArray(31, '\0')).isEmpty());
    QVERIFY(DeviceFiles::serialNumber(QByteArray(12, 'x')).isEmpty());
}

void TestDeviceFiles::devDatRoundTrip()
{
    QTemporaryDir dir;
    QByteArray info(30, '\0');
    info[0] = char(51);
    // Byte 0 of the written buffer comes back as hwMajor, and the empty serial reads as 000000.
    QVERIFY(DeviceFiles::writeDevDat(dir.filePath("dev.dat"), info));
    DeviceRecord record {};
    QVERIFY(DeviceFiles::readDevDat(dir.filePath("dev.dat"), record));
    QCOMPARE(int(record.hwMajor), 51);
    QCOMPARE(DeviceFiles::serialNumber(record), QString("000000"));

    QVERIFY(!DeviceFiles::readDevDat(dir.filePath("none.dat"), record));
    QVERIFY(writeFile(dir.filePath("short.dat"), QByteArray(29, '\0')));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dev.dat too short"));
    // Each way writing or reading can fail returns false, and these three log the warnings they
    // are paired with.
    QVERIFY(!DeviceFiles::readDevDat(dir.filePath("short.dat"), record));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dev.dat not written"));
    QVERIFY(!DeviceFiles::writeDevDat(dir.filePath("x.dat"), QByteArray(10, '\0')));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dev.dat cannot be written"));
    QVERIFY(!DeviceFiles::writeDevDat(dir.filePath("no/such/dev.dat"), info));
}

void TestDeviceFiles::serialNumbers_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<bool>("logged");
    // Letters, digits, dash and underscore are kept; dots, slashes, spaces and bytes above ASCII
    // each become '_' and are logged.
    QTest::newRow("plain") << QByteArray("HOB1507A0042") << "HOB1507A0042" << false;
    QTest::newRow("dash and underscore") << QByteArray("A-1_b") << "A-1_b" << false;
    // The field holds 13 bytes with no NUL, so all 13 are kept.
    QTest::newRow("no NUL in the field") << QByteArray("ABCDEFGHIJKLM") << "ABCDEFGHIJKLM" << false;
    QTest::newRow("parent folder") << QByteArray("..") << "__" << true;
    QTest::newRow("slash") << QByteArray("../../etc") << "______etc" << true;
    QTest::newRow("space and high bytes") << QByteArray("A 1\xff") << "A_1_" << true;
}

void TestDeviceFiles::serialNumbers()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, sn);
    QFETCH(bool, logged);
    DeviceRecord r {};
    std::memcpy(r.sn, field.constData(), size_t(std::min<int>(field.size(), sizeof r.sn)));
    // 0x31 is the ASCII '1', so reading past the field would add "11" to the serial.
    r.hardwareVer = 0x3131; // the bytes after the field must not count
    if (logged)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot name a folder"));
    QCOMPARE(DeviceFiles::serialNumber(r), sn);
    // Whatever the field holds, the cleaned serial still names a download folder.
    QVERIFY(!DeviceFiles::downloadFolder("/data", sn).isEmpty());
}

void TestDeviceFiles::versionText()
{
    DeviceRecord r {};
    // The major number comes from bits 16 to 23 and the minor from bits 8 to 15: 0x00010307 gives
    // V1.3, and 0xFFFF00FF gives V255.0 because the outer bytes are ignored.
    r.appVer = 0x00010307;
    QCOMPARE(DeviceFiles::versionText(r), QString("V1.3"));
    r.appVer = 0xFFFF00FF;
    QCOMPARE(DeviceFiles::versionText(r), QString("V255.0"));
}

// The import reads a few dozen list files, the cards a trend file each: a
// read takes what the file holds, not the 16 MB (lists) or 64 MB (trends)
// such a file may have at most.
void TestDeviceFiles::smallFilesNeedLittleMemory()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("oxi.dat"), withDt("00 61 48 32 00").repeated(3)));
    QVERIFY(writeFile(dir.filePath("trend"), QByteArray(1800, char(95))));
    // With the address space capped at 12 MB, a read that reserved the largest allowed file up
    // front would fail; where no cap can be set, the case is skipped instead of passing unchecked.
    AddressSpaceLimit limit(12 * 1024 * 1024);
    if (!limit.active())
        QSKIP("the address space cannot be limited here");
    bool ok = false;
    const int records = DeviceFiles::readList<OxiRecord>(dir.filePath("oxi.dat"), &ok).size();
    // Two bytes per trend entry: 1800 bytes give 900 entries, below the 1800 that a total time of
    // 3600 allows.
    const int entries = DeviceFiles::readSleepTrend(dir.filePath("trend"), 3600).size();
    QVERIFY(ok);
    QCOMPARE(records, 3);
    QCOMPARE(entries, 900);
}

void TestDeviceFiles::sleepTrend_data()
{
    // The entry count is the smaller of bytes / 2 and totalTime / 2, rounded down: 8 bytes with
    // time 10 give 4, 20 bytes with time 7 give 3, and with 0xFFFFFFFF the file length alone
    // decides.
    QTest::addColumn<int>("bytes");
    QTest::addColumn<uint>("totalTime");
    QTest::addColumn<int>("entries");
    QTest::newRow("file shorter") << 8 << 10u << 4;
    QTest::newRow("time shorter") << 20 << 6u << 3;
    QTest::newRow("odd time") << 20 << 7u << 3;
    QTest::newRow("odd bytes") << 7 << 100u << 3;
    QTest::newRow("no time") << 20 << 0u << 0;
    QTest::newRow("empty") << 0 << 100u << 0;
    QTest::newRow("huge time") << 10 << 0xFFFFFFFFu << 5;
}

void TestDeviceFiles::sleepTrend()
{
    QFETCH(int, bytes);
    QFETCH(uint, totalTime);
    QFETCH(int, entries);
    QByteArray data;
    for (int i = 0; i < bytes; ++i)
        data.append(char(i % 2 ? 60 + i : 90 + i));
    const auto points = DeviceFiles::parseSleepTrend(data, totalTime);
    QCOMPARE(points.size(), entries);
    for (int i = 0; i < points.size(); ++i) {
        QCOMPARE(int(points.at(i).spo2), 90 + 2 * i);
        QCOMPARE(int(points.at(i).pr), 61 + 2 * i);
    }
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("trend"), data));
    // Reading the same bytes from a file gives the same count, and a missing file gives none.
    QCOMPARE(DeviceFiles::readSleepTrend(dir.filePath("trend"), totalTime).size(), entries);
    QVERIFY(DeviceFiles::readSleepTrend(dir.filePath("missing"), totalTime).isEmpty());
}

HALVIEN_TEST_MAIN(TestDeviceFiles)
#include "tst_devicefiles.moc"
