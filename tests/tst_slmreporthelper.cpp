/*
 * Checks SlmReportHelper, which draws a sleep-monitor report page, by painting page 0 into a
 * RecordingPaintDevice and inspecting the polylines, points, lines and texts it recorded. The
 * constants give the page geometry at 4 pixels per millimetre, so expected positions can be
 * computed directly. Samples are grouped 50 at a time, 100 seconds of 2-second samples. Each group
 * adds one point per chart: its lowest valid SpO2 and the pulse stored with that sample. Further
 * tests cover text formats, the clock axis, the information block, the version line, clipping of
 * long nights and a missing record.
 */
#include "testmain.h"

#include "recordtestutil.h"
#include "recordingpaintdevice.h"

#include "report/basepainthelper.h"
#include "report/slmreporthelper.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

using namespace cardtest;

namespace {

// 4 pixels per millimetre. The SpO2 plot spans (98, 357.33) to (770, 661.33),
// the pulse plot starts 345 pixels lower.
constexpr float kScale = 4.0f;
// An A4 page of 210 by 297 mm at 4 pixels per millimetre.
const QRectF kPage(0, 0, 840, 1188);
constexpr qreal kPlotLeft = 98;
constexpr qreal kPlotWidth = 672;
constexpr qreal kSpo2Top = 325.0 + 1.0 / 3 + 32;
constexpr qreal kSpo2Bottom = kSpo2Top + 304;
constexpr qreal kPrTop = 702 + 32;
constexpr qreal kPrBottom = kPrTop + 304;
// 100 seconds of a 10-hour plot.
constexpr qreal kGroupStep = kPlotWidth / 360;

// A night of count samples that all share one SpO2 and pulse value, starting 2024-03-06 22:35:10.
struct Night {
    SlmRecord record = cardtest::record<SlmRecord>();
    QByteArray trend;
    UserInfo user;

    explicit Night(int count = 0, quint8 spo2 = 95, quint8 pr = 60)
    {
        record.dt = dateTime(2024, 3, 6, 22, 35, 10);
        // Two seconds per sample, so the recorded duration matches the length of the trend.
        record.totalTime = quint32(2 * count);
        for (int i = 0; i < count; ++i)
            trend.append(char(spo2)).append(char(pr));
        user.name = QStringLiteral("Test Patient");
        user.isDefault = 0;
    }

    void set(int index, quint8 spo2, quint8 pr)
    {
        trend[2 * index] = char(spo2);
        trend[2 * index + 1] = char(pr);
    }

    // The returned data holds pointers into this Night, so the Night must outlive every use of
    // that data.
    SlmReportData data(int model = 19) const
    {
        SlmReportData d;
        d.record = &record;
        d.samples = reinterpret_cast<const quint8*>(trend.constData());
        d.count = trend.size() / 2;
        d.user = &user;
        d.deviceSn = QStringLiteral("SN1");
        // Model 19 is the default; versionLineOnlyForTheOrb shows that model 51 draws no version
        // line.
        d.deviceModel = model;
        return d;
    }
};

// Paints page 0 at the test scale and returns everything the device recorded. The data is set
// before the painter, and painting ends before the record is read.
PaintRecord paintNight(const SlmReportData& data)
{
    SlmReportHelper helper;
    helper.setScale(kScale);
    helper.setData(data);
    RecordingPaintDevice device(kPage.size().toSize());
    QPainter painter(&device);
    helper.setPainter(&painter);
    helper.paintPage(kPage, 0);
    painter.end();
    return device.record();
}

// Maps SpO2 from 65 to 100 onto the plot's 304 pixels, bottom to top. For example, 95 lies 304 *
// 30 / 35 ≈ 260.6 pixels above the bottom.
qreal spo2Y(int v)
{
    return kSpo2Bottom - 304.0 * (v - 65) / 35;
}

} // namespace

class TestSlmReportHelper : public QObject
{
    Q_OBJECT

private slots:
    void groupMinima_data();
    void groupMinima();
    void durationAndSpo2Texts_data();
    void durationAndSpo2Texts();

    void threeGroupsHundredSecondsApart();
    void pulseTrendFollowsTheLowestSpo2AndItsRange();
    void invalidGroupLeavesAGap();
    void clockAxisStartsAtTheNextFullHour_data();
    void clockAxisStartsAtTheNextFullHour();
    void blockShowsTheNight();
    void versionLineOnlyForTheOrb();
    void nightLongerThanTenHoursStaysInItsChart();
    void noRecordNoPage();
};

void TestSlmReportHelper::groupMinima_data()
{
    QTest::addColumn<QByteArray>("spo2");
    QTest::addColumn<QVector<int>>("minima");

    QTest::newRow("empty") << QByteArray() << QVector<int>();
    QByteArray flat(120, char(95));
    // 120 samples form groups starting at 0, 50 and 100, the last holding only 20. When all values
    // are equal, each group's first index is its minimum.
    QTest::newRow("120 records, 3 groups") << flat << QVector<int>{0, 50, 100};
    QByteArray dips = flat;
    dips[7] = char(90);
    dips[9] = char(90); // a later equal value does not replace the first
    dips[119] = char(80);
    QTest::newRow("lowest of each group") << dips << QVector<int>{7, 50, 119};
    QByteArray off = flat;
    // 255 marks a missing reading. A group made only of missing readings has no minimum and is
    // reported as -1.
    for (int i = 50; i < 100; ++i)
        off[i] = char(255);
    QTest::newRow("group without reading") << off << QVector<int>{0, -1, 100};
    QTest::newRow("one record") << QByteArray(1, char(97)) << QVector<int>{0};
}

void TestSlmReportHelper::groupMinima()
{
    QFETCH(QByteArray, spo2);
    QFETCH(QVector<int>, minima);
    QByteArray trend;
    for (char v : spo2)
        trend.append(v).append(char(60));
    QCOMPARE(SlmReportHelper::computeGroupMinima(reinterpret_cast<const quint8*>(trend.constData()), spo2.size()),
             minima);
}

void TestSlmReportHelper::durationAndSpo2Texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Hours appear only from 3600 seconds on; below that, the text starts at minutes.
    QTest::newRow("3599 s") << SlmReportHelper::durationText(3599) << "59minute59second";
    QTest::newRow("3600 s") << SlmReportHelper::durationText(3600) << "1hour0minute0second";
    QTest::newRow("95 s") << SlmReportHelper::durationText(95) << "1minute35second";
    // Only values from 67 to 100 are shown as a number; 66 and 101 both give --%.
    QTest::newRow("SpO2 66") << SlmReportHelper::spo2Text(66) << "--%";
    QTest::newRow("SpO2 67") << SlmReportHelper::spo2Text(67) << "67%";
    QTest::newRow("SpO2 100") << SlmReportHelper::spo2Text(100) << "100%";
    QTest::newRow("SpO2 101") << SlmReportHelper::spo2Text(101) << "--%";
}

void TestSlmReportHelper::durationAndSpo2Texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestSlmReportHelper::threeGroupsHundredSecondsApart()
{
    const PaintRecord page = paintNight(Night(120, 95, 60).data());
    QCOMPARE(page.polylines.size(), 2);
    const QPolygonF spo2 = page.polylines[0].points;
    QCOMPARE(spo2.size(), 3);
    for (int g = 0; g < 3; ++g) {
        QVERIFY(qAbs(spo2[g].x() - (kPlotLeft + g * kGroupStep)) < 1e-3);
        QVERIFY(qAbs(spo2[g].y() - spo2Y(95)) < 1e-3);
    }
    const QPolygonF pr = page.polylines[1].points;
    QCOMPARE(pr.size(), 3);
    // The pulse axis runs from 30 to 240, so a pulse of 60 lies 304 * 30 / 210 ≈ 43.4 pixels above
    // the bottom.
    QVERIFY(qAbs(pr[0].y() - (kPrBottom - 304.0 * (60 - 30) / 210)) < 1e-3);
}

void TestSlmReportHelper::pulseTrendFollowsTheLowestSpo2AndItsRange()
{
    // Group 0's lowest SpO2 is 88 at sample 10, whose pulse of 250 is drawn at the top. Group 1's
    // lowest is 95 at sample 50 with pulse 60, which is 30 above the axis start. Group 2's lowest
    // is 90 at sample 120 with pulse 75, which is 45 above.
    Night night(150, 95, 60);
    night.set(10, 88, 250); // above the pulse chart: its top edge
    night.set(60, 120, 20); // SpO2 above 100 is drawn at the top, pulse below 30 at the bottom
    night.set(70, 99, 90);
    night.set(120, 90, 75);
    const PaintRecord page = paintNight(night.data());
    const QPolygonF spo2 = page.polylines[0].points;
    const QPolygonF pr = page.polylines[1].points;
    QCOMPARE(spo2[0].y(), spo2Y(88));
    QCOMPARE(pr[0].y(), kPrTop);
    QCOMPARE(spo2[1].y(), spo2Y(95)); // 60 and 70 are not the group's lowest
    QCOMPARE(pr[1].y(), kPrBottom - 304.0 * 30 / 210);
    QCOMPARE(pr[2].y(), kPrBottom - 304.0 * 45 / 210);
}

void TestSlmReportHelper::invalidGroupLeavesAGap()
{
    Night night(200);
    for (int i = 100; i < 150; ++i)
        night.set(i, 255, 255);
    const PaintRecord page = paintNight(night.data());
    // Per chart: groups 0 and 1 as a line, then a gap, then group 3 alone.
    QCOMPARE(page.polylines.size(), 2);
    QCOMPARE(page.polylines[0].points.size(), 2);
    // The lone group 3 is drawn as a single point on each chart.
    QCOMPARE(page.points.size(), 2);
    QVERIFY(qAbs(page.points[0].x() - (kPlotLeft + 3 * kGroupStep)) < 1e-3);
}

void TestSlmReportHelper::clockAxisStartsAtTheNextFullHour_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<qreal>("firstTickHours");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // From 22:35:10 the next full hour is 24 min 50 s away, 1490 s, and ten hourly ticks from
    // 23:00 reach 08:00.
    QTest::newRow("22:35:10") << 22 << 35 << 10 << (24 * 60 + 50) / 3600.0 << "23:00" << "08:00";
    // A start exactly on the hour puts the first tick a whole hour later, not at the start.
    QTest::newRow("on the hour") << 23 << 0 << 0 << 1.0 << "00:00" << "09:00";
    QTest::newRow("just before midnight") << 23 << 59 << 59 << 1 / 3600.0 << "00:00" << "09:00";
}

void TestSlmReportHelper::clockAxisStartsAtTheNextFullHour()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(qreal, firstTickHours);
    QFETCH(QString, first);
    QFETCH(QString, last);
    Night night(10);
    night.record.dt = dateTime(2024, 3, 6, hour, minute, second);
    const PaintRecord page = paintNight(night.data());

    // Ten ticks per chart, an hour (67.2 pixels) apart.
    QVector<qreal> ticks;
    // Hour ticks are told apart from other lines by their 1.6-pixel pen, which is 0.4 mm at this
    // scale.
    for (const auto& l : page.lines) {
        if (qAbs(l.pen.widthF() - 1.6) < 1e-6)
            ticks << l.line.x1();
    }
    QCOMPARE(ticks.size(), 20);
    QVERIFY(qAbs(ticks[0] - (kPlotLeft + firstTickHours * 67.2)) < 1e-6);
    QVERIFY(qAbs(ticks[9] - ticks[0] - 9 * 67.2) < 1e-6);

    const auto labels = page.textsEqual(first);
    QCOMPARE(labels.size(), 2);
    // The label's centre, its left edge plus half its width, must sit within half a pixel of the
    // first tick.
    const qreal centre = labels[0].pos.x() + QFontMetricsF(labels[0].font).horizontalAdvance(first) / 2;
    QVERIFY(qAbs(centre - ticks[0]) < 0.5);
    QCOMPARE(page.textsEqual(last).size(), 2);
}

void TestSlmReportHelper::blockShowsTheNight()
{
    Night night(10);
    // Eight hours from 22:35:10 end at 06:35:10 the next day.
    night.record.totalTime = 8 * 3600;
    night.record.lowOxiCount = 12;
    night.record.lowOxiTime = 95;
    // An average of 66 lies outside 67 to 100, so it shows as --%.
    night.record.averageOxi = 66;
    night.record.lowestOxi = 86;
    const PaintRecord page = paintNight(night.data());
    QCOMPARE(page.textAfter("Date/Time: "), QString("2024/03/06 22:35:10 ~ 2024/03/07 06:35:10"));
    QCOMPARE(page.textAfter("Total Duration: "), QString("8hour0minute0second"));
    QCOMPARE(page.textAfter("<90% Statistics: "), QString("12 drops, Total time : 1minute35second"));
    QCOMPARE(page.textAfter("Average: "), QString("--%"));
    QCOMPARE(page.textAfter("Lowest: "), QString("86%"));
    QCOMPARE(page.textAfter("Measuring Mode: "), QString("Sleep Monitor"));
    QCOMPARE(page.textAfter("Name:"), QString("Test Patient"));
    QVERIFY(page.hasText("SPO2(%)"));
    QVERIFY(page.hasText("PR(/min)"));
    QVERIFY(page.hasText("100%"));
    QVERIFY(page.hasText("65%"));
    QVERIFY(page.hasText("240"));
    QVERIFY(page.hasText("30"));
    // The right column starts 95 mm before the block's inner right edge.
    QCOMPARE(page.textsEqual("Lowest: ").value(0).pos.x(), 762.0 - 380.0);
}

void TestSlmReportHelper::versionLineOnlyForTheOrb()
{
    const Night night(10);
    QVERIFY(paintNight(night.data(19)).hasText(BasePaintHelper::versionText()));
    QVERIFY(!paintNight(night.data(51)).hasText(BasePaintHelper::versionText()));
}

void TestSlmReportHelper::nightLongerThanTenHoursStaysInItsChart()
{
    // 12 * 1800 samples of 2 seconds make 12 hours, two more than the chart spans.
    const Night night(12 * 1800, 80, 60);
    SlmReportHelper helper;
    helper.setScale(kScale);
    QVERIFY(helper.setData(night.data()));
    // Painted into a real image so the pixels themselves can be checked.
    QImage image(kPage.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    helper.setPainter(&painter);
    helper.paintPage(kPage, 0);
    painter.end();
    const int y = int(spo2Y(80));
    // The SpO2 line at 80 must be dark inside the plot. On the same row, every pixel from x = 775
    // to the page edge, right of the plot's end at 770, must stay white.
    QVERIFY(qGray(image.pixel(700, y)) < 128);
    for (int x = 775; x < 840; ++x)
        QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
}

void TestSlmReportHelper::noRecordNoPage()
{
    Night night(10);
    SlmReportData data = night.data();
    // Without a record, setData() fails, no page is counted and painting draws no text.
    data.record = nullptr;
    SlmReportHelper helper;
    QVERIFY(!helper.setData(data));
    QCOMPARE(helper.pageCount(), 0);
    QVERIFY(paintNight(data).texts.isEmpty());
}

HALVIEN_TEST_MAIN(TestSlmReportHelper)
#include "tst_slmreporthelper.moc"
