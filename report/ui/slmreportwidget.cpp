/*
 * Paints a sleep report's single A4 page through the SlmReportHelper; nothing is painted until
 * setScale has given the page a rectangle.
 */
#include "report/ui/slmreportwidget.h"

#include "report/reportlookup.h"

#include <QPaintEvent>
#include <QPainter>

SlmReportWidget::SlmReportWidget(QWidget* parent)
    : QWidget(parent)
{
}

void SlmReportWidget::setData(const SlmRecord* record, const quint8* samples, int count, const UserInfo* user,
                              const QString& deviceSn)
{
    m_helper.setData(ReportLookup::sleepReport(record, samples, count, user, deviceSn));
    update();
}

void SlmReportWidget::setScale(double pixelsPerMm)
{
    m_helper.setScale(float(pixelsPerMm));
    const qreal s = m_helper.scale();
    m_page = QRectF(0, s, 210 * s, 297 * s);
    // The page starts 1 mm down and the widget adds 2 mm of height: at 5 px/mm the page is 1050 ×
    // 1485 px inside a 1050 × 1495 widget.
    setFixedSize(int(210 * s), int(297 * s + 2 * s));
    update();
}

void SlmReportWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(238, 243, 250));
    // Skips painting when no page is laid out yet or the exposed area misses the page.
    if (m_page.isEmpty() || !m_page.toRect().intersects(event->rect()))
        return;
    m_helper.setPainter(&painter);
    m_helper.paintPage(m_page, 0);
    m_helper.setPainter(nullptr);
}
