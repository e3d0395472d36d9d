#pragma once

#include <QProgressBar>

// A flat progress bar: a light blue track, filled from the left in dark blue.
class MyProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit MyProgressBar(QWidget* parent = nullptr);

    static QColor trackColor() { return QColor(210, 225, 240); }
    static QColor fillColor() { return QColor(0, 160, 230); }

    // Width in pixels of the filled part for the current value.
    int filledWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
