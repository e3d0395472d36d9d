/*
 * Drives MainWindow through its device tree and list to check which selected measurements
 * ReportSelection turns into reports, in what order, and what Print, Save as PDF and Export EDF+
 * do with them. init rebuilds the data folder and database before every test. It stores four ECG
 * records, three of them with wave files, plus one oximeter record and one sleep night, and points
 * the last save folder at a temporary directory. Each test calls select to pick a measurement type
 * and list rows, then either inspects collect's result or presses a window button. DialogAnswerer
 * and MessageBoxAnswerer answer the dialogs that the button opens.
 */
#include "testmain.h"

#include "cardtestutil.h"
#include "dialoganswerer.h"
#include "messageboxanswerer.h"
#include "pdftools.h"

#include "app/base/appconfig.h"
#include "browser/checkdispcontroller.h"
#include "browser/devicetreebuilder.h"
#include "browser/mainwindow.h"
#include "browser/reportselection.h"
#include "browser/treeviewst.h"
#include "cards/mylistwidget.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

using namespace cardtest;

namespace {

// Serial of the one device added in init: it names the device's data folder and starts every
// expected file name, as in "123_ECG_Report_...".
const QString kSn = QStringLiteral("123");

// The braces zero every field first, so only the time (a day in May 2018) and way differ from an
// empty record.
EcgRecord ecgAt(int day, int h, int mi, int s)
{
    EcgRecord r{};
    r.dt = dateTime(2018, 5, day, h, mi, s);
    r.way = 1;
    return r;
}

// init names each wave file by this key and the tests compare reports by it, so both sides share
// one time format.
QString keyOf(const DevDateTime& dt)
{
    return CheckHelper::formatCheckTime(&dt, QString());
}

// Counts pages by scanning the raw bytes for "/Type /Page" and skipping matches followed by "s",
// which are the "/Type /Pages" tree nodes. Returns -1 when the file cannot be opened.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    const QByteArray key("/Type /Page");
    int pages = 0;
    // The next search starts one byte after the last match, so each occurrence is seen once.
    for (int at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1)) {
        if (pdf.mid(at + key.size(), 1) != "s")
            ++pages;
    }
    return pages;
}

} // namespace

// Print, Save as PDF and Export EDF+ of the measurements selected in the list.
class TestReportSelection : public QObject
{
    Q_OBJECT

private:
    // The shared DbOperator singleton; init reopens its connection for every test.
    DbOperator* db() { return DbOperator::instance(); }
    // Kept in insertion order, not list order: index 0 is 05-06, 1 is 05-04, 2 is 05-05 (no wave
    // file) and 3 is 05-03.
    QVector<EcgRecord> m_ecg;
    // Made once per test object and never emptied between tests. Tests that write therefore use
    // subfolders or remove what they create, because cancelledSaveChangesNothing expects no files
    // directly in it.
    QTemporaryDir m_out;

    // Shows the type's list in the window and selects the rows.
    void select(MainWindow& w, int func, const QVector<int>& rows)
    {
        // Setting a device child as the current tree index is what switches the window's list to
        // that measurement type. If several children carry func, the last one wins. A failed check
        // here returns only from select, though QTest has already recorded the failure.
        QStandardItem* device = w.treeBuilder().deviceNode(kSn);
        QVERIFY(device);
        for (int r = 0; r < device->rowCount(); ++r) {
            if (device->child(r)->data(ROLE_FUNC).toInt() == func)
                w.treeView()->setCurrentIndex(device->child(r)->index());
        }
        QCOMPARE(w.treeView()->currentIndex().data(ROLE_FUNC).toInt(), func);
        // Rows are list positions, newest first: 0 is 05-06, 1 is 05-05, 2 is 05-04, 3 is 05-03.
        // The order in which rows are selected does not change the reports' order.
        for (int row : rows)
            w.listWidget()->item(row)->setSelected(true);
    }

    // Collects the way the window's buttons do, from its controller, current tree index and
    // serial, so tests can check the result without opening any dialog.
    ReportSelection collect(MainWindow& w)
    {
        return ReportSelection::collect(w.controller(), w.treeView()->currentIndex(), w.currentSn());
    }

private slots:
    void init()
    {
        // The connection is dropped before the folder is deleted so the database file is not in
        // use; every test then starts from empty tables.
        DbOperator::removeConnection();
        QDir(AppConfig::instance()->dataDir()).removeRecursively();
        QDir().mkpath(AppConfig::instance()->dataDir());
        db()->openDatabase();
        QVERIFY(addDevice(kSn, 19));
        // Proposed file names are compared against this folder, and tests check whether a save
        // changed it.
        AppConfig::instance()->setLastSaveDir(m_out.path());

        // Listed newest first: 05-06 (two pages), 05-05 (no wave file),
        // 05-04, 05-03 (a wave file without samples); an oximeter record and
        // a night without its trend file.
        m_ecg = {ecgAt(6, 7, 8, 9), ecgAt(4, 10, 0, 0), ecgAt(5, 12, 30, 0), ecgAt(3, 23, 59, 58)};
        db()->insertEcg(kSn, m_ecg);
        // Wave files live under <dataDir>/<serial>/ecg/, named by the record's time key.
        const QString folder = AppConfig::instance()->dataDir() + "/" + kSn + "/ecg/";
        QVERIFY(writeFile(folder + keyOf(m_ecg[0].dt), ecgWaveBytes(ecgHeader(60), QVector<qint16>(15000, 100))));
        // 05-04 gets a one-page recording; 05-05 (m_ecg[2]) gets no file, so it is left out of
        // every selection.
        QVERIFY(writeFile(folder + keyOf(m_ecg[1].dt), ecgWaveBytes(ecgHeader(10), QVector<qint16>(2500, 100))));
        // 05-03 has a header of 0 and no samples, yet it still yields a report: the PDF read-back
        // expects it on a page of its own.
        QVERIFY(writeFile(folder + keyOf(m_ecg[3].dt), ecgWaveBytes(ecgHeader(0), QVector<qint16>())));
        // An oximeter record is not reviewable, so selecting it gives an empty selection.
        db()->insertOxi(kSn, {OxiRecord{dateTime(2018, 5, 7, 1, 2, 3), 0, 97, 70, 40, 0}});
        // The night's trend file is never written; sleepNightWithoutTrendIsKept expects a report
        // with a trend count of 0 all the same.
        SlmRecord night = record<SlmRecord>();
        night.totalTime = 7200;
        db()->insertSlm(kSn, {night});
    }

    // Rows 2, 1, 0 are 05-04, 05-05 and 05-06. 05-05 has no wave, so two reports remain, ordered
    // m_ecg[0] (05-06) then m_ecg[1] (05-04). The sample count comes from the wave file and model
    // 19 from addDevice.
    void collectsReviewableCardsNewestFirst()
    {
        MainWindow w;
        select(w, FUNC_ECG, {2, 1, 0});
        const ReportSelection selection = collect(w);
        QCOMPARE(selection.type(), int(FUNC_ECG));
        // The card without its wave file is left out.
        QCOMPARE(selection.reports().size(), 2);
        QCOMPARE(keyOf(*selection.reports()[0].recordTime()), keyOf(m_ecg[0].dt));
        QCOMPARE(keyOf(*selection.reports()[1].recordTime()), keyOf(m_ecg[1].dt));
        QCOMPARE(selection.reports()[0].ecgData().sampleCount, 15000);
        QCOMPARE(selection.reports()[0].ecgData().deviceModel, 19);
        // Two reports: the name carries the time of saving.
        QCOMPARE(selection.pdfFileName(kSn, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
                 QString("123_ECG_Report_20240102030405.pdf"));
    }

    // Three ways to get an empty selection: the oximeter type, no selected row, and only row 1,
    // which is 05-05 without its wave.
    void nothingToPrint_data()
    {
        QTest::addColumn<int>("func");
        QTest::addColumn<QVector<int>>("rows");

        QTest::newRow("oximeter") << int(FUNC_OXI) << QVector<int>{0};
        QTest::newRow("no row selected") << int(FUNC_ECG) << QVector<int>();
        QTest::newRow("only a card without wave") << int(FUNC_ECG) << QVector<int>{1};
    }

    void nothingToPrint()
    {
        QFETCH(int, func);
        QFETCH(QVector<int>, rows);
        MainWindow w;
        select(w, func, rows);
        QVERIFY(collect(w).isEmpty());
        // If either button opened a file dialog, the answerer would count it and could write
        // never.pdf; both checks below rule this out.
        DialogAnswerer answerer(m_out.filePath("never.pdf"));
        w.on_btnPrint_clicked();
        w.on_btnPDF_clicked();
        QCOMPARE(answerer.dialogs, 0);
        QVERIFY(!QFile::exists(m_out.filePath("never.pdf")));
    }

    // The list still has row 0 selected, but the current tree index is the device node, not a
    // measurement type, so nothing is collected.
    void deviceNodePrintsNothing()
    {
        MainWindow w;
        select(w, FUNC_ECG, {0});
        w.treeView()->setCurrentIndex(w.treeBuilder().deviceNode(kSn)->index());
        QVERIFY(collect(w).isEmpty());
    }

    void sleepNightWithoutTrendIsKept()
    {
        MainWindow w;
        select(w, FUNC_SLM, {0});
        const ReportSelection selection = collect(w);
        QCOMPARE(selection.reports().size(), 1);
        QVERIFY(selection.reports()[0].isSleep());
        QCOMPARE(selection.reports()[0].sleepData().count, 0);
    }

    // With one row (05-06), the proposed name carries that record's time, 20180506070809, in the
    // last save folder. After saving, the last save folder becomes the folder of the chosen file.
    void saveAsPdf()
    {
        MainWindow w;
        select(w, FUNC_ECG, {0});
        QDir().mkpath(m_out.filePath("chosen"));
        const QString target = m_out.filePath("chosen/report.pdf");
        DialogAnswerer answerer(target);
        w.on_btnPDF_clicked();
        QCOMPARE(answerer.dialogs, 1);
        QCOMPARE(answerer.title, QString("Save As"));
        QCOMPARE(answerer.filters, QStringList{"PDF File(*.pdf)"});
        QCOMPARE(answerer.proposed, m_out.path() + "/123_ECG_Report_20180506070809.pdf");
        QCOMPARE(pdfPages(target), 2);
        QCOMPARE(AppConfig::instance()->lastSaveDir(), m_out.filePath("chosen"));
    }

    // The document as another program reads it: the reports newest first,
    // each page A4, and a recording without samples on a page of its own.
    void pdfOfTheSelectionReadBack()
    {
        if (!pdftools::available())
            QSKIP("pdfinfo or pdftotext (poppler-utils) is not installed");
        MainWindow w;
        // Rows 3, 0, 2 are 05-03, 05-06 and 05-04. The pages come out newest first: 05-06 on two
        // pages, then 05-04, then 05-03, four pages in all.
        select(w, FUNC_ECG, {3, 0, 2});
        QDir().mkpath(m_out.filePath("read-back"));
        const QString target = m_out.filePath("read-back/selection.pdf");
        DialogAnswerer answerer(target);
        w.on_btnPDF_clicked();
        QCOMPARE(answerer.dialogs, 1);

        const pdftools::Info info = pdftools::info(target);
        QCOMPARE(info.pages, 4);
        QCOMPARE(info.pageSizes.size(), 4);
        for (const QSizeF& size : info.pageSizes)
            QCOMPARE(size.toSize(), QSize(595, 842)); // A4 in points
        // Each entry lists texts that must appear on that page: the record time and the page
        // counter within its own report.
        const QStringList pages[] = {
            {"2018/05/06 07:08:09", "72/min", "1/2"},
            {"2/2"},
            {"2018/05/04 10:00:00", "1/1"},
            {"2018/05/03 23:59:58", "1/1", "10mm/mV 25mm/s"},
        };
        for (int page = 0; page < 4; ++page) {
            // simplified collapses whitespace, so texts that pdftotext splits across lines still
            // match.
            const QString text = pdftools::text(target, page + 1).simplified();
            for (const QString& expected : pages[page])
                QVERIFY2(text.contains(expected), qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(text)));
        }
    }

    void cancelledSaveChangesNothing()
    {
        MainWindow w;
        select(w, FUNC_ECG, {0, 2});
        // An empty answer cancels the dialog: the last save folder stays m_out and no file appears
        // in it.
        DialogAnswerer answerer{QString()};
        w.on_btnPDF_clicked();
        QCOMPARE(answerer.dialogs, 1);
        QCOMPARE(AppConfig::instance()->lastSaveDir(), m_out.path());
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files).size(), 0);
    }

    void pdfThatCannotBeCreated()
    {
        MainWindow w;
        select(w, FUNC_ECG, {0});
        // A link someone placed where the PDF goes is not written through.
        const QString victim = m_out.filePath("elsewhere.pdf");
        const QString link = m_out.filePath("link.pdf");
        // The link points at a file that does not exist. The save must fail with "create pdf
        // failed" without creating that file, and the link is removed so m_out stays free of
        // files.
        QVERIFY(QFile::link(victim, link));
        DialogAnswerer answerer(link);
        MessageBoxAnswerer messages(QMessageBox::Ok);
        w.on_btnPDF_clicked();
        QCOMPARE(messages.texts, QStringList{"create pdf failed"});
        QVERIFY(!QFile::exists(victim));
        QVERIFY(QFile::remove(link));
    }

    void cancelledPrintPrintsNothing()
    {
        MainWindow w;
        select(w, FUNC_ECG, {0});
        // Only the dialog count is checked: exactly one dialog opens and no message box follows.
        DialogAnswerer answerer(m_out.filePath("x.pdf"));
        MessageBoxAnswerer messages(QMessageBox::Ok);
        w.on_btnPrint_clicked();
        QCOMPARE(answerer.dialogs, 1);
        QVERIFY(messages.texts.isEmpty());
    }

    // Export EDF+ writes one file per reviewable selected measurement into
    // the chosen folder, under the names a viewer proposes.
    void exportEdfOfTheSelection()
    {
        MainWindow w;
        // Rows 0, 1, 2 are 05-06, 05-05 and 05-04; 05-05 has no wave, hence "2 of 2".
        select(w, FUNC_ECG, {0, 1, 2});
        const QString folder = m_out.filePath("edf");
        QVERIFY(QDir().mkpath(folder));
        MessageBoxAnswerer messages(QMessageBox::Ok);
        {
            // Gone before the export's own dialog shows: it would cancel it.
            DialogAnswerer choose(folder);
            w.on_btnEDF_clicked();
            QCOMPARE(choose.dialogs, 1);
        }
        // The result message arrives after on_btnEDF_clicked returns, so QTRY_COMPARE keeps the
        // event loop running until it does.
        QTRY_COMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts.first().startsWith("2 of 2 EDF+ files were written"), qPrintable(messages.texts.first()));
        // entryList sorts by name, so the 05-04 file comes before the 05-06 one.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{"123_ECG_Report_20180504100000.edf", "123_ECG_Report_20180506070809.edf"}));
        QCOMPARE(AppConfig::instance()->lastSaveDir(), folder);
    }
};

HALVIEN_TEST_MAIN(TestReportSelection)
#include "tst_reportselection.moc"
