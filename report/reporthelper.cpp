/*
 * Paints the ECG-family report. The first page carries the title, an information block chosen by
 * check type, a 5 mm grid, a calibration pulse and the start of the wave strip. Each following
 * page continues the strip on a taller grid. setData must run before pageCount or paintPage: it
 * keeps the ReportData, drops a bad sample pointer and derives the page count from check type and
 * sample count. When grid reuse is on and the painter allows an exact copy, the grid is painted
 * once per thread into an image and copied. On the raster engine the trace is drawn as separate
 * segments, while PDF and printers get plain polylines.
 */
#include "report/reporthelper.h"

#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "catalogue/devicemodels.h"
#include "report/labelvaluewriter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QLineF>
#include <QPaintEngine>
#include <QPolygonF>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// checkFunc is a set of flags. Oxygen counts as measured when any bit of 0x0A is set, temperature
// when the bit 0x04 is.
bool isSpotOxiMeasured(quint16 checkFunc) { return checkFunc & 0x0A; }
bool isSpotTempMeasured(quint16 checkFunc) { return checkFunc & 0x04; }

} // namespace

ReportHelper::ReportHelper(QObject* parent)
    : BasePaintHelper(parent)
{
}

// Rows of strip on the first page. 0 marks a check type this painter does not handle, and setData
// then fails.
int ReportHelper::firstPageRows(int checkType)
{
    switch (checkType) {
    case FUNC_ECG:
    case FUNC_PELINDRA:
        return 8;
    case FUNC_DAILY:
    case FUNC_SPOT:
        return 7;
    default:
        return 0;
    }
}

int ReportHelper::firstPageSamples(int checkType)
{
    const int rows = firstPageRows(checkType);
    // The first row starts after the calibration pulse and so holds kFirstRowSamples. Each further
    // row holds kRowSamples. For ECG that is kFirstRowSamples + 7 x kRowSamples.
    return rows > 0 ? kFirstRowSamples + (rows - 1) * kRowSamples : 0;
}

int ReportHelper::pageCountFor(int checkType, int sampleCount)
{
    const int first = firstPageSamples(checkType);
    // An unknown check type has no pages. A known one always has at least one, even with no
    // samples.
    if (first == 0)
        return 0;
    if (sampleCount <= first)
        return 1;
    // Counted in samples as the strip draws them, so the last samples of a
    // recording always get a page (7-second rows would leave up to 150
    // samples a page unpainted).
    const int rest = sampleCount - first;
    // A partly filled page is rounded up. For example, rest = 2 x kFollowingPageSamples + 1 gives
    // 1 + 2 + 1 = 4 pages.
    return 1 + rest / kFollowingPageSamples + (rest % kFollowingPageSamples ? 1 : 0);
}

int ReportHelper::pageStartSample(int checkType, int pageIndex)
{
    // Page 0, and any negative index, starts at the first sample.
    if (pageIndex <= 0)
        return 0;
    return firstPageSamples(checkType) + (pageIndex - 1) * kFollowingPageSamples;
}

bool ReportHelper::setData(const ReportData& data)
{
    m_data = data;
    // A missing sample pointer or a negative count is treated as no wave. The report then still
    // gets its first page, with an empty grid.
    if (!m_data.samples || m_data.sampleCount < 0) {
        m_data.samples = nullptr;
        m_data.sampleCount = 0;
    }
    m_showVersionOnAllPages = DeviceModels::versionOnEveryReportPage(m_data.deviceModel);
    const int seconds = m_data.sampleCount / kSampleRate;
    // Seconds are rounded up to 7-second rows. For example, 30 s gives 4 + 1 = 5 rows.
    m_rowCount = seconds / 7 + (seconds % 7 ? 1 : 0);
    // Without a record or with an unknown check type, the page count is 0 and false is returned.
    // ReportDocument then leaves the report out.
    if (!m_data.record || firstPageRows(m_data.checkType) == 0) {
        m_pageCount = 0;
        return false;
    }
    m_pageCount = pageCountFor(m_data.checkType, m_data.sampleCount);
    return true;
}

void ReportHelper::applyScale()
{
    // Runs after the base class's applyScale. The grid pens are given in millimetres, so they
    // follow each change of scale.
    BasePaintHelper::applyScale();
    m_minorGridPen = mmPen(0.15, QColor(255, 210, 240));
    m_majorGridPen = mmPen(0.25, QColor(255, 170, 220));
}

void ReportHelper::paintPage(QRectF pageRect, int pageIndex)
{
    // Without a painter, or with an index outside 0 to pageCount - 1, nothing is painted.
    if (!m_painter || pageIndex < 0 || pageIndex >= m_pageCount)
        return;
    // save and restore keep the pens, fonts and hints set while painting one page from leaking
    // into the next.
    m_painter->save();
    m_painter->fillRect(pageRect, Qt::white);
    if (pageIndex == 0)
        paintFirstPage(pageRect);
    else
        paintFollowingPage(pageRect, pageIndex);
    m_painter->restore();
}

void ReportHelper::paintFirstPage(const QRectF& page)
{
    // Margins of 17.5 mm left and right and 10.0625 mm at the top. The height is reduced only by
    // the top margin.
    const QRectF content(page.left() + mm(17.5), page.top() + mm(10.0625), page.width() - mm(35),
                         page.height() - mm(10.0625));
    drawTitleRow(QRectF(content.left(), content.top(), content.width(), mm(8.12)), m_titleFont);

    // ECG and Pelindra defaults: a 60 mm block and a 205 mm grid, since the grid height is
    // halfSquares x 10 mm. A daily check takes about 66.7 mm and 195 mm, a spot check about 75.7
    // mm and 185 mm.
    qreal blockHeight = 60.0;
    qreal halfSquares = 20.5;
    if (m_data.checkType == FUNC_DAILY) {
        blockHeight = 200.0 / 3;
        halfSquares = 19.5;
    } else if (m_data.checkType == FUNC_SPOT) {
        blockHeight = 227.0 / 3;
        halfSquares = 18.5;
    }
    // Going through QRect truncates the edges to whole units. The grid rectangle built the same
    // way therefore passes gridCanBeCopied's whole-pixel test.
    const QRectF block(QRect(int(content.left()), int(content.top() + mm(8.12)), int(content.width()),
                             int(mm(blockHeight))));
    switch (m_data.checkType) {
    case FUNC_DAILY:
        drawDailyBlock(block);
        break;
    case FUNC_SPOT:
        drawSpotBlock(block);
        break;
    default:
        drawEcgBlock(block);
        break;
    }

    // The grid starts 5.25 mm below the block and is 2 x halfSquares squares of 5 mm tall.
    const QRectF grid(QRect(int(content.left()), int(block.bottom() + mm(5.25)), int(content.width()),
                            int(mm(halfSquares * 10))));
    drawGrid(halfSquares, grid);
    drawCalibrationPulse(grid);
    drawStrip(grid, m_data.samples, m_data.sampleCount, firstPageRows(m_data.checkType));
    drawFooter(grid, content, 0, true);
}

void ReportHelper::paintFollowingPage(const QRectF& page, int pageIndex)
{
    // The top margin is 1.25 times that of the first page, about 12.58 mm. The 275 mm grid is the
    // 27.5 half squares drawn below.
    const QRectF content(page.left() + mm(17.5), page.top() + mm(10.0625 * 1.25), page.width() - mm(35),
                         page.height() - mm(10.0625 * 1.25));
    const QRectF grid(QRect(int(content.left()), int(content.top()), int(content.width()), int(mm(275))));
    drawGrid(27.5, grid);
    drawCalibrationPulse(grid);
    const int start = pageStartSample(m_data.checkType, pageIndex);
    // The guard keeps the pointer inside the samples should a page start past their end.
    if (start < m_data.sampleCount)
        drawStrip(grid, m_data.samples + start, m_data.sampleCount - start, kRowsPerFollowingPage);
    // The version is shown here only for device models that ask for it on every page.
    drawFooter(grid, content, pageIndex, m_showVersionOnAllPages);
}

namespace {

// The grid last painted on this thread, on white, with a margin for the
// lines' caps.
struct PaintedGrid {
    // The cached image is reused only when halfSquares, scale and size all match the grid asked
    // for.
    qreal halfSquares = 0;
    float scale = 0;
    QSize size;
    QImage image;
};

// thread_local gives each painting thread its own image, so threads never share or overwrite one
// cache.
thread_local PaintedGrid t_paintedGrid;

// Device pixels added around the grid on each side, for the caps of lines that reach past its
// rectangle.
constexpr int kGridMargin = 2;

} // namespace

void ReportHelper::drawGrid(qreal halfSquares, const QRectF& rect)
{
    // Without reuse, or where a copy would not be exact, the lines are painted straight onto the
    // page.
    if (!m_reuseGrid || !gridCanBeCopied(rect)) {
        paintGridLines(halfSquares, rect);
        return;
    }
    const QRect area = rect.toRect().adjusted(-kGridMargin, -kGridMargin, kGridMargin, kGridMargin);
    PaintedGrid& grid = t_paintedGrid;
    if (grid.image.isNull() || grid.halfSquares != halfSquares || grid.scale != scale() || grid.size != area.size()) {
        // Starts on white so the copy matches the page it is drawn over, which paintPage fills
        // with white.
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHints(m_painter->renderHints());
        // Moves the area's top-left to the image's origin, so paintGridLines can draw at the page
        // coordinates of rect.
        painter.translate(-area.topLeft());
        QPainter* const pagePainter = m_painter;
        // m_painter is swapped for the image painter while paintGridLines runs and restored before
        // the image painter ends. The page painter is never left pointing at the image.
        m_painter = &painter;
        paintGridLines(halfSquares, rect);
        m_painter = pagePainter;
        painter.end();
        grid = {halfSquares, scale(), area.size(), image};
    }
    // Drawn at the area's top-left, where the lines themselves would have fallen, margin included.
    m_painter->drawImage(area.topLeft(), grid.image);
}

bool ReportHelper::gridCanBeCopied(const QRectF& rect) const
{
    // A copy is exact only where the lines would fall on the same pixels
    // over the same white: an image, moved by whole pixels, nothing blended.
    const QPaintEngine* engine = m_painter->paintEngine();
    const QTransform& t = m_painter->deviceTransform();
    // Exact only on the raster engine, with a pure translation by whole pixels, integer rect
    // edges, plain source-over blending and full opacity.
    return engine && engine->type() == QPaintEngine::Raster && t.type() <= QTransform::TxTranslate
        && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) && QRectF(rect.toRect()) == rect
        && m_painter->compositionMode() == QPainter::CompositionMode_SourceOver && m_painter->opacity() == 1.0;
}

void ReportHelper::paintGridLines(qreal halfSquares, const QRectF& rect)
{
    // For example, 20.5 half squares give 41 squares down and 27.5 give 55. 35 squares of 5 mm
    // make 175 mm, the content width.
    const int squaresDown = int(2 * halfSquares);
    const int squaresAcross = 35;
    const qreal u = mm(5);
    QVector<QLineF> minor;
    QVector<QLineF> major;
    // Four minor lines per square in each direction. Major lines number one more than the squares
    // in each direction.
    minor.reserve(4 * (squaresDown + squaresAcross));
    major.reserve(squaresDown + squaresAcross + 2);
    for (int i = 0; i <= squaresDown; ++i) {
        const qreal y = rect.top() + i * u;
        major << QLineF(rect.left(), y, rect.right(), y);
        // Minor lines fall only inside a square, so none is drawn below the last major line.
        for (int j = 1; i < squaresDown && j <= 4; ++j)
            minor << QLineF(rect.left(), y + j * u / 5, rect.right(), y + j * u / 5);
    }
    for (int k = 0; k <= squaresAcross; ++k) {
        const qreal x = rect.left() + k * u;
        major << QLineF(x, rect.bottom(), x, rect.top());
        for (int j = 1; k < squaresAcross && j <= 4; ++j)
            minor << QLineF(x + j * u / 5, rect.bottom(), x + j * u / 5, rect.top());
    }
    // The minor lines go first: where the two cross, the darker major line
    // stays whole.
    fillGridLines(minor, m_minorGridPen);
    fillGridLines(major, m_majorGridPen);
}

void ReportHelper::fillGridLines(const QVector<QLineF>& lines, const QPen& pen)
{
    // Each line is filled as the rectangle its pen would cover (square caps
    // included): stroking some 550 lines wider than a pixel costs the raster
    // engine 20 to 50 ms a page, filling them 2 to 3 ms. A line never gets
    // thinner than a device pixel, so no line of the grid drops out when
    // the pixels are coarse.
    const qreal half = std::max(pen.widthF(), 1.0) / 2;
    const QBrush brush(pen.color());
    for (const QLineF& line : lines) {
        // normalized gives a positive size whatever the line's direction. A horizontal line
        // becomes a zero-height rectangle that the adjustment widens to 2 x half.
        const QRectF covered = QRectF(line.p1(), line.p2()).normalized();
        m_painter->fillRect(covered.adjusted(-half, -half, half, half), brush);
    }
}

void ReportHelper::drawCalibrationPulse(const QRectF& rect)
{
    const qreal l = rect.left();
    const qreal t = rect.top();
    // A 1 mV pulse at 10 mm/mV: 5 mm of baseline, a 10 mm rise for 5 mm, then back to the
    // baseline, ending at 15 mm, where the first row of the strip starts.
    const QPointF points[] = {
        {l, t + mm(15)},          {l + mm(5), t + mm(15)},  {l + mm(5), t + mm(5)},
        {l + mm(10), t + mm(5)},  {l + mm(10), t + mm(15)}, {l + mm(15), t + mm(15)},
    };
    m_painter->setPen(m_textPen);
    m_painter->drawPolyline(points, 6);
}

void ReportHelper::drawStrip(const QRectF& rect, const qint16* samples, int count, int rows)
{
    if (!samples || count <= 0 || rows <= 0)
        return;
    m_painter->save();
    m_painter->setPen(m_textPen);
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    // The first baseline lies 15 mm below the grid's top, level with the pulse's baseline. Each
    // later row lies 25 mm lower.
    qreal baseline = rect.top() + mm(15);
    drawWaveRow(rect, rect.left() + mm(15), rect.right(), baseline, samples, kFirstRowSamples, count);
    for (int i = 1; i < rows; ++i) {
        const int offset = kFirstRowSamples + (i - 1) * kRowSamples;
        const int remaining = count - offset;
        // Stops at the first row that has no samples left, so a short recording leaves the lower
        // rows empty.
        if (remaining <= 0)
            break;
        baseline += mm(25);
        drawWaveRow(rect, rect.left(), rect.right(), baseline, samples + offset, kRowSamples, remaining);
    }
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->restore();
}

void ReportHelper::drawWaveRow(const QRectF& rect, qreal x0, qreal x1, qreal baseline, const qint16* samples,
                               int maxSamples, int remaining)
{
    // Device units per sample unit: 10 mm for each kUnitsPerMv sample units.
    const float unit = float(mm(10)) / float(kUnitsPerMv);
    // The step comes from maxSamples, not from n, so a short last row keeps the 25 mm/s time scale
    // and simply ends early.
    const qreal dx = (x1 - x0) / maxSamples;
    const int n = std::min(maxSamples, remaining);
    const float top = float(rect.top());
    const float bottom = float(rect.bottom());
    QPolygonF row;
    row.reserve(n + 1);
    // The row opens on its baseline at x0. The first row thus joins the end of the calibration
    // pulse.
    row << QPointF(x0, baseline);
    for (int i = 0; i < n; ++i) {
        const int v = samples[i];
        // An invalid sample leaves no point, so the line runs straight from the sample before it
        // to the next valid one.
        if (!isValidSample(v))
            continue;
        // Clamped to the grid, so a tall spike never reaches the block above or the footer below.
        const float y = std::clamp(float(baseline) - float(v) * unit, top, bottom);
        row << QPointF(x0 + i * dx, y);
    }
    drawTrace(row);
}

void ReportHelper::drawTrace(const QPolygonF& row)
{
    // The raster engine (images, the canvas) strokes a 1750-point polyline
    // wider than a pixel as one outline with a join at every sample: 10 to
    // 20 ms a row. It fills separate segments with square caps as thin
    // rectangles, which look the same at a tenth of that. A PDF or a printer
    // takes the polyline as it is, at half the size its segments would
    // write (and half the time to compress them).
    QPaintEngine* engine = m_painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) {
        m_painter->drawPolyline(row);
        return;
    }
    QVector<QLineF> segments;
    segments.reserve(row.size());
    // One segment between each pair of neighbouring points, one fewer than the points.
    for (int i = 1; i < row.size(); ++i)
        segments << QLineF(row.at(i - 1), row.at(i));
    m_painter->drawLines(segments);
}

void ReportHelper::drawFooter(const QRectF& grid, const QRectF& content, int pageIndex, bool showVersion)
{
    m_painter->setFont(m_normalFont);
    m_painter->setPen(m_textPen);
    // Measured on the painter's device, so widths and ascent match the resolution the text is
    // drawn at.
    const QFontMetricsF metrics(m_normalFont, m_painter->device());
    QString bandwidth = QStringLiteral("10mm/mV 25mm/s ") + tr("bandwidth:");
    if (m_data.result)
        bandwidth += CheckHelper::bandwidthText(m_data.result->filterMode);
    // On the baseline of the page number and the version beside it.
    m_painter->drawText(QPointF(content.right() - metrics.horizontalAdvance(bandwidth),
                                grid.bottom() + mm(1) + metrics.ascent()),
                        bandwidth);
    // The page number and page count, for example "2/5".
    const QString page = QStringLiteral("%1/%2").arg(pageIndex + 1).arg(m_pageCount);
    m_painter->drawText(QRectF(content.left(), grid.bottom() + mm(1), content.width(), mm(10)),
                        Qt::AlignHCenter | Qt::AlignTop, page);
    if (showVersion) {
        m_painter->drawText(QRectF(content.left(), grid.bottom() + mm(1), mm(100), mm(10)),
                            Qt::AlignLeft | Qt::AlignTop, versionText());
    }
}

int ReportHelper::leadKind() const
{
    return leadKindOf(m_data);
}

// Only ECG and Pelindra records carry a lead kind, in their way field. Every other case gives 0,
// which draws no lead picture.
int ReportHelper::leadKindOf(const ReportData& data)
{
    if (!data.record)
        return 0;
    switch (data.checkType) {
    case FUNC_ECG:
        return static_cast<const EcgRecord*>(data.record)->way;
    case FUNC_PELINDRA:
        return static_cast<const PelindraRecord*>(data.record)->way;
    default:
        return 0;
    }
}

// Points into the record, so it stays valid only as long as the record does.
const DevDateTime* ReportHelper::recordTime() const
{
    if (!m_data.record)
        return nullptr;
    switch (m_data.checkType) {
    case FUNC_ECG:
        return &static_cast<const EcgRecord*>(m_data.record)->dt;
    case FUNC_PELINDRA:
        return &static_cast<const PelindraRecord*>(m_data.record)->dt;
    case FUNC_DAILY:
        return &static_cast<const DailyCheckRecord*>(m_data.record)->dt;
    case FUNC_SPOT:
        return &static_cast<const SpotCheckRecord*>(m_data.record)->dt;
    default:
        return nullptr;
    }
}

QString ReportHelper::checkTimeText() const
{
    return CheckHelper::formatCheckTime(recordTime(), QStringLiteral("/"));
}

QString ReportHelper::heartRateText(int hr)
{
    // A value that fails its validity check is shown as dashes with the unit still attached.
    return isValidHeartRate(hr) ? QStringLiteral("%1/min").arg(hr) : QStringLiteral("--/min");
}

QString ReportHelper::qrsText(int qrs)
{
    return isValidQrs(qrs) ? QStringLiteral("%1ms").arg(qrs) : QStringLiteral("--ms");
}

QString ReportHelper::qtText(int qt)
{
    return isValidQt(qt) ? QStringLiteral("%1ms").arg(qt) : QStringLiteral("--ms");
}

QString ReportHelper::qtcText(int qtc)
{
    return isValidQtc(qtc) ? QStringLiteral("%1ms").arg(qtc) : QStringLiteral("--ms");
}

QString ReportHelper::stText(int st)
{
    if (!isValidSt(st))
        return QStringLiteral("--mV");
    // st is in hundredths of a mV: 12 gives "+0.12mV" and -5 gives "-0.05mV". Zero gets a "+".
    return st >= 0 ? QString::asprintf("+%.2fmV", st / 100.0) : QString::asprintf("%.2fmV", st / 100.0);
}

void ReportHelper::drawLeadPicture(qreal x, qreal y)
{
    static const char* const kLeads[] = {":/lead1", ":/lead2", ":/lead3", ":/lead4", ":/leadPelindra"};
    const int kind = leadKind();
    // Kinds 1 to 5 select the five pictures in order. Any other kind draws nothing.
    if (kind < 1 || kind > 5)
        return;
    const QString path = QString::fromLatin1(kLeads[kind - 1]);
    const QSize natural = resourceImageSize(path);
    // 5.5 image pixels to the millimetre of paper.
    const QSize size(int(natural.width() * qreal(m_scale) / 5.5), int(natural.height() * qreal(m_scale) / 5.5));
    const QImage image = resourceImage(path, size);
    if (!image.isNull())
        m_painter->drawImage(QRectF(x, y, size.width(), size.height()), image);
}

void ReportHelper::drawEcgBlock(const QRectF& block)
{
    const QRectF inner = drawBlockFrame(block);
    const qreal colW = inner.width() / 3;
    // Six and a half rows. at(x, row) spans from x to the block's right edge.
    const qreal rowH = inner.height() / 6.5;
    const QFontMetricsF normal(m_normalFont, m_painter->device());
    LabelValueWriter w = writer();
    const UserInfo& user = userOrDefault(m_data.user);
    const QString blank = QStringLiteral(" ");
    auto at = [&](qreal x, int row) { return QRectF(x, inner.top() + row * rowH, inner.right() - x, rowH); };

    drawUserRow(w, inner, inner.top(), user);
    drawRemarks(w, inner, rowH, 1, user.remarks);

    w.drawLabelValue(tr("Measuring Mode:") + blank, tr("ECG Recorder"), at(inner.left(), 4));
    w.drawLabelValue(tr("Date/Time:") + blank, checkTimeText(), at(inner.left() + 0.45 * inner.width(), 4));
    drawLeadPicture(inner.left() + 2.5 * colW, inner.top() + 4 * rowH + normal.height());

    const EcgWaveHeader* h = m_data.result;
    w.drawLabelValue(tr("Heart Rate:") + blank, heartRateText(h ? h->hr : 0), at(inner.left(), 5));
    qreal last = inner.left() + 0.6 * colW;
    w.drawLabelValue(tr("QRS:") + blank, qrsText(h ? h->qrs : 0), at(last, 5));
    // QT and QTc appear only for models that measure QT. last follows the right-most value shown,
    // so ST lands after it.
    if (!deviceWithoutQt()) {
        w.drawLabelValue(tr("QT:") + blank, qtText(h ? h->qt : 0), at(inner.left() + 1.1 * colW, 5));
        last = inner.left() + 1.6 * colW;
        w.drawLabelValue(tr("QTc:") + blank, qtcText(h ? h->qtc : 0), at(last, 5));
    }
    const int lead = leadKind();
    // ST is shown only for lead kinds 3 to 5. Without a header, stText receives 1000.
    if (lead >= 3 && lead <= 5)
        w.drawLabelValue(tr("ST:") + blank, stText(h ? h->st : 1000), at(last + 0.5 * colW, 5));

    const QString description = h ? CheckHelper::ecgResultTexts(h->result, 0).join(QLatin1Char(',')) : QString();
    w.drawLabelValue(tr("Description:") + blank, description, at(inner.left(), 6));
}

void ReportHelper::drawDailyBlock(const QRectF& block)
{
    const QRectF inner = drawBlockFrame(block);
    const qreal colW = inner.width() / 3;
    const qreal rowH = inner.height() / 7.5;
    const QFontMetricsF normal(m_normalFont, m_painter->device());
    LabelValueWriter w = writer();
    const UserInfo& user = userOrDefault(m_data.user);
    const auto* r = static_cast<const DailyCheckRecord*>(m_data.record);
    const QString blank = QStringLiteral(" ");
    auto at = [&](qreal x, int row) { return QRectF(x, inner.top() + row * rowH, inner.right() - x, rowH); };
    auto field = [&](const QString& label, const QString& value, qreal x, qreal underline) {
        // The underline ends underline millimetres past the label plus 1 mm, and never beyond the
        // block's right edge.
        const qreal end = std::min(x + normal.horizontalAdvance(label) + mm(1) + mm(underline), inner.right());
        drawUserField(w, label, value, x, inner.top(), end);
    };

    field(tr("Name:"), user.name, inner.left(), 30);
    // A default user leaves gender and date of birth blank.
    field(tr("Gender:"), user.isDefault ? QString() : CheckHelper::genderText(user.sex), inner.left() + 1.5 * colW, 20);
    field(tr("Date of birth:"), user.isDefault ? QString() : birthDateText(user), inner.left() + 2.2 * colW, 20);
    drawRemarks(w, inner, rowH, 1, user.remarks);

    w.drawLabelValue(tr("Measuring Mode:") + blank, tr("Daily Check"), at(inner.left(), 4));
    w.drawLabelValue(tr("Date/Time:") + blank, checkTimeText(), at(inner.left() + 0.5 * inner.width(), 4));

    const EcgWaveHeader* h = m_data.result;
    const qreal step = 0.25 * inner.width();
    w.drawLabelValue(tr("Heart Rate:") + blank, heartRateText(h ? h->hr : 0), at(inner.left(), 5));
    w.drawLabelValue(tr("QRS:") + blank, qrsText(h ? h->qrs : 0), at(inner.left() + step, 5));
    if (!deviceWithoutQt()) {
        w.drawLabelValue(tr("QT:") + blank, qtText(h ? h->qt : 0), at(inner.left() + 2 * step, 5));
        w.drawLabelValue(tr("QTc:") + blank, qtcText(h ? h->qtc : 0), at(inner.left() + 3 * step, 5));
    }
    const QString ecg = h ? CheckHelper::ecgResultTexts(h->result, 0).join(QLatin1Char(',')) : QString();
    w.drawLabelValue(tr("ECG:") + blank, ecg, at(inner.left(), 6));
    // SpO2 outside 58 to 100 is shown as "--%".
    const QString spo2 = (r->SpO2 >= 58 && r->SpO2 <= 100) ? QStringLiteral("%1%").arg(r->SpO2)
                                                           : QStringLiteral("--%");
    w.drawLabelValue(tr("SpO2:") + blank, spo2, at(inner.left(), 7));
}

void ReportHelper::drawSpotBlock(const QRectF& block)
{
    const QRectF inner = drawBlockFrame(block);
    const qreal rowH = inner.height() / 9.5;
    LabelValueWriter w = writer();
    const UserInfo& user = userOrDefault(m_data.user);
    const auto* r = static_cast<const SpotCheckRecord*>(m_data.record);
    const QString blank = QStringLiteral(" ");
    const qreal half = inner.left() + 0.5 * inner.width();
    auto at = [&](qreal x, int row) { return QRectF(x, inner.top() + row * rowH, inner.right() - x, rowH); };

    // The lines of the first two rows end 7 mm before the end of their half.
    drawUserField(w, tr("Patient ID:"), user.medicalid, inner.left(), inner.top(), half - mm(7));
    drawUserField(w, tr("Name:"), user.name, half, inner.top(), inner.right() - mm(7));
    drawUserField(w, tr("Gender:"), CheckHelper::genderText(user.sex), inner.left(), inner.top() + rowH, half - mm(7));
    drawUserField(w, tr("Date of Birth:") + blank, birthDateText(user), half, inner.top() + rowH,
                  inner.right() - mm(7));
    drawRemarks(w, inner, rowH, 2, user.remarks);

    w.drawLabelValue(tr("Measuring Mode:") + blank, tr("Spot Check"), at(inner.left(), 5));
    w.drawLabelValue(tr("Date/Time:") + blank, checkTimeText(), at(half, 5));

    // Heart rate, QRS and the ECG result come from the spot record itself, while QT and QTc come
    // from the wave header. Both kinds of value show dashes when no ECG was measured.
    const bool ecgMeasured = spotEcgMeasured(r->checkFunc);
    const bool oxiMeasured = isSpotOxiMeasured(r->checkFunc);
    const EcgWaveHeader* h = m_data.result;
    const qreal step = 0.25 * inner.width();
    const QString dashesMin = QStringLiteral("--/min");
    const QString dashesMs = QStringLiteral("--ms");
    w.drawLabelValue(tr("Heart Rate:") + blank, ecgMeasured ? heartRateText(r->HR) : dashesMin,
                     at(inner.left(), 6));
    w.drawLabelValue(tr("QRS:") + blank, ecgMeasured ? qrsText(r->QRS) : dashesMs, at(inner.left() + step, 6));
    w.drawLabelValue(tr("QT:") + blank, ecgMeasured && h ? qtText(h->qt) : dashesMs, at(inner.left() + 2 * step, 6));
    w.drawLabelValue(tr("QTc:") + blank, ecgMeasured && h ? qtcText(h->qtc) : dashesMs,
                     at(inner.left() + 3 * step, 6));
    // A check without ECG has no result to describe; its result code is 0,
    // which would read as a regular rhythm.
    const QString ecg = ecgMeasured ? CheckHelper::ecgResultTexts(r->ECGResult, 0).join(QLatin1Char(','))
                                    : tr("Not applicable");
    w.drawLabelValue(tr("ECG:") + blank, ecg, at(inner.left(), 7));

    QString spo2 = tr("Not applicable");
    // Without an oxygen measurement, PR stays empty while SpO2 reads "Not applicable". PR is shown
    // only between 25 and 250.
    QString pr;
    if (oxiMeasured) {
        spo2 = (r->Oxi >= 58 && r->Oxi <= 100) ? QStringLiteral("%1%").arg(r->Oxi) : QStringLiteral("--%");
        pr = (r->PR >= 25 && r->PR <= 250) ? QStringLiteral("%1/min").arg(r->PR) : dashesMin;
    }
    w.drawLabelValue(tr("SpO2:") + blank, spo2, at(inner.left(), 8));
    w.drawLabelValue(tr("PR:") + blank, pr, at(inner.left() + step, 8));

    QString temperature = tr("Not applicable");
    if (isSpotTempMeasured(r->checkFunc)) {
        // A measured temperature of 0 is shown as the empty text of the chosen unit.
        temperature = r->temp != 0 ? CheckHelper::formatTemperature(r->temp, m_data.celsius)
                                   : CheckHelper::emptyTemperature(m_data.celsius);
    }
    w.drawLabelValue(tr("Temperature:") + blank, temperature, at(inner.left(), 9));
}

bool ReportHelper::deviceWithoutQt() const
{
    return !DeviceModels::measuresQt(m_data.deviceModel);
}
