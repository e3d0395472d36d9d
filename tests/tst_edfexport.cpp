/*
 * Exports ECG and sleep measurements to EDF+ through EdfExport::write on a ReportSnapshot, then
 * reads the files back with save2gdf from biosig and compares samples, rates, start, duration and
 * annotations with what went in. EcgCase and NightCase hold the records, header, samples and user,
 * and their data() methods hand out pointers into the case, not copies, so a case has to stay
 * alive while its report data is in use. Other cases check the value texts alone, the ASCII header
 * fields, the 40-byte annotation limit, refused inputs, and how the target file is created,
 * replaced or left alone when writing fails. The read-back cases skip when save2gdf is not
 * installed.
 */
#include "testmain.h"

#include "edfreadback.h"
#include "recordtestutil.h"

#include "catalogue/checkfunc.h"
#include "report/edfexport.h"
#include "report/edffile.h"
#include "report/reportsnapshot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace cardtest;
using edftest::readBack;
using edftest::ReadBack;

namespace {

// Monitor units per millivolt; one unit, about 0.00128 mV, is also the tolerance allowed for a
// read-back sample.
constexpr double kUnitsPerMv = 779.9732209273494;
const QString kSn = QStringLiteral("ORB000123");

// A trace with beats: a baseline wander of 0.3 mV and a 1.5 mV spike every
// 0.8 seconds, in the monitor's units.
QVector<qint16> ecgTrace(int count)
{
    QVector<qint16> s(count);
    for (int i = 0; i < count; ++i) {
        // At 250 samples a second, a 1000-sample period is a 4-second wander, and i % 200 < 4 puts
        // a four-sample spike every 0.8 seconds; the peak of 1.8 mV is about 1404 units, well
        // inside the valid ±30000.
        double mv = 0.3 * std::sin(2 * M_PI * i / 1000.0);
        if (i % 200 < 4)
            mv += 1.5;
        s[i] = qint16(std::lround(mv * kUnitsPerMv));
    }
    return s;
}

struct EcgCase {
    int type = FUNC_ECG;
    EcgRecord ecg {};
    DailyCheckRecord daily {};
    SpotCheckRecord spot {};
    EcgWaveHeader header = ecgHeader();
    QVector<qint16> samples;
    UserInfo user;
    int model = 19;

    // FUNC_PELINDRA and every other type fall to the default and use the ECG record, so the
    // Pelindra rows share its way and time.
    const void* record() const
    {
        switch (type) {
        case FUNC_DAILY:
            return &daily;
        case FUNC_SPOT:
            return &spot;
        default:
            return &ecg;
        }
    }

    ReportData data() const
    {
        ReportData d;
        d.checkType = type;
        d.record = record();
        d.result = &header;
        // Empty samples become a null pointer with count 0, which the export refuses as NoSamples.
        d.samples = samples.isEmpty() ? nullptr : samples.constData();
        d.sampleCount = samples.size();
        d.user = &user;
        d.deviceSn = kSn;
        d.deviceModel = model;
        return d;
    }
};

EcgCase ecgCase(int way, int count)
{
    EcgCase c;
    c.ecg = record<EcgRecord>();
    c.ecg.way = qint8(way);
    c.daily = record<DailyCheckRecord>();
    c.spot = record<SpotCheckRecord>();
    c.samples = ecgTrace(count);
    return c;
}

struct NightCase {
    SlmRecord record = cardtest::record<SlmRecord>();
    QByteArray trend;
    UserInfo user;

    SlmReportData data() const
    {
        SlmReportData d;
        d.record = &record;
        d.samples = trend.isEmpty() ? nullptr : reinterpret_cast<const quint8*>(trend.constData());
        // Each trend entry takes two bytes, one per channel, so six bytes make three entries; an
        // odd trailing byte would be dropped.
        d.count = trend.size() / 2;
        d.user = &user;
        d.deviceSn = kSn;
        d.deviceModel = 19;
        return d;
    }
};

QDateTime recordStart()
{
    // Matches the record time the cases carry; the read-back start has to equal it in UTC.
    return QDateTime(QDate(2016, 3, 1), QTime(8, 5, 9), Qt::UTC);
}

} // namespace

// Registers the types so they can serve as QTest data columns.
Q_DECLARE_METATYPE(EcgCase)
Q_DECLARE_METATYPE(DevDateTime)

#define SKIP_WITHOUT_READER()                                                  \
    if (edftest::save2gdf().isEmpty())                                         \
    QSKIP("biosig-tools (save2gdf) is not installed")

// Measurements exported as EDF+ and read back by biosig, a reader that is
// not ours.
class TestEdfExport : public QObject
{
    Q_OBJECT

private:
    // One directory per test object, shared by all its slots; each slot writes under its own file
    // name, so the files of earlier slots remain there.
    QTemporaryDir m_dir;

    QString exportEcg(const EcgCase& c, const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        // Only Written counts as success; any other outcome is logged with its error text and
        // becomes an empty path, which callers check with QVERIFY.
        const EdfExport::Outcome outcome = EdfExport::write(ReportSnapshot::ofEcg(c.data()), path, &error);
        if (outcome != EdfExport::Written)
            qWarning() << "export failed:" << error;
        return outcome == EdfExport::Written ? path : QString();
    }

private slots:
    // The samples come back in millivolts within one digital step, at
    // 250 Hz, from the record's start, as long as the recording; the value
    // annotations come with them.
    void ecgReadsBack_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");

        QTest::newRow("30 s, lead I") << int(FUNC_ECG) << 1 << 7500 << "ECG I";
        // Records of ten seconds, and of one where ten do not divide the
        // recording; the rate stays exact in the header either way.
        QTest::newRow("a minute") << int(FUNC_ECG) << 1 << 15000 << "ECG I";
        QTest::newRow("11 s") << int(FUNC_ECG) << 2 << 2750 << "ECG II";
        // Over a megabyte: the file EDFlib wrote is mapped, not read.
        QTest::newRow("40 minutes of Pelindra") << int(FUNC_PELINDRA) << 5 << 600000 << "ECG";
        // Not whole seconds: every data record is still full.
        QTest::newRow("7501 samples, lead II with cable") << int(FUNC_ECG) << 4 << 7501 << "ECG II";
        // One data record carries every annotation.
        QTest::newRow("one second of Pelindra") << int(FUNC_PELINDRA) << 5 << 250 << "ECG";
        QTest::newRow("daily check") << int(FUNC_DAILY) << 0 << 5000 << "ECG";
    }

    void ecgReadsBack()
    {
        SKIP_WITHOUT_READER();
        QFETCH(int, type);
        QFETCH(int, way);
        QFETCH(int, count);
        QFETCH(QString, label);
        EcgCase c = ecgCase(way, count);
        c.type = type;
        // The limits of a valid sample are kept as they are.
        c.samples[10] = 30000;
        c.samples[11] = -30000;
        const QString path = exportEcg(c, QStringLiteral("ecg%1.edf").arg(count));
        QVERIFY(!path.isEmpty());

        const ReadBack r = readBack(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.channels.size(), 1);
        const edftest::ReadChannel& ecg = r.channels.first();
        QCOMPARE(ecg.label(), label);
        QCOMPARE(ecg.fields.value("PhysicalUnits"), QString("mV"));
        QCOMPARE(ecg.number("SamplingRate"), 250.0);
        QCOMPARE(ecg.values.size(), count);
        // A sample may differ from its source by at most one monitor unit, expressed in
        // millivolts.
        const double step = 1 / kUnitsPerMv;
        for (int i = 0; i < count; ++i) {
            const double source = c.samples[i] / kUnitsPerMv;
            if (std::abs(ecg.values[i] - source) > step)
                QFAIL(qPrintable(QString("sample %1: %2 mV read, %3 mV written").arg(i).arg(ecg.values[i]).arg(source)));
        }
        QCOMPARE(r.start(), recordStart());
        // The duration is count / 250 seconds: 7501 samples give 30.004 s, exact to a microsecond
        // even though the last second is not whole.
        QVERIFY(std::abs(r.duration() - count / 250.0) < 1e-6);
        QStringList expected = EdfExport::ecgValueTexts(c.data());
        QVERIFY(expected.size() >= 3);
        // Every value annotation sits at the very start of the recording.
        for (const edftest::ReadEvent& e : r.events)
            QCOMPARE(e.pos, 0.0);
        QCOMPARE(r.eventTexts(), expected);
    }

    // Samples the monitor marks as invalid come back as the digital
    // minimum, and each stretch of them is annotated with its onset and
    // length; stretches less than a second apart share one annotation.
    void invalidEcgSamples()
    {
        SKIP_WITHOUT_READER();
        EcgCase c = ecgCase(1, 7500);
        c.header.result = 0;
        // Ten invalid samples from index 100 make one stretch at 0.4 s lasting 0.04 s; 2000 and
        // 2003 lie three samples apart, under a second, so they merge into one stretch from 8.0 s
        // covering four samples, 0.016 s, and sample 2001 between them keeps its own value.
        for (int i = 100; i < 110; ++i)
            c.samples[i] = 30001;
        c.samples[2000] = -30001;
        c.samples[2003] = 32767;
        // The last sample alone gives a stretch at 29.996 s, one sample or 0.004 s long, which
        // must not be cut off at the file's end.
        c.samples[7499] = -32768;
        const QString path = exportEcg(c, QStringLiteral("invalid.edf"));
        QVERIFY(!path.isEmpty());

        const ReadBack r = readBack(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const edftest::ReadChannel& ecg = r.channels.first();
        // Invalid samples read back as the physical minimum, -32768 units converted to millivolts,
        // about -42.01 mV.
        QCOMPARE(ecg.number("DigMin"), -32768.0);
        const double floor = ecg.number("PhysMin");
        QVERIFY(std::abs(floor - (-32768 / kUnitsPerMv)) < 1e-3);
        for (int i : {100, 109, 2000, 2003, 7499})
            QVERIFY2(std::abs(ecg.values[i] - floor) < 1e-6, qPrintable(QString::number(i)));
        QVERIFY(std::abs(ecg.values[2001] - c.samples[2001] / kUnitsPerMv) < 1 / kUnitsPerMv);

        QVector<edftest::ReadEvent> invalid;
        for (const edftest::ReadEvent& e : r.events) {
            if (e.text == EdfExport::invalidText())
                invalid << e;
        }
        QCOMPARE(invalid.size(), 3);
        const double expected[3][2] = {{0.4, 0.04}, {8.0, 0.016}, {29.996, 0.004}};
        for (int k = 0; k < 3; ++k) {
            QVERIFY2(std::abs(invalid[k].pos - expected[k][0]) < 1e-6, qPrintable(QString::number(invalid[k].pos)));
            QVERIFY2(std::abs(invalid[k].dur - expected[k][1]) < 1e-6, qPrintable(QString::number(invalid[k].dur)));
        }
    }

    // A recording in which valid and invalid samples alternate, in a prime
    // number of samples (data records of one sample): EDFlib would drop the
    // annotations that do not fit, and none may be dropped.
    void everyAnnotationFits()
    {
        SKIP_WITHOUT_READER();
        EcgCase c = ecgCase(1, 251);
        // Even indices 0 to 250 are invalid: 126 samples, each lying between two valid ones.
        for (int i = 0; i < 251; i += 2)
            c.samples[i] = 31000;
        const QString path = exportEcg(c, QStringLiteral("alternating.edf"));
        QVERIFY(!path.isEmpty());
        const ReadBack r = readBack(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.channels.first().values.size(), 251);
        QCOMPARE(r.eventTexts().count(EdfExport::invalidText()), 126);
        // The total is the invalid annotations plus the value texts, so no annotation of either
        // kind was lost.
        QCOMPARE(r.events.size(), 126 + EdfExport::ecgValueTexts(c.data()).size());
    }

    // What the annotations say: the values the report's block shows, where
    // they are valid, and the result texts.
    void ecgValueTexts_data()
    {
        QTest::addColumn<EcgCase>("input");
        QTest::addColumn<QStringList>("texts");

        EcgCase orb = ecgCase(1, 250);
        QTest::newRow("lead I on an Orb")
            << orb << QStringList{"Heart rate 72/min", "QRS 96 ms", "QT 400 ms", "QTc 420 ms", "Regular ECG Rhythm"};
        EcgCase st = ecgCase(4, 250);
        st.header.st = -5;
        st.header.result = 0x03;
        // Way 4 adds ST as -0.05 mV, and result 0x03 gives two result texts, high before low.
        QTest::newRow("cable lead shows ST, two results")
            << st << QStringList{"Heart rate 72/min", "QRS 96 ms", "QT 400 ms", "QTc 420 ms", "ST -0.05 mV",
                                 "High Heart Rate", "Low Heart Rate"};
        EcgCase tal = ecgCase(1, 250);
        tal.model = 50;
        // Model 50 drops QT and QTc, as the card also hides them for it.
        QTest::newRow("no QT from a Tal") << tal << QStringList{"Heart rate 72/min", "QRS 96 ms", "Regular ECG Rhythm"};
        EcgCase invalid = ecgCase(3, 250);
        invalid.header.hr = 27;
        invalid.header.qrs = 206;
        invalid.header.qt = 180;
        invalid.header.qtc = 601;
        invalid.header.st = 91;
        invalid.header.result = 0xFF;
        // With every value outside its range and result 0xFF, only the result text remains.
        QTest::newRow("values out of range") << invalid << QStringList{"Unable to Analyze"};
        EcgCase daily = ecgCase(0, 250);
        daily.type = FUNC_DAILY;
        daily.header.st = 20;
        // A daily check never reports ST, even with st set to 20.
        QTest::newRow("daily check: no ST")
            << daily << QStringList{"Heart rate 72/min", "QRS 96 ms", "QT 400 ms", "QTc 420 ms", "Regular ECG Rhythm"};
        EcgCase spot = ecgCase(0, 250);
        spot.type = FUNC_SPOT;
        spot.model = 50;
        spot.spot.checkFunc = 0x01;
        spot.spot.HR = 65;
        spot.spot.QRS = 90;
        spot.spot.ECGResult = 0x04;
        // A spot check takes HR, QRS and the result from its own record but QT and QTc from the
        // wave header, and shows them even on model 50.
        QTest::newRow("spot check: its record's values, always QT")
            << spot << QStringList{"Heart rate 65/min", "QRS 90 ms", "QT 400 ms", "QTc 420 ms", "High QRS Value"};
        EcgCase oxiOnly = spot;
        oxiOnly.spot.checkFunc = 0x02;
        // checkFunc 0x02 without the 0x01 bit has no ECG, so there are no texts at all.
        QTest::newRow("spot check without ECG") << oxiOnly << QStringList();
    }

    void ecgValueTexts()
    {
        QFETCH(EcgCase, input);
        QTEST(EdfExport::ecgValueTexts(input.data()), "texts");
    }

    // A night of three entries: three SpO2 and three pulse samples two
    // seconds apart; the entry without a reading is the digital minimum in
    // both channels and annotated; the night's figures are annotated.
    void sleepReadsBack()
    {
        SKIP_WITHOUT_READER();
        NightCase n;
        n.record.totalTime = 6;
        n.record.lowOxiCount = 12;
        n.record.lowOxiTime = 95;
        n.record.averageOxi = 96;
        n.record.lowestOxi = 66;
        // Three entries with the middle one lacking a reading, matching the 6-second totalTime at
        // one entry per 2 seconds.
        n.trend = QByteArray("\x60\x48\xff\xff\x61\x4a", 6);
        const QString path = m_dir.filePath(QStringLiteral("night.edf"));
        QCOMPARE(EdfExport::write(ReportSnapshot::ofSleep(n.data()), path), EdfExport::Written);

        const ReadBack r = readBack(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.channels.size(), 2);
        QCOMPARE(r.channels[0].label(), QString("SpO2"));
        QCOMPARE(r.channels[0].fields.value("PhysicalUnits"), QString("%"));
        QCOMPARE(r.channels[1].label(), QString("Pulse"));
        QCOMPARE(r.channels[1].fields.value("PhysicalUnits"), QString("bpm"));
        for (const edftest::ReadChannel& ch : r.channels)
            QCOMPARE(ch.number("SamplingRate"), 0.5);
        // The entry without a reading comes back as -1, the digital minimum in physical units, in
        // both channels.
        QCOMPARE(r.channels[0].values, (QVector<double>{96, -1, 97}));
        QCOMPARE(r.channels[1].values, (QVector<double>{72, -1, 74}));
        QCOMPARE(r.start(), recordStart());
        QCOMPARE(r.duration(), 6.0);
        // The lowest SpO2 of 66 prints as dashes on the report: left out.
        const QStringList figures{"Total duration 00:00:06", "SpO2 below 90%: 12 drops, 00:01:35", "Average SpO2 96%"};
        QCOMPARE(EdfExport::sleepValueTexts(n.record), figures);
        // The figures come first, then one invalid annotation for the middle entry, placed at 2 s
        // and lasting 2 s.
        QCOMPARE(r.eventTexts(), figures + QStringList{EdfExport::invalidText()});
        QCOMPARE(r.events.last().pos, 2.0);
        QCOMPARE(r.events.last().dur, 2.0);
    }

    // A night of 8 hours: minute-long data records, its 14400 entries whole.
    void longNight()
    {
        SKIP_WITHOUT_READER();
        NightCase n;
        n.record.totalTime = 28800;
        // 14400 entries at one per 2 seconds make the 28800-second night; SpO2 cycles through
        // 90..99 and pulse through 50..79, so the last entry, k = 14399, reads 99 and 79.
        for (int k = 0; k < 14400; ++k)
            n.trend.append(char(90 + k % 10)).append(char(50 + k % 30));
        const QString path = m_dir.filePath(QStringLiteral("long.edf"));
        QCOMPARE(EdfExport::write(ReportSnapshot::ofSleep(n.data()), path), EdfExport::Written);
        // Bytes 244 to 251 of the EDF header hold the data record duration in seconds, here 60.
        QCOMPARE(edftest::headerField(path, 244, 8), QByteArray("60"));
        const ReadBack r = readBack(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.channels[0].values.size(), 14400);
        QCOMPARE(r.channels[0].values[14399], 99.0);
        QCOMPARE(r.channels[1].values[14399], 50.0 + 14399 % 30);
        QCOMPARE(r.duration(), 28800.0);
    }

    // The header is ASCII: names are transliterated where a letter has an
    // ASCII form and replaced by "?" where it has none; unknown fields are
    // "X"; the device's model and serial number are in the recording field.
    void header_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patientId");
        QTest::addColumn<int>("sex");
        QTest::addColumn<bool>("ownPatient");
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("patient");
        QTest::addColumn<QByteArray>("recording");

        // The recording field follows EDF+: the start date, two unknown subfields as X, the model
        // name with spaces as underscores, then SN and the serial.
        const QByteArray orb("Startdate 01-MAR-2016 X X Halvien_Orb SN ORB000123");
        QTest::newRow("plain") << "Test Patient" << "P-7" << 0 << true << 19
                               << QByteArray("P-7 M 03-FEB-1970 Test_Patient") << orb;
        QTest::newRow("accents") << QString::fromUtf8("Zoë Ångström-Øster") << "" << 1 << true << 19
                                 << QByteArray("X F 03-FEB-1970 Zoe_Angstrom-Oster") << orb;
        QTest::newRow("spelled out") << QString::fromUtf8("Jörg Testmann-Groß") << QString::fromUtf8("Nº 5") << 1 << true
                                     << 19 << QByteArray("No_5 F 03-FEB-1970 Jorg_Testmann-Gross") << orb;
        // Full-width letters and the ideographic space map to their ASCII forms; sex 2 is neither
        // M nor F, so it becomes X.
        QTest::newRow("full-width") << QString::fromUtf8("Ｔｅｓｔ　Ｐａｔｉｅｎｔ") << "" << 2 << true << 19
                                    << QByteArray("X X 03-FEB-1970 Test_Patient") << orb;
        // Letters with no ASCII form become ? one for one: two characters, an underscore for the
        // space, then two more.
        QTest::newRow("Japanese") << QString::fromUtf8("試験 患者") << "" << 0 << true << 51
                                  << QByteArray("X M 03-FEB-1970 ??_??")
                                  << QByteArray("Startdate 01-MAR-2016 X X Halvien_Mira SN ORB000123");
        // The report's placeholders (male, born 2000-01-01) are not facts.
        QTest::newRow("no patient of its own") << "" << "" << 0 << false << 0 << QByteArray("X X X X")
                                               << QByteArray("Startdate 01-MAR-2016 X X X SN ORB000123");
    }

    void header()
    {
        QFETCH(QString, name);
        QFETCH(QString, patientId);
        QFETCH(int, sex);
        QFETCH(bool, ownPatient);
        QFETCH(int, model);
        EcgCase c = ecgCase(1, 500);
        c.model = model;
        c.user.name = name;
        c.user.medicalid = patientId;
        c.user.sex = sex;
        c.user.setBirthday(QDate(1970, 2, 3));
        c.user.isDefault = ownPatient ? 0 : 1;
        const QString path = exportEcg(c, QStringLiteral("header.edf"));
        QVERIFY(!path.isEmpty());
        // EDF header offsets: 8 holds the patient, 88 the recording, 168 the start date and time
        // as dd.mm.yy then hh.mm.ss, and 192 the reserved field, where EDF+C marks a continuous
        // recording.
        QTEST(edftest::headerField(path, 8, 80), "patient");
        QTEST(edftest::headerField(path, 88, 80), "recording");
        QCOMPARE(edftest::headerField(path, 168, 16), QByteArray("01.03.1608.05.09"));
        QCOMPARE(edftest::headerField(path, 192, 44), QByteArray("EDF+C"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // 768 bytes cover the 256-byte general header plus 256 bytes for each of the two signals,
        // the ECG and the annotations; every one of them has to be printable ASCII.
        const QByteArray header = f.read(768);
        for (char ch : header)
            QVERIFY2(ch >= 0x20 && ch < 0x7F, qPrintable(QString::number(uchar(ch))));
    }

    // EDFlib keeps 40 bytes of an annotation; a text is cut before a whole
    // character, never inside one.
    void annotationText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("short") << "QT 400 ms" << QByteArray("QT 400 ms");
        const QString jp = QString::fromUtf8("心電図リズムは正常です心電図リズム");
        // Each of these characters takes three bytes in UTF-8, so 13 of them fill 39 bytes and a
        // 14th would pass 40.
        QTest::newRow("three-byte characters") << jp << jp.left(13).toUtf8();
        // 0x14 and 0x15 are EDF+ annotation separators, and each becomes a space.
        QTest::newRow("separators") << QString("a\x14" "b\x15" "c") << QByteArray("a b c");
    }

    void annotationText()
    {
        QFETCH(QString, text);
        const QByteArray cut = EdfFile::annotationText(text);
        QTEST(cut, "bytes");
        QVERIFY(cut.size() <= EdfFile::kMaxAnnotationBytes);
    }

    // In Japanese too, every annotation keeps its whole text within
    // EDFlib's 40 bytes, with the widest values it can carry.
    void japaneseAnnotationsFit()
    {
        QTranslator jp;
        QVERIFY(jp.load(QStringLiteral(":/translations/jp.qm")));
        QCoreApplication::installTranslator(&jp);
        EcgCase c = ecgCase(4, 250);
        // The widest values still valid: HR 255, QRS 205, QT 900, QTc 600, and ST -90, which adds
        // a sign.
        c.header.hr = 255;
        c.header.qrs = 205;
        c.header.qt = 900;
        c.header.qtc = 600;
        c.header.st = -90;
        QStringList texts = EdfExport::ecgValueTexts(c.data());
        texts << EdfExport::invalidText();
        SlmRecord night = record<SlmRecord>();
        // 99:59:59, 65535 drops and 65535 seconds give the longest sleep figures.
        night.totalTime = 99 * 3600 + 59 * 60 + 59;
        night.lowOxiCount = 65535;
        night.lowOxiTime = 65535;
        night.averageOxi = 100;
        night.lowestOxi = 100;
        texts << EdfExport::sleepValueTexts(night);
        // Removed before the checks, so a failing QVERIFY, which returns early, cannot leave
        // Japanese installed for later tests.
        QCoreApplication::removeTranslator(&jp);
        QCOMPARE(texts.size(), 11);
        QVERIFY(texts.contains(QString::fromUtf8("心拍数 255/分")));
        for (const QString& text : qAsConst(texts))
            QVERIFY2(text.toUtf8().size() <= EdfFile::kMaxAnnotationBytes, qPrintable(text));
    }

    // What cannot become an EDF+ file is refused, and no file is left.
    void refused_data()
    {
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<int>("samples");
        QTest::addColumn<DevDateTime>("start");
        QTest::addColumn<int>("outcome");

        const DevDateTime ok = dateTime(2016, 3, 1, 8, 5, 9);
        QTest::newRow("ECG without samples") << false << 0 << ok << int(EdfExport::NoSamples);
        QTest::newRow("night without trend") << true << 0 << ok << int(EdfExport::NoSamples);
        // EDF keeps the start year in two digits, read as 1985 to 2084, so dates outside that span
        // are refused.
        QTest::newRow("before 1985") << false << 250 << dateTime(1984, 12, 31, 23, 59, 59)
                                     << int(EdfExport::DateOutOfRange);
        QTest::newRow("after 2084") << true << 3 << dateTime(2085, 1, 1, 0, 0, 0) << int(EdfExport::DateOutOfRange);
        // 30 February is no calendar date, so it is refused like an out-of-range year.
        QTest::newRow("no calendar date") << false << 250 << dateTime(2016, 2, 30, 8, 0, 0)
                                          << int(EdfExport::DateOutOfRange);
    }

    void refused()
    {
        QFETCH(bool, sleep);
        QFETCH(int, samples);
        QFETCH(DevDateTime, start);
        const QString path = m_dir.filePath(QStringLiteral("refused.edf"));
        ReportSnapshot report;
        EcgCase c = ecgCase(1, samples);
        c.ecg.dt = start;
        NightCase n;
        n.record.dt = start;
        // Both cases are built from the same start and sample count, and only the one chosen by
        // sleep is exported.
        n.trend = QByteArray(2 * samples, char(90));
        report = sleep ? ReportSnapshot::ofSleep(n.data()) : ReportSnapshot::ofEcg(c.data());
        QString error;
        QTEST(int(EdfExport::write(report, path, &error)), "outcome");
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    // The file the user names: created for the owner only, an older one
    // replaced whole; a folder, a missing folder and a link are not written
    // through.
    void target()
    {
        const ReportSnapshot report = ReportSnapshot::ofEcg(ecgCase(1, 500).data());
        const QString fresh = m_dir.filePath(QStringLiteral("fresh.edf"));
        QCOMPARE(EdfExport::write(report, fresh), EdfExport::Written);
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &info), 0);
        // Only the owner may read and write the new file.
        QCOMPARE(int(info.st_mode & 0777), 0600);
        const qint64 size = QFileInfo(fresh).size();
        // Fills the target with three times the export's size; the second export has to leave
        // exactly one export's bytes, so no old content remains past the new end.
        QVERIFY(writeFile(fresh, QByteArray(int(size) * 3, 'x')));
        QCOMPARE(EdfExport::write(report, fresh), EdfExport::Written);
        QCOMPARE(QFileInfo(fresh).size(), size);
        QFile written(fresh);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(EdfFile::expectedSize(written.readAll()), size);
        // No .part file, hidden ones included, may be left in the directory after a write.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());

        QString error;
        // A directory as the target fails with an error text instead of writing into it.
        QCOMPARE(EdfExport::write(report, m_dir.path(), &error), EdfExport::WriteFailed);
        QVERIFY(!error.isEmpty());
        QCOMPARE(EdfExport::write(report, m_dir.filePath(QStringLiteral("missing/x.edf"))), EdfExport::WriteFailed);
        const QString kept = m_dir.filePath(QStringLiteral("kept.txt"));
        QVERIFY(writeFile(kept, "keep"));
        QVERIFY(QFile::link(kept, m_dir.filePath(QStringLiteral("link.edf"))));
        // The link points at kept.txt; the export fails and the file behind the link keeps its
        // bytes.
        QCOMPARE(EdfExport::write(report, m_dir.filePath(QStringLiteral("link.edf"))), EdfExport::WriteFailed);
        QFile k(kept);
        QVERIFY(k.open(QIODevice::ReadOnly));
        QCOMPARE(k.readAll(), QByteArray("keep"));
    }

    // A file the export was to replace survives an export that cannot be
    // written whole (the disk full, played by a limit on the file size).
    void failedReplaceKeepsTheOldFile()
    {
        const ReportSnapshot report = ReportSnapshot::ofEcg(ecgCase(1, 7500).data());
        const QString target = m_dir.filePath(QStringLiteral("replace.edf"));
        const QByteArray old("an earlier export");
        QVERIFY(writeFile(target, old));

        struct rlimit limit;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the
        // signal ignored, the write fails with an error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = limit;
        // 4096 bytes is less than an export of 7500 samples, whose samples alone take 15000 bytes
        // as 16-bit values.
        small.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const EdfExport::Outcome outcome = EdfExport::write(report, target, &error);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(outcome, EdfExport::WriteFailed);
        QVERIFY(!error.isEmpty());
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    }
};

HALVIEN_TEST_MAIN(TestEdfExport)
#include "tst_edfexport.moc"
