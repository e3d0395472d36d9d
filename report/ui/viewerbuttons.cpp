/*
 * Both functions act directly on the widget they are given and keep no state.
 */
#include "report/ui/viewerbuttons.h"

#include <QDebug>
#include <QFile>
#include <QPushButton>

namespace ViewerButtons {

bool loadStyleSheet(QWidget* widget, const QString& resource)
{
    QFile sheet(resource);
    if (!sheet.open(QIODevice::ReadOnly)) {
        qWarning() << "style sheet" << resource << "missing";
        return false;
    }
    widget->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}

void fitToText(QPushButton* button)
{
    // Applies the style sheet first, so fontMetrics measures the font it sets; 50 and 35 make up
    // the 85 pixels.
    button->ensurePolished();
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 50 + 35);
}

} // namespace ViewerButtons
