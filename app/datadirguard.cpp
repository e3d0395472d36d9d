/*
 * Checks a data folder before the main window opens, in a fixed order: first the folder's lock,
 * then the database file inside it. Each failure is shown in a message box built from the text
 * functions, which the tests compare against. A damaged file is handled only after the user
 * answers, and it is moved aside before prepare() reports success.
 */
#include "app/datadirguard.h"

#include "app/base/datadirlock.h"
#include "cards/mymessagebox.h"
#include "db/dboperator.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString DataDirGuard::inUseText(const QString& dataDir)
{
    return tr("The data folder %1 is in use by another copy of Halvien Orb Browser: close that copy and start "
              "again.").arg(shown(dataDir));
}

QString DataDirGuard::damagedText(const QString& file, const QString& asideName)
{
    return tr("The database %1 is damaged and its measurements cannot be shown: choose Yes to keep it as %2 and "
              "start a new, empty database, or Cancel to quit and restore it from a backup.")
        .arg(shown(file), asideName);
}

QString DataDirGuard::unreadableText(const QString& file)
{
    return tr("The database %1 cannot be opened: give yourself the right to read and write it, and start again.")
        .arg(shown(file));
}

QString DataDirGuard::notMovedText(const QString& file)
{
    return tr("The damaged database %1 could not be moved aside, so no new one was started: move it away yourself "
              "and start again.").arg(shown(file));
}

QString DataDirGuard::unusableFolderText(const QString& dataDir)
{
    return tr("The data folder %1 cannot be used: check that it exists and that you may write to it.")
        .arg(shown(dataDir));
}

bool DataDirGuard::prepare(QWidget* parent, const QString& dataDir)
{
    QString error;
    DataDirLock* lock = DataDirLock::instance();
    // error carries the lock's own reason, which goes to the log only; the user sees one of the
    // fixed texts, chosen by lastFailure().
    if (!lock->acquire(dataDir, &error)) {
        qWarning().noquote() << "data folder lock:" << error;
        // Only a lock held by another copy stops the start. Any other lock failure is reported and
        // the check goes on to the database.
        if (lock->lastFailure() == DataDirLock::HeldElsewhere) {
            MyMessageBox::showMessage(parent, tr("Message"), inUseText(dataDir), QMessageBox::Ok,
                                      QMessageBox::NoButton, QMessageBox::Warning);
            return false;
        }
        // A folder that takes no lock file takes no download either; the
        // measurements stored in it can still be looked at.
        MyMessageBox::showMessage(parent, tr("Message"), unusableFolderText(dataDir), QMessageBox::Ok,
                                  QMessageBox::NoButton, QMessageBox::Warning);
    }

    // The folder path is cleaned before the file name is built from it, so the same name results
    // with or without a trailing separator.
    const QString file = DbOperator::fileIn(QDir::cleanPath(dataDir));
    switch (DbOperator::inspectFile(file)) {
    case DbOperator::FileMissing:
    case DbOperator::FileFine:
        // A missing file is no problem here, so a new folder passes.
        return true;
    case DbOperator::FileUnreadable:
        MyMessageBox::showMessage(parent, tr("Message"), unreadableText(file), QMessageBox::Ok,
                                  QMessageBox::NoButton, QMessageBox::Critical);
        return false;
    case DbOperator::FileDamaged:
        break;
    }
    const QString aside = DbOperator::asideName(file);
    // No is the default button, so pressing Enter or closing the box does not move the database
    // aside.
    const auto answer = MyMessageBox::showMessage(parent, tr("Message"), damagedText(file, QFileInfo(aside).fileName()),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                                  QMessageBox::Critical);
    // Any answer but Yes ends the start and leaves the damaged file where it is.
    if (answer != QMessageBox::Yes)
        return false;
    // If the move fails, the damaged file remains at its name. Returning false keeps a new
    // database from being started over it.
    if (!DbOperator::moveAside(file, aside, &error)) {
        qWarning().noquote() << error;
        MyMessageBox::showMessage(parent, tr("Message"), notMovedText(file), QMessageBox::Ok,
                                  QMessageBox::NoButton, QMessageBox::Critical);
        return false;
    }
    return true;
}
