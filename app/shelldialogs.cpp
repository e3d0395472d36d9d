/*
 * Registers two dialog factories with MainWindow; each call makes a new dialog parented to the
 * window that asks for it.
 */
#include "app/shelldialogs.h"

#include "app/aboutme.h"
#include "app/settingdlg.h"
#include "browser/mainwindow.h"

void ShellDialogs::install()
{
    MainWindow::setSettingsDialogMaker([](MainWindow* window) -> QDialog* {
        auto* settings = new SettingDlg(window);
        // Settings changes reach that window's onConfigChanged.
        QObject::connect(settings, &SettingDlg::configChange, window, &MainWindow::onConfigChanged);
        return settings;
    });
    MainWindow::setAboutDialogMaker([](MainWindow* window) -> QDialog* { return new Aboutme(window); });
}
