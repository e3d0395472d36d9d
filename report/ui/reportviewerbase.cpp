/*
 * Holds what both report viewers share, reached through the virtuals each subclass supplies:
 * applyZoom and canvas for the display, recordTime and checkType for the measurement. The subclass
 * calls initViewer once its form is set up. The zoom buttons step m_zoom and hand it to applyZoom,
 * and the edit button opens the editor on m_user. The editor's updateUser lands in onUpdateUser,
 * which repaints, stores the patient under the record time plus the device serial, and only then
 * re-emits updateUser. Save actions go through askSavePath, which keeps the last folder in
 * AppConfig.
 */
#include "report/ui/reportviewerbase.h"

#include "app/base/appconfig.h"
#include "cards/mymessagebox.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "report/edfexport.h"
#include "report/reportfilenames.h"
#include "report/reportsnapshot.h"
#include "report/ui/editdlg.h"

#include <QDebug>
#include <QFileDialog>
#include <QMetaMethod>
#include <QPushButton>
#include <QScrollArea>

ReportViewerBase::ReportViewerBase(QWidget* parent)
    : QDialog(parent)
{
    // Adds the minimise and maximise buttons to the dialog's title bar and removes the
    // context-help button.
    setWindowFlags((windowFlags() | Qt::WindowMinMaxButtonsHint) & ~Qt::WindowContextHelpButtonHint);
    // Parented to the viewer, so the editor is deleted with it.
    m_editDlg = new EditDlg(this);
    // The editor writes into m_user; the viewer stores it and tells the list.
    connect(m_editDlg, &EditDlg::updateUser, this, &ReportViewerBase::onUpdateUser);
}

ReportViewerBase::~ReportViewerBase() = default;

void ReportViewerBase::initViewer(QScrollArea* area, QPushButton* shareButton)
{
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The canvas sets its own fixed size for each zoom, so the scroll area scrolls rather than
    // squeezing the pages.
    area->setWidgetResizable(false);
    m_shareButton = shareButton;
    resize(1300, 768);
}

double ReportViewerBase::zoomedIn(double zoom)
{
    // Steps by 0.5 while below 7.0: from 6.5 it reaches 7.0, and at 7.0 it stays. The zoom so
    // stays on the nine levels from 3.0 to 7.0.
    return zoom < kMaxZoom ? zoom + kZoomStep : zoom;
}

double ReportViewerBase::zoomedOut(double zoom)
{
    return zoom > kMinZoom ? zoom - kZoomStep : zoom;
}

void ReportViewerBase::on_btnZoomIn_clicked()
{
    m_zoom = zoomedIn(m_zoom);
    applyZoom(m_zoom);
}

void ReportViewerBase::on_btnZoomOut_clicked()
{
    m_zoom = zoomedOut(m_zoom);
    applyZoom(m_zoom);
}

void ReportViewerBase::on_btnEdit_clicked()
{
    m_editDlg->setSpotMode(checkType() == FUNC_SPOT);
    // The editor gets the address of m_user, so its edits land directly in the viewer's copy.
    m_editDlg->setUser(&m_user);
    m_editDlg->open();
}

void ReportViewerBase::on_btnShare_clicked()
{
    // Mirrors the check in showEvent that enables the button; with no listener the press does
    // nothing.
    if (isSignalConnected(QMetaMethod::fromSignal(&ReportViewerBase::shareRequested)))
        emit shareRequested();
}

void ReportViewerBase::onUpdateUser()
{
    // Repaints before storing, so the edit shows even when storing fails below.
    if (QWidget* c = canvas())
        c->update();
    const QString key = CheckHelper::formatCheckTime(recordTime(), QString());
    // An empty time text counts as a failure, like a refused insert.
    const bool stored = !key.isEmpty() && DbOperator::instance()->insertReportUser(key + m_deviceSn, m_user);
    if (!stored) {
        // The report goes on showing the edit, so it can still be printed;
        // the list keeps what is stored.
        qWarning() << "patient of" << key << m_deviceSn << "not stored";
        tellUser(tr("The patient information could not be saved."));
        return;
    }
    // Emitted only after a successful store, so listeners reload what the database now holds.
    emit updateUser();
}

QString ReportViewerBase::askSavePath(const QString& title, const QString& name, const QString& filter)
{
    AppConfig* config = AppConfig::instance();
    const QString path = QFileDialog::getSaveFileName(
        this, title, ReportFileNames::proposedPath(config->lastSaveDir(), name), filter);
    if (path.isEmpty())
        return QString();
    // The folder of the chosen path becomes the starting folder of the next save dialog.
    config->setLastSaveDir(ReportFileNames::saveDirOf(path));
    return path;
}

void ReportViewerBase::tellUser(const QString& text)
{
    MyMessageBox::showMessage(this, tr("Message"), text);
}

void ReportViewerBase::exportEdf(const ReportSnapshot& report, const QString& title)
{
    const QString path = askSavePath(title, EdfExport::fileName(report), EdfExport::fileFilter());
    if (path.isEmpty())
        return;
    const EdfExport::Outcome outcome = EdfExport::write(report, path);
    // Only outcomes other than Written are told; a cancelled dialog has already returned without a
    // message.
    if (outcome != EdfExport::Written)
        tellUser(EdfExport::message(outcome));
}

void ReportViewerBase::showEvent(QShowEvent* event)
{
    // Offered once the upload listens; before, a press would do nothing.
    if (m_shareButton)
        m_shareButton->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&ReportViewerBase::shareRequested)));
    QDialog::showEvent(event);
}
