/*
 * Draws label and value pairs with a painter the caller owns. Each draw sets its own font and
 * restores the painter's previous font afterwards, so the surrounding drawing is unaffected. The
 * fonts start as 15-pixel Tahoma, with the label in bold, until setFonts() replaces them.
 */
#include "report/labelvaluewriter.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;

} // namespace

LabelValueWriter::LabelValueWriter(QPainter* painter)
    : m_painter(painter)
    , m_labelFont(QStringLiteral("Tahoma"))
    , m_valueFont(QStringLiteral("Tahoma"))
{
    m_labelFont.setPixelSize(15);
    m_labelFont.setWeight(QFont::Bold);
    m_valueFont.setPixelSize(15);
}

void LabelValueWriter::setFonts(const QFont& labelFont, const QFont& valueFont)
{
    m_labelFont = labelFont;
    m_valueFont = valueFont;
}

qreal LabelValueWriter::drawLabelValue(const QString& label, const QString& value, QRectF rect)
{
    const QFont saved = m_painter->font();
    m_painter->setFont(m_labelFont);
    m_painter->drawText(rect, kFlags, label);
    // Metrics are taken for the painter's device, so widths match the output's resolution; a label
    // 40 units wide puts the value at left + 40.
    rect.setLeft(rect.left() + QFontMetricsF(m_labelFont, m_painter->device()).horizontalAdvance(label));
    m_painter->setFont(m_valueFont);
    m_painter->drawText(rect, kFlags, value);
    // The returned end is measured, not clipped to rect, so it can lie beyond the rectangle's
    // right edge.
    const qreal end = rect.left() + QFontMetricsF(m_valueFont, m_painter->device()).horizontalAdvance(value);
    m_painter->setFont(saved);
    return end;
}

void LabelValueWriter::drawText(const QString& text, QRectF rect, bool bold)
{
    const QFont saved = m_painter->font();
    m_painter->setFont(bold ? m_labelFont : m_valueFont);
    m_painter->drawText(rect, Qt::AlignLeft | Qt::TextSingleLine, text);
    m_painter->setFont(saved);
}
