/*
 * Checks the page geometry of ReportWidget (ECG, stacked pages) and SlmReportWidget (one sleep
 * page) at several zooms. It also checks which pages an exposed rectangle touches, the device
 * model looked up by serial, and the background and page colours of a render. At zoom z an ECG
 * page is 210z by 297z. Pages start z from the top and 300z apart, with 2z of background between
 * them, and the canvas is 210z + 1 wide.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "app/base/appconfig.h"
#include "catalogue/checkfunc.h"
#include "db/dboperator.h"
#include "report/ui/reportwidget.h"
#include "report/ui/slmreportwidget.h"

#include <QImage>

using namespace cardtest;

// The report canvases: A4 pages stacked at the zoom, and only the pages in
// the exposed area painted.
class TestReportWidget : public QObject
{
    Q_OBJECT

private:
    EcgRecord m_ecg = record<EcgRecord>();
    SlmRecord m_slm = record<SlmRecord>();
    EcgWaveHeader m_header = ecgHeader();
    // A 15000-sample recording gives two pages, so there is a gap between pages to test.
    QVector<qint16> m_samples = QVector<qint16>(15000, 0); // two pages
    UserInfo m_user;

private slots:
    void initTestCase()
    {
        QDir().mkpath(AppConfig::instance()->dataDir());
        QVERIFY(DbOperator::instance()->openDatabase());
        // Every canvas here is given the serial TAL9, so its data carries device model 50.
        QVERIFY(addDevice("TAL9", 50));
    }

    void pagesAtTheZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QRectF>("second");
        QTest::addColumn<QSize>("size");

        // At 5.0: page 0 is 5..1490, page 1 starts at 300 * 5 = 1500 and is 1485 tall. The canvas
        // height 2990 is 1500 + 1485 + 5, and its width is 1051.
        QTest::newRow("5.0") << 5.0 << QRectF(0, 1500, 1050, 1485) << QSize(1051, 2990);
        QTest::newRow("7.0") << 7.0 << QRectF(0, 2100, 1470, 2079) << QSize(1471, 4186);
        QTest::newRow("3.0") << 3.0 << QRectF(0, 900, 630, 891) << QSize(631, 1794);
    }

    void pagesAtTheZoom()
    {
        QFETCH(double, zoom);
        QFETCH(QRectF, second);
        QFETCH(QSize, size);
        ReportWidget canvas;
        canvas.setData(FUNC_ECG, &m_ecg, &m_header, m_samples.constData(), m_samples.size(), "TAL9", &m_user);
        canvas.setScale(zoom);
        QCOMPARE(canvas.pageRects().size(), 2);
        QCOMPARE(canvas.pageRects().at(0), QRectF(0, zoom, 210 * zoom, 297 * zoom));
        QCOMPARE(canvas.pageRects().at(1), second);
        QCOMPARE(canvas.size(), size);
        QCOMPARE(canvas.minimumSize(), size);
        QCOMPARE(canvas.maximumSize(), size);
    }

    void onlyExposedPagesArePainted_data()
    {
        QTest::addColumn<QRect>("exposed");
        QTest::addColumn<QVector<int>>("pages");

        // At zoom 5 page 0 spans y 5..1490 and page 1 spans 1500..2985. Rows above 5 or inside
        // 1490..1500 touch neither page, and a rectangle crossing the gap touches both.
        QTest::newRow("top margin") << QRect(0, 0, 1051, 4) << QVector<int>();
        QTest::newRow("first page") << QRect(0, 300, 1051, 400) << QVector<int>{0};
        QTest::newRow("gap between pages") << QRect(0, 1491, 1051, 8) << QVector<int>();
        QTest::newRow("across the gap") << QRect(0, 1480, 1051, 40) << QVector<int>{0, 1};
        QTest::newRow("second page corner") << QRect(1000, 2900, 20, 20) << QVector<int>{1};
        QTest::newRow("whole canvas") << QRect(0, 0, 1051, 2990) << QVector<int>{0, 1};
    }

    void onlyExposedPagesArePainted()
    {
        QFETCH(QRect, exposed);
        QFETCH(QVector<int>, pages);
        ReportWidget canvas;
        canvas.setData(FUNC_ECG, &m_ecg, &m_header, m_samples.constData(), m_samples.size(), "TAL9", &m_user);
        canvas.setScale(5.0);
        QCOMPARE(canvas.exposedPages(exposed), pages);
    }

    void canvasLooksUpDeviceAndUnit()
    {
        // With temperature set to false the data is not in Celsius. An unknown serial gives model
        // 0. The setting is restored at the end for later tests.
        AppConfig::instance()->setTemp(false);
        ReportWidget canvas;
        canvas.setData(FUNC_ECG, &m_ecg, &m_header, m_samples.constData(), m_samples.size(), "TAL9", &m_user);
        QCOMPARE(canvas.helper()->data().deviceModel, 50);
        QVERIFY(!canvas.helper()->data().celsius);
        canvas.setData(FUNC_ECG, &m_ecg, &m_header, m_samples.constData(), m_samples.size(), "NOSUCH", &m_user);
        QCOMPARE(canvas.helper()->data().deviceModel, 0);
        AppConfig::instance()->setTemp(true);
    }

    void canvasPaintsPagesOnItsBackground()
    {
        ReportWidget canvas;
        canvas.setData(FUNC_ECG, &m_ecg, &m_header, m_samples.constData(), m_samples.size(), "TAL9", &m_user);
        canvas.setScale(3.0);
        QImage image(canvas.size(), QImage::Format_RGB32);
        // Black fill first, so any pixel the canvas leaves unpainted would show.
        image.fill(Qt::black);
        canvas.render(&image);
        const QRgb background = qRgb(238, 243, 250);
        QCOMPARE(image.pixel(100, 1), background);
        // At 3.0 page 0 covers y 3..893 and page 1 starts at 900, so rows 1 and 894 are
        // background.
        QCOMPARE(image.pixel(100, 894), background); // between the pages
        QCOMPARE(image.pixel(10, 10), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(10, 910), qRgb(255, 255, 255));
    }

    void sleepCanvas()
    {
        SlmReportWidget canvas;
        QByteArray trend(200, char(95));
        canvas.setData(&m_slm, reinterpret_cast<const quint8*>(trend.constData()), 100, &m_user, "TAL9");
        QCOMPARE(canvas.helper()->data().deviceModel, 50);
        canvas.setScale(5.0);
        // A sleep page also starts z from the top, but the canvas is only 210z wide and its height
        // is 5 + 1485 + 5 = 1495.
        QCOMPARE(canvas.pageRect(), QRectF(0, 5, 1050, 1485));
        QCOMPARE(canvas.size(), QSize(1050, 1495));
        QImage image(canvas.size(), QImage::Format_RGB32);
        canvas.render(&image);
        QCOMPARE(image.pixel(100, 2), qRgb(238, 243, 250));
        QCOMPARE(image.pixel(10, 10), qRgb(255, 255, 255));
    }
};

HALVIEN_TEST_MAIN(TestReportWidget)
#include "tst_reportwidget.moc"
