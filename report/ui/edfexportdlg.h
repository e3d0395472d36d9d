#pragma once

#include "report/reportsnapshot.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QVector>

class EdfExportRun;

namespace Ui {
class EdfExportDlg;
}

// The EDF+ export of the measurements selected in the list: one file each
// into a folder the user chooses, with a progress bar. The files are
// written by an EdfExportRun in the dialog's worker thread; the dialog
// cannot be closed while it works, and Cancel (or a close request) stops
// the run before its next file.
//
// From the main window:
//   EdfExportDlg::exportReports(this, selection.reports());
// which asks for the folder (and before replacing files of the same names),
// then opens the modal dialog, which deletes itself when the run has ended
// and its message was read.
class EdfExportDlg : public QDialog
{
    Q_OBJECT

public:
    enum class State {
        Idle,
        Busy,
        // The user asked to stop; the file being written is finished.
        Cancelling,
        Done,
    };

    explicit EdfExportDlg(QWidget* parent = nullptr);
    ~EdfExportDlg() override;

    // nullptr when there is nothing to export or the user cancelled a
    // question.
    static EdfExportDlg* exportReports(QWidget* parent, const QVector<ReportSnapshot>& reports);

    void start(const QVector<ReportSnapshot>& reports, const QString& folder);

    State state() const { return m_state; }
    bool isBusy() const { return m_state == State::Busy || m_state == State::Cancelling; }
    // What the user was told at the end.
    QString resultText() const { return m_resultText; }

signals:
    void startRun();
    // The run has ended and its message was closed.
    void runEnded(int written);

public slots:
    void on_btnCancel_clicked();
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onProgress(int done, int total);
    void onFinished(int written, const QStringList& failures, bool cancelled);
    // A close request while the run works: refused, and the run is asked to
    // stop.
    bool refuseClose();

    Ui::EdfExportDlg* ui;
    QThread m_thread;
    QPointer<EdfExportRun> m_run;
    State m_state = State::Idle;
    QString m_folder;
    int m_total = 0;
    QString m_resultText;
};
