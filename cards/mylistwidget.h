#pragma once

#include <QListWidget>

// The measurement list. Enter, Return and Delete are passed on to the list
// controller through keyDown() instead of being handled here; in
// fit-to-width mode (the single device or "No Data" card) every row takes
// the whole list area.
class MyListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit MyListWidget(QWidget* parent = nullptr);

    void fitItemsToWidth(bool fit);
    bool isFitItemsToWidth() const { return m_fit; }

    // Drives the list's style sheet: framed rows while true, plain while false.
    void setShowCheck(bool show);

signals:
    void keyDown(QKeyEvent* event);
    void onResize(QSize rc);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitRows(const QSize& area);

    bool m_fit = false;
};
