/*
 * Tests report output: JPG images from ReportRenderer, PDFs and printing through ReportDocument,
 * the sleep CSV writer, and the private-file rules they share. A Report fixture holds one record
 * of each kind, a wave header, ECG samples and sleep trend bytes. It hands out ReportData and
 * SlmReportData views that point into itself, and each test passes these to a writer. Results are
 * read back through helpers in the anonymous namespace (JPG dimensions, PDF page-object count,
 * owner-only permissions) and, where the poppler tools exist, through pdftools text extraction.
 * Every test writes into the one QTemporaryDir member.
 */
#include "testmain.h"

#include "recordtestutil.h"
#include "pdftools.h"

#include "catalogue/checkfunc.h"
#include "app/base/privatefiles.h"
#include "report/reportdocument.h"
#include "report/reporthelper.h"
#include "report/reportrenderer.h"
#include "report/reportsnapshot.h"
#include "report/sleepcsv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTranslator>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using namespace cardtest;

namespace {

// The views returned by data() and sleep() hold raw pointers into these members, so the Report
// must stay alive and unmoved for as long as a view or snapshot built from it is used.
struct Report {
    EcgRecord ecg = record<EcgRecord>();
    PelindraRecord pelindra = record<PelindraRecord>();
    DailyCheckRecord daily = record<DailyCheckRecord>();
    SpotCheckRecord spot = record<SpotCheckRecord>();
    SlmRecord slm = record<SlmRecord>();
    EcgWaveHeader header = ecgHeader();
    QVector<qint16> samples;
    // 400 bytes of one repeated value; sleep() and the CSV export pass them on as 200 entries,
    // half the byte count.
    QByteArray trend = QByteArray(400, char(95));
    UserInfo user;

    // All count samples start at zero, a flat line; tests that need a visible trace fill them
    // afterwards.
    explicit Report(int count)
        : samples(count, 0)
    {
    }

    // count: the first samples only; -1 all of them.
    ReportData data(int type = FUNC_ECG, int count = -1) const
    {
        ReportData d;
        d.checkType = type;
        // FUNC_ECG and any type not listed here, such as FUNC_OXI in pdfThatCannotBeWritten, point
        // at the ECG record.
        d.record = type == FUNC_PELINDRA ? static_cast<const void*>(&pelindra)
                   : type == FUNC_DAILY  ? static_cast<const void*>(&daily)
                   : type == FUNC_SPOT   ? static_cast<const void*>(&spot)
                                         : static_cast<const void*>(&ecg);
        d.result = &header;
        d.samples = samples.constData();
        // Only this argument is mapped, so a caller that sets sampleCount afterwards
        // (emptyRecordingHasAnEmptyStrip) can pass a negative count through. data(FUNC_DAILY,
        // 7500) on a 15000-sample report exposes the first half only, which is one page.
        d.sampleCount = count < 0 ? samples.size() : count;
        d.user = &user;
        d.deviceSn = QStringLiteral("123");
        return d;
    }

    SlmReportData sleep() const
    {
        SlmReportData d;
        d.record = &slm;
        d.samples = reinterpret_cast<const quint8*>(trend.constData());
        d.count = trend.size() / 2;
        d.user = &user;
        return d;
    }
};

// A missing or unreadable file gives an empty QSize, so a QCOMPARE against the expected size fails
// instead of passing by accident.
QSize jpgSize(const QString& path)
{
    QImageReader reader(path, "jpg");
    return reader.canRead() ? reader.size() : QSize();
}

// Counts page objects by scanning the raw bytes of the file; returns -1 when the file cannot be
// opened.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Page objects, not the page tree ("/Type /Pages").
    const QByteArray pdf = f.readAll();
    const QByteArray key("/Type /Page");
    int pages = 0;
    // Searching again from at + 1 finds every occurrence; a match followed by "s" is "/Type
    // /Pages" and is skipped, so a 4-page file with one page tree counts 4.
    for (int at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1)) {
        if (pdf.mid(at + key.size(), 1) != "s")
            ++pages;
    }
    return pages;
}

// True only for exactly owner read and write: any group, other or execute bit makes the comparison
// fail.
bool isPrivate(const QString& path)
{
    return QFileInfo(path).permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

} // namespace

class TestReportRenderer : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function; the directory is created once with the object and shared by
    // all tests and rows.
    void init() { QVERIFY(m_dir.isValid()); }

    void reportJpgStacksPages_data();
    void reportJpgStacksPages();
    void sleepJpg();
    void tooLongForOneJpg();
    void uploadImagesOnePerPage_data();
    void uploadImagesOnePerPage();
    void uploadImagesAllOrNothing();
    void copiedGridIsThePaintedGrid();
    void privateFilesRefuseLinks();
    void failedWriteKeepsTheFileItReplaces_data();
    void failedWriteKeepsTheFileItReplaces();
    void pdfOfSeveralReports();
    void pdfThatCannotBeWritten();
    void printsOnAPrinter();
    void emptyRecordingHasAnEmptyStrip_data();
    void emptyRecordingHasAnEmptyStrip();
    void pdfReadBack_data();
    void pdfReadBack();

private:
    QTemporaryDir m_dir;
};

void TestReportRenderer::reportJpgStacksPages_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<QSize>("size");

    // 7500 samples fill one page and 15000 need two; each stacked page adds 1794 rows (1782 of
    // page plus 12 of background), so two pages make 3588.
    QTest::newRow("one page") << 7500 << QSize(1260, 1794);
    QTest::newRow("two pages") << 15000 << QSize(1260, 3588);
}

void TestReportRenderer::reportJpgStacksPages()
{
    QFETCH(int, samples);
    QFETCH(QSize, size);
    const Report report(samples);
    const QImage image = ReportRenderer::reportImage(report.data());
    QCOMPARE(image.size(), size);
    // Pages start 6 pixels down and are separated by 12 pixels of background.
    const QRgb background = qRgb(238, 243, 250);
    // Row 2 lies in the 6-row top margin and row 10 inside the first page. The first page ends at
    // row 1788 (6 + 1782), so row 1790 is bottom margin for one page and the gap before page 2 for
    // two.
    QCOMPARE(image.pixel(5, 2), background);
    QCOMPARE(image.pixel(5, 10), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(5, 1790), background);

    const QString path = m_dir.filePath(QStringLiteral("report.jpg"));
    // The file gets the same size as the in-memory image and must be written owner-only; the
    // second row writes over the first row's file.
    QVERIFY(ReportRenderer::renderReportJpg(report.data(), path));
    QCOMPARE(jpgSize(path), size);
    QVERIFY(isPrivate(path));
}

void TestReportRenderer::sleepJpg()
{
    const Report report(0);
    const QString path = m_dir.filePath(QStringLiteral("sleep.jpg"));
    QVERIFY(ReportRenderer::renderSleepReportJpg(report.sleep(), path));
    // A single sleep page is 1782 rows, without the 12 rows of background that the ECG image adds
    // per page.
    QCOMPARE(jpgSize(path), QSize(1260, 1782));

    SlmReportData none = report.sleep();
    // Without a record the render must fail and must not create the target file.
    none.record = nullptr;
    const QString nothing = m_dir.filePath(QStringLiteral("none.jpg"));
    QVERIFY(!ReportRenderer::renderSleepReportJpg(none, nothing));
    QVERIFY(!QFile::exists(nothing));
}

void TestReportRenderer::tooLongForOneJpg()
{
    // 37 pages would make a JPG taller than the format allows.
    const Report report(13850 + 36 * 19100);
    // At 1794 rows per page, 37 pages come to 66378 rows, more than the 65535 a JPEG dimension can
    // hold, while 36 pages give 64584. The writer must refuse without leaving a file.
    const QString path = m_dir.filePath(QStringLiteral("long.jpg"));
    QVERIFY(!ReportRenderer::renderReportJpg(report.data(), path));
    QVERIFY(!QFile::exists(path));
}

void TestReportRenderer::uploadImagesOnePerPage_data()
{
    QTest::addColumn<QString>("folder"); // below the temporary folder; "-" is the working directory
    QTest::newRow("plain") << "up";
    QTest::newRow("trailing slash") << "up/";
    QTest::newRow("backslashes") << "up\\sub";
    QTest::newRow("working directory") << "-";
}

void TestReportRenderer::uploadImagesOnePerPage()
{
    QFETCH(QString, folder);
    Report report(15000);
    report.ecg.dt = dateTime(2018, 5, 6, 7, 8, 9);
    QString target;
    // An empty target, used by the "-" row, writes into the process's working directory.
    QString expectedDir = QDir::currentPath();
    if (folder != QLatin1String("-")) {
        target = m_dir.path() + QLatin1Char('/') + folder;
        // The expected folder has backslashes and the trailing slash normalised, e.g. "up\\sub"
        // becomes ".../up/sub". It is created beforehand, because a missing folder yields no
        // images (see uploadImagesAllOrNothing).
        expectedDir = QDir::cleanPath(m_dir.path() + QLatin1Char('/') + QString(folder).replace('\\', '/'));
        QDir().mkpath(expectedDir);
    }
    const QStringList paths = ReportRenderer::renderUploadImages(report.data(), target);
    QCOMPARE(paths.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Names are the record's time as yyyyMMddhhmmss plus a 1-based page number, so 2018-05-06
        // 07:08:09 gives 20180506070809_1.jpg and _2.jpg. Each is one 1260×1782 page without
        // margins. Removing them keeps the "plain" and "trailing slash" rows, which share a
        // folder, independent.
        QCOMPARE(QDir::cleanPath(paths[i]), expectedDir + QStringLiteral("/20180506070809_%1.jpg").arg(i + 1));
        QCOMPARE(jpgSize(paths[i]), QSize(1260, 1782));
        QVERIFY(QFile::remove(paths[i]));
    }
}

void TestReportRenderer::uploadImagesAllOrNothing()
{
    Report report(15000);
    report.ecg.dt = dateTime(2018, 5, 6, 7, 8, 9);
    const QString folder = m_dir.filePath(QStringLiteral("partial"));
    // A directory that takes page 2's file name makes page 2 unwritable; the call must return an
    // empty list and must also leave no page 1 behind.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/20180506070809_2.jpg")));
    QVERIFY(ReportRenderer::renderUploadImages(report.data(), folder).isEmpty());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/20180506070809_1.jpg")));

    // A folder that does not exist also gives an empty list.
    QVERIFY(ReportRenderer::renderUploadImages(report.data(), m_dir.filePath(QStringLiteral("missing"))).isEmpty());

    // Month 13 gives no valid timestamp for the file names, so nothing is written.
    report.ecg.dt.month = 13;
    QVERIFY(ReportRenderer::renderUploadImages(report.data(), m_dir.path()).isEmpty());
}

// Pages of several layouts in a row, each painted with the grid copied from
// the one painted before (where the layout allows) and painted afresh: the
// same pixels, also where the painter is off the whole pixels.
void TestReportRenderer::copiedGridIsThePaintedGrid()
{
    Report report(20000);
    for (int i = 0; i < report.samples.size(); ++i)
        report.samples[i] = qint16((i % 250) < 12 ? 900 : (i % 50) * 8 - 200);
    struct Page {
        int type;
        int index;
        qreal shift;
    };
    // ECG page 0 twice in a row, then page 1, with other types between ECG pages; the last two
    // rows shift the painter by half a pixel (off the pixel grid) and by 3 whole pixels.
    const Page pages[] = {{FUNC_ECG, 0, 0},   {FUNC_ECG, 0, 0},   {FUNC_ECG, 1, 0},   {FUNC_DAILY, 0, 0},
                          {FUNC_ECG, 1, 0},   {FUNC_SPOT, 0, 0},  {FUNC_ECG, 0, 0.5}, {FUNC_ECG, 0, 3}};
    // Each call uses a fresh helper at JPG scale on a gray-filled RGB32 page with antialiasing;
    // only the reuse flag differs between the two calls for a page.
    auto paint = [&](const Page& page, bool reuse) {
        ReportHelper helper;
        helper.setScale(ReportRenderer::kJpgScale);
        helper.setReuseGrid(reuse);
        helper.setData(report.data(page.type));
        QImage image(ReportRenderer::kPageWidth, ReportRenderer::kPageHeight, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(page.shift, page.shift);
        helper.setPainter(&painter);
        helper.paintPage(QRectF(0, 0, ReportRenderer::kPageWidth, ReportRenderer::kPageHeight), page.index);
        return image;
    };
    for (const Page& page : pages) {
        // The copying variant is painted first, then the page is painted afresh; the two images
        // must match pixel for pixel.
        const QImage copied = paint(page, true);
        const QImage painted = paint(page, false);
        QVERIFY2(copied == painted, qPrintable(QStringLiteral("type %1 page %2 shifted by %3")
                                                   .arg(page.type).arg(page.index).arg(page.shift)));
    }
}

void TestReportRenderer::privateFilesRefuseLinks()
{
    const QString target = m_dir.filePath(QStringLiteral("target.txt"));
    QVERIFY(writeFile(target, "keep"));
    const QString link = m_dir.filePath(QStringLiteral("link.jpg"));
    // link.jpg is a symbolic link to target.txt. Both the JPG and PDF writers must refuse it, and
    // the target keeps its four bytes "keep".
    QVERIFY(QFile::link(target, link));
    const Report report(100);
    QVERIFY(!ReportRenderer::renderReportJpg(report.data(), link));
    QVERIFY(!ReportDocument::writePdf(link, {ReportSnapshot::ofEcg(report.data())}));
    QFile t(target);
    QVERIFY(t.open(QIODevice::ReadOnly));
    QCOMPARE(t.readAll(), QByteArray("keep"));

#ifdef Q_OS_UNIX
    // A FIFO would block the writer until someone reads it.
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.jpg"));
    // Created with owner read and write only; the JPG writer must fail on it rather than open it
    // and wait.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!ReportRenderer::renderReportJpg(report.data(), fifo));
#endif

    QFile file;
    QString error;
    // An empty path must fail and must fill in the error text.
    QVERIFY(!PrivateFiles::openForWriting(file, QString(), &error));
    QVERIFY(!error.isEmpty());
}

void TestReportRenderer::failedWriteKeepsTheFileItReplaces_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("JPG") << "jpg";
    QTest::newRow("PDF") << "pdf";
    QTest::newRow("sleep CSV") << "csv";
}

// An export over an earlier one that cannot be written whole (a full disk,
// played by a limit on the size of files) leaves the earlier one as it was;
// one that can replaces it. Neither leaves a scratch file behind.
void TestReportRenderer::failedWriteKeepsTheFileItReplaces()
{
    QFETCH(QString, kind);
    const Report report(15000);
    const QString path = m_dir.filePath(QStringLiteral("replace.") + kind);
    const QByteArray old("an earlier export");
    QVERIFY(writeFile(path, old));
    auto exportTo = [&]() {
        if (kind == QLatin1String("jpg"))
            return ReportRenderer::renderReportJpg(report.data(), path);
        if (kind == QLatin1String("pdf"))
            return ReportDocument::writePdf(path, {ReportSnapshot::ofEcg(report.data())});
        return SleepCsv::write(path, report.slm, reinterpret_cast<const quint8*>(report.trend.constData()),
                               report.trend.size() / 2);
    };
    auto contents = [&]() {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto scratchFiles = [&]() {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    };

    struct rlimit limit;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write fails with EFBIG instead, and the exporter sees an error.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = limit;
    // The 64-byte limit applies to this process only; every export below is larger, so writing the
    // whole file must fail partway.
    small.rlim_cur = 64;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = exportTo();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!written);
    QCOMPARE(contents(), old);
    // QDir::Hidden also lists dot-prefixed scratch names; no ".part" file may remain after either
    // the failed or the successful export.
    QCOMPARE(scratchFiles(), QStringList());

    QVERIFY(exportTo());
    // The successful export replaces the 17-byte earlier text with a larger file and must again be
    // owner-only.
    QVERIFY(contents().size() > old.size());
    QCOMPARE(scratchFiles(), QStringList());
    QVERIFY(isPrivate(path));
    QVERIFY(QFile::remove(path));
}

void TestReportRenderer::pdfOfSeveralReports()
{
    const Report twoPages(15000);
    const Report onePage(7500);
    const QVector<ReportSnapshot> reports = {
        ReportSnapshot::ofEcg(twoPages.data()),
        ReportSnapshot::ofSleep(onePage.sleep()),
        ReportSnapshot::ofEcg(onePage.data()),
    };
    const QString path = m_dir.filePath(QStringLiteral("all.pdf"));
    // Two ECG pages, one sleep page and one ECG page give 4 page objects.
    QVERIFY(ReportDocument::writePdf(path, reports));
    QCOMPARE(pdfPages(path), 4);
    QVERIFY(isPrivate(path));

    // Writing over an older file truncates it.
    QVERIFY(ReportDocument::writePdf(path, {ReportSnapshot::ofEcg(onePage.data())}));
    // A single-page PDF written over the 4-page one counts 1, so no page of the older file
    // survives.
    QCOMPARE(pdfPages(path), 1);
}

void TestReportRenderer::pdfThatCannotBeWritten()
{
    const Report report(7500);
    const QString inMissingFolder = m_dir.filePath(QStringLiteral("missing/report.pdf"));
    // writePdf does not create the missing folder, so the write fails.
    QVERIFY(!ReportDocument::writePdf(inMissingFolder, {ReportSnapshot::ofEcg(report.data())}));

    // Nothing to paint: no file is left behind.
    ReportData oxi = report.data();
    // FUNC_OXI gives an invalid snapshot; a PDF made only of invalid snapshots must fail and leave
    // no file at all.
    oxi.checkType = FUNC_OXI;
    const QString empty = m_dir.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(!ReportSnapshot::ofEcg(oxi).isValid());
    QVERIFY(!ReportDocument::writePdf(empty, {ReportSnapshot::ofEcg(oxi)}));
    QVERIFY(!QFile::exists(empty));
}

void TestReportRenderer::printsOnAPrinter()
{
    const Report report(15000);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = m_dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(path);
    // 15000 ECG samples make 2 pages and the sleep report 1, so 3 in all; print must also leave
    // the printer in full-page mode.
    QVERIFY(ReportDocument::print(printer, {ReportSnapshot::ofEcg(report.data()), ReportSnapshot::ofSleep(report.sleep())}));
    QVERIFY(printer.fullPage());
    QCOMPARE(pdfPages(path), 3);
}

void TestReportRenderer::emptyRecordingHasAnEmptyStrip_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("pointer");
    QTest::addColumn<bool>("trace");

    // Rows cover a count of zero, a null sample pointer, a negative count, and a normal
    // 7500-sample recording that must show a trace.
    QTest::newRow("wave file without samples") << 0 << true << false;
    QTest::newRow("no sample pointer") << 7500 << false << false;
    QTest::newRow("negative count") << -7500 << true << false;
    QTest::newRow("30 s, for comparison") << 7500 << true << true;
}

void TestReportRenderer::emptyRecordingHasAnEmptyStrip()
{
    QFETCH(int, count);
    QFETCH(bool, pointer);
    QFETCH(bool, trace);
    Report report(7500);
    report.ecg.dt = dateTime(2018, 5, 6, 7, 8, 9);
    for (int i = 0; i < report.samples.size(); ++i)
        report.samples[i] = qint16((i % 250) < 10 ? 1000 : 0);
    ReportData data = report.data();
    data.sampleCount = count;
    if (!pointer)
        data.samples = nullptr;

    // One page with its block, grid and pulse; the strip's rows (the grid
    // right of the pulse) hold no trace.
    const QImage image = ReportRenderer::reportImage(data);
    QCOMPARE(image.size(), QSize(1260, 1794));
    int dark = 0;
    // Scans every other row from 601 to 1735 and columns 105 to 1154, the strip to the right of
    // the pulse. A pixel with gray below 100 counts as trace, and only the "30 s" row may have
    // one.
    for (int y = 506 + 95; y < 1736; y += 2) {
        for (int x = 105; x < 1155; ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
    QCOMPARE(dark > 0, trace);
    // The pulse's top, 10 mm above the first baseline.
    QVERIFY(std::min(qGray(image.pixel(150, 535)), qGray(image.pixel(150, 536))) < 100);

    const QString path = m_dir.filePath(QStringLiteral("empty.jpg"));
    QVERIFY(ReportRenderer::renderReportJpg(data, path));
    QCOMPARE(jpgSize(path), QSize(1260, 1794));
    // An empty file name under the temporary folder targets the folder itself; one page gives one
    // 1260×1782 upload, removed afterwards.
    const QStringList upload = ReportRenderer::renderUploadImages(data, m_dir.filePath(QString()));
    QCOMPARE(upload.size(), 1);
    QCOMPARE(jpgSize(upload.first()), QSize(1260, 1782));
    QVERIFY(QFile::remove(upload.first()));
}

void TestReportRenderer::pdfReadBack_data()
{
    // printer sends the reports through ReportDocument::print instead of writePdf; japanese
    // installs the Japanese translation first.
    QTest::addColumn<bool>("printer");
    QTest::addColumn<bool>("japanese");
    // Texts each page must hold (from page 1), and texts it must not.
    QTest::addColumn<QVector<QStringList>>("present");
    QTest::addColumn<QVector<QStringList>>("absent");

    const QString name = QStringLiteral("Test Patient");
    const QString version = QStringLiteral("pc 1.2.8 orb");
    // Six pages in order: ECG page 1 and page 2, sleep, daily check, spot check, Pelindra; the
    // version string must appear on both ECG pages.
    const QVector<QStringList> english = {
        {"Report", name, "Heart Rate: 72/min", "ST: +0.10mV", "ECG Recorder", "2018/05/06 07:08:09", "1/2", version,
         "10mm/mV 25mm/s bandwidth:Wide"},
        {"2/2", version, "10mm/mV 25mm/s"},
        {"Report", name, "Sleep Monitor", "SPO2(%)", "PR(/min)", "23:00", "08:00", version},
        {"Report", name, "Daily Check", "SpO2: 97%", "1/1"},
        {"Report", name, "Spot Check", "Patient ID:P-0042", "36.6", "1/1"},
        {"Report", name, "ECG Recorder", "2018/05/07 10:11:12", "1/1"},
    };
    // The following page carries no patient and no block.
    const QVector<QStringList> notOnEnglish = {{"2/2"}, {name, "Report", "Heart Rate:"}, {}, {}, {}, {}};
    // The same expectations hold for writePdf and for a QPrinter with PDF output.
    QTest::newRow("ReportDocument::writePdf") << false << false << english << notOnEnglish;
    QTest::newRow("QPrinter with PDF output") << true << false << english << notOnEnglish;

    const QString japaneseName = QStringLiteral("テスト 患者");
    const QString title = QStringLiteral("レポート");
    const QVector<QStringList> japanese = {
        {title, japaneseName, QStringLiteral("心電図レコーダー"), "72/min"},
        {"2/2"},
        {title, japaneseName, QStringLiteral("睡眠モニター")},
        {title, QStringLiteral("デイリーチェック")},
        {title, QStringLiteral("スポットチェック")},
        {title},
    };
    // On the translated pages, the English title and device names must not appear.
    const QVector<QStringList> notOnJapanese = {{"Report", "ECG Recorder"}, {}, {"Sleep Monitor"}, {}, {}, {}};
    QTest::newRow("writePdf in Japanese") << false << true << japanese << notOnJapanese;
}

void TestReportRenderer::pdfReadBack()
{
    QFETCH(bool, printer);
    QFETCH(bool, japanese);
    QFETCH(QVector<QStringList>, present);
    QFETCH(QVector<QStringList>, absent);
    // Text extraction needs the poppler command-line tools, so the test is skipped rather than
    // failed without them.
    if (!pdftools::available())
        QSKIP("pdfinfo or pdftotext (poppler-utils) is not installed");

    QTranslator jp;
    if (japanese) {
        QVERIFY(jp.load(QStringLiteral(":/translations/jp.qm")));
        QApplication::installTranslator(&jp);
    }
    // The guard removes the translator on every return from here on, including a failing QVERIFY,
    // so later tests render in the default language.
    const auto removeTranslator = qScopeGuard([&jp]() { QApplication::removeTranslator(&jp); });

    // A 60-second ECG of an Orb (two pages, the version on both), a night,
    // then a daily check, a spot check and a Pelindra recording of 30 s.
    Report report(15000);
    report.header.filterMode = 1;
    report.ecg.dt = dateTime(2018, 5, 6, 7, 8, 9);
    report.ecg.way = 3;
    report.pelindra.dt = dateTime(2018, 5, 7, 10, 11, 12);
    report.daily.SpO2 = 97;
    report.spot.checkFunc = 0x07;
    // Page 5 expects this stored 366 to appear as "36.6".
    report.spot.temp = 366;
    report.slm.dt = dateTime(2018, 5, 6, 22, 35, 10);
    report.slm.totalTime = 8 * 3600;
    report.user.name = japanese ? QStringLiteral("テスト 患者") : QStringLiteral("Test Patient");
    report.user.medicalid = QStringLiteral("P-0042");
    ReportData ecg = report.data(FUNC_ECG);
    // The model is set only on the ECG and sleep views; the other three reports use data() as it
    // is.
    ecg.deviceModel = 19;
    SlmReportData night = report.sleep();
    night.deviceModel = 19;
    const QVector<ReportSnapshot> reports = {
        ReportSnapshot::ofEcg(ecg),
        ReportSnapshot::ofSleep(night),
        ReportSnapshot::ofEcg(report.data(FUNC_DAILY, 7500)),
        ReportSnapshot::ofEcg(report.data(FUNC_SPOT, 7500)),
        ReportSnapshot::ofEcg(report.data(FUNC_PELINDRA, 7500)),
    };

    const QString path = m_dir.filePath(QStringLiteral("read-back.pdf"));
    if (printer) {
        // As the print dialog hands it over, but with a file for a printer.
        QPrinter pdfPrinter(QPrinter::HighResolution);
        pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
        pdfPrinter.setOutputFileName(path);
        // A4 is set explicitly, and every page from both output paths must come out 595×842
        // points.
        pdfPrinter.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(ReportDocument::print(pdfPrinter, reports));
    } else {
        QVERIFY(ReportDocument::writePdf(path, reports));
    }

    const pdftools::Info info = pdftools::info(path);
    // Page count and the list of page sizes must both match the six expected pages.
    QCOMPARE(info.pages, present.size());
    QCOMPARE(info.pageSizes.size(), present.size());
    for (const QSizeF& size : info.pageSizes)
        QCOMPARE(size.toSize(), QSize(595, 842)); // A4 in points, rounded
    for (int page = 0; page < present.size(); ++page) {
        // Pages are 1-based for pdftotext; simplified() collapses line breaks and runs of spaces,
        // so multi-word expectations match across wrapped lines.
        const QString text = pdftools::text(path, page + 1).simplified();
        for (const QString& expected : present.at(page))
            QVERIFY2(text.contains(expected), qPrintable(QStringLiteral("page %1 lacks \"%2\": %3")
                                                              .arg(page + 1).arg(expected, text)));
        for (const QString& unexpected : absent.at(page))
            QVERIFY2(!text.contains(unexpected),
                     qPrintable(QStringLiteral("page %1 holds \"%2\"").arg(page + 1).arg(unexpected)));
    }
}

HALVIEN_TEST_MAIN(TestReportRenderer)
#include "tst_reportrenderer.moc"
