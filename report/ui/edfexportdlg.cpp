/*
 * Runs one EDF+ export per dialog. exportReports asks for the folder and about replacing files,
 * then creates a self-deleting modal dialog and calls start, which moves an EdfExportRun into
 * m_thread and starts it through a queued signal. Progress and the end come back as signals; the
 * state goes Idle, Busy, possibly Cancelling, then Done. While Busy or Cancelling, Cancel, Escape
 * and the close button are all refused and turned into a cancel request; onFinished stops the
 * thread, reports the outcome and closes.
 */
#include "report/ui/edfexportdlg.h"
#include "ui_edfexportdlg.h"

#include "app/base/appconfig.h"
#include "cards/mymessagebox.h"
#include "report/edfexport.h"
#include "report/edfexportrun.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileDialog>

EdfExportDlg::EdfExportDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::EdfExportDlg)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(EdfExport::actionText());
    ui->btnCancel->setText(tr("Cancel"));
    // A range of 0 to 1 at value 0 shows an empty bar until the first progress arrives.
    ui->progressBar->setRange(0, 1);
    ui->progressBar->setValue(0);
    m_thread.setObjectName(QStringLiteral("edf-export"));
}

EdfExportDlg::~EdfExportDlg()
{
    // The run is asked to stop and its thread joined before the run is deleted.
    if (m_run)
        m_run->cancel();
    m_thread.quit();
    m_thread.wait();
    delete m_run;
    delete ui;
}

EdfExportDlg* EdfExportDlg::exportReports(QWidget* parent, const QVector<ReportSnapshot>& reports)
{
    if (reports.isEmpty())
        return nullptr;
    AppConfig* config = AppConfig::instance();
    const QString folder =
        QFileDialog::getExistingDirectory(parent, tr("Choose the folder for the EDF+ files"), config->lastSaveDir());
    if (folder.isEmpty())
        return nullptr;
    config->setLastSaveDir(folder);

    // Files of earlier exports would be replaced without a word otherwise.
    const QStringList existing = EdfExportRun(reports, folder).existingFiles();
    if (!existing.isEmpty()) {
        const auto answer = MyMessageBox::showMessage(
            parent, tr("Message"),
            tr("%1 of these files exist in the folder already. Replace them?").arg(existing.size()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Question);
        if (answer != QMessageBox::Yes)
            return nullptr;
    }

    auto* dialog = new EdfExportDlg(parent);
    dialog->setModal(true);
    // The returned pointer is valid only until the dialog closes, because it deletes itself then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->start(reports, folder);
    return dialog;
}

void EdfExportDlg::start(const QVector<ReportSnapshot>& reports, const QString& folder)
{
    if (m_state != State::Idle) {
        qWarning() << "EDF+ export: the dialog runs one export only";
        return;
    }
    m_state = State::Busy;
    m_folder = folder;
    m_total = reports.size();
    auto* run = new EdfExportRun(reports, folder);
    m_run = run;
    // Shows "0 of N" before the worker reports anything.
    onProgress(0, m_total);
    run->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, run, &QObject::deleteLater);
    // The run was moved to m_thread, so this signal queues run() into that thread's event loop
    // instead of calling it here.
    connect(this, &EdfExportDlg::startRun, run, &EdfExportRun::run);
    connect(run, &EdfExportRun::progress, this, &EdfExportDlg::onProgress);
    connect(run, &EdfExportRun::finished, this, &EdfExportDlg::onFinished);
    m_thread.start();
    emit startRun();
}

void EdfExportDlg::onProgress(int done, int total)
{
    // A range of 0 to 0 would turn the bar into a busy indicator; an empty export keeps a range of
    // 0 to 1.
    ui->progressBar->setRange(0, std::max(total, 1));
    ui->progressBar->setValue(done);
    ui->labelProgress->setText(tr("%1 of %2 files written").arg(done).arg(total));
}

void EdfExportDlg::onFinished(int written, const QStringList& failures, bool cancelled)
{
    // A second finished signal is ignored.
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    const int total = m_total;
    m_thread.quit();
    m_thread.wait();

    QStringList lines;
    if (cancelled)
        lines << tr("The export was cancelled.");
    // A run cancelled after 3 of 10 files reads "The export was cancelled." then "3 of 10 EDF+
    // files were written to" the folder.
    lines << tr("%1 of %2 EDF+ files were written to %3.").arg(written).arg(total).arg(QDir::toNativeSeparators(m_folder));
    if (!failures.isEmpty())
        lines << QString() << tr("Not written:") << failures;
    m_resultText = lines.join(QLatin1Char('\n'));
    MyMessageBox::showMessage(this, tr("Message"), m_resultText, QMessageBox::Ok,
                              QMessageBox::NoButton,
                              failures.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
    emit runEnded(written);
    // State is Done, so isBusy is false and refuseClose lets this close through; WA_DeleteOnClose
    // then deletes the dialog.
    close();
}

void EdfExportDlg::on_btnCancel_clicked()
{
    refuseClose();
}

bool EdfExportDlg::refuseClose()
{
    if (!isBusy())
        return false;
    // A request while already Cancelling is refused without asking the run again; the Cancel
    // button is disabled after the first.
    if (m_state == State::Busy) {
        m_state = State::Cancelling;
        ui->btnCancel->setEnabled(false);
        if (m_run)
            m_run->cancel();
    }
    return true;
}

void EdfExportDlg::done(int result)
{
    // Escape and the window's close button end here too.
    if (refuseClose())
        return;
    QDialog::done(result);
}

void EdfExportDlg::closeEvent(QCloseEvent* event)
{
    if (refuseClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
