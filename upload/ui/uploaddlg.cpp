/*
 * Runs one upload on the dialog's own worker thread and shows its progress and result. The static
 * share functions check the account, then create a modal dialog that deletes itself on close, and
 * start either a device run or a single-measurement run. startRun moves the run object into the
 * thread and hands it its input through the queued upload signal. While a run is busy, every way
 * of closing becomes a cancel request. The dialog closes only after the run emits uploadFinish and
 * its result has been shown.
 */
#include "upload/ui/uploaddlg.h"
#include "ui_uploaddlg.h"

#include "app/base/appconfig.h"
#include "cards/mymessagebox.h"
#include "catalogue/checkhelper.h"
#include "report/reportsnapshot.h"
#include "upload/deviceuploadhelper.h"
#include "upload/singleuploadhelper.h"
#include "upload/uploadbase.h"
#include "upload/uploadinput.h"

#include <QCloseEvent>
#include <QDebug>

UploadDlg::UploadDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::UploadDlg)
    , m_transferTimeoutMs(UploadBase::kDefaultTransferTimeoutMs)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Upload"));
    // A range of 0..1 at value 0 shows an empty bar until the run's first progress signal sets the
    // real range.
    ui->progressBar->setRange(0, 1);
    ui->progressBar->setValue(0);
    m_thread.setObjectName(QStringLiteral("upload"));
    // The thread starts at once, before any run exists; a run is moved into it later by startRun.
    m_thread.start(QThread::InheritPriority);
}

UploadDlg::~UploadDlg()
{
    if (m_run && isBusy())
        m_run->setCancel(true);
    // The run object is deleted in its own thread as the thread ends (see
    // startRun): its network manager and database connection belong there.
    m_thread.quit();
    // Waiting until the thread has stopped keeps the dialog's members alive for as long as the
    // worker could still be running.
    m_thread.wait();
    delete m_run;
    delete ui;
}

bool UploadDlg::accountReady(QWidget* parent)
{
    AppConfig* config = AppConfig::instance();
    // URL, user id and password must all be non-empty; otherwise the user is told, and no dialog
    // is made.
    if (!config->url().isEmpty() && !config->userid().isEmpty() && !config->pwd().isEmpty())
        return true;
    MyMessageBox::showMessage(parent, tr("Message"), tr("Before upload data, set the URL, userid and password."),
                              QMessageBox::Ok);
    return false;
}

UploadDlg* UploadDlg::shareDevice(QWidget* parent, const QString& sn)
{
    if (!accountReady(parent))
        return nullptr;
    auto* dialog = new UploadDlg(parent);
    dialog->setModal(true);
    // The dialog deletes itself when closed, so the returned pointer is good only until then. It
    // is shown before the run starts so the bar is visible from the first progress signal.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->startDeviceUpload(sn);
    return dialog;
}

UploadDlg* UploadDlg::shareMeasurement(QWidget* parent, const ReportData& report)
{
    if (!accountReady(parent))
        return nullptr;
    const ReportSnapshot snapshot = ReportSnapshot::ofEcg(report);
    // An invalid snapshot creates no dialog and only logs a warning; the caller gets nullptr, as
    // when the account is missing.
    if (!snapshot.isValid()) {
        qWarning() << "upload: the report of type" << report.checkType << "has no measurement to upload";
        return nullptr;
    }
    auto* dialog = new UploadDlg(parent);
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->startSingleUpload(snapshot);
    return dialog;
}

UploadDlg* UploadDlg::shareMeasurement(QWidget* parent, const SlmReportData& report)
{
    if (!accountReady(parent))
        return nullptr;
    const ReportSnapshot snapshot = ReportSnapshot::ofSleep(report);
    if (!snapshot.isValid()) {
        qWarning() << "upload: the sleep report has no measurement to upload";
        return nullptr;
    }
    auto* dialog = new UploadDlg(parent);
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->startSingleUpload(snapshot);
    return dialog;
}

void UploadDlg::startSingleUpload(int checkFunc, QString sn, QString checktime)
{
    auto* input = new SingleUploadInput;
    input->checkFunc = checkFunc;
    input->sn = sn;
    input->checktime = checktime;
    startRun(new SingleUploadHelper, input);
}

void UploadDlg::startSingleUpload(const ReportSnapshot& report)
{
    auto* input = new SingleUploadInput;
    input->checkFunc = report.checkType();
    // The serial number comes from the sleep data or the ECG data, depending on the snapshot's
    // kind. The check time is the record time as formatted by CheckHelper.
    input->sn = report.isSleep() ? report.sleepData().deviceSn : report.ecgData().deviceSn;
    input->checktime = CheckHelper::formatCheckTime(report.recordTime(), QString());
    input->report = report;
    startRun(new SingleUploadHelper, input);
}

void UploadDlg::startDeviceUpload(QString sn)
{
    auto* input = new DeviceUploadInput;
    input->sn = sn;
    startRun(new DeviceUploadHelper, input);
}

void UploadDlg::startRun(HalvienUploadBase* run, void* input)
{
    // A second start, while busy or after finishing, is refused and its run object deleted, so
    // each dialog performs at most one upload.
    if (m_state != State::Idle) {
        qWarning() << "upload: the dialog runs one upload only";
        delete run;
        return;
    }
    m_state = State::Busy;
    m_run = run;
    run->setTransferTimeout(m_transferTimeoutMs);
    // The move comes before the connections and the emit, so startUpload is queued to the worker
    // thread and runs there.
    run->moveToThread(&m_thread);
    // Deletion is tied to the thread's finished signal, so the run is deleted in its own thread
    // when the destructor stops it.
    connect(&m_thread, &QThread::finished, run, &QObject::deleteLater);
    connect(this, &UploadDlg::upload, run, &UploadBase::startUpload);
    connect(run, &UploadBase::uploadProgress, this, &UploadDlg::updateProgressBar);
    connect(run, &UploadBase::uploadFinish, this, &UploadDlg::onUploadFinish);
    // The input is the run's from here on.
    emit upload(input);
}

void UploadDlg::updateProgressBar(int value, int max)
{
    ui->progressBar->setRange(0, max);
    ui->progressBar->setValue(value);
}

void UploadDlg::onUploadFinish()
{
    if (!m_run || m_state == State::Done)
        return;
    m_run->getResult(m_resultCode, m_resultText);
    m_state = State::Done;
    // Code 2 is a cancel, which shows no message.
    if (m_resultCode != 2)
        MyMessageBox::showMessage(this, tr("Message"), m_resultText, QMessageBox::Ok);
    emit runEnded(m_resultCode);
    close();
}

bool UploadDlg::refuseClose()
{
    if (!isBusy())
        return false;
    // Only the first close request while busy sends the cancel. Later requests during Cancelling
    // are simply refused until onUploadFinish closes the dialog.
    if (m_state == State::Busy) {
        m_state = State::Cancelling;
        if (m_run)
            m_run->setCancel(true);
    }
    return true;
}

void UploadDlg::done(int result)
{
    // Escape and the window's close button end here too.
    if (refuseClose())
        return;
    QDialog::done(result);
}

void UploadDlg::closeEvent(QCloseEvent* event)
{
    if (refuseClose()) {
        // Ignoring the event keeps the window open while the run winds down.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
