#pragma once

#include "app/base/datadircheck.h"

#include <QObject>
#include <QString>

class QWidget;

// The data-directory checks with the message boxes the user sees when one
// fails. The first-start dialog and the settings dialog share them. Also the
// translation context of those messages.
class DataDirValidator : public QObject, public DataDirCheck
{
    Q_OBJECT

public:
    // check() plus the message box the user sees for a failure. True when
    // the directory can be used.
    static bool validate(QWidget* parent, const QString& path, const QString& currentDir = QString());

    static QString permissionTitle();
    static QString permissionText();
    static QString subdirectoryText();
};
