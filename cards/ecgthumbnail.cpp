/*
 * Draws a card's ECG miniature. The area starts to the right of the length label, and the gain is
 * picked by the sample count. The samples are split into equal rows, each drawn as a polyline
 * around its row's centre line.
 */
#include "cards/ecgthumbnail.h"

#include "device/ecgwavefile.h"

#include <QPainter>
#include <QPolygonF>
#include <QWidget>

// For 15000 samples drawn 300 pixels wide, the second branch gives 300 / 20 * 0.5 = 7.5 pixels per
// millivolt.
double ecgThumbnailGain(int count, double w)
{
    // Longer strips are squeezed into the same width, so their peaks are kept
    // lower to keep the shape readable.
    if (count >= 22000)
        return (w / 30.0) / 1.9;
    if (count >= 14500)
        return (w / 20.0) * 0.5;
    if (count >= 7000)
        return (w / 10.0) / 2.5;
    return (w * 3.0 / 20.0) / 2.5;
}

void drawEcgThumbnail(QPainter& painter, const qint16* samples, int count, int rows, QRectF area)
{
    if (!samples || count <= 0 || rows <= 0 || !area.isValid())
        return;
    const double rowHeight = area.height() / rows;
    // Samples beyond rows times perRow are not drawn: 7501 samples in 3 rows draw 2500 each.
    const int perRow = count / rows;
    if (perRow <= 0)
        return;
    // Converts the gain from pixels per millivolt into pixels per sample unit.
    const double unit = ecgThumbnailGain(count, area.width()) / kEcgUnitsPerMv;

    for (int r = 0; r < rows; ++r) {
        const double baseline = area.top() + rowHeight * (r + 0.5);
        const int start = r * perRow;
        const int available = count - start;
        QPolygonF line;
        line.reserve(perRow + 1);
        line << QPointF(area.left(), baseline);
        for (int i = 0; i < perRow && i < available; ++i) {
            const int v = samples[start + i];
            // A sample outside the limit is skipped, so the line joins its neighbours directly.
            if (v > kEcgSampleLimit || v < -kEcgSampleLimit)
                continue;
            // Clamped so that large swings stay inside the area.
            const double y = qBound(area.top(), baseline - v * unit, area.bottom());
            const double x = area.left() + i * area.width() / perRow;
            line << QPointF(x, y);
        }
        painter.drawPolyline(line);
    }
}

QRectF ecgThumbnailArea(const QWidget* card, const QWidget* lengthLabel)
{
    const double left = lengthLabel->x() + lengthLabel->width() + 5;
    const double right = card->width() - 10;
    return QRectF(left, 10, right - left, card->height() - 20);
}

void paintCardEcgThumbnail(QWidget* card, const QWidget* lengthLabel, const qint16* samples, int count)
{
    QPainter painter(card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x23, 0x37, 0x4d), 1.0));
    drawEcgThumbnail(painter, samples, count, 3, ecgThumbnailArea(card, lengthLabel));
}
