/*
 * Exercises SpotWidget, the card for a spot-check record that can hold ECG, oxygen and temperature
 * results. spot() builds a baseline record with every value in range, and each slot varies one
 * aspect before passing it to setRecord. The slots then read labels, icons, the grid layout or the
 * review button. withWaveFile writes a 30-second ECG wave under a new serial so that the card can
 * be reviewed; slots that want no wave use a fresh serial without a file. The temperature unit is
 * global AppConfig state that some slots change and cleanup restores.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "cards/ionconfigchanged.h"
#include "cards/reviewinterface.h"
#include "cards/spotwidget.h"

#include <QGridLayout>
#include <QPushButton>

using namespace cardtest;

namespace {

// In the baseline record, temp 365 shows as 36.5℃, and voice 1 marks the record as downloaded with
// its wave files, unlike ecgWithoutWave's voice 0.
SpotCheckRecord spot(int checkFunc)
{
    auto r = record<SpotCheckRecord>();
    r.checkFunc = quint16(checkFunc);
    r.HR = 66;
    r.QRS = 88;
    r.ECGResult = 0;
    r.ECGFace = 0;
    r.Oxi = 97;
    r.PR = 70;
    r.OxiFace = 0;
    r.temp = 365;
    r.tempFace = 0;
    r.voice = 1;
    return r;
}

} // namespace

class TestSpotWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void kind();
    void checkFunctions_data();
    void checkFunctions();
    void oxiLayoutWhenNotMeasured();
    void ecgWithoutWave();
    void recordValues_data();
    void recordValues();
    void temperatureZero_data();
    void temperatureZero();
    void unitChangeRewritesOnlyTheTemperature();
    void patient();

private:
    QString withWaveFile();
};

void TestSpotWidget::initTestCase()
{
    // Creates the database singleton once, before any card is built.
    QVERIFY(DbOperator::instance());
}

void TestSpotWidget::cleanup()
{
    // Sets the unit back to Celsius after each slot, because temperatureZero and the unit-change
    // slot switch it to Fahrenheit.
    AppConfig::instance()->setTemp(true);
}

QString TestSpotWidget::withWaveFile()
{
    const QString sn = freshSerial("SPC");
    EcgWaveHeader h = ecgHeader(30);
    h.hr = 99; // the card takes heart rate and QRS from the record
    h.qrs = 150;
    // The header's 30 seconds is what recordValues expects to see as "30s" in labelEcgTime.
    writeFile(waveFile(sn, QStringLiteral("spotcheck")), ecgWaveBytes(h, QVector<qint16>(7500, 100)));
    return sn;
}

void TestSpotWidget::kind()
{
    SpotWidget card;
    QCOMPARE(card.type(), 32);
    QVERIFY(implements<ReviewInterface>(&card));
    QVERIFY(implements<IOnConfigChanged>(&card));
}

// Row names give the measurements each checkFunc value enables. A field that is not enabled reads
// "not applicable" or dashes and has no face icon, and PR is shown only together with SpO2.
void TestSpotWidget::checkFunctions_data()
{
    QTest::addColumn<int>("checkFunc");
    QTest::addColumn<QString>("hr");
    QTest::addColumn<QString>("qtc");
    QTest::addColumn<QString>("ecgResult");
    QTest::addColumn<bool>("ecgFace");
    QTest::addColumn<QString>("oxi");
    QTest::addColumn<bool>("prShown");
    QTest::addColumn<QString>("temp");
    QTest::addColumn<bool>("tempFace");

    QTest::newRow("4: temperature only") << 4 << "HR : --/min" << "QT/QTc : --/--ms" << "ECG not applicable"
                                         << false << "SpO2 not applicable" << false << "Temperature : 36.5℃"
                                         << true;
    QTest::newRow("8: ECG and oxygen") << 8 << "HR : 66/min" << "QT/QTc : 400/420ms" << "Regular ECG Rhythm"
                                       << true << "SpO2 : 97%" << true << "Temperature not applicable" << false;
    QTest::newRow("1: ECG only") << 1 << "HR : 66/min" << "QT/QTc : 400/420ms" << "Regular ECG Rhythm" << true
                                 << "SpO2 not applicable" << false << "Temperature not applicable" << false;
    QTest::newRow("2: oxygen only") << 2 << "HR : --/min" << "QT/QTc : --/--ms" << "ECG not applicable" << false
                                    << "SpO2 : 97%" << true << "Temperature not applicable" << false;
    QTest::newRow("7: all three") << 7 << "HR : 66/min" << "QT/QTc : 400/420ms" << "Regular ECG Rhythm" << true
                                  << "SpO2 : 97%" << true << "Temperature : 36.5℃" << true;
    QTest::newRow("0: nothing") << 0 << "HR : --/min" << "QT/QTc : --/--ms" << "ECG not applicable" << false
                                << "SpO2 not applicable" << false << "Temperature not applicable" << false;
}

void TestSpotWidget::checkFunctions()
{
    QFETCH(int, checkFunc);
    QFETCH(bool, ecgFace);
    QFETCH(bool, prShown);
    QFETCH(bool, tempFace);
    SpotWidget card;
    auto rec = spot(checkFunc);
    card.setRecord(withWaveFile(), &rec);
    QTEST(text(&card, "labelHR"), "hr");
    QTEST(text(&card, "labelQTC"), "qtc");
    QTEST(text(&card, "labelECGResult"), "ecgResult");
    QCOMPARE(!hidden(&card, "labelEcgIcon"), ecgFace);
    QTEST(text(&card, "labelOxi"), "oxi");
    QCOMPARE(!hidden(&card, "labelPI"), prShown);
    if (prShown)
        QCOMPARE(text(&card, "labelPI"), QStringLiteral("PR : 70/min"));
    QTEST(text(&card, "labelTemp"), "temp");
    // The temperature face is checked by whether a pixmap is present, not by visibility.
    QCOMPARE(hasPixmap(&card, "labelTempIcon"), tempFace);
    // The oxygen result and its icon stay hidden for every checkFunc.
    QVERIFY(hidden(&card, "labelOxiResult"));
    QVERIFY(hidden(&card, "labelOxiIcon"));
    QCOMPARE(text(&card, "labelTime"), QStringLiteral("2016/03/01 08:05:09"));
}

void TestSpotWidget::oxiLayoutWhenNotMeasured()
{
    SpotWidget card;
    auto rec = spot(4);
    card.setRecord(freshSerial("SPCLAY"), &rec);
    auto* grid = card.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    // With no oxygen measured (checkFunc 4), labelPI is taken out of the grid altogether and
    // labelOxi spans both columns of row 5.
    QCOMPARE(grid->indexOf(label(&card, "labelPI")), -1);
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(label(&card, "labelOxi")), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QVector<int>({row, column, rowSpan, columnSpan}), QVector<int>({5, 0, 1, 2}));
    // Filling the card again keeps it there.
    card.updateUser();
    grid->getItemPosition(grid->indexOf(label(&card, "labelOxi")), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QVector<int>({row, column, rowSpan, columnSpan}), QVector<int>({5, 0, 1, 2}));
}

void TestSpotWidget::ecgWithoutWave()
{
    // Downloaded without its wave files (voice 0 on the monitor).
    SpotWidget card;
    auto rec = spot(7);
    rec.voice = 0;
    card.setRecord(freshSerial("SPCNOWAVE"), &rec);
    // With voice 0 and no wave file the card cannot be reviewed. HR and QRS still come from the
    // record, but QT/QTc and the ECG time are dashed or hidden, and the review button stays hidden
    // even after an Enter event.
    QVERIFY(!card.canReview());
    QCOMPARE(text(&card, "labelHR"), QStringLiteral("HR : 66/min"));
    QCOMPARE(text(&card, "labelQRS"), QStringLiteral("QRS : 88ms"));
    QCOMPARE(text(&card, "labelQTC"), QStringLiteral("QT/QTc : --/--ms"));
    QVERIFY(hidden(&card, "labelEcgTime"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&card, &enter);
    QVERIFY(card.findChild<QPushButton*>(QStringLiteral("btnReview"))->isHidden());
}

// Accepted bounds are HR 28–255, QRS 25–205, SpO2 58–100 and PR 25–250; one step outside either
// bound gives dashes.
void TestSpotWidget::recordValues_data()
{
    QTest::addColumn<int>("hr");
    QTest::addColumn<int>("qrs");
    QTest::addColumn<int>("oxi");
    QTest::addColumn<int>("pr");
    QTest::addColumn<QString>("hrText");
    QTest::addColumn<QString>("qrsText");
    QTest::addColumn<QString>("oxiText");
    QTest::addColumn<QString>("prText");

    QTest::newRow("in range") << 66 << 88 << 97 << 70 << "HR : 66/min" << "QRS : 88ms" << "SpO2 : 97%" << "PR : 70/min";
    QTest::newRow("low edges") << 28 << 25 << 58 << 25 << "HR : 28/min" << "QRS : 25ms" << "SpO2 : 58%" << "PR : 25/min";
    QTest::newRow("below") << 27 << 24 << 57 << 24 << "HR : --/min" << "QRS : --ms" << "SpO2 : --%" << "PR : --/min";
    QTest::newRow("high edges") << 255 << 205 << 100 << 250 << "HR : 255/min" << "QRS : 205ms" << "SpO2 : 100%"
                                << "PR : 250/min";
    QTest::newRow("above") << 256 << 206 << 101 << 251 << "HR : --/min" << "QRS : --ms" << "SpO2 : --%"
                           << "PR : --/min";
}

void TestSpotWidget::recordValues()
{
    QFETCH(int, hr);
    QFETCH(int, qrs);
    QFETCH(int, oxi);
    QFETCH(int, pr);
    SpotWidget card;
    auto rec = spot(3);
    rec.HR = quint16(hr);
    rec.QRS = quint16(qrs);
    rec.Oxi = quint8(oxi);
    rec.PR = quint16(pr);
    card.setRecord(withWaveFile(), &rec);
    QTEST(text(&card, "labelHR"), "hrText");
    QTEST(text(&card, "labelQRS"), "qrsText");
    QTEST(text(&card, "labelOxi"), "oxiText");
    QTEST(text(&card, "labelPI"), "prText");
    QCOMPARE(text(&card, "labelEcgTime"), QStringLiteral("30s"));
}

// A temperature of 0 shows as dashes in whichever unit is selected.
void TestSpotWidget::temperatureZero_data()
{
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<QString>("expected");
    QTest::newRow("celsius") << true << "Temperature : --℃";
    QTest::newRow("fahrenheit") << false << "Temperature : --℉";
}

void TestSpotWidget::temperatureZero()
{
    QFETCH(bool, celsius);
    AppConfig::instance()->setTemp(celsius);
    SpotWidget card;
    auto rec = spot(4);
    rec.temp = 0;
    card.setRecord(freshSerial("SPCZERO"), &rec);
    QTEST(text(&card, "labelTemp"), "expected");
}

void TestSpotWidget::unitChangeRewritesOnlyTheTemperature()
{
    SpotWidget card;
    auto rec = spot(7);
    card.setRecord(withWaveFile(), &rec);
    QCOMPARE(text(&card, "labelTemp"), QStringLiteral("Temperature : 36.5℃"));

    // Mark every other label; the unit change must leave them alone.
    const QList<QLabel*> labels = card.findChildren<QLabel*>();
    for (QLabel* l : labels) {
        // Labels that carry a pixmap are left out, because setText would replace their image.
        if (l->objectName() != QLatin1String("labelTemp") && l->pixmap(Qt::ReturnByValue).isNull())
            l->setText(QStringLiteral("marker"));
    }
    AppConfig::instance()->setTemp(false);
    // onConfigChanged is called directly after the setting changes; 36.5℃ becomes 97.7℉, since
    // 36.5 × 9/5 + 32 = 97.7.
    card.onConfigChanged();
    QCOMPARE(text(&card, "labelTemp"), QStringLiteral("Temperature : 97.7℉"));
    for (QLabel* l : labels) {
        if (l->objectName() != QLatin1String("labelTemp") && l->pixmap(Qt::ReturnByValue).isNull())
            QCOMPARE(l->text(), QStringLiteral("marker"));
    }
}

// setUser comes before setRecord, and the patient labels take their values from it; sex 0 shows as
// Male.
void TestSpotWidget::patient()
{
    SpotWidget card;
    UserInfo u;
    u.medicalid = QStringLiteral("P-7");
    u.name = QStringLiteral("Spot User");
    u.sex = 0;
    card.setUser(u);
    auto rec = spot(7);
    card.setRecord(freshSerial("SPCUSR"), &rec);
    QCOMPARE(text(&card, "labelID"), QStringLiteral("patient id : P-7"));
    QCOMPARE(text(&card, "labelName"), QStringLiteral("Name : Spot User"));
    QCOMPARE(text(&card, "labelGender"), QStringLiteral("Gender : Male"));
}

HALVIEN_TEST_MAIN(TestSpotWidget)
#include "tst_spotwidget.moc"
