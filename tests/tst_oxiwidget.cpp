/*
 * Checks OxiWidget's type value and capabilities, the SpO2 and pulse labels it builds from an
 * OxiRecord, its time line, and which labels its layout hides. Records come from the shared
 * cardtest helper. Each case sets the fields under test and reads the labels back by object name.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "cards/ionconfigchanged.h"
#include "cards/oxiwidget.h"
#include "cards/reviewinterface.h"

#include <QGridLayout>

using namespace cardtest;

class TestOxiWidget : public QObject
{
    Q_OBJECT

private slots:
    void kind();
    void values_data();
    void values();
    void timeLine();
    void layout();
};

void TestOxiWidget::kind()
{
    OxiWidget card;
    QCOMPARE(card.type(), 2);
    QVERIFY(!card.canReview());
    QVERIFY(!implements<ReviewInterface>(&card));
    QVERIFY(!implements<IOnConfigChanged>(&card));
}

void TestOxiWidget::values_data()
{
    QTest::addColumn<int>("spo2");
    QTest::addColumn<int>("pr");
    QTest::addColumn<QString>("oxi");
    QTest::addColumn<QString>("pulse");

    // SpO2 is shown from 58 to 100 inclusive, and 57 and 101 are dashed.
    QTest::newRow("spo2 57 below range") << 57 << 72 << "Blood Oxygen(SpO2) : --%" << "Pulse Rate(PR) : 72/min";
    QTest::newRow("spo2 58 lowest") << 58 << 72 << "Blood Oxygen(SpO2) : 58%" << "Pulse Rate(PR) : 72/min";
    QTest::newRow("spo2 100 highest") << 100 << 72 << "Blood Oxygen(SpO2) : 100%" << "Pulse Rate(PR) : 72/min";
    QTest::newRow("spo2 101") << 101 << 72 << "Blood Oxygen(SpO2) : --%" << "Pulse Rate(PR) : 72/min";
    // -1 stored in the signed byte is 0xFF, which is also dashed.
    QTest::newRow("spo2 byte 0xFF") << -1 << 72 << "Blood Oxygen(SpO2) : --%" << "Pulse Rate(PR) : 72/min";
    // Pulse is shown from 25 to 250 inclusive, and 24 and 251 are dashed. A dashed pulse still
    // leaves SpO2 shown.
    QTest::newRow("pr 24") << 97 << 24 << "Blood Oxygen(SpO2) : 97%" << "Pulse Rate(PR) : --/min";
    QTest::newRow("pr 25") << 97 << 25 << "Blood Oxygen(SpO2) : 97%" << "Pulse Rate(PR) : 25/min";
    QTest::newRow("pr 250") << 97 << 250 << "Blood Oxygen(SpO2) : 97%" << "Pulse Rate(PR) : 250/min";
    QTest::newRow("pr 251") << 97 << 251 << "Blood Oxygen(SpO2) : 97%" << "Pulse Rate(PR) : --/min";
}

void TestOxiWidget::values()
{
    QFETCH(int, spo2);
    QFETCH(int, pr);
    OxiWidget card;
    auto rec = record<OxiRecord>();
    rec.spo2 = qint8(spo2);
    // spo2 is a signed byte and PR an unsigned one, so 250 and 251 fit in PR unchanged.
    rec.PR = quint8(pr);
    // PI is set even though the layout check finds its label hidden.
    rec.PI = 25;
    card.setRecord(QStringLiteral("SN1"), &rec);
    QTEST(text(&card, "labelOxi"), "oxi");
    QTEST(text(&card, "labelPR"), "pulse");
}

void TestOxiWidget::timeLine()
{
    OxiWidget card;
    auto rec = record<OxiRecord>();
    card.setRecord(QStringLiteral("SN1"), &rec);
    QCOMPARE(text(&card, "labelTime"), QStringLiteral("2016/03/01 08:05:09"));
    QVERIFY(hasPixmap(&card, "labelTimeIcon"));
}

void TestOxiWidget::layout()
{
    OxiWidget card;
    auto rec = record<OxiRecord>();
    card.setRecord(QStringLiteral("SN1"), &rec);
    QVERIFY(hidden(&card, "labelPI"));
    QVERIFY(hidden(&card, "labelResult"));
    QVERIFY(hidden(&card, "labelOxiIcon"));
    auto* grid = card.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    QVERIFY(grid);
    // The first two columns share the extra width equally, and the third gets none of it.
    QCOMPARE(grid->columnStretch(0), 1);
    QCOMPARE(grid->columnStretch(1), 1);
    QCOMPARE(grid->columnStretch(2), 0);
}

HALVIEN_TEST_MAIN(TestOxiWidget)
#include "tst_oxiwidget.moc"
