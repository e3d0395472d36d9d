#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Breaks text into lines no wider than width pixels in font: first at its
// line feeds (CR LF counts as one), then each paragraph at word boundaries,
// or anywhere inside a word too long for a line and in text without blanks
// (Japanese). An empty paragraph gives an empty line. A width of 0 or less
// only splits at the line feeds.
QStringList wrapText(const QString& text, const QFont& font, qreal width);
