/*
 * Drives the ECG result card and its Pelindra variant through setRecord, with wave files written
 * first under a fresh serial number in the folder the card reads, and checks the resulting labels,
 * icons, layout and painted miniature. The header values decide the labels, and each measured
 * value shows dashes outside its valid range, while the sample count comes from the file itself. A
 * successful read is kept for later updateUser calls, a failed one is retried, and a file that
 * cannot be read leaves the card without review and without a miniature.
 */
#include "testmain.h"

#include "cardtestutil.h"

#include "cards/ecgwidget.h"
#include "cards/ionconfigchanged.h"
#include "cards/pelindrawidget.h"
#include "cards/reviewinterface.h"

#include <QGridLayout>
#include <QPushButton>

#include <cmath>

using namespace cardtest;

namespace {

// At 250 samples a second, i / 20 gives one period about every 126 samples, half a second, with
// peaks of 780 units.
QVector<qint16> wave(int count)
{
    // A slow sine of about 1 mV: visible in every row of the miniature.
    QVector<qint16> s(count);
    for (int i = 0; i < count; ++i)
        s[i] = qint16(std::lround(780 * std::sin(i / 20.0)));
    return s;
}

} // namespace

class TestEcgWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kinds();
    void values_data();
    void values();
    void leadAndSt_data();
    void leadAndSt();
    void face_data();
    void face();
    void layoutMoves();
    void missingWave();
    void badWaveFiles_data();
    void badWaveFiles();
    void waveIsReadOnce();
    void readAfterEarlierFailure();
    void modelWithoutQt_data();
    void modelWithoutQt();
    void pelindraReadsItsOwnFolder();
    void miniatureBesideTheLength();

private:
    // An ECG card for a new serial number, its wave file written first.
    template <typename Card = EcgWidget>
    void make(Card& card, EcgRecord& rec, const EcgWaveHeader& h, int samples, const QString& folder = "ecg");
};

void TestEcgWidget::initTestCase()
{
    QVERIFY(DbOperator::instance());
}

template <typename Card>
void TestEcgWidget::make(Card& card, EcgRecord& rec, const EcgWaveHeader& h, int samples, const QString& folder)
{
    // A fresh serial per call keeps one test's wave file from being found by another; the file has
    // to exist before setRecord, since the card reads the wave there, as waveIsReadOnce shows.
    const QString sn = freshSerial("ECG");
    QVERIFY(writeFile(waveFile(sn, folder), ecgWaveBytes(h, wave(samples))));
    card.setRecord(sn, &rec);
}

void TestEcgWidget::kinds()
{
    EcgWidget ecg;
    PelindraWidget pelindra;
    // The type numbers 1 and 128 tell the two card kinds apart; a card with no record yet cannot
    // be reviewed.
    QCOMPARE(ecg.type(), 1);
    QCOMPARE(pelindra.type(), 128);
    QVERIFY(implements<ReviewInterface>(&ecg));
    QVERIFY(!implements<IOnConfigChanged>(&ecg));
    QVERIFY(!ecg.canReview());
}

void TestEcgWidget::values_data()
{
    QTest::addColumn<int>("hr");
    QTest::addColumn<int>("qrs");
    QTest::addColumn<int>("qt");
    QTest::addColumn<int>("qtc");
    QTest::addColumn<int>("waveLength");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("hrText");
    QTest::addColumn<QString>("qrsText");
    QTest::addColumn<QString>("qtcText");
    QTest::addColumn<QString>("lengthText");
    QTest::addColumn<QString>("resultText");

    // Each row varies one value around a normal record, and pairs of rows mark the edges of a
    // range: HR shows from 28 to 255, QRS from 25 to 205, QT at 400 and 900 but not at 180 or 901,
    // and QTc at 241, 420 and 600 but not at 240 or 650.
    QTest::newRow("normal") << 72 << 96 << 400 << 420 << 15000 << 0 << "HR : 72/min" << "QRS : 96ms"
                            << "QT/QTc : 400/420ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("hr 27") << 27 << 96 << 400 << 420 << 15000 << 0 << "HR : --/min" << "QRS : 96ms"
                           << "QT/QTc : 400/420ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("hr 28") << 28 << 96 << 400 << 420 << 15000 << 0 << "HR : 28/min" << "QRS : 96ms"
                           << "QT/QTc : 400/420ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("hr 255") << 255 << 96 << 400 << 420 << 15000 << 0 << "HR : 255/min" << "QRS : 96ms"
                            << "QT/QTc : 400/420ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("hr 256") << 256 << 96 << 400 << 420 << 15000 << 0 << "HR : --/min" << "QRS : 96ms"
                            << "QT/QTc : 400/420ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("qrs 24") << 72 << 24 << 400 << 420 << 15000 << 0 << "HR : 72/min" << "QRS : --ms"
                            << "QT/QTc : 400/420ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("qrs 25") << 72 << 25 << 400 << 420 << 15000 << 0 << "HR : 72/min" << "QRS : 25ms"
                            << "QT/QTc : 400/420ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("qrs 205") << 72 << 205 << 400 << 420 << 15000 << 0 << "HR : 72/min" << "QRS : 205ms"
                             << "QT/QTc : 400/420ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("qrs 206") << 72 << 206 << 400 << 420 << 15000 << 0 << "HR : 72/min" << "QRS : --ms"
                             << "QT/QTc : 400/420ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("qt 400, qtc 650") << 72 << 96 << 400 << 650 << 15000 << 0 << "HR : 72/min" << "QRS : 96ms"
                                     << "QT/QTc : 400/--ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("qt 180, qtc 241") << 72 << 96 << 180 << 241 << 15000 << 0 << "HR : 72/min" << "QRS : 96ms"
                                     << "QT/QTc : --/241ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("qt 900, qtc 600") << 72 << 96 << 900 << 600 << 15000 << 0 << "HR : 72/min" << "QRS : 96ms"
                                     << "QT/QTc : 900/600ms" << "30s" << "Regular ECG Rhythm";
    QTest::newRow("qt 901, qtc 240") << 72 << 96 << 901 << 240 << 15000 << 0 << "HR : 72/min" << "QRS : 96ms"
                                     << "QT/QTc : --/--ms" << "30s" << "Regular ECG Rhythm";
    // The seconds shown follow waveLength / 500 with the fraction dropped: 15000 gives 30, and
    // 14999 gives 29.998, shown as 29.
    QTest::newRow("length 14999") << 72 << 96 << 400 << 420 << 14999 << 0 << "HR : 72/min" << "QRS : 96ms"
                                  << "QT/QTc : 400/420ms" << "29s" << "Regular ECG Rhythm";
    // 0x0B sets three bits and yields two texts joined by a comma with no space; 0xFF is a value
    // of its own, not all flags, and shows only Unable to Analyze.
    QTest::newRow("three result bits") << 72 << 96 << 400 << 420 << 15000 << 0x0B << "HR : 72/min"
                                       << "QRS : 96ms" << "QT/QTc : 400/420ms" << "30s"
                                       << "High Heart Rate,Low Heart Rate";
    QTest::newRow("result 0xFF") << 72 << 96 << 400 << 420 << 15000 << 0xFF << "HR : 72/min" << "QRS : 96ms"
                                 << "QT/QTc : 400/420ms" << "30s" << "Unable to Analyze";
    QTest::newRow("irregular alone") << 72 << 96 << 400 << 420 << 15000 << 0x40 << "HR : 72/min"
                                     << "QRS : 96ms" << "QT/QTc : 400/420ms" << "30s" << "Irregular ECG Rhythm";
}

void TestEcgWidget::values()
{
    QFETCH(int, hr);
    QFETCH(int, qrs);
    QFETCH(int, qt);
    QFETCH(int, qtc);
    QFETCH(int, waveLength);
    QFETCH(int, result);
    EcgWaveHeader h = ecgHeader();
    h.hr = quint16(hr);
    h.qrs = quint16(qrs);
    h.qt = quint16(qt);
    h.qtc = quint16(qtc);
    h.waveLength = quint32(waveLength);
    h.result = quint8(result);
    EcgWidget card;
    auto rec = record<EcgRecord>();
    rec.way = 2;
    // waveLength / 2 samples are written, so the card's sample count, taken from the file, equals
    // waveLength / 2 here; badWaveFiles shows that the two can differ.
    make(card, rec, h, waveLength / 2);
    QVERIFY(card.canReview());
    QTEST(text(&card, "labelHR"), "hrText");
    QTEST(text(&card, "labelQRS"), "qrsText");
    QTEST(text(&card, "labelQTC"), "qtcText");
    QTEST(text(&card, "labelEcgTime"), "lengthText");
    QTEST(text(&card, "labelResult"), "resultText");
    // The time comes from the record built by record<EcgRecord>(), not from the wave header.
    QCOMPARE(text(&card, "labelTime"), QStringLiteral("2016/03/01 08:05:09"));
    QVERIFY(hasPixmap(&card, "labelTimeIcon"));
    QCOMPARE(card.sampleCount(), waveLength / 2);
    QCOMPARE(int(card.result()->hr), hr);
}

void TestEcgWidget::leadAndSt_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("st");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<bool>("stShown");
    QTest::addColumn<QString>("stText");

    // way picks the lead: 1 and 3 give lead I, 2 and 4 lead II, and 5 the Pelindra lead; only 3, 4
    // and 5 show ST, and an unknown way leaves the lead empty and hides ST.
    QTest::newRow("lead I, no ST") << 1 << 35 << "ECG Lead : LEAD I" << false << "";
    QTest::newRow("lead II, no ST") << 2 << 35 << "ECG Lead : LEAD II" << false << "";
    QTest::newRow("cable lead I, ST 35") << 3 << 35 << "ECG Lead : LEAD I" << true << "ST : +0.35mV";
    QTest::newRow("cable lead II, ST 0") << 4 << 0 << "ECG Lead : LEAD II" << true << "ST : +0.00mV";
    // ST is in hundredths of a millivolt with an explicit sign and is valid from -90 to 90: -5
    // reads -0.05mV, while -91 and 91 show dashes.
    QTest::newRow("ST -91") << 4 << -91 << "ECG Lead : LEAD II" << true << "ST : --mV";
    QTest::newRow("ST -90") << 4 << -90 << "ECG Lead : LEAD II" << true << "ST : -0.90mV";
    QTest::newRow("ST 90") << 4 << 90 << "ECG Lead : LEAD II" << true << "ST : +0.90mV";
    QTest::newRow("ST 91") << 4 << 91 << "ECG Lead : LEAD II" << true << "ST : --mV";
    QTest::newRow("ST -5") << 4 << -5 << "ECG Lead : LEAD II" << true << "ST : -0.05mV";
    QTest::newRow("pelindra lead") << 5 << 12 << "ECG Lead : LEAD Pelindra" << true << "ST : +0.12mV";
    QTest::newRow("unknown lead") << 9 << 12 << "ECG Lead : " << false << "";
}

void TestEcgWidget::leadAndSt()
{
    QFETCH(int, way);
    QFETCH(int, st);
    QFETCH(bool, stShown);
    EcgWaveHeader h = ecgHeader();
    h.st = qint16(st);
    EcgWidget card;
    auto rec = record<EcgRecord>();
    rec.way = qint8(way);
    make(card, rec, h, 7500);
    QTEST(text(&card, "labelEcgLead"), "lead");
    QCOMPARE(!hidden(&card, "labelST"), stShown);
    if (stShown)
        QTEST(text(&card, "labelST"), "stText");
}

void TestEcgWidget::face_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<bool>("drawn");
    // Only faces 0 and 1 have a picture; any other value leaves the icon label without a pixmap.
    QTest::newRow("happy") << 0 << true;
    QTest::newRow("sad") << 1 << true;
    QTest::newRow("unknown") << 2 << false;
}

void TestEcgWidget::face()
{
    QFETCH(int, face);
    QFETCH(bool, drawn);
    EcgWidget card;
    auto rec = record<EcgRecord>();
    rec.face = qint8(face);
    make(card, rec, ecgHeader(), 7500);
    QCOMPARE(hasPixmap(&card, "labelEcgIcon"), drawn);
}

void TestEcgWidget::layoutMoves()
{
    EcgWidget card;
    auto rec = record<EcgRecord>();
    rec.way = 4;
    make(card, rec, ecgHeader(), 7500);
    // With way 4 the bandwidth and cable labels are hidden yet still hold their texts, and the
    // lead label takes their place, spanning three columns of row 1.
    QVERIFY(hidden(&card, "labelBandWidth"));
    QVERIFY(hidden(&card, "labelCable"));
    QCOMPARE(text(&card, "labelBandWidth"), QStringLiteral("Normal"));
    QCOMPARE(text(&card, "labelCable"), QStringLiteral("Yes"));
    auto* grid = card.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    QVERIFY(grid);
    const int index = grid->indexOf(label(&card, "labelEcgLead"));
    QVERIFY(index >= 0);
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(row, 1);
    QCOMPARE(column, 0);
    QCOMPARE(rowSpan, 1);
    QCOMPARE(columnSpan, 3);
}

void TestEcgWidget::missingWave()
{
    EcgWidget card;
    auto rec = record<EcgRecord>();
    rec.way = 4;
    // No wave file is written for this serial, so the read fails.
    card.setRecord(freshSerial("NOWAVE"), &rec);
    QVERIFY(!card.canReview());
    QCOMPARE(card.sampleCount(), 0);
    QCOMPARE(text(&card, "labelHR"), QStringLiteral("HR : --/min"));
    QCOMPARE(text(&card, "labelQRS"), QStringLiteral("QRS : --ms"));
    QCOMPARE(text(&card, "labelQTC"), QStringLiteral("QT/QTc : --/--ms"));
    QCOMPARE(text(&card, "labelResult"), QString());
    QCOMPARE(text(&card, "labelEcgTime"), QString());
    QCOMPARE(text(&card, "labelST"), QString());
    QVERIFY(!hasPixmap(&card, "labelEcgIcon"));
    // The lead still comes from the record's way, not from the missing file.
    QCOMPARE(text(&card, "labelEcgLead"), QStringLiteral("ECG Lead : LEAD II"));

    // No review button on hover, only delete.
    auto* review = card.findChild<QPushButton*>(QStringLiteral("btnReview"));
    auto* del = card.findChild<QPushButton*>(QStringLiteral("btnDelete"));
    // An Enter event plays the part of the mouse moving over the card.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&card, &enter);
    QVERIFY(!del->isHidden());
    QVERIFY(review->isHidden());

    // No miniature either.
    const QImage image = renderCard(&card, QSize(960, 179));
    QLabel* length = label(&card, "labelEcgTime");
    // The miniature area starts 5 pixels right of the length label and stops short of the 10-pixel
    // margin and the 80 pixels left of it; no dark pixel may fall inside it.
    const int left = length->x() + length->width() + 5;
    QCOMPARE(darkPixels(image, QRect(left, 10, 960 - 10 - 80 - left, 179 - 20)), 0);
}

void TestEcgWidget::badWaveFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("hrText");
    QTest::addColumn<QString>("lengthText");

    const EcgWaveHeader h = ecgHeader(30);
    const QByteArray full = ecgWaveBytes(h, wave(7500));
    EcgWaveHeader bigGap = h;
    // A gap of 60000 is written into a full file's header, so the samples would start far past its
    // end; the file still loads, with no samples.
    bigGap.gap = 60000;
    QByteArray gapBeyond = full;
    writeRecord(bigGap, gapBeyond.data());

    QTest::newRow("complete") << full << true << 7500 << "HR : 72/min" << "30s";
    // Fewer than the 21 header bytes fail the read, while exactly 21 bytes load with no samples
    // and the header values still fill the labels.
    QTest::newRow("shorter than its header") << full.left(10) << false << 0 << "HR : --/min" << "";
    QTest::newRow("empty file") << QByteArray() << false << 0 << "HR : --/min" << "";
    QTest::newRow("header only") << full.left(21) << true << 0 << "HR : 72/min" << "30s";
    QTest::newRow("gap beyond the file") << gapBeyond << true << 0 << "HR : 72/min" << "30s";
    QTest::newRow("fewer samples than the wave length says") << full.left(21 + 5000) << true << 2500
                                                             << "HR : 72/min" << "30s";
    QTest::newRow("odd trailing byte") << full.left(21 + 5001) << true << 2500 << "HR : 72/min" << "30s";
    // The sample count follows the file, not the header: 9000 samples load while the length still
    // reads 30s from the header.
    QTest::newRow("more samples than the wave length says") << ecgWaveBytes(h, wave(9000)) << true << 9000
                                                            << "HR : 72/min" << "30s";
}

void TestEcgWidget::badWaveFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loaded);
    QFETCH(int, samples);
    const QString sn = freshSerial("BAD");
    QVERIFY(writeFile(waveFile(sn, QStringLiteral("ecg")), bytes));
    EcgWidget card;
    auto rec = record<EcgRecord>();
    rec.way = 4;
    card.setRecord(sn, &rec);
    QCOMPARE(card.canReview(), loaded);
    QCOMPARE(card.sampleCount(), samples);
    QTEST(text(&card, "labelHR"), "hrText");
    QTEST(text(&card, "labelEcgTime"), "lengthText");
    // Painting reads only what was loaded.
    renderCard(&card, QSize(960, 179));
}

void TestEcgWidget::waveIsReadOnce()
{
    const QString sn = freshSerial("ONCE");
    const QString path = waveFile(sn, QStringLiteral("ecg"));
    QVERIFY(writeFile(path, ecgWaveBytes(ecgHeader(30), wave(7500))));
    EcgWidget card;
    auto rec = record<EcgRecord>();
    card.setRecord(sn, &rec);
    QCOMPARE(text(&card, "labelHR"), QStringLiteral("HR : 72/min"));

    EcgWaveHeader other = ecgHeader(10);
    other.hr = 120;
    // The file is replaced with other values, but updateUser has to keep showing the first read,
    // so the wave is read only once per record.
    QVERIFY(writeFile(path, ecgWaveBytes(other, wave(2500))));
    card.updateUser();
    QCOMPARE(text(&card, "labelHR"), QStringLiteral("HR : 72/min"));
    QCOMPARE(card.sampleCount(), 7500);
}

void TestEcgWidget::readAfterEarlierFailure()
{
    const QString sn = freshSerial("LATE");
    EcgWidget card;
    auto rec = record<EcgRecord>();
    card.setRecord(sn, &rec);
    QVERIFY(!card.canReview());
    QVERIFY(writeFile(waveFile(sn, QStringLiteral("ecg")), ecgWaveBytes(ecgHeader(30), wave(7500))));
    // A failed read is not remembered: once the file exists, updateUser reads it and the card
    // becomes reviewable.
    card.updateUser();
    QVERIFY(card.canReview());
    QCOMPARE(text(&card, "labelHR"), QStringLiteral("HR : 72/min"));
}

void TestEcgWidget::modelWithoutQt_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("qtShown");
    // Device models 50 and 51 hide QT/QTc and show dashes; 19, and a serial with no device row,
    // keep them.
    QTest::newRow("Orb") << 19 << true;
    QTest::newRow("Tal") << 50 << false;
    QTest::newRow("Mira") << 51 << false;
    QTest::newRow("no device row") << 0 << true;
}

void TestEcgWidget::modelWithoutQt()
{
    QFETCH(int, model);
    QFETCH(bool, qtShown);
    const QString sn = freshSerial("MODEL");
    // Model 0 means no device row is added, so the card finds no model for the serial.
    if (model)
        QVERIFY(addDevice(sn, model));
    QVERIFY(writeFile(waveFile(sn, QStringLiteral("ecg")), ecgWaveBytes(ecgHeader(30), wave(7500))));
    EcgWidget card;
    auto rec = record<EcgRecord>();
    card.setRecord(sn, &rec);
    QCOMPARE(!hidden(&card, "labelQTC"), qtShown);
    QCOMPARE(text(&card, "labelQTC"), qtShown ? QStringLiteral("QT/QTc : 400/420ms") : QStringLiteral("QT/QTc : --/--ms"));
    QCOMPARE(text(&card, "labelHR"), QStringLiteral("HR : 72/min"));
}

void TestEcgWidget::pelindraReadsItsOwnFolder()
{
    const QString sn = freshSerial("PLD");
    // The Pelindra card looks in the pelindra folder, and a 20-second header gives 20s.
    QVERIFY(writeFile(waveFile(sn, QStringLiteral("pelindra")), ecgWaveBytes(ecgHeader(20), wave(5000))));
    PelindraWidget card;
    PelindraRecord rec = record<PelindraRecord>();
    rec.way = 5;
    card.setRecord(sn, &rec);
    QVERIFY(card.canReview());
    QCOMPARE(text(&card, "labelEcgTime"), QStringLiteral("20s"));
    QCOMPARE(text(&card, "labelEcgLead"), QStringLiteral("ECG Lead : LEAD Pelindra"));

    // An ECG card of the same device does not find it.
    EcgWidget ecg;
    EcgRecord ecgRec = record<EcgRecord>();
    ecg.setRecord(sn, &ecgRec);
    QVERIFY(!ecg.canReview());
}

void TestEcgWidget::miniatureBesideTheLength()
{
    EcgWidget card;
    auto rec = record<EcgRecord>();
    make(card, rec, ecgHeader(30), 7500);
    const QImage image = renderCard(&card, QSize(960, 179));
    QLabel* length = label(&card, "labelEcgTime");
    const int left = length->x() + length->width() + 5;
    QVERIFY(left > 200);
    // The trace fills the area right of the length, in all three rows...
    for (int row = 0; row < 3; ++row) {
        // Three rows of 53 pixels from y = 10 end at 169, leaving 10 pixels at the bottom of the
        // 179-pixel card.
        const int top = 10 + row * 53;
        QVERIFY(darkPixels(image, QRect(left, top, 960 - 10 - left, 53)) > 100);
    }
    // ...and nothing is drawn in the 10-pixel margin on the right.
    QCOMPARE(darkPixels(image, QRect(951, 0, 9, 179)), 0);
}

HALVIEN_TEST_MAIN(TestEcgWidget)
#include "tst_ecgwidget.moc"
