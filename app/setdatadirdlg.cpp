/*
 * The first-start dialog proposes a folder under the application data directory and lets the user
 * browse for another. On OK it validates and prepares the choice, stores it in AppConfig, clears
 * firstStart and replaces itself with the main window.
 */
#include "app/setdatadirdlg.h"
#include "ui_setdatadirdlg.h"

#include "app/base/appconfig.h"
#include "app/datadirguard.h"
#include "app/datadirvalidator.h"
#include "browser/mainwindow.h"

#include <QFileDialog>
#include <QPushButton>

SetDataDirDlg::SetDataDirDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::SetDataDirDlg)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    DataDirValidator::enablePermissionLookup();
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // Upper case on purpose: the folder proposed on first start is not the
    // configuration's own default ("data").
    ui->editDataDir->setText(DataDirValidator::toPlatformPath(AppConfig::appDataDir() + QStringLiteral("/DATA")));
}

SetDataDirDlg::~SetDataDirDlg()
{
    delete ui;
}

void SetDataDirDlg::on_pushButton_clicked()
{
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Browser"), ui->editDataDir->text(),
                                                          QFileDialog::ShowDirsOnly);
    if (!dir.isEmpty())
        ui->editDataDir->setText(DataDirValidator::toPlatformPath(dir));
}

void SetDataDirDlg::on_buttonBox_accepted()
{
    const QString dir = DataDirValidator::fromPlatformPath(ui->editDataDir->text());
    // If either check fails, the dialog stays open and nothing is stored, so the user can pick
    // again.
    if (!DataDirValidator::validate(this, dir) || !DataDirGuard::prepare(this, dir))
        return;
    AppConfig* config = AppConfig::instance();
    config->setDataDir(dir);
    config->setFirstStart(false);

    // The main window is shown before this dialog closes, so a visible window exists throughout.
    // Because main set WA_DeleteOnClose, close() also frees the dialog.
    auto* window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    close();
}

void SetDataDirDlg::on_buttonBox_rejected()
{
    close();
}
