#include "testmain.h"

#include "cardtestutil.h"

#include "catalogue/checkfunc.h"
#include "report/privatefile.h"
#include "report/reportdocument.h"
#include "report/reportrenderer.h"
#include "report/reportsnapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPrinter>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace cardtest;

namespace {

struct Report {
    EcgRecord ecg = record<EcgRecord>();
    SlmRecord slm = record<SlmRecord>();
    EcgWaveHeader header = ecgHeader();
    QVector<qint16> samples;
    QByteArray trend = QByteArray(400, char(95));
    UserInfo user;

    explicit Report(int count)
        : samples(count, 0)
    {
    }

    ReportData data() const
    {
        ReportData d;
        d.checkType = FUNC_ECG;
        d.record = &ecg;
        d.result = &header;
        d.samples = samples.constData();
        d.sampleCount = samples.size();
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

QSize jpgSize(const QString& path)
{
    QImageReader reader(path, "jpg");
    return reader.canRead() ? reader.size() : QSize();
}

int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Page objects, not the page tree ("/Type /Pages").
    const QByteArray pdf = f.readAll();
    const QByteArray key("/Type /Page");
    int pages = 0;
    for (int at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1)) {
        if (pdf.mid(at + key.size(), 1) != "s")
            ++pages;
    }
    return pages;
}

bool isPrivate(const QString& path)
{
    return QFileInfo(path).permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

} // namespace

class TestReportRenderer : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void reportJpgStacksPages_data();
    void reportJpgStacksPages();
    void sleepJpg();
    void tooLongForOneJpg();
    void uploadImagesOnePerPage_data();
    void uploadImagesOnePerPage();
    void uploadImagesAllOrNothing();
    void privateFilesRefuseLinks();
    void pdfOfSeveralReports();
    void pdfThatCannotBeWritten();
    void printsOnAPrinter();

private:
    QTemporaryDir m_dir;
};

void TestReportRenderer::reportJpgStacksPages_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<QSize>("size");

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
    QCOMPARE(image.pixel(5, 2), background);
    QCOMPARE(image.pixel(5, 10), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(5, 1790), background);

    const QString path = m_dir.filePath(QStringLiteral("report.jpg"));
    QVERIFY(ReportRenderer::renderReportJpg(report.data(), path));
    QCOMPARE(jpgSize(path), size);
    QVERIFY(isPrivate(path));
}

void TestReportRenderer::sleepJpg()
{
    const Report report(0);
    const QString path = m_dir.filePath(QStringLiteral("sleep.jpg"));
    QVERIFY(ReportRenderer::renderSleepReportJpg(report.sleep(), path));
    QCOMPARE(jpgSize(path), QSize(1260, 1782));

    SlmReportData none = report.sleep();
    none.record = nullptr;
    const QString nothing = m_dir.filePath(QStringLiteral("none.jpg"));
    QVERIFY(!ReportRenderer::renderSleepReportJpg(none, nothing));
    QVERIFY(!QFile::exists(nothing));
}

void TestReportRenderer::tooLongForOneJpg()
{
    // 37 pages would make a JPG taller than the format allows.
    const Report report(13850 + 36 * 19100);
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
    QString expectedDir = QDir::currentPath();
    if (folder != QLatin1String("-")) {
        target = m_dir.path() + QLatin1Char('/') + folder;
        expectedDir = QDir::cleanPath(m_dir.path() + QLatin1Char('/') + QString(folder).replace('\\', '/'));
        QDir().mkpath(expectedDir);
    }
    const QStringList paths = ReportRenderer::renderUploadImages(report.data(), target);
    QCOMPARE(paths.size(), 2);
    for (int i = 0; i < 2; ++i) {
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
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/20180506070809_2.jpg")));
    QVERIFY(ReportRenderer::renderUploadImages(report.data(), folder).isEmpty());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/20180506070809_1.jpg")));

    QVERIFY(ReportRenderer::renderUploadImages(report.data(), m_dir.filePath(QStringLiteral("missing"))).isEmpty());

    report.ecg.dt.month = 13;
    QVERIFY(ReportRenderer::renderUploadImages(report.data(), m_dir.path()).isEmpty());
}

void TestReportRenderer::privateFilesRefuseLinks()
{
    const QString target = m_dir.filePath(QStringLiteral("target.txt"));
    QVERIFY(writeFile(target, "keep"));
    const QString link = m_dir.filePath(QStringLiteral("link.jpg"));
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
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!ReportRenderer::renderReportJpg(report.data(), fifo));
#endif

    QFile file;
    QString error;
    QVERIFY(!openPrivateFileForWriting(file, QString(), &error));
    QVERIFY(!error.isEmpty());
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
    QVERIFY(ReportDocument::writePdf(path, reports));
    QCOMPARE(pdfPages(path), 4);
    QVERIFY(isPrivate(path));

    // Writing over an older file truncates it.
    QVERIFY(ReportDocument::writePdf(path, {ReportSnapshot::ofEcg(onePage.data())}));
    QCOMPARE(pdfPages(path), 1);
}

void TestReportRenderer::pdfThatCannotBeWritten()
{
    const Report report(7500);
    const QString inMissingFolder = m_dir.filePath(QStringLiteral("missing/report.pdf"));
    QVERIFY(!ReportDocument::writePdf(inMissingFolder, {ReportSnapshot::ofEcg(report.data())}));

    // Nothing to paint: no file is left behind.
    ReportData oxi = report.data();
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
    QVERIFY(ReportDocument::print(printer, {ReportSnapshot::ofEcg(report.data()), ReportSnapshot::ofSleep(report.sleep())}));
    QVERIFY(printer.fullPage());
    QCOMPARE(pdfPages(path), 3);
}

HALVIEN_TEST_MAIN(TestReportRenderer)
#include "tst_reportrenderer.moc"
