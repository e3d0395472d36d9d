#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Writes "label value" pairs of the report's information block: the label
// in one font, the value right after it in another.
class LabelValueWriter
{
public:
    explicit LabelValueWriter(QPainter* painter);

    void setFonts(const QFont& labelFont, const QFont& valueFont);

    // Both at the rectangle's top left, single line; returns the x where the
    // value ends, for whatever follows on the same row.
    qreal drawLabelValue(const QString& label, const QString& value, QRectF rect);
    // One single-line text in the label font (bold) or the value font.
    void drawText(const QString& text, QRectF rect, bool bold);

    const QFont& labelFont() const { return m_labelFont; }
    const QFont& valueFont() const { return m_valueFont; }

private:
    QPainter* m_painter;
    QFont m_labelFont;
    QFont m_valueFont;
};
