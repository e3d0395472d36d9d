/*
 * Tests for CheckItemBase, the base of the check-record cards. They cover its defaults, how
 * setRecord, setUser and updateUser store data and whether they trigger a fill, the wave-file path
 * built from type, serial and date, and the hover buttons with their signals. A widget-free
 * CountingCard subclass is used where only base logic matters: it counts update calls and exposes
 * the protected path. The oximeter and sleep cards supply real buttons, and hover is driven by
 * sending Enter and Leave events directly to them.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "cards/checkitembase.h"
#include "cards/checkitemsignal.h"
#include "cards/hoverbuttons.h"
#include "cards/oxiwidget.h"
#include "cards/slmwidget.h"

#include <QListWidgetItem>
#include "catalogue/checkfunc.h"

#include <QPushButton>
#include <QSignalSpy>

namespace {

// A card without widgets that counts its fills and shows its file path.
class CountingCard : public CheckItemBase
{
public:
    // Returning a settable field lets each row choose the type the path is built for.
    int type() const override { return m_type; }
    // Counting calls shows exactly when the base triggers a fill.
    void update() override { ++updates; }
    QString path() const { return waveFilePath(); }

    int m_type = FUNC_ECG;
    int updates = 0;
};

} // namespace

class TestCheckItemBase : public QObject
{
    Q_OBJECT

private slots:
    void baseDefaults();
    void setRecordStoresAndFills();
    void setUserCopiesEveryField();
    void updateUserRefills();
    void waveFilePath_data();
    void waveFilePath();
    void hoverShowsDeleteOnlyWhileMouseIsOver();
    void hoverReviewFollowsCanReview();
    void buttonsLook();
    void deleteAndReviewSignals();
};

// A fresh base card has type -1, cannot review, and has no record or list item. It already owns a
// signal carrier and a default user, with isDefault set and an empty name and medical id.
void TestCheckItemBase::baseDefaults()
{
    CheckItemBase base;
    QCOMPARE(base.type(), -1);
    QVERIFY(!base.canReview());
    QVERIFY(base.record() == nullptr);
    QVERIFY(base.listItem() == nullptr);
    QVERIFY(base.signalCarrier() != nullptr);
    QCOMPARE(base.user()->userid, QStringLiteral("da5bf7m7kgq0f"));
    QCOMPARE(base.user()->birthday(), QDate(2000, 1, 1));
    QCOMPARE(int(base.user()->isDefault), 1);
    QVERIFY(base.user()->name.isEmpty());
    QVERIFY(base.user()->medicalid.isEmpty());
    // The update call comes last, after every compare on the fresh card.
    base.update(); // the base fills nothing and must not fail without a record
}

void TestCheckItemBase::setRecordStoresAndFills()
{
    CountingCard card;
    auto rec = cardtest::record<EcgRecord>();
    card.setRecord(QStringLiteral("SN1"), &rec);
    // The record is kept by address, as the pointer compare shows, and setRecord triggers exactly
    // one fill.
    QCOMPARE(card.record(), static_cast<void*>(&rec));
    QCOMPARE(card.sn(), QStringLiteral("SN1"));
    QCOMPARE(card.updates, 1);

    QListWidgetItem item;
    card.setListItem(&item);
    QCOMPARE(card.listItem(), &item);
}

void TestCheckItemBase::setUserCopiesEveryField()
{
    CountingCard card;
    UserInfo u;
    u.isXUser = 1;
    u.medicalid = QStringLiteral("P-7");
    u.userid = QStringLiteral("A1P-71");
    u.name = QStringLiteral("Test Patient");
    u.remarks = QStringLiteral("note");
    u.sex = 1;
    u.height = 170;
    u.weight = 60;
    u.isDefault = 0;
    u.setBirthday(QDate(1980, 4, 5));
    card.setUser(u);
    // Changing the source after setUser shows that the card keeps its own copy of every field.
    u.name = QStringLiteral("changed afterwards");

    const UserInfo* c = card.user();
    QCOMPARE(int(c->isXUser), 1);
    QCOMPARE(c->medicalid, QStringLiteral("P-7"));
    QCOMPARE(c->userid, QStringLiteral("A1P-71"));
    QCOMPARE(c->name, QStringLiteral("Test Patient"));
    QCOMPARE(c->remarks, QStringLiteral("note"));
    QCOMPARE(c->sex, 1);
    QCOMPARE(int(c->height), 170);
    QCOMPARE(int(c->weight), 60);
    QCOMPARE(int(c->isDefault), 0);
    QCOMPARE(c->birthday(), QDate(1980, 4, 5));
    QCOMPARE(card.updates, 0); // setUser alone does not fill
}

void TestCheckItemBase::updateUserRefills()
{
    CountingCard card;
    // updateUser triggers a fill even without a record.
    card.updateUser();
    QCOMPARE(card.updates, 1);
}

void TestCheckItemBase::waveFilePath_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("expected"); // below the data directory; empty: none

    // The expected path is the data directory, then the serial, a folder per type, and the
    // record's date and time. Types without a wave file, such as 2, impossible dates, and serials
    // that are empty, are "..", or contain a slash or backslash all give no path, so a serial
    // cannot lead out of its folder.
    QTest::newRow("ecg") << 1 << "SN1" << 2016 << 3 << "/SN1/ecg/20160301080509";
    QTest::newRow("pelindra") << 128 << "SN1" << 2016 << 3 << "/SN1/pelindra/20160301080509";
    QTest::newRow("daily") << 16 << "SN1" << 2016 << 3 << "/SN1/dailycheck/20160301080509";
    QTest::newRow("spot") << 32 << "SN1" << 2016 << 3 << "/SN1/spotcheck/20160301080509";
    QTest::newRow("sleep") << 64 << "SN1" << 2016 << 3 << "/SN1/sleepmonitor/20160301080509";
    QTest::newRow("oximeter has no wave") << 2 << "SN1" << 2016 << 3 << "";
    QTest::newRow("impossible month") << 1 << "SN1" << 2016 << 13 << "";
    QTest::newRow("serial with slash") << 1 << "../x" << 2016 << 3 << "";
    QTest::newRow("serial dot-dot") << 1 << ".." << 2016 << 3 << "";
    QTest::newRow("serial with backslash") << 1 << "a\\b" << 2016 << 3 << "";
    QTest::newRow("empty serial") << 1 << "" << 2016 << 3 << "";
}

void TestCheckItemBase::waveFilePath()
{
    QFETCH(int, type);
    QFETCH(QString, sn);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, expected);

    CountingCard card;
    card.m_type = type;
    // The helper's record supplies the day and time seen in the expected names; only the year and
    // month are overwritten.
    auto rec = cardtest::record<EcgRecord>();
    rec.dt.year = qint16(year);
    rec.dt.month = qint8(month);
    card.setRecord(sn, &rec);
    if (expected.isEmpty())
        QVERIFY(card.path().isEmpty());
    else
        QCOMPARE(card.path(), AppConfig::instance()->dataDir() + expected);
}

void TestCheckItemBase::hoverShowsDeleteOnlyWhileMouseIsOver()
{
    OxiWidget card;
    auto rec = cardtest::record<OxiRecord>();
    card.setRecord(QStringLiteral("SN1"), &rec);
    auto* del = card.findChild<QPushButton*>(QStringLiteral("btnDelete"));
    QVERIFY(del);
    // The delete button starts hidden, shows on Enter and hides again on Leave.
    QVERIFY(del->isHidden());

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&card, &enter);
    QVERIFY(!del->isHidden());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    QVERIFY(del->isHidden());
}

void TestCheckItemBase::hoverReviewFollowsCanReview()
{
    // A sleep card without its trend file cannot be reviewed.
    SlmWidget card;
    auto rec = cardtest::record<SlmRecord>();
    rec.totalTime = 100;
    // No trend file exists for this serial, so on hover only delete appears and review stays
    // hidden.
    card.setRecord(QStringLiteral("HOVER1"), &rec);
    QVERIFY(!card.canReview());
    auto* review = card.findChild<QPushButton*>(QStringLiteral("btnReview"));
    auto* del = card.findChild<QPushButton*>(QStringLiteral("btnDelete"));
    QVERIFY(review && del);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&card, &enter);
    QVERIFY(!del->isHidden());
    QVERIFY(review->isHidden());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);

    // With the file in place a new card can.
    QVERIFY(cardtest::writeFile(cardtest::waveFile(QStringLiteral("HOVER2"), QStringLiteral("sleepmonitor")),
                                QByteArray(100, char(97))));
    SlmWidget loaded;
    // The file is written before this card's setRecord, so this card can review while the earlier
    // one cannot.
    loaded.setRecord(QStringLiteral("HOVER2"), &rec);
    QVERIFY(loaded.canReview());
    auto* review2 = loaded.findChild<QPushButton*>(QStringLiteral("btnReview"));
    QVERIFY(review2->isHidden());
    // The same event objects are reused, and review now follows hover like delete.
    QApplication::sendEvent(&loaded, &enter);
    QVERIFY(!review2->isHidden());
    QApplication::sendEvent(&loaded, &leave);
    QVERIFY(review2->isHidden());
}

void TestCheckItemBase::buttonsLook()
{
    SlmWidget card;
    for (const char* name : {"btnDelete", "btnReview"}) {
        auto* b = card.findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        // Both buttons are 32 by 32 with icons of the same size, and each must have an icon.
        QCOMPARE(b->size(), QSize(32, 32));
        QCOMPARE(b->iconSize(), QSize(32, 32));
        QVERIFY(!b->icon().isNull());
    }
    auto* space = card.findChild<QPushButton*>(QStringLiteral("btnSpace"));
    QVERIFY(space);
    QVERIFY(!space->isHidden()); // keeps the column's width while the others are hidden
    QVERIFY(!space->isEnabled());
}

void TestCheckItemBase::deleteAndReviewSignals()
{
    SlmWidget card;
    QSignalSpy del(card.signalCarrier(), &CheckItemSignal::deleteRecord);
    QSignalSpy review(card.signalCarrier(), &CheckItemSignal::review);
    // click() fires even on hidden buttons, so no hover is needed. Each signal carries the card
    // itself, which lets a listener tell the cards apart.
    card.findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
    card.findChild<QPushButton*>(QStringLiteral("btnReview"))->click();
    QCOMPARE(del.count(), 1);
    QCOMPARE(review.count(), 1);
    QCOMPARE(del.at(0).at(0).value<CheckItemBase*>(), static_cast<CheckItemBase*>(&card));
    QCOMPARE(review.at(0).at(0).value<CheckItemBase*>(), static_cast<CheckItemBase*>(&card));
}

// The moc output is included after this line because the Q_OBJECT test class is declared in this
// source file.
HALVIEN_TEST_MAIN(TestCheckItemBase)
#include "tst_checkitembase.moc"
