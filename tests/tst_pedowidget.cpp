/*
 * Checks PedoWidget's type value, the labels it builds from a PedoRecord in metric and imperial
 * units, its total-time format and its patient labels. It also checks that onConfigChanged redraws
 * the card after the unit setting changes. The unit comes from the shared AppConfig instance, so
 * cleanup sets it back to metric after every slot.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "cards/pedowidget.h"

using namespace cardtest;

class TestPedoWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void kind();
    void values_data();
    void values();
    void totalTime_data();
    void totalTime();
    void patient();
    void unitChangeRedraws();
};

// Qt Test calls this after each slot. Without it, an imperial setting left by one row or by
// unitChangeRedraws would carry over into the next slot.
void TestPedoWidget::cleanup()
{
    AppConfig::instance()->setDistance(true);
}

void TestPedoWidget::kind()
{
    PedoWidget card;
    QCOMPARE(card.type(), 8);
    QVERIFY(!card.canReview());
}

void TestPedoWidget::values_data()
{
    QTest::addColumn<bool>("metric");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("fat");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("distanceText");
    QTest::addColumn<QString>("fatText");
    QTest::addColumn<QString>("speedText");

    // Distance is in hundredths of a km and fat in hundredths of a gram, so 161 reads 1.61km and
    // 2835 reads 28.35g. Speed is in tenths, so 161 reads 16.1km/h.
    QTest::newRow("161 metric") << true << 161 << 2835 << 161 << "Distance : 1.61km" << "Fat : 28.35g"
                                << "Speed : 16.1km/h";
    // The same raw numbers converted: 1.61km reads 1.00mi, 28.35g reads 1.00oz and 16.1km/h reads
    // 10.0mi/h.
    QTest::newRow("161 imperial") << false << 161 << 2835 << 161 << "Distance : 1.00mi" << "Fat : 1.00oz"
                                  << "Speed : 10.0mi/h";
    QTest::newRow("zero metric") << true << 0 << 0 << 0 << "Distance : 0.00km" << "Fat : 0.00g" << "Speed : 0.0km/h";
    QTest::newRow("zero imperial") << false << 0 << 0 << 0 << "Distance : 0.00mi" << "Fat : 0.00oz"
                                   << "Speed : 0.0mi/h";
}

void TestPedoWidget::values()
{
    QFETCH(bool, metric);
    QFETCH(int, distance);
    QFETCH(int, fat);
    QFETCH(int, speed);
    // The unit is set before the card is built and the record is passed, so each row's unit is the
    // one in force when the card formats.
    AppConfig::instance()->setDistance(metric);
    PedoWidget card;
    auto rec = record<PedoRecord>();
    rec.Steps = 12345;
    rec.Distance = distance;
    rec.Fat = qint16(fat);
    rec.AvgSpeed = speed;
    rec.TotalCal = 12345;
    rec.time = 3725;
    card.setRecord(QStringLiteral("SN1"), &rec);
    QTEST(text(&card, "labelDistance"), "distanceText");
    QTEST(text(&card, "labelFat"), "fatText");
    QTEST(text(&card, "labelSpeed"), "speedText");
    // Steps, calories and time do not depend on the unit.
    QCOMPARE(text(&card, "labelSteps"), QStringLiteral("Steps : 12345"));
    // 12345 reads as 123.45kcal, so calories are in hundredths too.
    QCOMPARE(text(&card, "labelCalorie"), QStringLiteral("Total calorie : 123.45kcal"));
    // 3725 s is 1 h, 2 min and 5 s.
    QCOMPARE(text(&card, "labelTotalTime"), QStringLiteral("Total time : 01:02:05"));
    QCOMPARE(text(&card, "labelTime"), QStringLiteral("2016/03/01 08:05:09"));
}

void TestPedoWidget::totalTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3725") << 3725 << "Total time : 01:02:05";
    QTest::newRow("zero") << 0 << "Total time : 00:00:00";
    // 100000 s is 27 h, 46 min and 40 s, so hours run past 24 instead of wrapping into days.
    QTest::newRow("a day and more") << 100000 << "Total time : 27:46:40";
    // A negative count is shown as dashes.
    QTest::newRow("negative") << -5 << "Total time : --:--:--";
}

void TestPedoWidget::totalTime()
{
    QFETCH(int, seconds);
    PedoWidget card;
    auto rec = record<PedoRecord>();
    rec.time = seconds;
    card.setRecord(QStringLiteral("SN1"), &rec);
    QTEST(text(&card, "labelTotalTime"), "expected");
}

void TestPedoWidget::patient()
{
    PedoWidget card;
    UserInfo u;
    u.medicalid = QStringLiteral("P-7");
    u.name = QStringLiteral("Walker");
    u.sex = 1;
    card.setUser(u);
    auto rec = record<PedoRecord>();
    card.setRecord(QStringLiteral("SN1"), &rec);
    QCOMPARE(text(&card, "labelID"), QStringLiteral("patient id : P-7"));
    QCOMPARE(text(&card, "labelName"), QStringLiteral("Name : Walker"));
    // sex 1 reads as Female.
    QCOMPARE(text(&card, "labelGender"), QStringLiteral("Gender : Female"));

    u.sex = 2; // not given
    card.setUser(u);
    card.updateUser();
    // A value with no gender name leaves nothing after the colon.
    QCOMPARE(text(&card, "labelGender"), QStringLiteral("Gender : "));
}

void TestPedoWidget::unitChangeRedraws()
{
    PedoWidget card;
    auto rec = record<PedoRecord>();
    rec.Distance = 161;
    card.setRecord(QStringLiteral("SN1"), &rec);
    QCOMPARE(text(&card, "labelDistance"), QStringLiteral("Distance : 1.61km"));
    AppConfig::instance()->setDistance(false);
    // onConfigChanged reformats the record the card already holds in the new unit, without another
    // setRecord.
    card.onConfigChanged();
    QCOMPARE(text(&card, "labelDistance"), QStringLiteral("Distance : 1.00mi"));
}

HALVIEN_TEST_MAIN(TestPedoWidget)
#include "tst_pedowidget.moc"
