/*
 * Shows one sleep night. setData copies the night into m_snapshot and points the SlmReportWidget
 * at the snapshot's copy and at m_user, so the card's buffers may go away while the window is
 * open. Print, PDF and EDF rebuild the report through reportData, which carries the patient as
 * edited, and wrap it in a fresh snapshot. JPG takes reportData directly, and CSV writes the
 * snapshot's raw samples. A cancelled save dialog ends an action silently; failures reach the user
 * through tellUser.
 */
#include "report/ui/slmreportviewer.h"
#include "ui_slmreportviewer.h"

#include "catalogue/checkfunc.h"
#include "report/edfexport.h"
#include "report/reportdocument.h"
#include "report/reportfilenames.h"
#include "report/reportlookup.h"
#include "report/reportrenderer.h"
#include "report/sleepcsv.h"
#include "report/ui/slmreportwidget.h"
#include "report/ui/viewerbuttons.h"

#include <QPrintDialog>
#include <QPrinter>

SlmReportViewer::SlmReportViewer(QWidget* parent)
    : ReportViewerBase(parent)
    , ui(new Ui::SlmReportViewer)
{
    ui->setupUi(this);
    ViewerButtons::loadStyleSheet(this, QStringLiteral(":/res/qss/reportviewer.qss"));
    m_canvas = new SlmReportWidget;
    // The scroll area takes ownership of the canvas.
    ui->scrollArea->setWidget(m_canvas);
    // Runs after setupUi, because it needs the form's scroll area and Share button.
    initViewer(ui->scrollArea, ui->btnShare);

    ui->btnPrint1->setToolTip(tr("Print report"));
    ui->btnSaveJpg->setToolTip(tr("Save as JPG file"));
    ui->btnEDF->setToolTip(EdfExport::actionText());
    ui->btnEdit->setToolTip(tr("Edit report"));
    ui->btnZoomIn->setToolTip(tr("Zoom in"));
    ui->btnZoomOut->setToolTip(tr("Zoom out"));
    // The text is set before fitToText measures it, so the width follows the translated text.
    ui->btnEdit->setText(tr("Edit information"));
    ViewerButtons::fitToText(ui->btnEdit);
}

SlmReportViewer::~SlmReportViewer()
{
    delete ui;
}

void SlmReportViewer::setData(const SlmRecord* record, const quint8* samples, int count, const UserInfo* user,
                              const QString& deviceSn)
{
    m_deviceSn = deviceSn;
    // A null user gives an empty UserInfo, so the editor always has a patient to edit.
    m_user = user ? *user : UserInfo();
    SlmReportData input;
    input.record = record;
    input.samples = samples;
    // Without samples the count is forced to 0, so no reader walks a count over a null buffer.
    input.count = samples ? count : 0;
    input.deviceSn = deviceSn;
    m_snapshot = ReportSnapshot::ofSleep(input);
    const SlmReportData data = m_snapshot.sleepData();
    // The canvas gets the snapshot's pointers, not the caller's, which keeps them alive as long as
    // the canvas requires.
    m_canvas->setData(data.record, data.samples, data.count, &m_user, deviceSn);
    // Until setScale runs, the canvas page rectangle is empty and nothing is painted.
    m_canvas->setScale(zoom());
}

const DevDateTime* SlmReportViewer::recordTime() const
{
    return m_snapshot.recordTime();
}

int SlmReportViewer::checkType() const
{
    return FUNC_SLM;
}

SlmReportData SlmReportViewer::reportData() const
{
    const SlmReportData copy = m_snapshot.sleepData();
    // Passes &m_user so that editor changes reach prints and files.
    return ReportLookup::sleepReport(copy.record, copy.samples, copy.count, &m_user, m_deviceSn);
}

void SlmReportViewer::applyZoom(double zoom)
{
    m_canvas->setScale(zoom);
    m_canvas->update();
}

QWidget* SlmReportViewer::canvas() const
{
    return m_canvas;
}

void SlmReportViewer::on_btnPrint1_clicked()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The report goes to the document writer as a one-item list holding a snapshot of the current
    // report.
    if (!ReportDocument::print(printer, {ReportSnapshot::ofSleep(reportData())}))
        tellUser(tr("Printing failed"));
}

void SlmReportViewer::on_btnPDF1_clicked()
{
    const QString path = askSavePath(tr("Save as"), ReportFileNames::pdf(m_deviceSn, FUNC_SLM, recordTime()),
                                     tr("PDF File(*.pdf)"));
    if (path.isEmpty())
        return;
    if (!ReportDocument::writePdf(path, {ReportSnapshot::ofSleep(reportData())}))
        tellUser(tr("create pdf failed"));
}

void SlmReportViewer::on_btnSaveJpg_clicked()
{
    const QString path = askSavePath(tr("Save as"), ReportFileNames::jpg(m_deviceSn, FUNC_SLM, recordTime()),
                                     QStringLiteral("*.jpg"));
    if (path.isEmpty())
        return;
    if (!ReportRenderer::renderSleepReportJpg(reportData(), path))
        tellUser(tr("create jpg failed"));
}

void SlmReportViewer::on_btnCSV_clicked()
{
    // Reads the snapshot rather than reportData: the CSV holds only the record and the samples,
    // not the patient.
    const SlmReportData data = m_snapshot.sleepData();
    const QString path = askSavePath(tr("Save as"), ReportFileNames::csv(m_deviceSn, recordTime()),
                                     QStringLiteral("*.csv"));
    if (path.isEmpty())
        return;
    // With no record, which means setData was never given one, the export fails like a failed
    // write.
    if (!data.record || !SleepCsv::write(path, *data.record, data.samples, data.count))
        tellUser(tr("Create file failed."));
}

void SlmReportViewer::on_btnEDF_clicked()
{
    exportEdf(ReportSnapshot::ofSleep(reportData()), tr("Save as"));
}
