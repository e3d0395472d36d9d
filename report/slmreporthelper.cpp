/*
 * Paints the one-page sleep report: the title row, a block with the user, the measuring period and
 * the SpO2 statistics, and two ten-hour charts of SpO2 and pulse rate. setData clears a bad sample
 * pointer or count and stores, for each group of kGroupSize entries, the index of its lowest SpO2.
 * drawTrend plots both channels at those indices, so the pulse curve shows the pulse at each
 * group's lowest SpO2. paintPage uses the fonts and pens that applyScale builds.
 */
#include "report/slmreporthelper.h"

#include "catalogue/checkhelper.h"
#include "catalogue/devicemodels.h"
#include "report/labelvaluewriter.h"
#include "report/reportfonts.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

SlmReportHelper::SlmReportHelper(QObject* parent)
    : BasePaintHelper(parent)
{
}

QVector<int> SlmReportHelper::computeGroupMinima(const quint8* samples, int count)
{
    QVector<int> minima;
    if (!samples || count <= 0)
        return minima;
    // The division rounds up, so a last partial group still gets an entry; its range is cut at
    // count - 1.
    const int groups = count / kGroupSize + (count % kGroupSize ? 1 : 0);
    minima.reserve(groups);
    for (int g = 0; g < groups; ++g) {
        const int last = std::min(g * kGroupSize + kGroupSize - 1, count - 1);
        // Starting at 255 with a strict less-than means a group holding only 255 (no reading)
        // keeps index -1, which drawTrend draws as a gap. On ties the earliest entry wins.
        int lowest = 255;
        int index = -1;
        for (int i = g * kGroupSize; i <= last; ++i) {
            const int spo2 = samples[2 * i];
            if (spo2 < lowest) {
                lowest = spo2;
                index = i;
            }
        }
        minima << index;
    }
    return minima;
}

QString SlmReportHelper::durationText(quint32 seconds)
{
    const int h = int(seconds / 3600);
    const int m = int((seconds % 3600) / 60);
    const int s = int(seconds % 60);
    // Hours appear only from one hour up: 3725 s gives 1 hour 2 minute 5 second, and 125 s gives 2
    // minute 5 second.
    if (seconds >= 3600)
        return QStringLiteral("%1%2%3%4%5%6")
            .arg(QString::number(h), tr("hour"), QString::number(m), tr("minute"), QString::number(s), tr("second"));
    return QStringLiteral("%1%2%3%4").arg(QString::number(m), tr("minute"), QString::number(s), tr("second"));
}

QString SlmReportHelper::spo2Text(int value)
{
    // Values outside 67 to 100, the no-reading value 255 included, show as "--%".
    return (value >= 67 && value <= 100) ? QStringLiteral("%1%").arg(value) : QStringLiteral("--%");
}

qreal SlmReportHelper::firstTickHours(const QDateTime& start)
{
    const int intoHour = start.time().minute() * 60 + start.time().second();
    // This is the fraction of an hour left until the next full hour. 22:45:00 gives (3600 - 2700)
    // / 3600 = 0.25, while exactly 22:00:00 gives 1.0, so the first tick lands an hour in.
    return (3600 - intoHour) / 3600.0;
}

bool SlmReportHelper::setData(const SlmReportData& data)
{
    m_data = data;
    // A null pointer or negative count becomes no samples, so count is 0 whenever samples is null.
    if (!m_data.samples || m_data.count < 0) {
        m_data.samples = nullptr;
        m_data.count = 0;
    }
    m_showVersionOnAllPages = DeviceModels::versionOnEveryReportPage(m_data.deviceModel);
    m_groupMinima = computeGroupMinima(m_data.samples, m_data.count);
    // One page with a record and none without; paintPage then draws nothing.
    m_pageCount = m_data.record ? 1 : 0;
    return m_data.record != nullptr;
}

void SlmReportHelper::applyScale()
{
    BasePaintHelper::applyScale();
    m_chartFont = ReportFonts::font(int(m_scale * 3.0f), QFont::Normal);
    m_chartLinePen = mmPen(0.2, QColor(172, 172, 172));
    m_trendPen = mmPen(0.25, Qt::black);
    m_tickPen = mmPen(0.4, Qt::black);
}

QDateTime SlmReportHelper::startTime() const
{
    // Gives a null QDateTime without a record or with an invalid device time; the period text then
    // stays empty and the time axis falls back.
    if (!m_data.record || !isValidDevDateTime(m_data.record->dt))
        return QDateTime();
    const DevDateTime& dt = m_data.record->dt;
    return QDateTime(QDate(dt.year, dt.month, dt.day), QTime(dt.hour, dt.minute, dt.second));
}

void SlmReportHelper::paintPage(QRectF pageRect, int pageIndex)
{
    if (!m_painter || pageIndex != 0 || m_pageCount == 0)
        return;
    m_painter->save();
    m_painter->fillRect(pageRect, Qt::white);
    // The content has 17.5 mm margins left and right and starts 10 mm below the page top.
    const QRectF content(pageRect.left() + mm(17.5), pageRect.top() + mm(10), pageRect.width() - mm(35),
                         pageRect.height() - mm(10));
    drawTitleRow(QRectF(content.left(), content.top(), content.width(), mm(8)), m_titleFont);

    const QRectF block(content.left(), content.top() + mm(8), content.width(), mm(59.333333333333336));
    drawBlock(block);

    const QRectF spo2Chart(content.left(), block.bottom() + mm(4), content.width(), mm(89));
    // The eight grid labels run from 100 down in steps of 5 to 65, and for pulse from 240 in steps
    // of 30 to 30. The bottom argument matches the last label, so the trend's lowest value sits on
    // the bottom line.
    drawChart(spo2Chart, tr("SPO2(%)"), 100, 5, 65, 0);
    const QRectF prChart(QRect(int(content.left()), int(spo2Chart.bottom() + mm(5.344)), int(content.width()),
                               int(mm(89))));
    drawChart(prChart, tr("PR(/min)"), 240, 30, 30, 1);

    if (m_showVersionOnAllPages) {
        m_painter->setFont(m_normalFont);
        m_painter->setPen(m_textPen);
        const QFontMetricsF metrics(m_normalFont, m_painter->device());
        m_painter->drawText(QPointF(content.left(), prChart.bottom() + metrics.height() + mm(6)), versionText());
    }
    m_painter->restore();
}

void SlmReportHelper::drawBlock(const QRectF& block)
{
    const QRectF inner = drawBlockFrame(block);
    const qreal rowH = inner.height() / 6.5;
    LabelValueWriter w = writer();
    const UserInfo& user = userOrDefault(m_data.user);
    const SlmRecord& r = *m_data.record;
    const QString blank = QStringLiteral(" ");
    auto at = [&](qreal x, int row) { return QRectF(x, inner.top() + row * rowH, inner.right() - x, rowH); };

    drawUserRow(w, inner, inner.top(), user);
    drawRemarks(w, inner, rowH, 1, user.remarks);

    QString period;
    const QDateTime start = startTime();
    if (start.isValid()) {
        const QLocale english(QLocale::English);
        const QString format = QStringLiteral("yyyy/MM/dd HH:mm:ss");
        // The end of the period is the start plus totalTime seconds.
        period = QStringLiteral("%1 ~ %2")
                     .arg(english.toString(start, format), english.toString(start.addSecs(r.totalTime), format));
    }
    const QString statistics = QStringLiteral("%1 %2 %3")
                                   .arg(QString::number(r.lowOxiCount), tr("drops, Total time :"),
                                        durationText(r.lowOxiTime));
    struct Item {
        QString label;
        QString value;
    };
    const Item left[3] = {
        {tr("Measuring Mode:") + blank, tr("Sleep Monitor")},
        {tr("Total Duration:") + blank, durationText(r.totalTime)},
        {tr("Average:") + blank, spo2Text(r.averageOxi)},
    };
    const Item right[3] = {
        {tr("Date/Time:") + blank, period},
        {tr("<90% Statistics:") + blank, statistics},
        {tr("Lowest:") + blank, spo2Text(r.lowestOxi)},
    };

    // The right column starts 95 mm before the inner edge; where its widest
    // text would not fit (long durations, a wider font than the design's),
    // it moves left as far as the left column allows, instead of being cut.
    const QFontMetricsF bold(m_boldFont, m_painter->device());
    const QFontMetricsF normal(m_normalFont, m_painter->device());
    auto width = [&](const Item& item) {
        return bold.horizontalAdvance(item.label) + normal.horizontalAdvance(item.value);
    };
    qreal leftEnd = inner.left();
    qreal rightWidth = 0;
    for (int i = 0; i < 3; ++i) {
        leftEnd = std::max(leftEnd, inner.left() + width(left[i]));
        rightWidth = std::max(rightWidth, width(right[i]));
    }
    // The outer max is applied last, so the 3 mm gap after the widest left text wins over fitting
    // the right column.
    const qreal rightX = std::max(std::min(inner.right() - mm(95), inner.right() - rightWidth), leftEnd + mm(3));
    for (int i = 0; i < 3; ++i) {
        w.drawLabelValue(left[i].label, left[i].value, at(inner.left(), 4 + i));
        w.drawLabelValue(right[i].label, right[i].value, at(rightX, 4 + i));
    }
}

void SlmReportHelper::drawChart(const QRectF& rect, const QString& title, int top, int step, int bottom,
                                int channel)
{
    m_painter->setFont(m_chartFont);
    m_painter->setPen(m_textPen);
    const QRectF titleRect(rect.left(), rect.top(), rect.width(), mm(4));
    m_painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignTop, title);

    // The eight lines sit 76/7 mm apart, so the last one falls 76 mm below the first, where the
    // time axis and the trend's bottom lie.
    const qreal h = mm(76.0 / 7);
    const qreal x0 = rect.left() + mm(7);
    const qreal y0 = titleRect.bottom() + mm(4);
    const QFontMetricsF metrics(m_chartFont, m_painter->device());
    for (int k = 0; k < 8; ++k) {
        const qreal y = y0 + k * h;
        const int value = top - k * step;
        const QString label = channel == 0 ? QStringLiteral("%1%").arg(value) : QString::number(value);
        m_painter->setPen(m_textPen);
        m_painter->drawText(QRectF(rect.left(), y - metrics.height() / 2, mm(7), metrics.height()),
                            Qt::AlignLeft | Qt::AlignTop, label);
        m_painter->setPen(m_chartLinePen);
        m_painter->drawLine(QPointF(x0, y), QPointF(rect.right(), y));
    }
    drawTimeAxis(QRectF(x0, y0 + mm(76), rect.right() - x0, mm(5)));
    drawTrend(QRectF(x0, y0, rect.right() - x0, mm(76)), channel == 0 ? 100 : 240, bottom, channel);
}

void SlmReportHelper::drawTrend(const QRectF& plot, int max, int min, int channel)
{
    m_painter->save();
    m_painter->setPen(m_trendPen);
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    // The plot spans ten hours; a longer night ends at its right edge
    // instead of running over the page margin.
    m_painter->setClipRect(plot.adjusted(-mm(0.5), -mm(0.5), mm(0.5), mm(0.5)), Qt::IntersectClip);
    // Ten hours are 36000 s, or 18000 entries of 2 s, so this is plot.width() / 18000, the width
    // of one entry.
    const qreal recordWidth = plot.width() / 10 / 3600 / 0.5;
    QPolygonF line;
    auto flush = [&]() {
        // A lone reading between two gaps is still a reading.
        if (line.size() == 1)
            m_painter->drawPoint(line.first());
        else if (line.size() > 1)
            m_painter->drawPolyline(line);
        line.clear();
    };
    for (int g = 0; g < m_groupMinima.size(); ++g) {
        const int index = m_groupMinima.at(g);
        // A group without any reading ends the current line, so no segment bridges a gap.
        if (index < 0) {
            flush();
            continue;
        }
        // Each point is placed at its group's first entry, not at the minimum's own index.
        const qreal x = plot.left() + g * kGroupSize * recordWidth;
        // Channel 0 reads SpO2 and channel 1 the pulse, both taken from the entry with the group's
        // lowest SpO2.
        const int v = m_data.samples[2 * index + channel];
        qreal y;
        // Out-of-range values pin to the edges. On the SpO2 chart (65 to 100), a value of 90 lands
        // (90 - 65) / 35, about 71 %, of the way up.
        if (v > max)
            y = plot.top();
        else if (v < min)
            y = plot.bottom();
        else
            y = plot.bottom() - plot.height() * (v - min) / (max - min);
        line << QPointF(x, y);
    }
    flush();
    m_painter->restore();
}

void SlmReportHelper::drawTimeAxis(const QRectF& rect)
{
    const QDateTime start = startTime();
    const int startHour = start.isValid() ? start.time().hour() : 0;
    const qreal w = rect.width() / 10;
    // Without a valid start the first tick sits one hour in and the labels begin at 01:00.
    const qreal offset = start.isValid() ? firstTickHours(start) * w : w;
    const QFontMetricsF metrics(m_chartFont, m_painter->device());
    m_painter->setFont(m_chartFont);
    for (int k = 0; k < 10; ++k) {
        const qreal x = rect.left() + offset + k * w;
        m_painter->setPen(m_tickPen);
        // The tick runs from 0.2 to 0.7 mm above the axis, up into the plot's bottom edge.
        m_painter->drawLine(QPointF(x, rect.top() - mm(0.2)), QPointF(x, rect.top() - mm(0.7)));
        // Labels count on from the start's hour and wrap past midnight: a start at 22:45 gives
        // 23:00, then 00:00.
        const QString label = QStringLiteral("%1:00").arg((startHour + 1 + k) % 24, 2, 10, QLatin1Char('0'));
        m_painter->setPen(m_textPen);
        m_painter->drawText(QPointF(x - metrics.horizontalAdvance(label) / 2, rect.top() + metrics.height() + mm(1)),
                            label);
    }
}
