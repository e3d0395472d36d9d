/*
 * Checks MyProgressBar's filledWidth over several ranges and edge values. Rendering must paint
 * only the bar's two static colours, with the fill ending where filledWidth says. Every case uses
 * a 200 by 20 bar.
 */
#include "testmain.h"

#include "cards/myprogressbar.h"

#include <QImage>

class TestMyProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void filledWidth_data();
    void filledWidth();
    void halfPainted();
    void noTextIsDrawn();
};

void TestMyProgressBar::filledWidth_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width"); // of a 200-pixel bar

    QTest::newRow("half") << 0 << 100 << 50 << 100;
    QTest::newRow("empty") << 0 << 100 << 0 << 0;
    QTest::newRow("full") << 0 << 100 << 100 << 200;
    // One third of 200 pixels is 66.67 and the row expects 66, so the width is truncated, not
    // rounded.
    QTest::newRow("truncated") << 0 << 3 << 1 << 66;
    // Value 100 in 50..150 is half way, giving 100 pixels, so the minimum must be taken off before
    // scaling.
    QTest::newRow("range not from zero, half") << 50 << 150 << 100 << 100;
    QTest::newRow("range not from zero, full") << 50 << 150 << 150 << 200;
    // The empty range 0..0 is expected to give 0 rather than a division by zero.
    QTest::newRow("busy bar") << 0 << 0 << 0 << 0;
    // 1000000000 times 200 does not fit in a 32-bit int, yet the row expects exactly half.
    QTest::newRow("large range") << 0 << 2000000000 << 1000000000 << 100;
}

void TestMyProgressBar::filledWidth()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, width);
    MyProgressBar bar;
    bar.resize(200, 20);
    bar.setRange(minimum, maximum);
    bar.setValue(value);
    QCOMPARE(bar.filledWidth(), width);
}

void TestMyProgressBar::halfPainted()
{
    MyProgressBar bar;
    bar.resize(200, 20);
    bar.setRange(0, 100);
    bar.setValue(50);
    QImage image(bar.size(), QImage::Format_RGB32);
    // Black is neither bar colour, so any pixel the render left untouched fails the checks.
    image.fill(Qt::black);
    bar.render(&image);
    const QRgb dark = MyProgressBar::fillColor().rgb();
    const QRgb light = MyProgressBar::trackColor().rgb();
    QCOMPARE(MyProgressBar::fillColor(), QColor(0, 160, 230));
    QCOMPARE(MyProgressBar::trackColor(), QColor(210, 225, 240));
    // On the top, middle and bottom rows, columns 0 to 99 are fill and columns 100 onward are
    // track, with no border or rounded end.
    for (int y : {0, 10, 19}) {
        QCOMPARE(image.pixel(0, y), dark);
        QCOMPARE(image.pixel(99, y), dark);
        QCOMPARE(image.pixel(100, y), light);
        QCOMPARE(image.pixel(199, y), light);
    }
}

void TestMyProgressBar::noTextIsDrawn()
{
    MyProgressBar bar;
    bar.resize(200, 20);
    bar.setRange(0, 100);
    bar.setValue(30);
    // Text is requested, yet the loop below allows no third colour, so no text and no blended edge
    // may appear.
    bar.setTextVisible(true);
    QImage image(bar.size(), QImage::Format_RGB32);
    bar.render(&image);
    // Every pixel is one of the two colours.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            QVERIFY(p == MyProgressBar::fillColor().rgb() || p == MyProgressBar::trackColor().rgb());
        }
    }
}

HALVIEN_TEST_MAIN(TestMyProgressBar)
#include "tst_myprogressbar.moc"
