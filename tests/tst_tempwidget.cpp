/*
 * Data-driven Qt tests check how TempWidget renders a TempRecord: the temperature label for each
 * target and unit, the face icon's visibility and pixmap, and the time label. Each test sets the
 * global Celsius flag on AppConfig before building a card. unitChangeRedraws checks that
 * onConfigChanged re-renders an existing card in the new unit.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "cards/tempwidget.h"

using namespace cardtest;

class TestTempWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void kind();
    void values_data();
    void values();
    void unitChangeRedraws();
};

void TestTempWidget::cleanup()
{
    // Runs after every test function and restores Celsius, so a Fahrenheit row doesn't carry over
    // into the next test through the shared AppConfig singleton.
    AppConfig::instance()->setTemp(true);
}

void TestTempWidget::kind()
{
    TempWidget card;
    QCOMPARE(card.type(), 4);
    QVERIFY(!card.canReview());
}

void TestTempWidget::values_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("temp");
    QTest::addColumn<int>("face");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("iconShown");
    QTest::addColumn<bool>("iconDrawn");

    // Temp is in tenths of a degree: 365 shows as 36.5℃, and in Fahrenheit as 36.5 × 9/5 + 32 =
    // 97.7℉.
    QTest::newRow("body 365 C") << 0 << 365 << 0 << true << "Body temperature : 36.5℃" << true << true;
    QTest::newRow("body 365 F") << 0 << 365 << 0 << false << "Body temperature : 97.7℉" << true << true;
    QTest::newRow("body sad") << 0 << 385 << 1 << true << "Body temperature : 38.5℃" << true << true;
    // Face 7 still leaves the icon label visible, but with no pixmap drawn.
    QTest::newRow("body unknown face") << 0 << 365 << 7 << true << "Body temperature : 36.5℃" << true << false;
    QTest::newRow("object") << 1 << 365 << 0 << true << "Object temperature : 36.5℃" << false << true;
    // Target 3, like target 1, is labelled Object temperature and hides the icon.
    QTest::newRow("object, other target") << 3 << 221 << 0 << false << "Object temperature : 71.7℉" << false << true;
    QTest::newRow("zero is a value") << 0 << 0 << 0 << true << "Body temperature : 0.0℃" << true << true;
    QTest::newRow("zero in F") << 0 << 0 << 0 << false << "Body temperature : 32.0℉" << true << true;
}

void TestTempWidget::values()
{
    QFETCH(int, target);
    QFETCH(int, temp);
    QFETCH(int, face);
    QFETCH(bool, celsius);
    QFETCH(bool, iconShown);
    QFETCH(bool, iconDrawn);
    AppConfig::instance()->setTemp(celsius);
    TempWidget card;
    auto rec = record<TempRecord>();
    rec.target = qint8(target);
    rec.temp = qint16(temp);
    rec.tempFace = qint8(face);
    card.setRecord(QStringLiteral("SN1"), &rec);
    QTEST(text(&card, "labelTemp"), "expected");
    QCOMPARE(!hidden(&card, "labelTempIcon"), iconShown);
    // The pixmap is only checked when the icon is visible.
    if (iconShown)
        QCOMPARE(hasPixmap(&card, "labelTempIcon"), iconDrawn);
    QCOMPARE(text(&card, "labelTime"), QStringLiteral("2016/03/01 08:05:09"));
}

void TestTempWidget::unitChangeRedraws()
{
    TempWidget card;
    auto rec = record<TempRecord>();
    rec.temp = 370;
    card.setRecord(QStringLiteral("SN1"), &rec);
    QCOMPARE(text(&card, "labelTemp"), QStringLiteral("Body temperature : 37.0℃"));
    AppConfig::instance()->setTemp(false);
    // After the unit changes, onConfigChanged redraws the label: 37.0℃ becomes 37.0 × 9/5 + 32 =
    // 98.6℉.
    card.onConfigChanged();
    QCOMPARE(text(&card, "labelTemp"), QStringLiteral("Body temperature : 98.6℉"));
}

HALVIEN_TEST_MAIN(TestTempWidget)
#include "tst_tempwidget.moc"
