#pragma once

#include <QDialog>

namespace Ui {
class SetDataDirDlg;
}

// First start: the user confirms or picks the data directory before the
// main window opens. Cancel leaves firstStart set, so the next start asks
// again.
class SetDataDirDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SetDataDirDlg(QWidget* parent = nullptr);
    ~SetDataDirDlg() override;

private slots:
    void on_pushButton_clicked();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::SetDataDirDlg* ui;
};
