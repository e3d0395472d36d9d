#include "testmain.h"

#include "cards/ecgthumbnail.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Rows of an image holding at least one dark pixel in column x.
QVector<int> darkRows(const QImage& image, int x)
{
    QVector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (qGray(image.pixel(x, y)) < 128)
            rows << y;
    }
    return rows;
}

QImage paint(const QVector<qint16>& samples, QRectF area, int rows = 3, QSize size = QSize(600, 300))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    drawEcgThumbnail(p, samples.constData(), samples.size(), rows, area);
    p.end();
    return image;
}

constexpr double kUnitsPerMv = 779.9732209273494;

} // namespace

class TestEcgThumbnail : public QObject
{
    Q_OBJECT

private slots:
    void gain_data();
    void gain();
    void oneMillivoltIn600Pixels();
    void rowsSplitTheSamples();
    void invalidSamplesAreSkipped();
    void clippedToTheArea();
    void tooFewSamples();
};

void TestEcgThumbnail::gain_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("pxPerMv");

    QTest::newRow("9000 in 600") << 9000 << 600.0 << 24.0;
    QTest::newRow("7000 in 600") << 7000 << 600.0 << 24.0;
    QTest::newRow("6999 in 600") << 6999 << 600.0 << 36.0;
    QTest::newRow("14499 in 600") << 14499 << 600.0 << 24.0;
    QTest::newRow("14500 in 600") << 14500 << 600.0 << 15.0;
    QTest::newRow("21999 in 600") << 21999 << 600.0 << 15.0;
    QTest::newRow("22000 in 570") << 22000 << 570.0 << 10.0;
}

void TestEcgThumbnail::gain()
{
    QFETCH(int, count);
    QFETCH(double, width);
    QFETCH(double, pxPerMv);
    QVERIFY(qAbs(ecgThumbnailGain(count, width) - pxPerMv) < 1e-9);
}

void TestEcgThumbnail::oneMillivoltIn600Pixels()
{
    // 9000 samples of exactly +1 mV, three rows of 100 pixels in a 600-pixel
    // area: each row's trace lies 24 pixels above its baseline.
    const QVector<qint16> samples(9000, qint16(std::lround(kUnitsPerMv)));
    const QImage image = paint(samples, QRectF(0, 0, 600, 300));
    for (int x : {100, 300, 590}) {
        const QVector<int> dark = darkRows(image, x);
        QCOMPARE(dark.size(), 3);
        QVERIFY2(qAbs(dark[0] - 26) <= 1, qPrintable(QString::number(dark[0])));
        QVERIFY2(qAbs(dark[1] - 126) <= 1, qPrintable(QString::number(dark[1])));
        QVERIFY2(qAbs(dark[2] - 226) <= 1, qPrintable(QString::number(dark[2])));
    }
}

void TestEcgThumbnail::rowsSplitTheSamples()
{
    // Row 0 at 0 mV, row 1 at +1 mV, row 2 at -1 mV: each row draws its own
    // third of the strip.
    const qint16 mv = qint16(std::lround(kUnitsPerMv));
    QVector<qint16> samples;
    samples << QVector<qint16>(3000, 0) << QVector<qint16>(3000, mv) << QVector<qint16>(3000, qint16(-mv));
    const QImage image = paint(samples, QRectF(0, 0, 600, 300));
    const QVector<int> dark = darkRows(image, 300);
    QCOMPARE(dark.size(), 3);
    QVERIFY(qAbs(dark[0] - 50) <= 1);
    QVERIFY(qAbs(dark[1] - 126) <= 1);
    QVERIFY(qAbs(dark[2] - 274) <= 1);
}

void TestEcgThumbnail::invalidSamplesAreSkipped()
{
    // Markers beyond +-30000 in the middle of row 0 are left out: the line
    // joins its neighbours instead of jumping to the edge.
    QVector<qint16> samples(9000, 0);
    for (int i = 1400; i < 1600; ++i)
        samples[i] = qint16(i % 2 ? 32000 : -32000);
    const QImage image = paint(samples, QRectF(0, 0, 600, 300));
    const QVector<int> dark = darkRows(image, 100); // sample 1500 of row 0
    QVERIFY(!dark.isEmpty());
    QVERIFY(qAbs(dark.first() - 50) <= 1);
    QVERIFY(!darkRows(image, 100).contains(0));
}

void TestEcgThumbnail::clippedToTheArea()
{
    // The largest valid value would lie far above the area; it is held at
    // the area's top edge and nothing is drawn outside the area.
    const QVector<qint16> samples(9000, qint16(30000));
    const QImage image = paint(samples, QRectF(50, 40, 500, 210), 3, QSize(600, 300));
    for (int y = 0; y < 300; ++y) {
        for (int x : {10, 575}) {
            QCOMPARE(qGray(image.pixel(x, y)), 255);
        }
    }
    for (int y = 0; y < 38; ++y)
        QCOMPARE(qGray(image.pixel(300, y)), 255);
    QVERIFY(darkRows(image, 300).contains(40));
}

void TestEcgThumbnail::tooFewSamples()
{
    // Fewer samples than rows: nothing to draw, and nothing read.
    const QVector<qint16> two(2, 100);
    const QImage image = paint(two, QRectF(0, 0, 600, 300));
    QCOMPARE(darkRows(image, 300).size(), 0);
    QImage empty(10, 10, QImage::Format_RGB32);
    QPainter p(&empty);
    drawEcgThumbnail(p, nullptr, 0, 3, QRectF(0, 0, 10, 10));
}

HALVIEN_TEST_MAIN(TestEcgThumbnail)
#include "tst_ecgthumbnail.moc"
