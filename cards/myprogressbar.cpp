#include "cards/myprogressbar.h"

#include <QPainter>

MyProgressBar::MyProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
}

int MyProgressBar::filledWidth() const
{
    const qint64 span = qint64(maximum()) - minimum();
    if (span == 0)
        return 0;
    // Counted from the minimum, so a range that does not start at 0 still
    // fills exactly to the right edge. A reset bar sits below its minimum.
    const qint64 done = qBound<qint64>(0, qint64(value()) - minimum(), span);
    return int(qint64(width()) * done / span);
}

void MyProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), trackColor());
    const int w = filledWidth();
    if (w > 0)
        painter.fillRect(QRect(0, 0, w, height()), fillColor());
}
