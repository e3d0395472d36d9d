#include "testmain.h"

#include "report/ui/ecganalysedlg.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QRect kArea = EcgAnalyseDlg::kWaveArea;

// A recording with a tall beat every second at 0.3 s past the second.
QVector<qint16> beats(int seconds)
{
    QVector<qint16> s(seconds * 250, 0);
    for (int i = 75; i < s.size(); i += 250)
        s[i] = 1500;
    return s;
}

EcgWaveHeader withRate(int hr)
{
    EcgWaveHeader h{};
    h.hr = quint16(hr);
    return h;
}

QString text(const EcgAnalyseDlg& d, const char* name)
{
    return d.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

bool visible(const EcgAnalyseDlg& d, const char* name)
{
    return d.findChild<QWidget*>(QString::fromLatin1(name))->isVisible();
}

QImage paint(EcgAnalyseDlg& d)
{
    QImage image(d.size(), QImage::Format_RGB32);
    image.fill(Qt::gray);
    d.render(&image);
    return image;
}

// Columns of the wave area holding a pixel of the colour.
QVector<int> columnsWith(const QImage& image, QRgb colour)
{
    QVector<int> columns;
    for (int x = kArea.left(); x <= kArea.right(); ++x) {
        int n = 0;
        for (int y = kArea.top(); y <= kArea.bottom(); ++y)
            n += image.pixel(x, y) == colour ? 1 : 0;
        // A vertical ruler fills most of the height.
        if (n > kArea.height() / 2)
            columns << x;
    }
    return columns;
}

void wheel(EcgAnalyseDlg& d, int delta)
{
    const QPointF at = kArea.center();
    QWheelEvent e(at, d.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&d, &e);
}

int columnOf(double seconds, int position = 0)
{
    return int(kArea.left() + kArea.width() * (seconds - position / 25.0) / 7);
}

} // namespace

// The ECG analysis dialog: what it shows, and the mouse, the wheel and the
// buttons acting on its rulers and window.
class TestEcgAnalyseDlg : public QObject
{
    Q_OBJECT

private slots:
    void opening_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("hr");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("peakButtons");
        QTest::newRow("30 s") << 30 << 60 << 600 << true;
        QTest::newRow("no heart rate") << 30 << 0 << 600 << false;
        QTest::newRow("shorter than the window") << 3 << 72 << 0 << true;
    }

    void opening()
    {
        QFETCH(int, seconds);
        QFETCH(int, hr);
        QFETCH(bool, peakButtons);
        const QVector<qint16> samples = beats(seconds);
        const EcgWaveHeader h = withRate(hr);
        EcgAnalyseDlg d;
        d.setData(&h, samples.constData(), samples.size());
        d.show();
        QCOMPARE(d.size(), QSize(1255, 610));
        auto* bar = d.findChild<QScrollBar*>("scrollbar");
        QCOMPARE(bar->minimum(), 0);
        QTEST(bar->maximum(), "maximum");
        QCOMPARE(bar->value(), 0);
        QCOMPARE(visible(d, "btnMax"), peakButtons);
        QCOMPARE(visible(d, "btnMin"), peakButtons);
        QCOMPARE(text(d, "labelRuler"), QString("Hide Ruler"));
        QCOMPARE(text(d, "labelTimeDiff"), QString(": 600 ms"));
        QCOMPARE(text(d, "labelEcgDiff"), QString(": 0.00 mV"));

        // Hiding and showing the rulers keeps the peak buttons to a beat.
        d.on_btnRuler_clicked();
        QCOMPARE(text(d, "labelRuler"), QString("Show Ruler"));
        for (const char* name : {"labelTimeDiff", "labelTimeDiffIcon", "labelEcgDiff", "labelEcgDiffIcon", "btnMax",
                                 "btnMin"})
            QVERIFY2(!visible(d, name), name);
        d.on_btnRuler_clicked();
        QCOMPARE(text(d, "labelRuler"), QString("Hide Ruler"));
        QVERIFY(visible(d, "labelTimeDiff"));
        QVERIFY(visible(d, "labelEcgDiffIcon"));
        QCOMPARE(visible(d, "btnMax"), peakButtons);
    }

    void wheel_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        QTest::newRow("at the start") << 0 << 120 << 0;
        QTest::newRow("a notch back in time") << 10 << 120 << 9;
        QTest::newRow("a notch on") << 10 << -120 << 11;
        QTest::newRow("at the end") << 600 << -120 << 600;
    }

    void wheel()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        const QVector<qint16> samples = beats(30);
        EcgAnalyseDlg d;
        d.setData(nullptr, samples.constData(), samples.size());
        d.findChild<QScrollBar*>("scrollbar")->setValue(start);
        QCOMPARE(d.analysis().position(), start);
        ::wheel(d, delta);
        QTEST(d.analysis().position(), "expected");
        QTEST(d.findChild<QScrollBar*>("scrollbar")->value(), "expected");
    }

    // The rulers as painted: B green at 1.0 s, A blue at 0.4 s; gone when
    // hidden; the grid moves with the window.
    void rulersPainted()
    {
        const QVector<qint16> samples = beats(30);
        EcgAnalyseDlg d;
        d.setData(nullptr, samples.constData(), samples.size());
        const QRgb green = qRgb(0, 139, 0);
        const QRgb blue = qRgb(0, 0, 255);
        QImage image = paint(d);
        QVERIFY(columnsWith(image, green).contains(columnOf(1.0)));
        QVERIFY(columnsWith(image, blue).contains(columnOf(0.4)));
        QCOMPARE(d.handleRect(EcgAnalysis::RulerB), QRect(columnOf(1.0) - 11, kArea.top() - 24, 24, 24));

        // Scrolled 2 s on, both rulers leave the window, and their handles
        // cannot be grabbed.
        d.findChild<QScrollBar*>("scrollbar")->setValue(50);
        image = paint(d);
        QVERIFY(columnsWith(image, green).isEmpty());
        QVERIFY(d.handleRect(EcgAnalysis::RulerA).isEmpty());

        d.findChild<QScrollBar*>("scrollbar")->setValue(0);
        d.on_btnRuler_clicked();
        image = paint(d);
        QVERIFY(columnsWith(image, green).isEmpty());
        QVERIFY(columnsWith(image, blue).isEmpty());
    }

    // At the end of a 30-second recording the window shows 24 s to 31 s;
    // its last second lies flat on the baseline.
    void endOfTheRecording()
    {
        const QVector<qint16> samples = beats(30);
        EcgAnalyseDlg d;
        d.setData(nullptr, samples.constData(), samples.size());
        d.on_btnRuler_clicked();
        d.findChild<QScrollBar*>("scrollbar")->setValue(600);
        const QImage image = paint(d);
        const int baseline = kArea.top() + kArea.height() / 2;
        auto darkRows = [&](int x0, int x1) {
            QSet<int> rows;
            for (int x = x0; x <= x1; ++x) {
                for (int y = kArea.top() + 1; y < kArea.bottom(); ++y) {
                    if (qGray(image.pixel(x, y)) < 60)
                        rows.insert(y);
                }
            }
            return rows;
        };
        // The beats of the recorded seconds rise far above the baseline.
        QVERIFY(darkRows(kArea.left() + 2, columnOf(30.0, 600) - 2).size() > 100);
        const QSet<int> flat = darkRows(columnOf(30.0, 600) + 3, kArea.right() - 3);
        QVERIFY(!flat.isEmpty());
        for (int y : flat)
            QVERIFY2(qAbs(y - baseline) <= 1, qPrintable(QString::number(y)));
    }

    // A press on ruler A's handle selects A; the next click in the wave
    // area moves A, not B. Dragging moves the selected ruler along.
    void handlesAndDragging()
    {
        const QVector<qint16> samples = beats(30);
        EcgAnalyseDlg d;
        d.setData(nullptr, samples.constData(), samples.size());
        d.show();
        paint(d);
        QCOMPARE(d.analysis().selected(), EcgAnalysis::RulerB);
        const QPoint handleA = d.handleRect(EcgAnalysis::RulerA).center();
        QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, handleA);
        QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, handleA);
        QCOMPARE(d.analysis().selected(), EcgAnalysis::RulerA);
        QCOMPARE(d.analysis().ruler(EcgAnalysis::RulerA).time, 0.4);

        const int x = kArea.left() + kArea.width() / 2;
        QTest::mouseClick(&d, Qt::LeftButton, Qt::NoModifier, QPoint(x, kArea.center().y()));
        QCOMPARE(d.analysis().ruler(EcgAnalysis::RulerA).time, 3.5);
        QCOMPARE(d.analysis().ruler(EcgAnalysis::RulerB).time, 1.0);
        QCOMPARE(text(d, "labelTimeDiff"), QString(": 2500 ms"));

        // Drag: press, move, release; moves after the release do nothing.
        const int y = kArea.center().y();
        QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, QPoint(kArea.left(), y));
        QVERIFY(d.isDragging());
        QVERIFY(d.hasMouseTracking());
        QCOMPARE(d.analysis().ruler(EcgAnalysis::RulerA).time, 0.0);
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&d, &move);
        QCOMPARE(d.analysis().ruler(EcgAnalysis::RulerA).time, 3.5);
        QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, QPoint(x, 100));
        QVERIFY(!d.isDragging());
        QVERIFY(!d.hasMouseTracking());
        QMouseEvent later(QEvent::MouseMove, QPointF(kArea.left() + 10, 100), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&d, &later);
        QCOMPARE(d.analysis().ruler(EcgAnalysis::RulerA).time, 3.5);
        QCOMPARE(d.analysis().ruler(EcgAnalysis::RulerB).time, 1.0);
    }

    void peakButtons()
    {
        const QVector<qint16> samples = beats(30);
        const EcgWaveHeader h = withRate(60);
        EcgAnalyseDlg d;
        d.setData(&h, samples.constData(), samples.size());
        // B at 1.0 s: the beat at 1.3 s is the highest of the next 249.
        d.findChild<QPushButton*>("btnMax")->click();
        QCOMPARE(d.analysis().ruler(EcgAnalysis::RulerB).time, 1.3);
        QCOMPARE(text(d, "labelTimeDiff"), QString(": 900 ms"));
        QCOMPARE(text(d, "labelEcgDiff"), QString(": 1.92 mV"));
        d.findChild<QPushButton*>("btnMin")->click();
        QCOMPARE(d.analysis().ruler(EcgAnalysis::RulerB).time, 1.304);
        QCOMPARE(d.analysis().ruler(EcgAnalysis::RulerB).value, 0);
    }
};

HALVIEN_TEST_MAIN(TestEcgAnalyseDlg)
#include "tst_ecganalysedlg.moc"
