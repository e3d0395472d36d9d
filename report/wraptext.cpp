/*
 * Paragraphs come from the line feeds, and each non-empty one is laid out by QTextLayout at the
 * given width, giving one string for each laid-out line.
 */
#include "report/wraptext.h"

#include <QTextLayout>
#include <QTextOption>

QStringList wrapText(const QString& text, const QFont& font, qreal width)
{
    QString normalised = text;
    // CR LF is replaced first, so no carriage return is left at the end of a paragraph.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    // Tested after the split, so a width of zero still splits paragraphs.
    if (width <= 0)
        return paragraphs;

    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            // Keeps blank lines as empty entries.
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The blank a line was broken at stays with the line; it is not
            // part of what is drawn.
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // Removes the trailing blank, for example "hello world" broken after "hello " gives
            // "hello".
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines;
}
