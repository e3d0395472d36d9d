/*
 * Exercises SlmWidget, the card for one sleep-monitor record. Each slot builds a card, fills an
 * SlmRecord from the shared record<SlmRecord>() template and passes it to setRecord under a serial
 * number. It then reads back label texts, label visibility or the trend bytes. The trend slots
 * first write a "sleepmonitor" wave file for that serial, so every slot needs a serial that no
 * other slot has used, which sn() supplies.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "cards/ionconfigchanged.h"
#include "cards/reviewinterface.h"
#include "cards/slmwidget.h"

using namespace cardtest;

class TestSlmWidget : public QObject
{
    Q_OBJECT

private slots:
    void kind();
    void durations_data();
    void durations();
    void statistics();
    void percentages_data();
    void percentages();
    void resultIsHidden();
    void trend_data();
    void trend();
    void missingTrend();
    void trendIsReadOnce();
    void trendReadAfterEarlierFailure();

private:
    static QString sn();
    int m_serial = 0;
};

// Hands out SLM1, SLM2 and so on from a function-local counter shared by every slot, so no two
// records ever point at the same wave file path.
QString TestSlmWidget::sn()
{
    static int n = 0;
    return QStringLiteral("SLM%1").arg(++n);
}

void TestSlmWidget::kind()
{
    SlmWidget card;
    // The type code and the absence of both interfaces set this card apart from SpotWidget, which
    // has type 32 and implements both.
    QCOMPARE(card.type(), 64);
    QVERIFY(!implements<ReviewInterface>(&card));
    QVERIFY(!implements<IOnConfigChanged>(&card));
}

// Times are in seconds, and hours appear only from 3600 up: 3599 gives 59minute59second and 3600
// gives 1hour0minute0second. The night row traces as 27125 = 7·3600 + 32·60 + 5, and its
// low-oxygen time as 3725 = 3600 + 2·60 + 5.
void TestSlmWidget::durations_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("low");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("stati");

    QTest::newRow("3599") << 3599 << 0 << "Total Duration : 59minute59second"
                          << "<90% Statistics : 0 drops, Total time : 0minute0second";
    QTest::newRow("3600") << 3600 << 95 << "Total Duration : 1hour0minute0second"
                          << "<90% Statistics : 0 drops, Total time : 1minute35second";
    QTest::newRow("night") << 27125 << 3725 << "Total Duration : 7hour32minute5second"
                           << "<90% Statistics : 0 drops, Total time : 1hour2minute5second";
    QTest::newRow("zero") << 0 << 0 << "Total Duration : 0minute0second"
                          << "<90% Statistics : 0 drops, Total time : 0minute0second";
}

void TestSlmWidget::durations()
{
    QFETCH(int, total);
    QFETCH(int, low);
    SlmWidget card;
    auto rec = record<SlmRecord>();
    rec.totalTime = quint32(total);
    rec.lowOxiTime = quint16(low);
    card.setRecord(sn(), &rec);
    QTEST(text(&card, "labelDuration"), "duration");
    QTEST(text(&card, "labelStati"), "stati");
    // The time label does not depend on the durations set above, so every row expects the same
    // text.
    QCOMPARE(text(&card, "labelTime"), QStringLiteral("2016/03/01 08:05:09"));
}

void TestSlmWidget::statistics()
{
    SlmWidget card;
    auto rec = record<SlmRecord>();
    rec.lowOxiCount = 12;
    rec.lowOxiTime = 95;
    card.setRecord(sn(), &rec);
    // The drop count and the low-oxygen time share one label; 95 seconds shows as 1minute35second.
    QCOMPARE(text(&card, "labelStati"), QStringLiteral("<90% Statistics : 12 drops, Total time : 1minute35second"));
}

// Only 67 to 100 are shown as numbers; 66 below and 101 above become "--". Each column is judged
// on its own, as the 100/101 row shows.
void TestSlmWidget::percentages_data()
{
    QTest::addColumn<int>("average");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<QString>("averageText");
    QTest::addColumn<QString>("lowestText");
    QTest::newRow("66/66") << 66 << 66 << "Average : --%" << "Lowest : --%";
    QTest::newRow("67/67") << 67 << 67 << "Average : 67%" << "Lowest : 67%";
    QTest::newRow("100/101") << 100 << 101 << "Average : 100%" << "Lowest : --%";
    QTest::newRow("96/88") << 96 << 88 << "Average : 96%" << "Lowest : 88%";
}

void TestSlmWidget::percentages()
{
    QFETCH(int, average);
    QFETCH(int, lowest);
    SlmWidget card;
    auto rec = record<SlmRecord>();
    rec.averageOxi = quint8(average);
    rec.lowestOxi = quint8(lowest);
    card.setRecord(sn(), &rec);
    QTEST(text(&card, "labelAverage"), "averageText");
    QTEST(text(&card, "labelLowest"), "lowestText");
}

void TestSlmWidget::resultIsHidden()
{
    SlmWidget card;
    auto rec = record<SlmRecord>();
    // The result label and its icon stay hidden even when smile is set.
    rec.smile = 1;
    card.setRecord(sn(), &rec);
    QVERIFY(hidden(&card, "labelResult"));
    QVERIFY(hidden(&card, "labelSlmIcon"));
}

// Each trend entry is two bytes, and the count is the smaller of totalTime/2 and fileBytes/2 in
// integer division. For example, 100 s over 20 bytes gives 10, 61 s over 200 bytes gives 30, 21
// bytes give 10, and a single byte gives none.
void TestSlmWidget::trend_data()
{
    QTest::addColumn<int>("totalTime");
    QTest::addColumn<int>("fileBytes");
    QTest::addColumn<int>("entries");

    QTest::newRow("file shorter than the record") << 100 << 20 << 10;
    QTest::newRow("file longer than the record") << 40 << 200 << 20;
    QTest::newRow("exact") << 60 << 60 << 30;
    QTest::newRow("odd total time") << 61 << 200 << 30;
    QTest::newRow("odd file size") << 100 << 21 << 10;
    QTest::newRow("one byte") << 100 << 1 << 0;
    QTest::newRow("empty file") << 100 << 0 << 0;
    QTest::newRow("zero duration") << 0 << 50 << 0;
}

void TestSlmWidget::trend()
{
    QFETCH(int, totalTime);
    QFETCH(int, fileBytes);
    QFETCH(int, entries);
    const QString serial = sn();
    QByteArray bytes;
    // Neighbouring pairs differ, so a trend read from a wrong offset would not match
    // bytes.left(entries * 2).
    for (int i = 0; i < fileBytes; ++i)
        bytes.append(char(i % 2 == 0 ? 90 + (i / 2) % 10 : 60 + (i / 2) % 50));
    QVERIFY(writeFile(waveFile(serial, QStringLiteral("sleepmonitor")), bytes));

    SlmWidget card;
    auto rec = record<SlmRecord>();
    rec.totalTime = quint32(totalTime);
    card.setRecord(serial, &rec);
    // canReview holds whenever the file exists, even when it yields no entries, as with the empty
    // file and the zero duration.
    QVERIFY(card.canReview());
    QCOMPARE(card.trendCount(), entries);
    if (entries > 0) {
        // trend() points at entries * 2 raw bytes, which must equal the leading bytes of the file.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(card.trend()), entries * 2), bytes.left(entries * 2));
    }
}

void TestSlmWidget::missingTrend()
{
    SlmWidget card;
    auto rec = record<SlmRecord>();
    rec.totalTime = 3600;
    rec.averageOxi = 95;
    card.setRecord(sn(), &rec);
    // Without a wave file the card cannot be reviewed and has no trend, yet the record's own
    // values are still shown.
    QVERIFY(!card.canReview());
    QCOMPARE(card.trendCount(), 0);
    QCOMPARE(text(&card, "labelAverage"), QStringLiteral("Average : 95%"));
}

void TestSlmWidget::trendIsReadOnce()
{
    const QString serial = sn();
    const QString path = waveFile(serial, QStringLiteral("sleepmonitor"));
    QVERIFY(writeFile(path, QByteArray(10, char(95))));
    SlmWidget card;
    auto rec = record<SlmRecord>();
    rec.totalTime = 100;
    card.setRecord(serial, &rec);
    QCOMPARE(card.trendCount(), 5);

    // The file is replaced with 40 bytes of another value. After updateUser the card still reports
    // the first read (5 entries, first byte 95), so a trend, once loaded, is kept.
    QVERIFY(writeFile(path, QByteArray(40, char(80))));
    card.updateUser();
    QCOMPARE(card.trendCount(), 5);
    QCOMPARE(int(card.trend()[0]), 95);
}

void TestSlmWidget::trendReadAfterEarlierFailure()
{
    const QString serial = sn();
    SlmWidget card;
    auto rec = record<SlmRecord>();
    rec.totalTime = 100;
    card.setRecord(serial, &rec);
    // A failed first read is not remembered: once the file appears, updateUser loads it, and its
    // 10 bytes give 5 entries.
    QVERIFY(!card.canReview());
    QVERIFY(writeFile(waveFile(serial, QStringLiteral("sleepmonitor")), QByteArray(10, char(95))));
    card.updateUser();
    QVERIFY(card.canReview());
    QCOMPARE(card.trendCount(), 5);
}

HALVIEN_TEST_MAIN(TestSlmWidget)
#include "tst_slmwidget.moc"
