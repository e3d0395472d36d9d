#pragma once

#include "report/reportdata.h"
#include "report/slmreportdata.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QThread>

class HalvienUploadBase;
class ReportSnapshot;

namespace Ui {
class UploadDlg;
}

// The small modal window of an upload run: a progress bar, then the run's
// message. The run object works in the dialog's worker thread; the dialog
// cannot be closed while it works, and a close request asks the run to stop
// (nothing more is posted, requests in flight are aborted).
//
// From a button:
//   UploadDlg::shareDevice(this, sn);            // main window
//   UploadDlg::shareMeasurement(this, report);   // a report viewer
// Both check the account first and return the dialog, or nullptr when the
// account is incomplete (the user has been told). The dialog deletes itself
// when the run has ended and its message was read.
class UploadDlg : public QDialog
{
    Q_OBJECT

public:
    enum class State {
        Idle,
        Busy,
        // The user asked to stop; the run ends when its requests are back.
        Cancelling,
        Done,
    };

    explicit UploadDlg(QWidget* parent = nullptr);
    ~UploadDlg() override;

    // Whether URL, user id and password are all set; otherwise shows
    // "Before upload data, set the URL, userid and password." and returns
    // false.
    static bool accountReady(QWidget* parent);
    // Opens a modal, delete-on-close dialog on parent and starts the run.
    static UploadDlg* shareDevice(QWidget* parent, const QString& sn);
    static UploadDlg* shareMeasurement(QWidget* parent, const ReportData& report);
    static UploadDlg* shareMeasurement(QWidget* parent, const SlmReportData& report);

    void startSingleUpload(int checkFunc, QString sn, QString checktime);
    // The measurement of a viewer's report, whose pages are sent as shown.
    void startSingleUpload(const ReportSnapshot& report);
    void startDeviceUpload(QString sn);

    bool isBusy() const { return m_state == State::Busy || m_state == State::Cancelling; }
    State state() const { return m_state; }
    // The outcome once the run has ended.
    int resultCode() const { return m_resultCode; }
    QString resultText() const { return m_resultText; }
    // For the runs started afterwards (tests use short limits).
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

signals:
    void upload(void* data);
    // The run has ended and its message (if any) was closed.
    void runEnded(int code);

public slots:
    void updateProgressBar(int value, int max);
    void onUploadFinish();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startRun(HalvienUploadBase* run, void* input);
    // A close request while the run works: refused, and the run is asked to
    // stop.
    bool refuseClose();

    Ui::UploadDlg* ui;
    QThread m_thread;
    QPointer<HalvienUploadBase> m_run;
    State m_state = State::Idle;
    int m_transferTimeoutMs;
    int m_resultCode = 0;
    QString m_resultText;
};
