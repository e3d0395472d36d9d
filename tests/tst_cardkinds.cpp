/*
 * Checks what the list controller and main window need from each of nine card widgets. The
 * data-driven test builds each card through a factory, then checks its type bit, which interfaces
 * it implements, its buttons and its time labels. The second test gives every card a record and
 * flips both unit settings. It then calls onConfigChanged() only on cards implementing
 * IOnConfigChanged, the way the main window does, and requires that exactly five label texts
 * change.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "cards/dailywidget.h"
#include "cards/ecgwidget.h"
#include "cards/ionconfigchanged.h"
#include "cards/nibpwidget.h"
#include "cards/oxiwidget.h"
#include "cards/pedowidget.h"
#include "cards/pelindrawidget.h"
#include "cards/reviewinterface.h"
#include "cards/slmwidget.h"
#include "cards/spotwidget.h"
#include "cards/tempwidget.h"

#include <QPushButton>

#include <functional>
#include <memory>

using namespace cardtest;

// What the list controller and the main window rely on for each card class.
class TestCardKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void kinds_data();
    void kinds();
    void unitChangeRedrawsOnlyUnitLabels();
};

using Factory = std::function<QWidget*()>;
// The metatype declaration lets a std::function be used as a QTest data column.
Q_DECLARE_METATYPE(Factory)

void TestCardKinds::initTestCase()
{
    // Creates the database singleton before any card is built.
    QVERIFY(DbOperator::instance());
}

// Restores the default unit settings that the second test turns off, so a failure there cannot
// affect later tests.
void TestCardKinds::cleanup()
{
    AppConfig::instance()->setTemp(true);
    AppConfig::instance()->setDistance(true);
}

void TestCardKinds::kinds_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("review");
    QTest::addColumn<bool>("units");
    QTest::addColumn<bool>("reviewButton");

    // Each card's type is a single bit, from 1 up to 256.
    QTest::newRow("ECG") << Factory([] { return new EcgWidget; }) << 1 << true << false << true;
    QTest::newRow("oximeter") << Factory([] { return new OxiWidget; }) << 2 << false << false << false;
    QTest::newRow("thermometer") << Factory([] { return new TempWidget; }) << 4 << false << true << false;
    QTest::newRow("pedometer") << Factory([] { return new PedoWidget; }) << 8 << false << true << false;
    QTest::newRow("daily") << Factory([] { return new DailyWidget; }) << 16 << true << false << true;
    QTest::newRow("spot") << Factory([] { return new SpotWidget; }) << 32 << true << true << true;
    QTest::newRow("sleep") << Factory([] { return new SlmWidget; }) << 64 << false << false << true;
    QTest::newRow("Pelindra") << Factory([] { return new PelindraWidget; }) << 128 << true << false << true;
    QTest::newRow("blood pressure") << Factory([] { return new NibpWidget; }) << 256 << false << false << false;
}

void TestCardKinds::kinds()
{
    QFETCH(Factory, make);
    QFETCH(bool, review);
    QFETCH(bool, units);
    QFETCH(bool, reviewButton);
    std::unique_ptr<QWidget> card(make());
    auto* base = dynamic_cast<CheckItemBase*>(card.get());
    QVERIFY(base);
    QTEST(base->type(), "type");
    // A freshly built card has no record, so it must not offer review.
    QVERIFY(!base->canReview());
    QCOMPARE(implements<ReviewInterface>(card.get()), review);
    QCOMPARE(implements<IOnConfigChanged>(card.get()), units);
    QVERIFY(card->findChild<QPushButton*>(QStringLiteral("btnDelete")));
    QVERIFY(card->findChild<QPushButton*>(QStringLiteral("btnSpace")));
    QCOMPARE(card->findChild<QPushButton*>(QStringLiteral("btnReview")) != nullptr, reviewButton);
    QVERIFY(label(card.get(), "labelTimeIcon"));
    QVERIFY(label(card.get(), "labelTime"));
}

void TestCardKinds::unitChangeRedrawsOnlyUnitLabels()
{
    const QString sn = freshSerial("UNITS");
    auto ecg = record<EcgRecord>();
    auto oxi = record<OxiRecord>();
    oxi.spo2 = 97;
    auto temp = record<TempRecord>();
    // The expected strings below fix the scales used here. 365 shows as 97.7℉ (36.5 °C), 370 as
    // 98.6℉, and a Distance of 161 as 1.00mi (1.61 km). A Fat of 2835 shows as 1.00oz (28.35 g)
    // and an AvgSpeed of 161 as 10.0mi/h (16.1 km/h).
    temp.temp = 365;
    auto pedo = record<PedoRecord>();
    pedo.Distance = 161;
    pedo.Fat = 2835;
    pedo.AvgSpeed = 161;
    auto daily = record<DailyCheckRecord>();
    auto spot = record<SpotCheckRecord>();
    spot.checkFunc = 7;
    spot.temp = 370;
    auto slm = record<SlmRecord>();
    auto pelindra = record<PelindraRecord>();
    auto nibp = record<NibpRecord>();

    // cards is declared after the records, so the widgets are destroyed before the records they
    // point to.
    std::vector<std::unique_ptr<QWidget>> cards;
    const auto add = [&](QWidget* w, void* rec) {
        dynamic_cast<CheckItemBase*>(w)->setRecord(sn, rec);
        cards.emplace_back(w);
    };
    add(new EcgWidget, &ecg);
    add(new OxiWidget, &oxi);
    add(new TempWidget, &temp);
    add(new PedoWidget, &pedo);
    add(new DailyWidget, &daily);
    add(new SpotWidget, &spot);
    add(new SlmWidget, &slm);
    add(new PelindraWidget, &pelindra);
    add(new NibpWidget, &nibp);

    // Each entry is "Class/objectName=text". findChildren returns the same order each time, so
    // entries can be compared by position.
    const auto snapshot = [&]() {
        QStringList texts;
        for (const auto& c : cards) {
            for (QLabel* l : c->findChildren<QLabel*>())
                texts << QStringLiteral("%1/%2=%3").arg(QString::fromLatin1(c->metaObject()->className()),
                                                         l->objectName(), l->text());
        }
        return texts;
    };
    const QStringList before = snapshot();

    // What the main window does when the units change.
    AppConfig::instance()->setTemp(false);
    AppConfig::instance()->setDistance(false);
    for (const auto& c : cards) {
        if (auto* i = dynamic_cast<IOnConfigChanged*>(c.get()))
            i->onConfigChanged();
    }
    const QStringList after = snapshot();
    // Equal sizes show that no label was added or removed by the redraw.
    QCOMPARE(after.size(), before.size());
    QStringList changed;
    for (int i = 0; i < before.size(); ++i) {
        if (before[i] != after[i])
            changed << after[i];
    }
    // Sorting makes the comparison independent of the order in which the cards were added.
    changed.sort();
    // Every other label must keep its text, including those on cards without IOnConfigChanged and
    // the non-unit labels on the cards listed here.
    QCOMPARE(changed, QStringList({
                          "PedoWidget/labelDistance=Distance : 1.00mi",
                          "PedoWidget/labelFat=Fat : 1.00oz",
                          "PedoWidget/labelSpeed=Speed : 10.0mi/h",
                          "SpotWidget/labelTemp=Temperature : 98.6℉",
                          "TempWidget/labelTemp=Body temperature : 97.7℉",
                      }));
}

HALVIEN_TEST_MAIN(TestCardKinds)
#include "tst_cardkinds.moc"
