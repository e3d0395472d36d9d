#pragma once

// Hands the main window the dialogs of the application shell that its
// buttons open: the settings (SettingDlg) and the about box (Aboutme). The
// main window lives in a lower layer and cannot name them itself.
class ShellDialogs
{
public:
    // Before the first main window opens.
    static void install();
};
