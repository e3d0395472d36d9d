/*
 * Checks NibpWidget's type value and capabilities, the pressure, pulse and result labels it builds
 * from an NibpRecord, and the patient labels it takes from a UserInfo. Each case makes a record
 * with the shared cardtest helper and sets the fields under test. It then passes the record to
 * setRecord with a serial and reads the labels back by object name.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "cards/ionconfigchanged.h"
#include "cards/nibpwidget.h"

using namespace cardtest;

class TestNibpWidget : public QObject
{
    Q_OBJECT

private slots:
    void kind();
    void values_data();
    void values();
    void patient();
};

void TestNibpWidget::kind()
{
    NibpWidget card;
    QCOMPARE(card.type(), 256);
    QVERIFY(!card.canReview());
    QVERIFY(!implements<IOnConfigChanged>(&card));
}

void TestNibpWidget::values_data()
{
    QTest::addColumn<int>("sys");
    QTest::addColumn<int>("dia");
    QTest::addColumn<int>("pr");
    QTest::addColumn<QString>("sysText");
    QTest::addColumn<QString>("diaText");
    QTest::addColumn<QString>("prText");
    QTest::addColumn<QString>("result");

    // Zero readings show dashes and give no result.
    QTest::newRow("0/0") << 0 << 0 << 0 << "SYS : --mmHg" << "DIA : --mmHg" << "PR : --/min" << "Unable to Analyze";
    QTest::newRow("normal") << 120 << 80 << 72 << "SYS : 120mmHg" << "DIA : 80mmHg" << "PR : 72/min"
                            << "Normal range blood pressure";
    // 139/89 still gives the normal result, while 150/95 gives the high one.
    QTest::newRow("139/89") << 139 << 89 << 60 << "SYS : 139mmHg" << "DIA : 89mmHg" << "PR : 60/min"
                            << "Normal range blood pressure";
    QTest::newRow("high") << 150 << 95 << 80 << "SYS : 150mmHg" << "DIA : 95mmHg" << "PR : 80/min"
                          << "High range blood pressure";
    // A negative diastolic is dashed and, like 0/0, gives no result.
    QTest::newRow("negative diastolic") << 120 << -5 << 72 << "SYS : 120mmHg" << "DIA : --mmHg" << "PR : 72/min"
                                        << "Unable to Analyze";
    // pr is a signed byte here: -56 is read back as 200, its unsigned value, and shown.
    QTest::newRow("pulse read as a byte") << 120 << 80 << -56 << "SYS : 120mmHg" << "DIA : 80mmHg"
                                          << "PR : 200/min" << "Normal range blood pressure";
    // -5 is the byte 251, which is dashed like 24. The pressure result stays normal, so the pulse
    // does not affect it in these rows.
    QTest::newRow("pulse 251 as byte") << 120 << 80 << -5 << "SYS : 120mmHg" << "DIA : 80mmHg" << "PR : --/min"
                                       << "Normal range blood pressure";
    QTest::newRow("pulse 24") << 120 << 80 << 24 << "SYS : 120mmHg" << "DIA : 80mmHg" << "PR : --/min"
                              << "Normal range blood pressure";
}

void TestNibpWidget::values()
{
    QFETCH(int, sys);
    QFETCH(int, dia);
    QFETCH(int, pr);
    NibpWidget card;
    auto rec = record<NibpRecord>();
    rec.sys = qint16(sys);
    // The values are narrowed to the record's field types, so the negative rows store the same
    // bits as the matching unsigned bytes.
    rec.dia = qint8(dia);
    rec.pr = qint8(pr);
    card.setRecord(QStringLiteral("SN1"), &rec);
    QTEST(text(&card, "labelSys"), "sysText");
    QTEST(text(&card, "labelDia"), "diaText");
    QTEST(text(&card, "labelPR"), "prText");
    QTEST(text(&card, "labelResult"), "result");
    // The time label comes from the helper's record and is the same in every row.
    QCOMPARE(text(&card, "labelTime"), QStringLiteral("2016/03/01 08:05:09"));
}

void TestNibpWidget::patient()
{
    NibpWidget card;
    UserInfo u;
    u.medicalid = QStringLiteral("P-0042");
    u.name = QStringLiteral("Test Patient");
    u.setBirthday(QDate(1980, 4, 5));
    card.setUser(u);
    auto rec = record<NibpRecord>();
    card.setRecord(QStringLiteral("SN1"), &rec);
    QCOMPARE(text(&card, "labelID"), QStringLiteral("Patient ID : P-0042"));
    QCOMPARE(text(&card, "labelName"), QStringLiteral("Name : Test Patient"));
    QCOMPARE(text(&card, "labelBirthday"), QStringLiteral("Birthday : 1980/04/05"));
    // The birthday text is still formatted even though its label stays hidden.
    QVERIFY(hidden(&card, "labelBirthday"));
    QVERIFY(hasPixmap(&card, "labelBpIcon"));
}

HALVIEN_TEST_MAIN(TestNibpWidget)
#include "tst_nibpwidget.moc"
