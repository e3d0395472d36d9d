#include "testmain.h"

#include "report/ecganalysis.h"

#include <QVector>

namespace {

const QRect kArea(40, 30, 1214, 500);

EcgWaveHeader withRate(int hr)
{
    EcgWaveHeader h{};
    h.hr = quint16(hr);
    return h;
}

} // namespace

// The arithmetic of the ECG analysis dialog: window, rulers, labels, peak
// search and the strip's points.
class TestEcgAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void scrollRangeAndBeat_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("hr");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("beat");
        QTest::newRow("30 s at 60/min") << 7500 << 60 << 600 << 250;
        QTest::newRow("7 s") << 1750 << 75 << 25 << 200;
        QTest::newRow("exactly 6 s") << 1500 << 72 << 0 << 208;
        // Shorter than 6 s: nothing to scroll, never a negative range.
        QTest::newRow("5.9 s") << 1499 << 72 << 0 << 208;
        QTest::newRow("empty, no rate") << 0 << 0 << 0 << 0;
    }

    void scrollRangeAndBeat()
    {
        QFETCH(int, count);
        QFETCH(int, hr);
        const QVector<qint16> samples(count, 0);
        const EcgWaveHeader h = withRate(hr);
        EcgAnalysis a;
        a.setData(&h, samples.constData(), count);
        QTEST(a.scrollMaximum(), "maximum");
        QTEST(a.beatSamples(), "beat");
        a.setPosition(100000);
        QTEST(a.position(), "maximum");
        a.setPosition(-5);
        QCOMPARE(a.position(), 0);
    }

    void rulersAndLabels()
    {
        QVector<qint16> samples(7500, 0);
        samples[100] = 780; // under ruler A at 0.4 s
        samples[250] = 0;   // under ruler B at 1.0 s
        const EcgWaveHeader h = withRate(60);
        EcgAnalysis a;
        a.setData(&h, samples.constData(), samples.size());
        QCOMPARE(a.selected(), EcgAnalysis::RulerB);
        QCOMPARE(a.ruler(EcgAnalysis::RulerA).value, 780);
        QCOMPARE(a.timeDiffText(), QString(": 600 ms"));
        QCOMPARE(a.voltageDiffText(), QString(": 1.00 mV"));

        samples[2000] = -390;
        a.placeRuler(EcgAnalysis::RulerB, 8.0);
        QCOMPARE(a.timeDiffText(), QString(": 7600 ms"));
        QCOMPARE(a.voltageDiffText(), QString(": 1.50 mV"));
        // Past the last sample a ruler reads 0.
        a.placeRuler(EcgAnalysis::RulerB, 30.0);
        QCOMPARE(a.ruler(EcgAnalysis::RulerB).value, 0);
    }

    void columnsAndTimes()
    {
        const QVector<qint16> samples(7500, 0);
        EcgAnalysis a;
        a.setData(nullptr, samples.constData(), samples.size());
        a.setPosition(50); // the window shows 2 s to 9 s
        QCOMPARE(a.timeAtColumn(kArea.left(), kArea), 2.0);
        QCOMPARE(a.timeAtColumn(kArea.left() + kArea.width() / 2, kArea), 5.5);
        double column = 0;
        QVERIFY(a.columnOfTime(5.5, kArea, &column));
        QCOMPARE(column, kArea.left() + kArea.width() / 2.0);
        QVERIFY(a.columnOfTime(9.0, kArea, &column));
        QVERIFY(!a.columnOfTime(1.99, kArea, &column));
        QVERIFY(!a.columnOfTime(9.01, kArea, &column));
    }

    void peakSearch_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("rulerTime");
        QTest::addColumn<int>("peakAt");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<int>("expectedIndex");
        // At 60/min a beat is 250 samples: the search looks at 249 of them.
        QTest::newRow("last of the beat") << 7500 << 1.0 << 250 + 248 << true << 250 + 248;
        QTest::newRow("one past the beat") << 7500 << 1.0 << 250 + 249 << true << 250;
        // A beat longer than what is left stops at the last sample.
        QTest::newRow("near the end") << 7500 << 29.8 << 7499 << true << 7499;
        QTest::newRow("ruler past the end") << 7500 << 31.0 << 7499 << false << -1;
    }

    void peakSearch()
    {
        QFETCH(int, count);
        QFETCH(double, rulerTime);
        QFETCH(int, peakAt);
        QFETCH(int, expectedIndex);
        // Beyond count lies a larger value the search must never read.
        QVector<qint16> buffer(count + 300, 0);
        for (int i = count; i < buffer.size(); ++i)
            buffer[i] = 2500;
        buffer[peakAt] = 1000;
        const EcgWaveHeader h = withRate(60);
        EcgAnalysis a;
        a.setData(&h, buffer.constData(), count);
        a.placeRuler(EcgAnalysis::RulerB, rulerTime);
        QTEST(a.moveSelectedToPeak(true), "moves");
        if (expectedIndex >= 0) {
            QCOMPARE(a.ruler(EcgAnalysis::RulerB).time, expectedIndex / 250.0);
            QCOMPARE(a.ruler(EcgAnalysis::RulerB).value, int(buffer.at(expectedIndex)));
        } else {
            QCOMPARE(a.ruler(EcgAnalysis::RulerB).time, rulerTime);
        }
        // Ruler A did not move.
        QCOMPARE(a.ruler(EcgAnalysis::RulerA).time, 0.4);
    }

    void lowestAndFirstOfEqual()
    {
        QVector<qint16> samples(2500, 0);
        samples[300] = -700;
        samples[350] = -700;
        samples[320] = 900;
        const EcgWaveHeader h = withRate(60);
        EcgAnalysis a;
        a.setData(&h, samples.constData(), samples.size());
        QVERIFY(a.moveSelectedToPeak(false));
        QCOMPARE(a.ruler(EcgAnalysis::RulerB).time, 300 / 250.0);
        QCOMPARE(a.ruler(EcgAnalysis::RulerB).value, -700);
        // Without a heart rate there is no beat to search.
        const EcgWaveHeader none = withRate(0);
        a.setData(&none, samples.constData(), samples.size());
        QVERIFY(!a.moveSelectedToPeak(true));
        QCOMPARE(a.ruler(EcgAnalysis::RulerB).time, 1.0);
    }

    void wheelSteps_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("steps");
        QTest::newRow("one notch away") << 120 << 1;
        QTest::newRow("one notch back") << -120 << -1;
        QTest::newRow("half away") << 60 << 1;
        QTest::newRow("half back") << -60 << 0;
        QTest::newRow("one and a half") << 180 << 2;
        QTest::newRow("fine") << 15 << 0;
    }

    void wheelSteps()
    {
        QFETCH(int, delta);
        QTEST(EcgAnalysis::wheelSteps(delta), "steps");
    }

    // The window at the end of a 30-second recording: 24 s to 31 s, its
    // last second flat on the baseline.
    void stripAtTheEnd()
    {
        QVector<qint16> samples(7500, 400);
        samples[6000] = 3001; // beyond the draw limit: left out
        EcgAnalysis a;
        a.setData(nullptr, samples.constData(), samples.size());
        a.setPosition(600);
        QCOMPARE(a.windowStart(), 24.0);
        QCOMPARE(a.firstSample(), 6000);
        const QPolygonF points = a.stripPoints(kArea);
        QCOMPARE(points.size(), kArea.width() - 2 - 1);
        const double baseline = kArea.top() + kArea.height() * 0.5;
        const double level = baseline - 400 * (125 / 779.9732209273494);
        // Column k shows sample (int)(1750 / 1213 * k): 6 s of samples, then
        // the flat end.
        const double perColumn = 1750.0 / 1213;
        for (const QPointF& p : points) {
            const int k = int(p.x()) - 1 - kArea.left();
            const int index = int(float(perColumn) * k);
            QCOMPARE(p.y(), index < 1500 ? double(float(level)) : baseline);
        }
        QCOMPARE(points.first().x(), kArea.left() + 2.0);
    }

    // A recording shorter than the window shows what there is.
    void shortRecording()
    {
        const QVector<qint16> samples(500, -200);
        EcgAnalysis a;
        a.setData(nullptr, samples.constData(), samples.size());
        const QPolygonF points = a.stripPoints(kArea);
        const double baseline = kArea.top() + kArea.height() * 0.5;
        int low = 0;
        for (const QPointF& p : points)
            low += p.y() > baseline ? 1 : 0;
        QCOMPARE(low, int(500 / (1750.0 / 1213)) + 1);
        // Nothing at all: a flat line, no sample read.
        a.setData(nullptr, nullptr, 1000);
        QCOMPARE(a.count(), 0);
        for (const QPointF& p : a.stripPoints(kArea))
            QCOMPARE(p.y(), baseline);
    }

    void secondLabels_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("firstSecond");
        QTest::addColumn<int>("stepsToIt");
        QTest::newRow("start") << 0 << 0 << 0;
        QTest::newRow("on a second") << 50 << 2 << 0;
        QTest::newRow("between") << 60 << 3 << 15;
    }

    void secondLabels()
    {
        QFETCH(int, position);
        QFETCH(int, stepsToIt);
        const QVector<qint16> samples(7500, 0);
        EcgAnalysis a;
        a.setData(nullptr, samples.constData(), samples.size());
        a.setPosition(position);
        QTEST(a.firstLabelSecond(), "firstSecond");
        const QRectF label = a.firstSecondLabel(kArea, 12);
        const double w = kArea.width() / 175.0;
        QCOMPARE(label.center().x(), kArea.left() + stepsToIt * w);
        QCOMPARE(label.top(), kArea.bottom() + 2.0);
        QCOMPARE(EcgAnalysis::secondLabelSpacing(kArea), 25 * w);
        // The label sits on its whole-second grid line.
        QCOMPARE(EcgAnalysis::columnLevel(position + stepsToIt), 2);
    }
};

HALVIEN_TEST_MAIN(TestEcgAnalysis)
#include "tst_ecganalysis.moc"
