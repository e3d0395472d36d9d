/*
 * Checks the daily-check card, which takes a record plus an optional ECG wave file stored under a
 * serial. The tests read back label texts, pixmaps, visibility and grid position by object name
 * through the cardtest helpers. withWaveFile writes a synthetic wave under a fresh serial; with it
 * the card shows a heart rate, QRS and QT values, and without it only dashes. The device model
 * registered for a serial decides whether the QT/QTc line is shown. initTestCase stops the whole
 * run early if the database singleton cannot be made.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "cards/dailywidget.h"
#include "cards/ionconfigchanged.h"
#include "cards/reviewinterface.h"

#include <QGridLayout>
#include <QPushButton>

using namespace cardtest;

class TestDailyWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kind();
    void withWave();
    void withoutWave();
    void spo2_data();
    void spo2();
    void patientAndLayout();
    void modelWithoutQt_data();
    void modelWithoutQt();
    void miniature();

private:
    QString withWaveFile(int seconds = 15);
};

void TestDailyWidget::initTestCase()
{
    QVERIFY(DbOperator::instance());
}

// Writes a wave file for a fresh serial and returns that serial, not the path. The samples come at
// 250 per second, and the header's result field is set to the value whose texts withWave expects
// in labelECGResult.
QString TestDailyWidget::withWaveFile(int seconds)
{
    const QString sn = freshSerial("DLC");
    EcgWaveHeader h = ecgHeader(seconds);
    h.result = 0x03;
    QVector<qint16> samples(seconds * 250);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16((i % 200) < 10 ? 900 : 0);
    writeFile(waveFile(sn, QStringLiteral("dailycheck")), ecgWaveBytes(h, samples));
    return sn;
}

void TestDailyWidget::kind()
{
    DailyWidget card;
    // 16 is the same type code that the daily writer stores in tb_devCheck.
    QCOMPARE(card.type(), 16);
    // The card offers review but does not take part in configuration changes.
    QVERIFY(implements<ReviewInterface>(&card));
    QVERIFY(!implements<IOnConfigChanged>(&card));
}

void TestDailyWidget::withWave()
{
    DailyWidget card;
    auto rec = record<DailyCheckRecord>();
    rec.HR = 250; // the record's own heart rate is not what the card shows
    rec.ECGFace = 1;
    rec.SpO2 = 97;
    card.setRecord(withWaveFile(15), &rec);
    QVERIFY(card.canReview());
    // 15 seconds at 250 samples per second gives 3750 samples.
    QCOMPARE(card.sampleCount(), 3750);
    QCOMPARE(text(&card, "labelHR"), QStringLiteral("HR : 72/min"));
    QCOMPARE(text(&card, "labelQRS"), QStringLiteral("QRS : 96ms"));
    QCOMPARE(text(&card, "labelQTC"), QStringLiteral("QT/QTc: 400/420ms"));
    QCOMPARE(text(&card, "labelECGResult"), QStringLiteral("High Heart Rate,Low Heart Rate"));
    QCOMPARE(text(&card, "labelEcgTime"), QStringLiteral("15s"));
    QCOMPARE(text(&card, "labelTime"), QStringLiteral("2016/03/01 08:05:09"));
    QVERIFY(hasPixmap(&card, "labelEcgIcon"));
}

void TestDailyWidget::withoutWave()
{
    DailyWidget card;
    auto rec = record<DailyCheckRecord>();
    rec.SpO2 = 97;
    // No wave file exists under this serial, so review is off and every ECG value is a dash. SpO2
    // still comes from the record.
    card.setRecord(freshSerial("DLCNONE"), &rec);
    QVERIFY(!card.canReview());
    QCOMPARE(text(&card, "labelHR"), QStringLiteral("HR : --/min"));
    QCOMPARE(text(&card, "labelQRS"), QStringLiteral("QRS : --ms"));
    QCOMPARE(text(&card, "labelQTC"), QStringLiteral("QT/QTc: --/--ms"));
    QCOMPARE(text(&card, "labelECGResult"), QString());
    QCOMPARE(text(&card, "labelEcgTime"), QString());
    QVERIFY(!hasPixmap(&card, "labelEcgIcon"));
    QCOMPARE(text(&card, "labelOxi"), QStringLiteral("SpO2 : 97%"));

    // On hover only the delete button appears; review stays hidden because there is no wave.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&card, &enter);
    QVERIFY(card.findChild<QPushButton*>(QStringLiteral("btnReview"))->isHidden());
    QVERIFY(!card.findChild<QPushButton*>(QStringLiteral("btnDelete"))->isHidden());
}

void TestDailyWidget::spo2_data()
{
    QTest::addColumn<int>("spo2");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("face");
    // 58 and 100 are the shown bounds. 57, 101 and -1 fall outside and give a dash and no face.
    QTest::newRow("57") << 57 << "SpO2 : --%" << false;
    QTest::newRow("58") << 58 << "SpO2 : 58%" << true;
    QTest::newRow("100") << 100 << "SpO2 : 100%" << true;
    QTest::newRow("101") << 101 << "SpO2 : --%" << false;
    QTest::newRow("-1") << -1 << "SpO2 : --%" << false;
}

void TestDailyWidget::spo2()
{
    QFETCH(int, spo2);
    QFETCH(bool, face);
    DailyWidget card;
    auto rec = record<DailyCheckRecord>();
    // The value goes through qint8, so 101 and -1 keep their values here.
    rec.SpO2 = qint8(spo2);
    rec.SpO2Face = 0;
    card.setRecord(freshSerial("DLCOXI"), &rec);
    // QTEST compares the label against this row's expected column, by name.
    QTEST(text(&card, "labelOxi"), "expected");
    // The face and result of the oximetry are prepared but never shown.
    QCOMPARE(hasPixmap(&card, "labelOxiIcon"), face);
    QCOMPARE(text(&card, "labelOxiResult"), face ? QStringLiteral("Normal Blood Oxygen") : QString());
    // Both oximetry labels are filled above but must still be hidden.
    QVERIFY(hidden(&card, "labelOxiIcon"));
    QVERIFY(hidden(&card, "labelOxiResult"));
}

void TestDailyWidget::patientAndLayout()
{
    DailyWidget card;
    UserInfo u;
    u.name = QStringLiteral("Daily User");
    card.setUser(u);
    auto rec = record<DailyCheckRecord>();
    card.setRecord(freshSerial("DLCUSR"), &rec);
    QCOMPARE(text(&card, "labelName"), QStringLiteral("Name : Daily User"));
    // For this record these labels must all be hidden, and the failing name is reported.
    for (const char* name : {"labelGender", "labelBirthday", "labelPI", "labelOxiResult", "labelOxiIcon"})
        QVERIFY2(hidden(&card, name), name);
    auto* grid = card.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    int row, column, rowSpan, columnSpan;
    // The name label must sit at row 1, column 0, spanning one row and three columns.
    grid->getItemPosition(grid->indexOf(label(&card, "labelName")), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QVector<int>({row, column, rowSpan, columnSpan}), QVector<int>({1, 0, 1, 3}));
}

void TestDailyWidget::modelWithoutQt_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("qtShown");
    // Only model 19 shows QT/QTc and 50 and 51 hide it, but all three show the heart rate from the
    // same wave.
    QTest::newRow("Orb") << 19 << true;
    QTest::newRow("Tal") << 50 << false;
    QTest::newRow("Mira") << 51 << false;
}

void TestDailyWidget::modelWithoutQt()
{
    QFETCH(int, model);
    QFETCH(bool, qtShown);
    const QString sn = withWaveFile();
    QVERIFY(addDevice(sn, model));
    DailyWidget card;
    auto rec = record<DailyCheckRecord>();
    card.setRecord(sn, &rec);
    QCOMPARE(!hidden(&card, "labelQTC"), qtShown);
    QCOMPARE(text(&card, "labelHR"), QStringLiteral("HR : 72/min"));
}

void TestDailyWidget::miniature()
{
    DailyWidget card;
    auto rec = record<DailyCheckRecord>();
    card.setRecord(withWaveFile(), &rec);
    // The card is rendered at 960 by 204. The wave must appear to the right of the length label,
    // after a 5-pixel gap, and inside a 10-pixel margin.
    const QImage image = renderCard(&card, QSize(960, 204));
    QLabel* length = label(&card, "labelEcgTime");
    const int left = length->x() + length->width() + 5;
    // More than 100 dark pixels means a wave was drawn. The last 9 columns must stay blank, so
    // nothing reaches the right edge.
    QVERIFY(darkPixels(image, QRect(left, 10, 960 - 10 - left, 184)) > 100);
    QCOMPARE(darkPixels(image, QRect(951, 0, 9, 204)), 0);
}

HALVIEN_TEST_MAIN(TestDailyWidget)
#include "tst_dailywidget.moc"
