#pragma once

#include <QRectF>
#include <QtGlobal>

class QPainter;
class QWidget;

// The miniature of an ECG strip on the ECG, daily and spot check cards: the
// samples in `rows` rows of equal length, one above the other, at a gain
// chosen by the length of the recording so a strip always fills the width.
void drawEcgThumbnail(QPainter& painter, const qint16* samples, int count, int rows, QRectF area);

// Pixels per millivolt drawEcgThumbnail uses for a recording of `count`
// samples drawn `width` pixels wide.
double ecgThumbnailGain(int count, double width);

// Paints a card's miniature in the area below, in the card's trace colour.
void paintCardEcgThumbnail(QWidget* card, const QWidget* lengthLabel, const qint16* samples, int count);

// Where a card draws its miniature: right of its length label to 10 pixels
// before the card's right edge, 10 pixels inside the top and bottom.
QRectF ecgThumbnailArea(const QWidget* card, const QWidget* lengthLabel);
