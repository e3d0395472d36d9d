// Times the report pages as the viewers and the exports paint them, on
// synthetic measurements in a temporary home:
//
//   page      one A4 page of the ECG canvas at zoom 5.0 and 7.0 (first page
//             with the information block, and a following page)
//   exposed   the canvas of a 5-page recording with one page exposed, against
//             the whole canvas exposed: only exposed pages are painted, so
//             the ratio is about 1/5
//   zoom      the page at zoom 7.0 against 5.0 (the pixel area grows 1.96x)
//   rescale   setScale with the scale it already has, against a new scale:
//             fonts, pens and images are rebuilt only on a change
//   pdf, jpg  the exports of the 5-minute (5-page) recording against a bare
//             loop that draws the same grid lines and the same samples as
//             row-sized polylines on the same device (a QPdfWriter at
//             300 dpi; a QImage at 6 pixels per millimetre, written as the
//             same JPG): the ratio is what the painters cost beyond the
//             geometry itself, with the texts, the block and the images
//   sleep     the sleep night's JPG
//
// usage: report-benchmark [--runs N] [--out DIR] [--exports DIR] [--lang en|jp]
//   --out      writes one report of each kind as PNG pages of 1260 x 1782
//              pixels, as the JPG export paints them (a 60-second ECG on
//              two pages, a daily check, a spot check, a Pelindra
//              recording and a sleep night); with --lang jp their names end
//              in "-jp". docs/reports holds them.
//   --exports  writes the JPG of every report and one PDF of all of them.

#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "catalogue/fontsubstitutions.h"
#include "app/base/singletons.h"
#include "catalogue/checkfunc.h"
#include "db/dboperator.h"
#include "model/records.h"
#include "report/reportdocument.h"
#include "report/reporthelper.h"
#include "report/reportlookup.h"
#include "report/reportrenderer.h"
#include "report/reportsnapshot.h"
#include "report/ui/reportwidget.h"
#include "report/ui/slmreportwidget.h"
#include "samplemonitorbuilder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

const char kOrb[] = "ORB000123";
const char kTal[] = "TAL000456";

DevDateTime dateTime(int y, int mo, int d, int h, int mi, int s)
{
    return DevDateTime{qint16(y), qint8(mo), qint8(d), qint8(h), qint8(mi), qint8(s)};
}

template <typename R>
R zeroed(const DevDateTime& dt)
{
    R r;
    std::memset(&r, 0, sizeof r);
    r.dt = dt;
    return r;
}

// A night of 2-second SpO2 and pulse entries: a steady baseline with a few
// dips, and one stretch where the probe slipped off (255).
QByteArray sleepTrend(int hours)
{
    const int count = hours * 1800;
    QByteArray trend(2 * count, '\0');
    for (int i = 0; i < count; ++i) {
        const double t = i * 2.0;
        double spo2 = 95.5 + 1.2 * std::sin(t / 1700.0);
        double pr = 62 + 6 * std::sin(t / 2300.0) + 3 * std::sin(t / 190.0);
        for (double dip : {3600.0, 9000.0, 14500.0, 21000.0}) {
            const double d = (t - dip) / 240.0;
            spo2 -= 9.0 * std::exp(-d * d);
            pr += 14.0 * std::exp(-d * d);
        }
        const bool off = t > 17000 && t < 17700;
        trend[2 * i] = char(off ? 255 : int(std::lround(spo2)));
        trend[2 * i + 1] = char(off ? 255 : int(std::lround(pr)));
    }
    return trend;
}

struct Fixture {
    EcgRecord ecg = zeroed<EcgRecord>(dateTime(2024, 3, 5, 8, 15, 42));
    PelindraRecord pelindra = zeroed<PelindraRecord>(dateTime(2024, 3, 5, 9, 2, 7));
    DailyCheckRecord daily = zeroed<DailyCheckRecord>(dateTime(2024, 3, 6, 7, 30, 0));
    SpotCheckRecord spot = zeroed<SpotCheckRecord>(dateTime(2024, 3, 6, 18, 45, 12));
    SlmRecord slm = zeroed<SlmRecord>(dateTime(2024, 3, 6, 22, 35, 10));
    EcgWaveHeader header {};
    QVector<qint16> shortWave;
    QVector<qint16> minuteWave;
    QVector<qint16> longWave;
    QByteArray trend;
    UserInfo user;

    explicit Fixture(bool japanese)
    {
        SampleMonitorBuilder waves(5);
        shortWave = waves.ecgSamples(30, 72);
        minuteWave = waves.ecgSamples(60, 72);
        longWave = waves.ecgSamples(300, 64);
        header.waveLength = quint32(2 * shortWave.size());
        header.hr = 72;
        header.qrs = 92;
        header.qt = 384;
        header.qtc = 421;
        header.st = -5;
        header.result = 0;
        header.filterMode = 1;
        ecg.way = 3;
        pelindra.way = 5;
        daily.HR = 72;
        daily.SpO2 = 97;
        spot.checkFunc = 0x0F;
        spot.HR = 71;
        spot.QRS = 90;
        spot.ST = 4;
        spot.Oxi = 96;
        spot.PR = 70;
        spot.temp = 366;
        spot.QT = 380;
        spot.QTc = 415;
        trend = sleepTrend(8);
        slm.totalTime = 8 * 3600;
        slm.lowOxiTime = 731;
        slm.lowOxiCount = 12;
        slm.lowestOxi = 86;
        slm.averageOxi = 95;
        user.name = japanese ? QStringLiteral("テスト 患者") : QStringLiteral("Test Patient");
        user.medicalid = QStringLiteral("P-0042");
        user.sex = 1;
        user.isDefault = 0;
        user.setBirthday(QDate(1961, 9, 23));
        user.remarks = japanese
            ? QStringLiteral("朝食後に測定。軽い動悸があり、階段を上った後に少し息切れを感じた。"
                             "前回の測定と比べて変化がないか確認してください。\r\n服薬：なし")
            : QStringLiteral("Measured after breakfast. Slight palpitations after climbing the stairs, "
                             "a little short of breath; compare with the previous recording.\r\nMedication: none");
    }

    ReportData ecgData(int type, const void* record, const QVector<qint16>& wave, const char* sn) const
    {
        return ReportLookup::ecgReport(type, record, &header, wave.constData(), wave.size(),
                                       QString::fromLatin1(sn), &user);
    }

    SlmReportData sleepData() const
    {
        return ReportLookup::sleepReport(&slm, reinterpret_cast<const quint8*>(trend.constData()),
                                         trend.size() / 2, &user, QString::fromLatin1(kOrb));
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds, the median of runs.
double timeIt(int runs, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

// The canvas paints what render() exposes, as a scrolled viewer would.
QImage renderRegion(QWidget& canvas, const QRect& region)
{
    QImage image(region.size(), QImage::Format_RGB32);
    canvas.render(&image, QPoint(), QRegion(region));
    return image;
}

// A page in 256 colours, each pixel on its nearest: first the most used
// colour of every coarse shade (4 bits a channel), so that a small red
// electrode keeps its red, then the most used colours for the rest (white,
// the pinks, black and the antialiased edges between them). The PNG
// shrinks to half with no visible change.
QImage withPalette(const QImage& page)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x]];
    }
    auto shade = [](QRgb c) { return (qRed(c) >> 4) << 8 | (qGreen(c) >> 4) << 4 | qBlue(c) >> 4; };
    QHash<int, std::pair<int, QRgb>> shades; // the shade's most used colour
    std::vector<std::pair<int, QRgb>> byUse;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        auto& best = shades[shade(it.key())];
        // Ties go to the lower colour: QHash's order changes from run to
        // run, the pictures must not.
        if (it.value() > best.first || (it.value() == best.first && it.key() < best.second))
            best = {it.value(), it.key()};
        byUse.emplace_back(it.value(), it.key());
    }
    std::vector<std::pair<int, QRgb>> shadeUse(shades.cbegin(), shades.cend());
    auto mostUsed = [](const std::pair<int, QRgb>& a, const std::pair<int, QRgb>& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    std::sort(shadeUse.begin(), shadeUse.end(), mostUsed);
    std::sort(byUse.begin(), byUse.end(), mostUsed);
    QVector<QRgb> table;
    for (std::size_t i = 0; i < shadeUse.size() && table.size() < 128; ++i)
        table << shadeUse[i].second;
    for (std::size_t i = 0; i < byUse.size() && table.size() < 256; ++i) {
        if (!table.contains(byUse[i].second))
            table << byUse[i].second;
    }
    return rgb.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

// One report of each kind, as the JPG export paints its pages (6 pixels per
// millimetre, 1260 x 1782), saved as PNG: the pictures of the README.
bool writePictures(const Fixture& f, const QString& out, const QString& suffix)
{
    struct Kind {
        const char* name;
        int type;
        const void* record;
        const QVector<qint16>* wave;
    };
    const Kind kinds[] = {
        {"ecg", FUNC_ECG, &f.ecg, &f.minuteWave},
        {"daily-check", FUNC_DAILY, &f.daily, &f.shortWave},
        {"spot-check", FUNC_SPOT, &f.spot, &f.shortWave},
        {"pelindra", FUNC_PELINDRA, &f.pelindra, &f.shortWave},
    };
    bool ok = true;
    for (const Kind& k : kinds) {
        const ReportData data = f.ecgData(k.type, k.record, *k.wave, kOrb);
        const int pages = ReportHelper::pageCountFor(k.type, k.wave->size());
        for (int i = 0; i < pages; ++i) {
            QString name = QString::fromLatin1(k.name);
            if (pages > 1)
                name += QStringLiteral("-page%1").arg(i + 1);
            ok = withPalette(ReportRenderer::pageImage(data, i))
                     .save(QStringLiteral("%1/%2%3.png").arg(out, name, suffix))
                 && ok;
        }
    }
    ok = withPalette(ReportRenderer::sleepReportImage(f.sleepData()))
             .save(QStringLiteral("%1/sleep%2.png").arg(out, suffix))
         && ok;
    return ok;
}

// The exports as a user gets them: a JPG of every report and one PDF of all.
bool writeExports(const Fixture& f, const QString& out)
{
    struct Kind {
        const char* name;
        int type;
        const void* record;
        const QVector<qint16>* wave;
        const char* sn;
    };
    const Kind kinds[] = {
        {"ecg-60s", FUNC_ECG, &f.ecg, &f.minuteWave, kOrb},
        {"ecg-5min", FUNC_ECG, &f.ecg, &f.longWave, kOrb},
        {"ecg-tal", FUNC_ECG, &f.ecg, &f.shortWave, kTal},
        {"pelindra", FUNC_PELINDRA, &f.pelindra, &f.shortWave, kOrb},
        {"daily-check", FUNC_DAILY, &f.daily, &f.shortWave, kOrb},
        {"spot-check", FUNC_SPOT, &f.spot, &f.shortWave, kOrb},
    };
    bool ok = true;
    QVector<ReportSnapshot> all;
    for (const Kind& k : kinds) {
        const ReportData data = f.ecgData(k.type, k.record, *k.wave, k.sn);
        ok = ReportRenderer::renderReportJpg(data, QStringLiteral("%1/%2.jpg").arg(out, QLatin1String(k.name))) && ok;
        all << ReportSnapshot::ofEcg(data);
    }
    ok = ReportRenderer::renderSleepReportJpg(f.sleepData(), out + QStringLiteral("/sleep.jpg")) && ok;
    all << ReportSnapshot::ofSleep(f.sleepData());
    ok = ReportDocument::writePdf(out + QStringLiteral("/all-reports.pdf"), all) && ok;
    return ok;
}

// The geometry of the ECG report's strip pages drawn as plainly as QPainter
// allows: every grid line one drawLine, every row one polyline, no texts.
// Lengths as on the report's pages, so the same number of lines and points
// land in the same places.
class BareStrip
{
public:
    BareStrip(const QVector<qint16>& samples, float scale)
        : m_samples(samples)
        , m_scale(scale)
        , m_minor(QColor(255, 210, 240), mm(0.15), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
        , m_major(QColor(255, 170, 220), mm(0.25), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
        , m_trace(Qt::black, mm(0.25), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
    {
    }

    int pageCount() const { return ReportHelper::pageCountFor(FUNC_ECG, m_samples.size()); }

    void paintPage(QPainter& p, const QRectF& page, int index) const
    {
        p.fillRect(page, Qt::white);
        const qreal left = page.left() + mm(17.5);
        const qreal width = page.width() - mm(35);
        QRectF grid;
        qreal halfSquares;
        int rows;
        if (index == 0) {
            const qreal blockTop = page.top() + mm(10.0625) + mm(8.12);
            const qreal blockBottom = int(blockTop) + int(mm(60));
            halfSquares = 20.5;
            rows = 8;
            grid = QRectF(QRect(int(left), int(blockBottom + mm(5.25)), int(width), int(mm(205))));
        } else {
            halfSquares = 27.5;
            rows = 11;
            grid = QRectF(QRect(int(left), int(page.top() + mm(12.578125)), int(width), int(mm(275))));
        }
        drawGrid(p, grid, int(2 * halfSquares));
        const int start = ReportHelper::pageStartSample(FUNC_ECG, index);
        drawRows(p, grid, start, rows);
    }

private:
    qreal mm(qreal v) const { return v * qreal(m_scale); }

    void drawGrid(QPainter& p, const QRectF& r, int down) const
    {
        const qreal u = mm(5);
        for (int i = 0; i <= down; ++i) {
            const qreal y = r.top() + i * u;
            p.setPen(m_minor);
            for (int j = 1; i < down && j <= 4; ++j)
                p.drawLine(QPointF(r.left(), y + j * u / 5), QPointF(r.right(), y + j * u / 5));
            p.setPen(m_major);
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
        for (int k = 0; k <= 35; ++k) {
            const qreal x = r.left() + k * u;
            p.setPen(m_minor);
            for (int j = 1; k < 35 && j <= 4; ++j)
                p.drawLine(QPointF(x + j * u / 5, r.bottom()), QPointF(x + j * u / 5, r.top()));
            p.setPen(m_major);
            p.drawLine(QPointF(x, r.bottom()), QPointF(x, r.top()));
        }
    }

    void drawRows(QPainter& p, const QRectF& r, int start, int rows) const
    {
        p.setPen(m_trace);
        const float unit = float(mm(10) / ReportHelper::kUnitsPerMv);
        qreal baseline = r.top() + mm(15);
        int offset = start;
        for (int row = 0; row < rows && offset < m_samples.size(); ++row) {
            const int max = row == 0 ? ReportHelper::kFirstRowSamples : ReportHelper::kRowSamples;
            const qreal x0 = row == 0 ? r.left() + mm(15) : r.left();
            const qreal dx = (r.right() - x0) / max;
            const int n = std::min(max, m_samples.size() - offset);
            QPolygonF line;
            line.reserve(n + 1);
            line << QPointF(x0, baseline);
            for (int i = 0; i < n; ++i) {
                const int v = m_samples.at(offset + i);
                if (v > 30000 || v < -30000)
                    continue;
                const float y = std::clamp(float(baseline) - float(v) * unit, float(r.top()), float(r.bottom()));
                line << QPointF(x0 + i * dx, y);
            }
            p.drawPolyline(line);
            offset += n;
            baseline += mm(25);
        }
    }

    const QVector<qint16>& m_samples;
    float m_scale;
    QPen m_minor;
    QPen m_major;
    QPen m_trace;
};

// The bare loop into a PDF as ReportDocument sets its writer up.
bool barePdf(const BareStrip& bare, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QPdfWriter writer(&file);
    writer.setResolution(ReportDocument::kPdfResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    const float scale = float(writer.resolution() / 25.4);
    p.setWindow(0, 0, int(210 * scale), int(297 * scale));
    for (int i = 0; i < bare.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        bare.paintPage(p, QRectF(0, 0, 210 * scale, 297 * scale), i);
    }
    return p.end();
}

// The bare loop into one image of all pages as ReportRenderer lays it out.
QImage bareImage(const BareStrip& bare)
{
    QImage image(ReportRenderer::kPageWidth, bare.pageCount() * ReportRenderer::kPageStride, QImage::Format_RGB32);
    image.fill(QColor(238, 243, 250));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < bare.pageCount(); ++i) {
        bare.paintPage(p, QRectF(0, 6 + i * ReportRenderer::kPageStride, ReportRenderer::kPageWidth,
                                 ReportRenderer::kPageHeight), i);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/report-benchmark-XXXXXX"));
    if (!home.isValid())
        return 1;
    const QByteArray h = home.path().toLocal8Bit();
    qputenv("HOME", h);
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("report-benchmark"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs per figure (median)."), QStringLiteral("n"),
                      QStringLiteral("7")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Also write each kind of report as PNG to this folder."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("exports"),
                      QStringLiteral("Also write the JPG and PDF exports to this folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("lang"), QStringLiteral("en or jp."), QStringLiteral("lang"),
                      QStringLiteral("en")});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const bool japanese = parser.value(QStringLiteral("lang")) == QLatin1String("jp");

    halvienInitResources();
    halvienInstallFontSubstitutions();
    QTranslator jp;
    if (japanese) {
        if (!jp.load(QStringLiteral(":/translations/jp.qm"))) {
            std::fprintf(stderr, "the Japanese catalogue is missing\n");
            return 1;
        }
        app.installTranslator(&jp);
    }

    AppConfig* config = AppConfig::instance();
    config->setDataDir(home.path() + QStringLiteral("/data"));
    QDir().mkpath(config->dataDir());
    DbOperator::instance()->openDatabase();
    for (const auto& device : {std::make_pair(kOrb, 19), std::make_pair(kTal, 50)}) {
        DeviceRecord d {};
        d.hwMajor = quint8(device.second);
        qstrncpy(d.sn, device.first, sizeof d.sn);
        DbOperator::instance()->insertDevice(d);
    }

    const Fixture f(japanese);
    int rc = 0;
    if (parser.isSet(QStringLiteral("out"))) {
        const QString out = QDir(parser.value(QStringLiteral("out"))).absolutePath();
        if (!QDir().mkpath(out) || !writePictures(f, out, japanese ? QStringLiteral("-jp") : QString())) {
            std::fprintf(stderr, "some pictures could not be written to %s\n", qPrintable(out));
            rc = 1;
        }
    }
    if (parser.isSet(QStringLiteral("exports"))) {
        const QString out = QDir(parser.value(QStringLiteral("exports"))).absolutePath();
        if (!QDir().mkpath(out) || !writeExports(f, out)) {
            std::fprintf(stderr, "some exports could not be written to %s\n", qPrintable(out));
            rc = 1;
        }
    }

    ReportWidget canvas;
    canvas.setData(FUNC_ECG, &f.ecg, &f.header, f.longWave.constData(), f.longWave.size(), QString::fromLatin1(kOrb),
                   &f.user);
    std::printf("ECG report of %d s: %d pages; %d runs each, median\n", f.longWave.size() / 250,
                canvas.helper()->pageCount(), runs);

    double page[2][2] = {};
    const double zooms[2] = {5.0, 7.0};
    for (int z = 0; z < 2; ++z) {
        canvas.setScale(zooms[z]);
        for (int p = 0; p < 2; ++p) {
            const QRect rect = canvas.pageRects().at(p).toRect();
            renderRegion(canvas, rect);
            page[z][p] = timeIt(runs, [&]() { renderRegion(canvas, rect); });
        }
        std::printf("page      zoom %.1f: first page %7.2f ms, following page %7.2f ms (%d x %d px)\n", zooms[z],
                    page[z][0], page[z][1], canvas.pageRects().at(0).toRect().width(),
                    canvas.pageRects().at(0).toRect().height());
    }

    canvas.setScale(5.0);
    const QRect second = canvas.pageRects().at(1).toRect();
    const double onePage = timeIt(runs, [&]() { renderRegion(canvas, second); });
    const double wholeCanvas = timeIt(runs, [&]() { renderRegion(canvas, canvas.rect()); });
    std::printf("exposed   one page %7.2f ms, whole canvas (%d pages) %7.2f ms: ratio %.3f\n", onePage,
                canvas.helper()->pageCount(), wholeCanvas, onePage / wholeCanvas);
    std::printf("zoom      first page 7.0 / 5.0: ratio %.3f (pixel area 1.960)\n", page[1][0] / page[0][0]);

    const double same = timeIt(runs, [&]() { canvas.helper()->setScale(5.0f); });
    int flip = 0;
    const double changed = timeIt(runs, [&]() {
        canvas.helper()->setScale((flip++ % 2) ? 5.0f : 5.5f);
        // The first page paints the logo and lead images at the new scale.
        renderRegion(canvas, canvas.pageRects().at(0).toRect());
    });
    canvas.setScale(5.0);
    const double plain = timeIt(runs, [&]() { renderRegion(canvas, canvas.pageRects().at(0).toRect()); });
    std::printf("rescale   setScale unchanged %.4f ms; new scale and first page %.2f ms against %.2f ms unchanged\n",
                same, changed, plain);

    const QString jpg = home.path() + QStringLiteral("/bench.jpg");
    const QString pdf = home.path() + QStringLiteral("/bench.pdf");
    const ReportData data = f.ecgData(FUNC_ECG, &f.ecg, f.longWave, kOrb);
    const BareStrip barePdfStrip(f.longWave, float(ReportDocument::kPdfResolution / 25.4));
    const BareStrip bareJpgStrip(f.longWave, ReportRenderer::kJpgScale);
    const QVector<ReportSnapshot> document = {ReportSnapshot::ofEcg(data)};
    // Interleaved, so both sides of a ratio see the same load of the machine.
    std::vector<double> pdfRuns, barePdfRuns, jpgRuns, bareJpgRuns, paintRuns, barePaintRuns;
    for (int i = 0; i < runs; ++i) {
        pdfRuns.push_back(timeIt(1, [&]() { ReportDocument::writePdf(pdf, document); }));
        barePdfRuns.push_back(timeIt(1, [&]() { barePdf(barePdfStrip, pdf); }));
        jpgRuns.push_back(timeIt(1, [&]() { ReportRenderer::renderReportJpg(data, jpg); }));
        bareJpgRuns.push_back(timeIt(1, [&]() { ReportRenderer::writeJpg(bareImage(bareJpgStrip), jpg); }));
        paintRuns.push_back(timeIt(1, [&]() { ReportRenderer::reportImage(data); }));
        barePaintRuns.push_back(timeIt(1, [&]() { bareImage(bareJpgStrip); }));
    }
    const double pdfMs = median(pdfRuns);
    const double barePdfMs = median(barePdfRuns);
    const double jpgMs = median(jpgRuns);
    const double bareJpgMs = median(bareJpgRuns);
    std::printf("pdf       5-page ECG %.1f ms, bare QPdfWriter loop %.1f ms: ratio %.2f (goal <= 1.5)\n", pdfMs,
                barePdfMs, pdfMs / barePdfMs);
    std::printf("jpg       5-page ECG %.1f ms, bare QImage loop and the same JPG write %.1f ms: ratio %.2f "
                "(goal <= 1.5)\n",
                jpgMs, bareJpgMs, jpgMs / bareJpgMs);
    std::printf("          of which painting the image %.1f ms, bare %.1f ms: ratio %.2f\n", median(paintRuns),
                median(barePaintRuns), median(paintRuns) / median(barePaintRuns));
    const double sleepJpg = timeIt(runs, [&]() { ReportRenderer::renderSleepReportJpg(f.sleepData(), jpg); });
    std::printf("sleep     night JPG %.1f ms\n", sleepJpg);

    DbOperator::removeConnection();
    halvienDestroySingletons();
    return rc;
}
