/*
 * Builds a plain main window whose only content is a centered label naming the configured data
 * directory.
 */
#include "app/standinwindow.h"

#include "app/appconfig.h"

#include <QLabel>

StandInWindow::StandInWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(tr("Halvien Orb Browser"));
    auto* label = new QLabel(tr("Data directory: %1").arg(AppConfig::instance()->dataDir()), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1300, 845);
}
