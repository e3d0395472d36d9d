/*
 * Exercises ReportHelper, which lays out and paints paged ECG, daily and spot check reports, at 4
 * pixels per millimetre. Each test builds a Report fixture, turns it into ReportData for one check
 * type and device model, then either reads rowCount and pageCount or paints one page. The page
 * goes either to a RecordingPaintDevice, to read back texts, polylines and images, or to a QImage,
 * to read pixels. Most numbers follow from the strip layout: 0.1 mm a sample, baselines 25 mm
 * apart, a page's first row 6.4 s (1600 samples) beside the calibration pulse, every other row 7 s
 * (1750 samples).
 */
#include "testmain.h"

#include "recordtestutil.h"
#include "recordingpaintdevice.h"

#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "report/basepainthelper.h"
#include "report/reporthelper.h"

#include <QImage>
#include <QPainter>

using namespace cardtest;

namespace {

// 4 pixels per millimetre: A4 is 840 x 1188 pixels, and the first page's
// strip grid starts at (70, 333), its first baseline 15 mm lower.
constexpr float kScale = 4.0f;
// 840 x 1188 pixels is 210 x 297 mm at kScale.
const QRectF kPage(0, 0, 840, 1188);
// 70 pixels is 17.5 mm in from the page's left edge.
constexpr qreal kGridLeft = 70;
constexpr qreal kFirstGridTop = 333;
// A following page has no record block, so its grid starts 12.5 mm from the top.
constexpr qreal kFollowingGridTop = 50;
// The ECG block's inner rectangle: left edge and column width.
constexpr qreal kInnerLeft = 78;
// The tests place texts in multiples of this width: ST stands 2.1 columns in when QT is shown and
// 1.1 when it is not.
constexpr qreal kColumn = 228;

// Holds one record of each kind, a result header, a zero-filled sample buffer and a patient.
// data() hands out pointers into these members, so the Report must outlive every ReportData taken
// from it.
struct Report {
    EcgRecord ecg = record<EcgRecord>();
    DailyCheckRecord daily = record<DailyCheckRecord>();
    SpotCheckRecord spot = record<SpotCheckRecord>();
    EcgWaveHeader header = ecgHeader();
    QVector<qint16> samples;
    UserInfo user;

    // The default of 7500 samples is 30 s at 250 samples a second, which is 0.1 mm a sample at 25
    // mm/s. All samples are zero, so each lies on its row's baseline.
    explicit Report(int count = 7500)
        : samples(count, 0)
    {
        // way is the lead kind; kind 3 gets an ST value and a lead picture in the tests below.
        ecg.way = 3;
        user.name = QStringLiteral("Test Patient");
        // isDefault 0 marks a real patient, so gender and birth date are printed; sex 1 prints as
        // Female.
        user.isDefault = 0;
        user.sex = 1;
        user.setBirthday(QDate(1970, 2, 3));
    }

    // Picks the record by type: daily and spot get their own, and every other type, FUNC_OXI
    // included, gets the ECG record. setData then refuses FUNC_OXI by its type.
    ReportData data(int type = FUNC_ECG, int model = 19) const
    {
        ReportData d;
        d.checkType = type;
        d.record = type == FUNC_DAILY ? static_cast<const void*>(&daily)
                   : type == FUNC_SPOT ? static_cast<const void*>(&spot)
                                       : static_cast<const void*>(&ecg);
        d.result = &header;
        d.samples = samples.constData();
        d.sampleCount = samples.size();
        d.user = &user;
        d.deviceSn = QStringLiteral("SN1");
        d.deviceModel = model;
        return d;
    }
};

// A fresh helper for each call means nothing carries over from one painted page to the next. The
// recording device hands back the draw calls rather than pixels.
PaintRecord paintPage(const ReportData& data, int page)
{
    ReportHelper helper;
    helper.setScale(kScale);
    helper.setData(data);
    RecordingPaintDevice device(kPage.size().toSize());
    QPainter painter(&device);
    helper.setPainter(&painter);
    helper.paintPage(kPage, page);
    painter.end();
    return device.record();
}

// The strip's rows: one polyline a row, its start on the baseline, then one
// point a sample drawn. The recording device is no raster engine, so it
// gets each row whole; the first polyline in the trace's 0.25 mm pen is the
// calibration pulse.
QVector<QPolygonF> stripRows(const PaintRecord& record)
{
    QVector<QPolygonF> rows;
    bool pulse = true;
    for (const auto& polyline : record.polylines) {
        // 0.25 mm at 4 px/mm is a 1-pixel pen; polylines in any other pen are not strip rows.
        if (polyline.pen.widthF() != 0.25 * kScale)
            continue;
        // The first such polyline is dropped even when no strip follows it, so a page without
        // drawable samples yields an empty list.
        if (pulse)
            pulse = false;
        else
            rows << polyline.points;
    }
    return rows;
}

// The page as the canvas paints it: no antialiasing but for the strip.
QImage paintImage(const ReportData& data, int page)
{
    ReportHelper helper;
    helper.setScale(kScale);
    helper.setData(data);
    QImage image(kPage.size().toSize(), QImage::Format_RGB32);
    // Gray, so a white pixel shows that the helper painted it, as with the page margins.
    image.fill(Qt::gray);
    QPainter painter(&image);
    helper.setPainter(&painter);
    helper.paintPage(kPage, page);
    painter.end();
    return image;
}

// The darkest grey around (x, y), a pixel either side: a 1-pixel trace
// painted with antialiasing may fall on two columns.
int darkest(const QImage& image, int x, int y)
{
    // Starting from white, the minimum over x-1 to x+1 finds the trace even when antialiasing
    // splits it over two columns.
    int gray = 255;
    for (int dx = -1; dx <= 1; ++dx)
        gray = std::min(gray, qGray(image.pixel(x + dx, y)));
    return gray;
}

int samplesDrawn(const PaintRecord& record)
{
    int n = 0;
    for (const QPolygonF& row : stripRows(record))
        n += row.size() - 1; // each row starts on its baseline
    return n;
}

// Counts applyScale calls, to see when setScale rebuilds what depends on the scale.
class CountingHelper : public ReportHelper
{
public:
    void applyScale() override
    {
        ++applied;
        // Calls the base so the helper still gets its scaled state.
        ReportHelper::applyScale();
    }
    int applied = 0;
};

} // namespace

class TestReportHelper : public QObject
{
    Q_OBJECT

private slots:
    void pageCount_data();
    void pageCount();
    void noReportWithoutRecordOrForOtherTypes();
    void valueTexts_data();
    void valueTexts();

    void thirtySecondsFillFiveRows();
    void everySampleIsDrawnOnSomePage_data();
    void everySampleIsDrawnOnSomePage();
    void followingPageStartsWhereTheFirstEnds();
    void rowStartsWithItsSample_data();
    void rowStartsWithItsSample();
    void invalidSamplesAreSkippedAndLargeOnesLimited();

    void qtAndStFollowTheDeviceAndLead_data();
    void qtAndStFollowTheDeviceAndLead();
    void ecgBlockShowsTheRecord();
    void versionLineOnEveryPageOnlyForTheOrb_data();
    void versionLineOnEveryPageOnlyForTheOrb();
    void dailyBlock();
    void spotBlockFollowsItsCheckBits_data();
    void spotBlockFollowsItsCheckBits();
    void noResultShowsDashes();

    void gridAndPulseInPixels();
    void gridAndPulseOfEveryPageKind_data();
    void gridAndPulseOfEveryPageKind();
    void fontsRebuiltOnlyWhenTheScaleChanges();
};

void TestReportHelper::pageCount_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");

    // 7500 = 1600 + 3 x 1750 + 650: five rows, all on page one.
    QTest::newRow("30 s ECG") << int(FUNC_ECG) << 7500 << 5 << 1;
    // Even with no samples there is one page, for the record block.
    QTest::newRow("no samples") << int(FUNC_ECG) << 0 << 0 << 1;
    // 13850 = 1600 + 7 x 1750 fills the first page's 8 rows exactly.
    QTest::newRow("first page full") << int(FUNC_ECG) << 13850 << 8 << 1;
    // 56 s need 8 rows of 7 s, but the first row of a page holds 6.4 s: the
    // last 150 samples go to a second page.
    QTest::newRow("56 s ECG") << int(FUNC_ECG) << 14000 << 8 << 2;
    // rowCount counts 7 s rows: 15000 / 1750 = 8.57, which rounds up to 9. pageCount instead
    // follows the layout with short first rows.
    QTest::newRow("60 s ECG") << int(FUNC_ECG) << 15000 << 9 << 2;
    // A following page holds 11 rows: 1600 + 10 x 1750 = 19100 samples.
    QTest::newRow("second page full") << int(FUNC_ECG) << 13850 + 19100 << 19 << 2;
    QTest::newRow("one more sample") << int(FUNC_ECG) << 13850 + 19101 << 19 << 3;
    QTest::newRow("Pelindra like ECG") << int(FUNC_PELINDRA) << 15000 << 9 << 2;
    // A daily first page has 7 rows: 1600 + 6 x 1750 = 12100, so sample 12101 opens page two.
    QTest::newRow("daily first page full") << int(FUNC_DAILY) << 12100 << 7 << 1;
    QTest::newRow("daily one more") << int(FUNC_DAILY) << 12101 << 7 << 2;
    QTest::newRow("spot 56 s") << int(FUNC_SPOT) << 14000 << 8 << 2;
}

void TestReportHelper::pageCount()
{
    QFETCH(int, type);
    QFETCH(int, samples);
    QFETCH(int, rows);
    QFETCH(int, pages);
    const Report report(samples);
    ReportHelper helper;
    // setData returns whether it accepted the data; rowCount and pageCount then report its layout.
    QVERIFY(helper.setData(report.data(type)));
    QCOMPARE(helper.rowCount(), rows);
    QCOMPARE(helper.pageCount(), pages);
}

void TestReportHelper::noReportWithoutRecordOrForOtherTypes()
{
    const Report report;
    ReportHelper helper;
    // FUNC_OXI comes with the ECG record yet is refused. A refused helper reports no pages and
    // paints no text.
    QVERIFY(!helper.setData(report.data(FUNC_OXI)));
    QCOMPARE(helper.pageCount(), 0);
    QVERIFY(paintPage(report.data(FUNC_OXI), 0).texts.isEmpty());

    ReportData noRecord = report.data();
    noRecord.record = nullptr;
    QVERIFY(!helper.setData(noRecord));
    QCOMPARE(helper.pageCount(), 0);

    // Samples without a pointer are no samples.
    ReportData noSamples = report.data();
    noSamples.samples = nullptr;
    // Null samples are still accepted, but sampleCount drops to 0 whatever count the data carried.
    QVERIFY(helper.setData(noSamples));
    QCOMPARE(helper.data().sampleCount, 0);
    QVERIFY(stripRows(paintPage(noSamples, 0)).isEmpty());
}

void TestReportHelper::valueTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Heart rates from 28 to 255 print; outside that range the unit stays behind dashes.
    QTest::newRow("HR 27") << ReportHelper::heartRateText(27) << "--/min";
    QTest::newRow("HR 28") << ReportHelper::heartRateText(28) << "28/min";
    QTest::newRow("HR 255") << ReportHelper::heartRateText(255) << "255/min";
    QTest::newRow("HR 256") << ReportHelper::heartRateText(256) << "--/min";
    // QRS 24, QT 180 and QTc 240 print as dashes, while 205, 900 and 600 print as they are.
    QTest::newRow("QRS 24") << ReportHelper::qrsText(24) << "--ms";
    QTest::newRow("QRS 205") << ReportHelper::qrsText(205) << "205ms";
    QTest::newRow("QT 180") << ReportHelper::qtText(180) << "--ms";
    QTest::newRow("QT 900") << ReportHelper::qtText(900) << "900ms";
    QTest::newRow("QTc 240") << ReportHelper::qtcText(240) << "--ms";
    QTest::newRow("QTc 600") << ReportHelper::qtcText(600) << "600ms";
    // ST is in hundredths of a millivolt, signed, with two decimals, and valid up to ±90 (0.90
    // mV); zero prints with a plus.
    QTest::newRow("ST -5") << ReportHelper::stText(-5) << "-0.05mV";
    QTest::newRow("ST 0") << ReportHelper::stText(0) << "+0.00mV";
    QTest::newRow("ST 90") << ReportHelper::stText(90) << "+0.90mV";
    QTest::newRow("ST -90") << ReportHelper::stText(-90) << "-0.90mV";
    QTest::newRow("ST 91") << ReportHelper::stText(91) << "--mV";
    QTest::newRow("ST -91") << ReportHelper::stText(-91) << "--mV";
}

void TestReportHelper::valueTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestReportHelper::thirtySecondsFillFiveRows()
{
    const Report report(7500);
    const QVector<QPolygonF> rows = stripRows(paintPage(report.data(), 0));
    QCOMPARE(rows.size(), 5);
    // Each row has one baseline point plus its samples: 1600 samples, then 1750 three times, then
    // the 650 left over.
    const int expectedPoints[] = {1601, 1751, 1751, 1751, 651};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].size(), expectedPoints[i]);
        const qreal baseline = kFirstGridTop + 60 + i * 100; // 15 mm, then 25 mm apart
        QCOMPARE(rows[i].first(), QPointF(i == 0 ? kGridLeft + 60 : kGridLeft, baseline));
        // 0.1 mm a sample: 25 mm/s.
        QVERIFY(qAbs(rows[i].at(11).x() - rows[i].at(1).x() - 4.0) < 1e-6);
    }
    // The short first row leaves room for the calibration pulse.
    QCOMPARE(rows[0].at(1).x(), kGridLeft + 60);
}

void TestReportHelper::everySampleIsDrawnOnSomePage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("perPage");

    // The samples each page draws: page one holds 13850, each following page 19100, and the last
    // page takes the rest. For example, 40000 = 13850 + 19100 + 7050.
    QTest::newRow("30 s") << int(FUNC_ECG) << 7500 << QVector<int>{7500};
    QTest::newRow("56 s") << int(FUNC_ECG) << 14000 << QVector<int>{13850, 150};
    QTest::newRow("60 s") << int(FUNC_ECG) << 15000 << QVector<int>{13850, 1150};
    QTest::newRow("3 pages") << int(FUNC_ECG) << 40000 << QVector<int>{13850, 19100, 7050};
    // A daily first page holds 12100 samples, leaving 1900 for page two.
    QTest::newRow("daily 56 s") << int(FUNC_DAILY) << 14000 << QVector<int>{12100, 1900};
}

void TestReportHelper::everySampleIsDrawnOnSomePage()
{
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(QVector<int>, perPage);
    const Report report(count);
    ReportHelper helper;
    helper.setData(report.data(type));
    QCOMPARE(helper.pageCount(), perPage.size());
    // The points drawn per page, minus each row's start, must match the table, so no sample is
    // lost or drawn twice at a page break.
    for (int page = 0; page < perPage.size(); ++page)
        QCOMPARE(samplesDrawn(paintPage(report.data(type), page)), perPage.at(page));
}

void TestReportHelper::followingPageStartsWhereTheFirstEnds()
{
    Report report(15000);
    // 13849 is page one's last sample and 13850 page two's first. -780 lands 40 pixels below row
    // 7's baseline: 333 + 60 + 7 x 100 + 40.
    report.samples[13849] = -780;
    report.samples[13850] = 780; // about 1 mV: 10 mm above the baseline
    const QVector<QPolygonF> first = stripRows(paintPage(report.data(), 0));
    QVERIFY(qAbs(first.last().last().y() - (kFirstGridTop + 60 + 7 * 100 + 40)) < 0.1);

    const QVector<QPolygonF> second = stripRows(paintPage(report.data(), 1));
    // 15000 - 13850 = 1150 samples fit in page two's short first row.
    QCOMPARE(second.size(), 1);
    // Page two's first row also starts 15 mm in, beside the pulse, and opens with sample 13850
    // drawn 40 pixels up.
    QCOMPARE(second[0].first(), QPointF(kGridLeft + 60, kFollowingGridTop + 60));
    QVERIFY(qAbs(second[0].at(1).y() - (kFollowingGridTop + 60 - 40)) < 0.1);
}

void TestReportHelper::rowStartsWithItsSample_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("sample");

    // Each row gives the index of the sample that must open the row. For example, page 2 row 10
    // starts at 13850 + 1600 + 9 x 1750 = 31200.
    QTest::newRow("ECG row 0") << int(FUNC_ECG) << 0 << 0 << 0;
    QTest::newRow("ECG row 1 after 6.4 s") << int(FUNC_ECG) << 0 << 1 << 1600;
    QTest::newRow("ECG row 7") << int(FUNC_ECG) << 0 << 7 << 12100;
    QTest::newRow("ECG page 2") << int(FUNC_ECG) << 1 << 0 << 13850;
    QTest::newRow("ECG page 2 row 1") << int(FUNC_ECG) << 1 << 1 << 15450;
    QTest::newRow("ECG page 2 row 10") << int(FUNC_ECG) << 1 << 10 << 31200;
    QTest::newRow("ECG page 3") << int(FUNC_ECG) << 2 << 0 << 13850 + 19100;
    QTest::newRow("Pelindra page 2") << int(FUNC_PELINDRA) << 1 << 0 << 13850;
    // Daily row 6 starts at 1600 + 5 x 1750 = 10350.
    QTest::newRow("daily row 6") << int(FUNC_DAILY) << 0 << 6 << 10350;
    QTest::newRow("daily page 2") << int(FUNC_DAILY) << 1 << 0 << 12100;
    QTest::newRow("daily page 3") << int(FUNC_DAILY) << 2 << 0 << 12100 + 19100;
    QTest::newRow("spot page 2") << int(FUNC_SPOT) << 1 << 0 << 12100;
}

void TestReportHelper::rowStartsWithItsSample()
{
    QFETCH(int, type);
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(int, sample);
    // Every sample on the baseline but one of 1 mV: 40 pixels up.
    Report report(60000);
    report.samples[sample] = 780;
    const ReportData data = report.data(type);

    const QVector<QPolygonF> rows = stripRows(paintPage(data, page));
    // With 60000 samples every page tested is full: the first holds firstPageRows(type) rows, a
    // following page 11.
    QCOMPARE(rows.size(), page == 0 ? ReportHelper::firstPageRows(type) : 11);
    for (int r = 0; r < rows.size(); ++r) {
        const QPointF start = rows[r].first();
        QCOMPARE(start.x(), r == 0 ? kGridLeft + 60 : kGridLeft);
        // The row's first sample stands at its start.
        QCOMPARE(rows[r].at(1).x(), start.x());
        // This is the rise from the row's baseline start to its first sample; it is 40 pixels only
        // in the row that opens with the 780 sample.
        const qreal rise = start.y() - rows[r].at(1).y();
        QVERIFY2(qAbs(rise - (r == row ? 40.0 : 0.0)) < 0.01, qPrintable(QStringLiteral("row %1").arg(r)));
    }

    // The image gets the row as segments: the same rise at the same place.
    const QImage image = paintImage(data, page);
    const int x = int(rows[row].first().x());
    // The probe sits 30 pixels above the row's start, inside the 40-pixel rise.
    const int y = int(rows[row].first().y()) - 30;
    QVERIFY2(darkest(image, x, y) < 100, qPrintable(QString::number(darkest(image, x, y))));
    // Another row on the same page must stay light at that height; the last row is checked against
    // the row before it.
    const int other = row + 1 < rows.size() ? row + 1 : row - 1;
    QVERIFY(darkest(image, int(rows[other].first().x()), int(rows[other].first().y()) - 30) > 150);
}

void TestReportHelper::invalidSamplesAreSkippedAndLargeOnesLimited()
{
    Report report(7500);
    // 30001 and -30001 are dropped; 30000 and -30000 are drawn, limited to the grid.
    report.samples[10] = 30001;
    report.samples[11] = 30000;
    report.samples[12] = -30001;
    report.samples[13] = -30000;
    const QVector<QPolygonF> rows = stripRows(paintPage(report.data(), 0));
    // One baseline point, plus 1600 samples, less the 2 that are dropped.
    QCOMPARE(rows[0].size(), 1 + 1600 - 2);
    // Samples 0..9 are points 1..10; 11 and 13 follow without a gap in x.
    QCOMPARE(rows[0].at(11), QPointF(kGridLeft + 60 + 11 * 0.4, kFirstGridTop));
    // The limited samples: 30000 sits at the grid's top and -30000 820 pixels below it, at the
    // bottom of the 41-square grid.
    QCOMPARE(rows[0].at(12), QPointF(kGridLeft + 60 + 13 * 0.4, kFirstGridTop + 820));
}

void TestReportHelper::qtAndStFollowTheDeviceAndLead_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("lead");
    QTest::addColumn<bool>("qt");
    QTest::addColumn<qreal>("stX"); // -1: no ST

    // Model 19 and model 0 show QT and QTc, while 50 and 51 do not. Lead kinds 3, 4 and 5 show ST,
    // a column further right when QT is there; kinds 1 and 2 show none.
    QTest::newRow("Orb, lead kind 3") << 19 << 3 << true << kInnerLeft + 2.1 * kColumn;
    QTest::newRow("device not stored") << 0 << 4 << true << kInnerLeft + 2.1 * kColumn;
    QTest::newRow("Tal") << 50 << 5 << false << kInnerLeft + 1.1 * kColumn;
    QTest::newRow("Mira") << 51 << 3 << false << kInnerLeft + 1.1 * kColumn;
    QTest::newRow("lead kind 1: no ST") << 19 << 1 << true << -1.0;
    QTest::newRow("lead kind 2: no ST") << 50 << 2 << false << -1.0;
}

void TestReportHelper::qtAndStFollowTheDeviceAndLead()
{
    QFETCH(int, model);
    QFETCH(int, lead);
    QFETCH(bool, qt);
    QFETCH(qreal, stX);
    Report report;
    report.ecg.way = qint8(lead);
    const PaintRecord page = paintPage(report.data(FUNC_ECG, model), 0);
    QCOMPARE(page.hasText("QT: "), qt);
    QCOMPARE(page.hasText("QTc: "), qt);
    const auto st = page.textsEqual("ST: ");
    if (stX < 0) {
        QVERIFY(st.isEmpty());
        return;
    }
    QCOMPARE(st.size(), 1);
    QVERIFY2(qAbs(st[0].pos.x() - stX) < 0.5, qPrintable(QString::number(st[0].pos.x())));
    // The value is the ST held in the fixture's ecgHeader().
    QCOMPARE(page.textAfter("ST: "), QString("+0.10mV"));
}

void TestReportHelper::ecgBlockShowsTheRecord()
{
    Report report;
    report.header.hr = 27;
    report.header.qrs = 96;
    // Two result bits, each adding its own description; they are printed joined by a comma.
    report.header.result = 0x02 | 0x08;
    // filterMode 1 prints as bandwidth Wide in the strip's caption.
    report.header.filterMode = 1;
    report.ecg.dt = dateTime(2018, 5, 6, 7, 8, 9);
    // The remarks are split at both \r\n and \n, and only the first two lines are drawn.
    report.user.remarks = QStringLiteral("first line\r\nsecond line\nthird line");
    PaintRecord page = paintPage(report.data(), 0);
    QCOMPARE(page.textAfter("Heart Rate: "), QString("--/min"));
    QCOMPARE(page.textAfter("QRS: "), QString("96ms"));
    QCOMPARE(page.textAfter("Measuring Mode: "), QString("ECG Recorder"));
    QCOMPARE(page.textAfter("Date/Time: "), QString("2018/05/06 07:08:09"));
    QCOMPARE(page.textAfter("Description: "), QString("Low Heart Rate,High ST Value"));
    QCOMPARE(page.textAfter("Name:"), QString("Test Patient"));
    QCOMPARE(page.textAfter("Gender:"), QString("Female"));
    QCOMPARE(page.textAfter("Date of birth:"), QString("1970/02/03"));
    // Two remark lines, no more.
    QVERIFY(page.hasText("first line"));
    QVERIFY(page.hasText("second line"));
    QVERIFY(!page.hasText("third line"));
    QVERIFY(page.hasText("10mm/mV 25mm/s bandwidth:Wide"));
    QVERIFY(page.hasText("1/1"));
    // At 4 px/mm the title is 24 pixels high and the labels 14.
    QCOMPARE(page.textsEqual("Report").value(0).font.pixelSize(), 24);
    QCOMPARE(page.textsEqual("Name:").value(0).font.pixelSize(), 14);
    // Lead kind 3 has its picture: 5.5 image pixels per millimetre.
    QCOMPARE(page.images.size(), 2);

    // A measurement without a patient leaves gender and birth date empty.
    report.user.isDefault = 1;
    page = paintPage(report.data(), 0);
    // With isDefault 1 the values are left out, so the text after each label is the next label.
    QCOMPARE(page.textAfter("Gender:"), QString("Date of birth:"));
    QCOMPARE(page.textAfter("Date of birth:"), QString("Remarks:"));

    // Any other lead kind: no picture beside the logo.
    report.ecg.way = 6;
    QCOMPARE(paintPage(report.data(), 0).images.size(), 1);
}

void TestReportHelper::versionLineOnEveryPageOnlyForTheOrb_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QVector<bool>>("shown");

    QTest::newRow("Orb") << 19 << QVector<bool>{true, true, true};
    QTest::newRow("Tal") << 50 << QVector<bool>{true, false, false};
    QTest::newRow("not stored") << 0 << QVector<bool>{true, false, false};
}

void TestReportHelper::versionLineOnEveryPageOnlyForTheOrb()
{
    QFETCH(int, model);
    QFETCH(QVector<bool>, shown);
    const Report report(40000);
    // Checked first, so that the hasText lookups below search for the right line.
    QCOMPARE(BasePaintHelper::versionText(), QString("pc 1.2.8 orb"));
    for (int page = 0; page < shown.size(); ++page) {
        // 40000 samples make three pages; each page carries its number as n/3, and the version
        // line is on page one only, except for model 19.
        const PaintRecord record = paintPage(report.data(FUNC_ECG, model), page);
        QCOMPARE(record.hasText(BasePaintHelper::versionText()), shown.at(page));
        QVERIFY(record.hasText(QStringLiteral("%1/3").arg(page + 1)));
    }
}

void TestReportHelper::dailyBlock()
{
    Report report;
    // 57 prints as dashes and 58 as a value: the lowest SpO2 shown is 58.
    report.daily.SpO2 = 57;
    PaintRecord page = paintPage(report.data(FUNC_DAILY), 0);
    QCOMPARE(page.textAfter("SpO2: "), QString("--%"));
    QCOMPARE(page.textAfter("Measuring Mode: "), QString("Daily Check"));
    QCOMPARE(page.textAfter("ECG: "), QString("Regular ECG Rhythm"));
    QCOMPARE(page.textAfter("QT: "), QString("400ms"));
    // Seven strip rows on the first page.
    QCOMPARE(ReportHelper::firstPageRows(FUNC_DAILY), 7);

    report.daily.SpO2 = 58;
    // Model 51 also drops QT and QTc from the daily block.
    page = paintPage(report.data(FUNC_DAILY, 51), 0);
    QCOMPARE(page.textAfter("SpO2: "), QString("58%"));
    QVERIFY(!page.hasText("QT: "));
    QVERIFY(!page.hasText("QTc: "));
}

void TestReportHelper::spotBlockFollowsItsCheckBits_data()
{
    QTest::addColumn<int>("checkFunc");
    QTest::addColumn<int>("temp");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The fixture's values as printed: heart rate, QRS, QT, QTc, SpO2 and pulse rate.
    const QStringList all = {"71/min", "90ms", "400ms", "420ms", "96%", "70/min"};
    // checkFunc bits 0x01 ECG, 0x02 SpO2 and 0x04 temperature; 0x07 shows all three. 0x08 shows
    // ECG and SpO2, with temperature as Not applicable. temp is in tenths of a degree, so 366 is
    // 36.6 ℃.
    QTest::newRow("everything") << 0x07 << 366 << true << (all + QStringList{"36.6\u2103"}) << QStringList();
    QTest::newRow("bit 3: ECG and SpO2") << 0x08 << 366 << true << (all + QStringList{"Not applicable"})
                                         << QStringList{"36.6\u2103"};
    QTest::newRow("ECG only") << 0x01 << 0 << true << QStringList{"71/min", "Not applicable"}
                              << QStringList{"96%", "70/min"};
    // Without the ECG bit, the ECG values print as dashes while SpO2 and pulse rate still print.
    QTest::newRow("SpO2 only") << 0x02 << 0 << true << QStringList{"--/min", "--ms", "96%", "70/min"}
                               << QStringList{"71/min", "400ms"};
    QTest::newRow("temperature 0") << 0x04 << 0 << true << QStringList{"--\u2103"} << QStringList{"96%"};
    // The Fahrenheit text comes from CheckHelper, so the row matches whatever format that helper
    // uses.
    QTest::newRow("Fahrenheit") << 0x04 << 366 << false << QStringList{CheckHelper::formatTemperature(366, false)}
                                << QStringList{"36.6\u2103"};
}

void TestReportHelper::spotBlockFollowsItsCheckBits()
{
    QFETCH(int, checkFunc);
    QFETCH(int, temp);
    QFETCH(bool, celsius);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    Report report;
    report.spot.checkFunc = quint16(checkFunc);
    report.spot.HR = 71;
    report.spot.QRS = 90;
    report.spot.Oxi = 96;
    report.spot.PR = 70;
    report.spot.temp = quint16(temp);
    // The spot block shows gender and birth date even without a patient.
    report.user.isDefault = 1;
    report.user.medicalid = QStringLiteral("P-7");
    // Model 50 drops QT from the ECG block, but not from the spot block.
    ReportData data = report.data(FUNC_SPOT, 50);
    data.celsius = celsius;
    const PaintRecord page = paintPage(data, 0);
    for (const QString& text : present)
        QVERIFY2(page.hasText(text), qPrintable(text));
    for (const QString& text : absent)
        QVERIFY2(!page.hasText(text), qPrintable(text));
    // QT and QTc whatever the device.
    QVERIFY(page.hasText("QT: "));
    QCOMPARE(page.textAfter("Patient ID:"), QString("P-7"));
    QCOMPARE(page.textAfter("Gender:"), QString("Female"));
    QCOMPARE(page.textAfter("Date of Birth: "), QString("1970/02/03"));
}

void TestReportHelper::noResultShowsDashes()
{
    Report report;
    ReportData data = report.data();
    // A null result still paints the ECG block: every value prints as dashes and the bandwidth is
    // empty.
    data.result = nullptr;
    const PaintRecord page = paintPage(data, 0);
    QCOMPARE(page.textAfter("Heart Rate: "), QString("--/min"));
    QCOMPARE(page.textAfter("QT: "), QString("--ms"));
    QCOMPARE(page.textAfter("ST: "), QString("--mV"));
    QVERIFY(page.hasText("10mm/mV 25mm/s bandwidth:"));
}

void TestReportHelper::gridAndPulseInPixels()
{
    // No samples: only the grid and the pulse are drawn.
    const Report report(0);
    ReportHelper helper;
    helper.setScale(kScale);
    helper.setData(report.data());
    QImage image(kPage.size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    helper.setPainter(&painter);
    helper.paintPage(kPage, 0);
    painter.end();

    const int top = int(kFirstGridTop);
    // Page margins are white, the 5 mm lines dark pink, the 1 mm lines pale.
    QCOMPARE(image.pixel(10, 10), qRgb(255, 255, 255));
    // x 90 is 5 mm into the grid, and y top + 202 falls between horizontal lines, so only the
    // vertical line colours the pixel.
    QCOMPARE(image.pixel(70 + 20, top + 200 + 2), qRgb(255, 170, 220));
    // y top + 40 is the 10 mm line, and x 572 lies between two vertical lines.
    QCOMPARE(image.pixel(70 + 500 + 2, top + 40), qRgb(255, 170, 220));
    // x 74 is the first 1 mm line; x 72 lies between lines and stays white.
    QCOMPARE(image.pixel(70 + 4, top + 200 + 2), qRgb(255, 210, 240));
    QCOMPARE(image.pixel(70 + 2, top + 200 + 2), qRgb(255, 255, 255));
    // The grid ends after 35 squares across and 41 down.
    QCOMPARE(image.pixel(70 + 700 + 3, top + 100), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(70 + 100, top + 820 + 3), qRgb(255, 255, 255));
    // The 1 mV pulse: its top at 10 mm above the baseline, 5 mm wide.
    QVERIFY(qGray(image.pixel(70 + 30, top + 20)) < 100);
    QVERIFY(qGray(image.pixel(70 + 30, top + 60)) > 100);
    QVERIFY(qGray(image.pixel(70 + 10, top + 60)) < 100);
}

void TestReportHelper::gridAndPulseOfEveryPageKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("squaresDown");

    // The grid starts 5.25 mm below the block, whose height is the type's.
    QTest::newRow("ECG first page") << int(FUNC_ECG) << 0 << int(kFirstGridTop) << 41;
    // Grid bottoms: 333 + 41 x 20 = 1153, 359 + 39 x 20 = 1139, 395 + 37 x 20 = 1135 and 50 + 55 x
    // 20 = 1150, all inside the 1188-pixel page.
    QTest::newRow("Pelindra first page") << int(FUNC_PELINDRA) << 0 << int(kFirstGridTop) << 41;
    QTest::newRow("daily first page") << int(FUNC_DAILY) << 0 << 359 << 39;
    QTest::newRow("spot first page") << int(FUNC_SPOT) << 0 << 395 << 37;
    QTest::newRow("ECG following page") << int(FUNC_ECG) << 1 << int(kFollowingGridTop) << 55;
    QTest::newRow("daily following page") << int(FUNC_DAILY) << 2 << int(kFollowingGridTop) << 55;
}

void TestReportHelper::gridAndPulseOfEveryPageKind()
{
    QFETCH(int, type);
    QFETCH(int, page);
    QFETCH(int, top);
    QFETCH(int, squaresDown);
    // Three pages of "no signal": the pages are there, the strip is empty.
    Report report(40000);
    // Every sample is 30001 and is dropped, so the pages exist by count but no strip row is drawn.
    report.samples.fill(30001);
    const ReportData data = report.data(type);

    // The 1 mV pulse: 5 mm of baseline, 10 mm up for 5 mm, 5 mm of baseline.
    const qreal l = kGridLeft;
    const qreal t = top;
    const QPolygonF pulse(QVector<QPointF>{
        {l, t + 60}, {l + 20, t + 60}, {l + 20, t + 20}, {l + 40, t + 20}, {l + 40, t + 60}, {l + 60, t + 60}});
    const PaintRecord record = paintPage(data, page);
    QVERIFY(!record.polylines.isEmpty());
    // The pulse is the page's first polyline, point for point.
    QCOMPARE(record.polylines.first().points, pulse);
    QVERIFY(stripRows(record).isEmpty());

    // Down a column between two 1 mm lines, and across just below the top
    // line: a line every 4 pixels (1 mm), every fifth dark pink (5 mm),
    // nothing else and nothing beyond the grid.
    const QImage image = paintImage(data, page);
    const QRgb minor = qRgb(255, 210, 240);
    const QRgb major = qRgb(255, 170, 220);
    const QRgb white = qRgb(255, 255, 255);
    // x 172 is 25.5 mm in, 2 pixels from the nearest 1 mm line.
    const int column = int(kGridLeft) + 102;
    for (int y = top - 8; y <= top + 20 * squaresDown + 8; ++y) {
        // The y >= top test below keeps this division from counting pixels above the grid.
        const int mmDown = (y - top) / 4;
        QRgb expected = white;
        if (y >= top && (y - top) % 4 == 0 && mmDown <= 5 * squaresDown)
            expected = mmDown % 5 == 0 ? major : minor;
        QVERIFY2(image.pixel(column, y) == expected, qPrintable(QStringLiteral("y %1").arg(y)));
    }
    // The sweep runs from 8 pixels before the grid to 8 past its 700-pixel width, along top + 2,
    // between the first two horizontal lines.
    for (int x = int(kGridLeft) - 8; x <= int(kGridLeft) + 708; ++x) {
        const int mmAcross = (x - int(kGridLeft)) / 4;
        QRgb expected = white;
        if (x >= kGridLeft && (x - int(kGridLeft)) % 4 == 0 && mmAcross <= 175)
            expected = mmAcross % 5 == 0 ? major : minor;
        QVERIFY2(image.pixel(x, top + 2) == expected, qPrintable(QStringLiteral("x %1").arg(x)));
    }
}

void TestReportHelper::fontsRebuiltOnlyWhenTheScaleChanges()
{
    CountingHelper helper;
    helper.setScale(5.0f);
    // Setting the same scale twice applies it once; a new value applies again, and scale() reports
    // it.
    helper.setScale(5.0f);
    QCOMPARE(helper.applied, 1);
    helper.setScale(5.5f);
    QCOMPARE(helper.applied, 2);
    QCOMPARE(helper.scale(), 5.5f);
}

HALVIEN_TEST_MAIN(TestReportHelper)
#include "tst_reporthelper.moc"
