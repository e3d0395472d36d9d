/*
 * Runs the data-folder check and turns each failed result into the matching message box. The texts
 * are separate functions, so other code and tests can use the same strings.
 */
#include "app/datadirvalidator.h"

#include "cards/mymessagebox.h"

bool DataDirValidator::validate(QWidget* parent, const QString& path, const QString& currentDir)
{
    switch (check(path, currentDir)) {
    case Valid:
        return true;
    // A folder that cannot be created and one that may not be written share the permission
    // message.
    case CannotCreate:
    case PermissionDenied:
        MyMessageBox::showMessage(parent, permissionTitle(), permissionText(), QMessageBox::Ok,
                                  QMessageBox::NoButton, QMessageBox::Critical);
        return false;
    case Subdirectory:
        MyMessageBox::showMessage(parent, tr("Message"), subdirectoryText(), QMessageBox::Ok);
        return false;
    }
    // Reached only by a result that none of the cases names; it counts as unusable.
    return false;
}

QString DataDirValidator::permissionTitle()
{
    return tr("Permission denied");
}

QString DataDirValidator::permissionText()
{
    return tr("Please relaunch the software with administrator privileges or reselect the directory");
}

QString DataDirValidator::subdirectoryText()
{
    return tr("Can not select subdirectory.");
}
