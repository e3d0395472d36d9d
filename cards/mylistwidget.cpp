#include "cards/mylistwidget.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QStyle>

MyListWidget::MyListWidget(QWidget* parent)
    : QListWidget(parent)
{
    setProperty("showCheck", true);
}

void MyListWidget::fitItemsToWidth(bool fit)
{
    m_fit = fit;
    // The area inside the frame, without scroll bars: a row as large as the
    // whole widget would overflow it and bring up both scroll bars.
    if (fit)
        fitRows(maximumViewportSize());
}

void MyListWidget::setShowCheck(bool show)
{
    setProperty("showCheck", show);
    // Property selectors of a style sheet are matched at polish time.
    style()->unpolish(this);
    style()->polish(this);
    viewport()->update();
}

void MyListWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Delete:
        emit keyDown(event);
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

// A scroll area receives the resize events of its viewport here, so the size
// is that of the area the rows live in.
void MyListWidget::resizeEvent(QResizeEvent* event)
{
    emit onResize(event->size());
    QListWidget::resizeEvent(event);
    if (m_fit)
        fitRows(event->size());
}

void MyListWidget::fitRows(const QSize& area)
{
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(area);
}
