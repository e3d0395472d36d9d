/*
 * Lays out the report's A4 pages as millimetres times the scale and paints only the exposed ones
 * through the ReportHelper. setData hands the looked-up report to the helper, and setScale lays
 * out again, because both the page rectangles and the widget's fixed size depend on the scale.
 */
#include "report/ui/reportwidget.h"

#include "report/reportlookup.h"

#include <QPaintEvent>
#include <QPainter>

ReportWidget::ReportWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ReportWidget::setData(int checkType, const void* record, const EcgWaveHeader* result, const qint16* samples,
                           int sampleCount, const QString& deviceSn, const UserInfo* user)
{
    m_helper.setData(ReportLookup::ecgReport(checkType, record, result, samples, sampleCount, deviceSn, user));
    // Lays out only once the helper has a positive scale; until then setScale does it.
    if (m_helper.scale() > 0)
        layoutPages();
}

void ReportWidget::setScale(double pixelsPerMm)
{
    m_helper.setScale(float(pixelsPerMm));
    layoutPages();
}

void ReportWidget::layoutPages()
{
    const qreal s = m_helper.scale();
    m_pages.clear();
    for (int i = 0; i < m_helper.pageCount(); ++i)
        m_pages << QRectF(0, i * (297 * s + 2 * s) + s, 210 * s, 297 * s);
    // The height of n pages is n × 299 mm × scale, for example 2 pages at 5 px/mm give 2990 px.
    setFixedSize(int(210 * s + 1), int(m_helper.pageCount() * (297 * s + 2 * s)));
    update();
}

QVector<int> ReportWidget::exposedPages(const QRect& exposed) const
{
    QVector<int> pages;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i).toRect().intersects(exposed))
            pages << i;
    }
    return pages;
}

void ReportWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(238, 243, 250));
    m_helper.setPainter(&painter);
    const QVector<int> pages = exposedPages(event->rect());
    for (int i : pages)
        m_helper.paintPage(m_pages.at(i), i);
    // Detached so the helper keeps no pointer to the painter, which is local to this call.
    m_helper.setPainter(nullptr);
}
