/*
 * Table-driven Qt tests for the static lookups in CheckHelper and DeviceModels. They cover each
 * check type's file, table, icon, names and row height, and the texts decoded from ECG, blood
 * pressure, oxygen, sleep, lead, bandwidth and gender codes. They also cover temperature and
 * timestamp formatting, directory trimming, and which check types and abilities each device model
 * has. Each _data slot fills a QTest table that the matching slot fetches row by row, so the
 * column names and types in the two must agree. One slot sweeps every value a stored byte can
 * take, and the last checks that the resources the lookups name are compiled in.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "catalogue/checkhelper.h"
#include "catalogue/devicemodels.h"
#include "model/records.h"

#include <limits>

class TestCheckHelper : public QObject
{
    Q_OBJECT

private slots:
    void typeTables_data();
    void typeTables();
    void unknownType();
    void lookupsAnswerEveryStoredCode();
    void ecgResultTexts_data();
    void ecgResultTexts();
    void bpResult_data();
    void bpResult();
    void spo2AndSleepCodes();
    void faceIcons();
    void leadTable_data();
    void leadTable();
    void leadUnknownWayKeepsOutputs();
    void temperature_data();
    void temperature();
    void temperatureFollowsConfiguration();
    void checkTime_data();
    void checkTime();
    void gender();
    void dirOfPath_data();
    void dirOfPath();
    void modelSupport_data();
    void modelSupport();
    void modelAbilities_data();
    void modelAbilities();
    void iconsExist();
};

// The check types are single bits from 1 to 256, so they can be combined as flags. The rows at 1
// and 128 share the ECG tree icon, report name and height, and an empty report column means the
// type has no report.
void TestCheckHelper::typeTables_data()
{
    QTest::addColumn<int>("func");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("height");

    QTest::newRow("ecg") << 1 << "ecg.dat" << "tb_ecg" << ":/treeEcg" << "ECG Recorder" << "ECG_Report" << 185;
    QTest::newRow("oxi") << 2 << "oxi.dat" << "tb_oxi" << ":/treeOxi" << "Pulse Oximeter" << "" << 120;
    QTest::newRow("temp") << 4 << "tmp.dat" << "tb_temperature" << ":/treeTemp" << "Thermometer" << "" << 100;
    QTest::newRow("pedo") << 8 << "ped.dat" << "tb_pedo" << ":/treePedo" << "Pedometer" << "" << 140;
    QTest::newRow("daily") << 16 << "dlc.dat" << "tb_dailycheck" << ":/treeDaily" << "Daily Check" << "Daily_Check_Report" << 210;
    QTest::newRow("spot") << 32 << "spc.dat" << "tb_spotcheck" << ":/treeSpot" << "Spot Check" << "Spot_Check_Report" << 250;
    QTest::newRow("slm") << 64 << "slm.dat" << "tb_slm" << ":/treeSlm" << "Sleep Monitor" << "Sleep_Monitor_Report" << 120;
    QTest::newRow("pelindra") << 128 << "pld.dat" << "tb_pelindra" << ":/treeEcg" << "Pelindra Recorder" << "ECG_Report" << 185;
    QTest::newRow("nibp") << 256 << "nibp.dat" << "tb_nibp" << ":/treeNibp" << "NIBP" << "" << 150;
}

void TestCheckHelper::typeTables()
{
    // QFETCH must use the exact type given to addColumn, so the code is read as int and only then
    // cast to CHECKFUNC.
    QFETCH(int, func);
    const auto f = CHECKFUNC(func);
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, icon);
    QFETCH(QString, display);
    QFETCH(QString, report);
    QFETCH(int, height);
    QCOMPARE(CheckHelper::fileName(f), file);
    QCOMPARE(CheckHelper::tableName(f), table);
    QCOMPARE(CheckHelper::treeIconPath(f), icon);
    // A non-null icon shows that the path from treeIconPath really resolves to a compiled-in
    // resource.
    QVERIFY(!CheckHelper::treeIcon(f).isNull());
    QCOMPARE(CheckHelper::displayName(f), display);
    QCOMPARE(CheckHelper::reportName(f), report);
    QCOMPARE(CheckHelper::itemHeight(f), height);
    // isCheckFunc takes the raw int, so the code is also accepted before any cast.
    QVERIFY(CheckHelper::isCheckFunc(func));
}

void TestCheckHelper::unknownType()
{
    // The values lie around and between the bits: 3 has two bits set, 512 is the next bit above
    // the last type, and the rest are negatives and the int extremes. For each one every lookup
    // must answer empty, null or zero.
    for (int v : {0, 3, 512, -1, 1 << 20, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        QVERIFY(!CheckHelper::isCheckFunc(v));
        // The cast builds enum values that no table holds, and each lookup must still return its
        // empty answer for them.
        const auto f = CHECKFUNC(v);
        QVERIFY(CheckHelper::fileName(f).isEmpty());
        QVERIFY(CheckHelper::tableName(f).isEmpty());
        QVERIFY(CheckHelper::displayName(f).isEmpty());
        QVERIFY(CheckHelper::reportName(f).isEmpty());
        QVERIFY(CheckHelper::treeIcon(f).isNull());
        QCOMPARE(CheckHelper::itemHeight(f), 0);
    }
}

// The readers hand out any value of a field's width; each lookup answers it
// from its table or with its entry for other values.
void TestCheckHelper::lookupsAnswerEveryStoredCode()
{
    // The empty face is in the list because faceIcon answers other codes with nothing. "unchanged"
    // is a lead because leadInfo leaves its outputs alone for ways it does not know.
    const QStringList faces{":/happy", ":/sad", ""};
    const QStringList leads{"LEAD I", "LEAD II", "LEAD Pelindra", "unchanged"};
    // -128 to 255 covers both signed and unsigned bytes. The casts wrap, so -1 reaches faceIcon as
    // 255 and 255 reaches leadInfo as -1.
    for (int v = -128; v <= 255; ++v) {
        QVERIFY(faces.contains(CheckHelper::faceIcon(quint8(v))));
        QString lead = "unchanged", cable;
        int st = -1;
        CheckHelper::leadInfo(qint8(v), lead, cable, st);
        QVERIFY(leads.contains(lead));
        // st keeps its preset -1 for an unknown way, and is otherwise set to 0 or 1.
        QVERIFY(st >= -1 && st <= 1);
        // With max at 0 or below the list is bounded only by the six findings bits 0 to 5 can
        // name. A positive max caps it, for example at 2.
        for (int max : {-1, 0, 1, 2})
            QVERIFY(CheckHelper::ecgResultTexts(quint8(v), max).size() <= (max > 0 ? max : 6));
        QString text, face;
        // slmResult takes the int unconverted, so negative codes are tried as well, and each must
        // still yield text and a listed face.
        CheckHelper::slmResult(v, text, face);
        QVERIFY(!text.isEmpty() && faces.contains(face));
        QVERIFY(!CheckHelper::spo2ResultText(v).isEmpty());
        QVERIFY(!CheckHelper::bandwidthText(quint8(v)).isEmpty());
        // Only 0 and 1 have a gender, so every other value, negatives included, must give empty
        // text and an empty code.
        QVERIFY(CheckHelper::genderText(v).isEmpty() == (v != 0 && v != 1));
        QVERIFY(CheckHelper::genderCode(v).isEmpty() == (v != 0 && v != 1));
    }
}

// Bits 0 to 5 name, in order, high rate, low rate, high QRS, high ST, low ST and irregular rhythm.
// Bit 6 alone also means irregular but is dropped once a lower bit is set, bit 7 is ignored, 0 is
// regular and 0xFF is unable. For example, 0x23 sets bits 0, 1 and 5, giving three texts, and a
// max of 2 cuts the third.
void TestCheckHelper::ecgResultTexts_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("0 regular") << 0 << 0 << QStringList{"Regular ECG Rhythm"};
    QTest::newRow("0xFF unable") << 0xFF << 0 << QStringList{"Unable to Analyze"};
    QTest::newRow("0x40 irregular alone") << 0x40 << 0 << QStringList{"Irregular ECG Rhythm"};
    QTest::newRow("0x41 stops at bit 6") << 0x41 << 0 << QStringList{"High Heart Rate"};
    QTest::newRow("0x23 max 2") << 0x23 << 2 << QStringList{"High Heart Rate", "Low Heart Rate"};
    QTest::newRow("0x23 unlimited") << 0x23 << 0
                                    << QStringList{"High Heart Rate", "Low Heart Rate", "Irregular ECG Rhythm"};
    QTest::newRow("0x3F negative max") << 0x3F << -1
                                       << QStringList{"High Heart Rate", "Low Heart Rate", "High QRS Value",
                                                      "High ST Value", "Low ST Value", "Irregular ECG Rhythm"};
    QTest::newRow("0x80 bit 7 ignored") << 0x80 << 0 << QStringList{};
    QTest::newRow("0xC0 irregular") << 0xC0 << 0 << QStringList{"Irregular ECG Rhythm"};
}

void TestCheckHelper::ecgResultTexts()
{
    QFETCH(int, result);
    QFETCH(int, maxCount);
    QFETCH(QStringList, texts);
    // ecgResultTexts reads the table this call fills. Running it before every row, twice, checks
    // that refilling leaves the answers the same.
    CheckHelper::initEcgResultTexts();
    CheckHelper::initEcgResultTexts(); // idempotent
    QCOMPARE(CheckHelper::ecgResultTexts(quint8(result), maxCount), texts);
}

// High wins when systolic is at least 140 or diastolic at least 90, as 0/95 shows even without a
// systolic value. Otherwise a zero diastolic, as in 120/0, gives Unable, and anything else down to
// 1/1 is Normal; 139/89 is the top normal pair.
void TestCheckHelper::bpResult_data()
{
    QTest::addColumn<int>("sys");
    QTest::addColumn<int>("dia");
    QTest::addColumn<QString>("text");
    QTest::newRow("0/0") << 0 << 0 << "Unable to Analyze";
    QTest::newRow("120/0") << 120 << 0 << "Unable to Analyze";
    QTest::newRow("1/1") << 1 << 1 << "Normal range blood pressure";
    QTest::newRow("139/89") << 139 << 89 << "Normal range blood pressure";
    QTest::newRow("140/60") << 140 << 60 << "High range blood pressure";
    QTest::newRow("120/90") << 120 << 90 << "High range blood pressure";
    QTest::newRow("0/95") << 0 << 95 << "High range blood pressure";
}

void TestCheckHelper::bpResult()
{
    QFETCH(int, sys);
    QFETCH(int, dia);
    QFETCH(QString, text);
    QCOMPARE(CheckHelper::bpResultText(sys, dia), text);
}

void TestCheckHelper::spo2AndSleepCodes()
{
    QCOMPARE(CheckHelper::spo2ResultText(0), QString("Normal Blood Oxygen"));
    QCOMPARE(CheckHelper::spo2ResultText(1), QString("Low Blood Oxygen"));
    QCOMPARE(CheckHelper::spo2ResultText(2), QString("Unable to Analyze"));
    QCOMPARE(CheckHelper::spo2ResultText(-1), QString("Unable to Analyze"));

    // face starts as "unchanged", so the compares show that slmResult writes it on every call and
    // clears it for an unknown code such as 7.
    QString text, face = "unchanged";
    CheckHelper::slmResult(0, text, face);
    QCOMPARE(text, QString("No abnormalities detected"));
    QCOMPARE(face, QString(":/happy"));
    CheckHelper::slmResult(1, text, face);
    QCOMPARE(text, QString("Blood Oxygen drops detected"));
    QCOMPARE(face, QString(":/sad"));
    CheckHelper::slmResult(7, text, face);
    QCOMPARE(text, QString("Unable to Analyze"));
    QVERIFY(face.isEmpty());

    // Only the lowest bit decides the bandwidth, so 2 reads as Normal and 3 as Wide, just like 0
    // and 1.
    QCOMPARE(CheckHelper::bandwidthText(0), QString("Normal"));
    QCOMPARE(CheckHelper::bandwidthText(1), QString("Wide"));
    QCOMPARE(CheckHelper::bandwidthText(2), QString("Normal"));
    QCOMPARE(CheckHelper::bandwidthText(3), QString("Wide"));
}

void TestCheckHelper::faceIcons()
{
    QCOMPARE(CheckHelper::faceIcon(0), QString(":/happy"));
    QCOMPARE(CheckHelper::faceIcon(1), QString(":/sad"));
    QVERIFY(CheckHelper::faceIcon(2).isEmpty());
    QVERIFY(CheckHelper::faceIcon(0xFF).isEmpty());
}

// Ways 1 and 3 are lead I, and 2 and 4 are lead II. Ways 3 and 4 add the cable and set the ST
// flag, and way 5 sets the ST flag with an empty cable text.
void TestCheckHelper::leadTable_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("cable");
    QTest::addColumn<int>("st");
    QTest::newRow("1") << 1 << "LEAD I" << "No" << 0;
    QTest::newRow("2") << 2 << "LEAD II" << "No" << 0;
    QTest::newRow("3") << 3 << "LEAD I" << "Yes" << 1;
    QTest::newRow("4") << 4 << "LEAD II" << "Yes" << 1;
    QTest::newRow("5") << 5 << "LEAD Pelindra" << "" << 1;
}

void TestCheckHelper::leadTable()
{
    QFETCH(int, way);
    QFETCH(QString, lead);
    QFETCH(QString, cable);
    QFETCH(int, st);
    // The outputs are preset to values no way produces, so each compare shows that leadInfo wrote
    // that output.
    QString leadText = "x", cableText = "x";
    int stFlag = -1;
    CheckHelper::leadInfo(qint8(way), leadText, cableText, stFlag);
    QCOMPARE(leadText, lead);
    QCOMPARE(cableText, cable);
    QCOMPARE(stFlag, st);
}

void TestCheckHelper::leadUnknownWayKeepsOutputs()
{
    // For unknown ways, including 0, -1 and the qint8 maximum, leadInfo must return without
    // touching any output, so the caller's defaults survive.
    for (int way : {0, 6, -1, 127}) {
        QString leadText = "keep", cableText = "keep";
        int stFlag = 42;
        CheckHelper::leadInfo(qint8(way), leadText, cableText, stFlag);
        QCOMPARE(leadText, QString("keep"));
        QCOMPARE(cableText, QString("keep"));
        QCOMPARE(stFlag, 42);
    }
}

// Input is tenths of a degree Celsius, and Fahrenheit is C times 9/5 plus 32. For example, 365 is
// 36.5 C, and 36.5 × 1.8 + 32 gives 97.7 F. -400 is -40.0 on both scales. -5 must print as -0.5,
// which the integer part -5/10 = 0 alone would lose.
void TestCheckHelper::temperature_data()
{
    QTest::addColumn<int>("tenths");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<QString>("text");
    QTest::newRow("365 C") << 365 << true << QString::fromUtf8("36.5℃");
    QTest::newRow("370 C") << 370 << true << QString::fromUtf8("37.0℃");
    QTest::newRow("0 C") << 0 << true << QString::fromUtf8("0.0℃");
    QTest::newRow("7 C") << 7 << true << QString::fromUtf8("0.7℃");
    QTest::newRow("-5 C") << -5 << true << QString::fromUtf8("-0.5℃");
    QTest::newRow("-15 C") << -15 << true << QString::fromUtf8("-1.5℃");
    QTest::newRow("-200 C") << -200 << true << QString::fromUtf8("-20.0℃");
    QTest::newRow("365 F") << 365 << false << QString::fromUtf8("97.7℉");
    QTest::newRow("370 F") << 370 << false << QString::fromUtf8("98.6℉");
    QTest::newRow("0 F") << 0 << false << QString::fromUtf8("32.0℉");
    QTest::newRow("-5 F") << -5 << false << QString::fromUtf8("31.1℉");
    QTest::newRow("-400 F") << -400 << false << QString::fromUtf8("-40.0℉");
}

void TestCheckHelper::temperature()
{
    QFETCH(int, tenths);
    QFETCH(bool, celsius);
    QFETCH(QString, text);
    QCOMPARE(CheckHelper::formatTemperature(tenths, celsius), text);
}

void TestCheckHelper::temperatureFollowsConfiguration()
{
    // The unit comes from the shared AppConfig instance, so the saved value is restored at the end
    // for the slots that run after this one.
    AppConfig* config = AppConfig::instance();
    const bool saved = config->temp();
    // true selects Celsius and false Fahrenheit. The one-argument formatTemperature and
    // emptyTemperature both follow the setting.
    config->setTemp(true);
    QCOMPARE(CheckHelper::formatTemperature(365), QString::fromUtf8("36.5℃"));
    QCOMPARE(CheckHelper::emptyTemperature(), QString::fromUtf8("--℃"));
    config->setTemp(false);
    QCOMPARE(CheckHelper::formatTemperature(365), QString::fromUtf8("97.7℉"));
    QCOMPARE(CheckHelper::emptyTemperature(), QString::fromUtf8("--℉"));
    config->setTemp(saved);
}

// Minutes and seconds are fixed at 5 and 9 by the test slot. An empty separator gives a 14-digit
// key; otherwise the separator joins the date and the time follows after a space, with colons.
// Invalid dates and years outside four digits, such as 16 and 10000, give empty text; in a leap
// year, day 30 of February is still invalid.
void TestCheckHelper::checkTime_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("key") << 2016 << 3 << 1 << 8 << "" << "20160301080509";
    QTest::newRow("dash") << 2016 << 3 << 1 << 8 << "-" << "2016-03-01 08:05:09";
    QTest::newRow("slash") << 2018 << 5 << 6 << 7 << "/" << "2018/05/06 07:05:09";
    QTest::newRow("afternoon") << 2015 << 12 << 31 << 23 << "" << "20151231230509";
    QTest::newRow("month 13") << 2016 << 13 << 1 << 8 << "" << "";
    QTest::newRow("day 0") << 2016 << 3 << 0 << 8 << "/" << "";
    QTest::newRow("Feb 30") << 2016 << 2 << 30 << 8 << "" << "";
    QTest::newRow("hour 24") << 2016 << 3 << 1 << 24 << "" << "";
    QTest::newRow("two-digit year") << 16 << 3 << 1 << 8 << "" << "";
    QTest::newRow("year 10000") << 10000 << 3 << 1 << 8 << "" << "";
}

void TestCheckHelper::checkTime()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    // Month 13, hour 24 and the other rows fit in qint8, so the invalid rows reach the formatter
    // unchanged.
    DevDateTime dt{qint16(year), qint8(month), qint8(day), qint8(hour), 5, 9};
    QCOMPARE(CheckHelper::formatCheckTime(&dt, separator), text);
    // Empty output must match exactly the dates isValidDevDateTime rejects, which ties the
    // formatter to the same validity rule.
    QCOMPARE(isValidDevDateTime(dt), !text.isEmpty());
    // A null date must give empty text.
    QVERIFY(CheckHelper::formatCheckTime(nullptr, "").isEmpty());
}

void TestCheckHelper::gender()
{
    // The display text and the code are inverted: stored 0 is Male with code "1", and 1 is Female
    // with code "0".
    QCOMPARE(CheckHelper::genderText(0), QString("Male"));
    QCOMPARE(CheckHelper::genderText(1), QString("Female"));
    QVERIFY(CheckHelper::genderText(2).isEmpty());
    QVERIFY(CheckHelper::genderText(-1).isEmpty());
    QCOMPARE(CheckHelper::genderCode(0), QString("1"));
    QCOMPARE(CheckHelper::genderCode(1), QString("0"));
    QVERIFY(CheckHelper::genderCode(2).isEmpty());
}

void TestCheckHelper::dirOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    // The result is the text before the last slash. A path with no slash comes back whole, a file
    // at the root gives empty, and a trailing slash trims only itself.
    QTest::newRow("file") << "/home/a/report.pdf" << "/home/a";
    QTest::newRow("no slash") << "report.pdf" << "report.pdf";
    QTest::newRow("root") << "/report.pdf" << "";
    QTest::newRow("trailing") << "/home/a/" << "/home/a";
    QTest::newRow("empty") << "" << "";
}

void TestCheckHelper::dirOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QCOMPARE(CheckHelper::dirOfPath(path), dir);
}

void TestCheckHelper::modelSupport_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QList<int>>("types");
    // Each row lists the check-type bits the model supports, and a model without a row, such as 7,
    // gets all nine. Model 19 lacks 16, 128 and 256.
    QTest::newRow("Orb") << 19 << QList<int>{1, 2, 4, 8, 32, 64};
    QTest::newRow("Tal") << 50 << QList<int>{1};
    QTest::newRow("Mira") << 51 << QList<int>{1, 2, 16};
    QTest::newRow("other") << 7 << QList<int>{1, 2, 4, 8, 16, 32, 64, 128, 256};
}

void TestCheckHelper::modelSupport()
{
    QFETCH(int, model);
    QFETCH(QList<int>, types);
    // Looping over kAllCheckFuncs compares every type, so unsupported types must also answer
    // false.
    for (CHECKFUNC f : kAllCheckFuncs)
        QCOMPARE(CheckHelper::modelSupports(model, f), types.contains(int(f)));
}

// The one table of what a model can do, as the device manager, the import
// and the cards ask it.
void TestCheckHelper::modelAbilities_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("qt");
    QTest::addColumn<bool>("sex");
    QTest::newRow("Orb") << 19 << "Halvien Orb" << true << true;
    QTest::newRow("Tal") << 50 << "Halvien Tal" << false << true;
    QTest::newRow("Mira") << 51 << "Halvien Mira" << false << false;
    // -1 and an unlisted model both get an empty name and are not known, yet both report QT and
    // sex as supported.
    QTest::newRow("no device row") << -1 << "" << true << true;
    QTest::newRow("unknown model") << 52 << "" << true << true;
}

void TestCheckHelper::modelAbilities()
{
    QFETCH(int, model);
    QFETCH(QString, name);
    QFETCH(bool, qt);
    QFETCH(bool, sex);
    QCOMPARE(DeviceModels::name(model), name);
    // isKnown must agree with whether the model has a name.
    QCOMPARE(DeviceModels::isKnown(model), !name.isEmpty());
    QCOMPARE(DeviceModels::measuresQt(model), qt);
    QCOMPARE(DeviceModels::usersHaveSex(model), sex);
}

void TestCheckHelper::iconsExist()
{
    const QStringList names = {
        "deviceLogo", "didevaz", "ecgDiff", "halvien", "happy", "lead1", "lead2", "lead3", "lead4",
        "leadPelindra", "nodata", "remove1", "review1", "rollerBlue", "rollerGreen", "sad", "tarvoLogo",
        "time", "timeDiff", "treeDaily", "treeEcg", "treeNibp", "treeOffline", "treeOnline", "treeOxi",
        "treePedo", "treeSlm", "treeSpot", "treeTemp", "user"};
    for (const QString& name : names) {
        // Each icon is loaded by its resource alias, and QVERIFY2 prints the name of any that
        // fails to load.
        const QPixmap pm(":/" + name);
        QVERIFY2(!pm.isNull(), qPrintable(name));
    }
    // The stylesheet and the translation must also be present in the resources.
    QVERIFY(QFile::exists(":/res/qss/qsstest.qss"));
    QVERIFY(QFile::exists(":/translations/jp.qm"));
}

// The moc output is included after this line because the Q_OBJECT test class is declared in this
// source file.
HALVIEN_TEST_MAIN(TestCheckHelper)
#include "tst_checkhelper.moc"
