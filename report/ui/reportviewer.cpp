/*
 * Shows one ECG report on a ReportWidget canvas inside the scroll area, zoom and share frame of
 * ReportViewerBase. setData keeps a snapshot of its input together with the device serial and a
 * copy of the user. Each output (canvas, print, PDF, JPG, EDF+ and wave analysis) rebuilds its
 * data from that snapshot through reportData, so all of them use the same lookup.
 */
#include "report/ui/reportviewer.h"
#include "ui_reportviewer.h"

#include "report/edfexport.h"
#include "report/reportdocument.h"
#include "report/reportfilenames.h"
#include "report/reportlookup.h"
#include "report/reportrenderer.h"
#include "report/ui/ecganalysedlg.h"
#include "report/ui/reportwidget.h"
#include "report/ui/viewerbuttons.h"
#include "catalogue/checkhelper.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrinter>

ReportViewer::ReportViewer(QWidget* parent)
    : ReportViewerBase(parent)
    , ui(new Ui::ReportViewer)
{
    ui->setupUi(this);
    ViewerButtons::loadStyleSheet(this, QStringLiteral(":/res/qss/reportviewer_jp.qss"));
    m_canvas = new ReportWidget;
    ui->scrollArea->setWidget(m_canvas);
    initViewer(ui->scrollArea, ui->btnShare);

    ui->btnPrint1->setToolTip(tr("Print report"));
    ui->btnSaveJpg->setToolTip(tr("Save as JPG file"));
    ui->btnEDF->setToolTip(EdfExport::actionText());
    ui->btnMeasureEcg->setToolTip(tr("Analysis wave"));
    ui->btnEdit->setToolTip(tr("Edit report"));
    ui->btnZoomIn->setToolTip(tr("Zoom in"));
    ui->btnZoomOut->setToolTip(tr("Zoom out"));
    ui->btnShare->setToolTip(tr("Share"));
    ui->btnMeasureEcg->setText(tr("Analysis wave"));
    ui->btnEdit->setText(tr("Edit information"));
    ViewerButtons::fitToText(ui->btnMeasureEcg);
    ViewerButtons::fitToText(ui->btnEdit);
}

ReportViewer::~ReportViewer()
{
    delete ui;
}

void ReportViewer::setData(int checkType, const void* record, const EcgWaveHeader* result, const qint16* samples,
                           int sampleCount, const QString& deviceSn, const UserInfo* user)
{
    m_checkType = checkType;
    m_deviceSn = deviceSn;
    // The viewer keeps its own copy of the user, and the canvas is given a pointer to that copy; a
    // null user becomes a default UserInfo.
    m_user = user ? *user : UserInfo();
    ReportData input;
    input.checkType = checkType;
    input.record = record;
    input.result = result;
    input.samples = samples;
    input.sampleCount = sampleCount;
    input.deviceSn = deviceSn;
    m_snapshot = ReportSnapshot::ofEcg(input);
    // The canvas is fed from the snapshot through reportData, not from the raw arguments.
    const ReportData data = reportData();
    m_canvas->setData(checkType, data.record, data.result, data.samples, data.sampleCount, deviceSn, &m_user);
    m_canvas->setScale(zoom());
    setWindowTitle(tr("Report"));
}

const DevDateTime* ReportViewer::recordTime() const
{
    return m_snapshot.recordTime();
}

ReportData ReportViewer::reportData() const
{
    // The snapshot's ECG data goes through ReportLookup::ecgReport together with the stored check
    // type, serial and user.
    const ReportData copy = m_snapshot.ecgData();
    return ReportLookup::ecgReport(m_checkType, copy.record, copy.result, copy.samples, copy.sampleCount,
                                   m_deviceSn, &m_user);
}

void ReportViewer::applyZoom(double zoom)
{
    m_canvas->setScale(zoom);
    m_canvas->update();
}

QWidget* ReportViewer::canvas() const
{
    return m_canvas;
}

void ReportViewer::on_btnPrint1_clicked()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Nothing is printed when the print dialog is cancelled.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!ReportDocument::print(printer, {ReportSnapshot::ofEcg(reportData())}))
        tellUser(tr("Printing failed"));
}

void ReportViewer::on_btnPDF1_clicked()
{
    // The suggested name is built from serial, check type and record time; an empty path ends
    // without writing.
    const QString path = askSavePath(tr("Save As"), ReportFileNames::pdf(m_deviceSn, m_checkType, recordTime()),
                                     tr("PDF File(*.pdf)"));
    if (path.isEmpty())
        return;
    if (!ReportDocument::writePdf(path, {ReportSnapshot::ofEcg(reportData())}))
        tellUser(tr("create pdf failed"));
}

void ReportViewer::on_btnSaveJpg_clicked()
{
    const QString path = askSavePath(tr("Save As"), ReportFileNames::jpg(m_deviceSn, m_checkType, recordTime()),
                                     QStringLiteral("*.jpg"));
    if (path.isEmpty())
        return;
    if (!ReportRenderer::renderReportJpg(reportData(), path))
        tellUser(tr("create jpg failed"));
}

void ReportViewer::on_btnEDF_clicked()
{
    exportEdf(ReportSnapshot::ofEcg(reportData()), tr("Save As"));
}

void ReportViewer::on_btnMeasureEcg_clicked()
{
    const ReportData data = reportData();
    // The dialog deletes itself on close; show() returns at once, so this method does not wait for
    // it.
    auto* dialog = new EcgAnalyseDlg(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // The dialog's title is the record's check time.
    dialog->setWindowTitle(CheckHelper::formatCheckTime(recordTime(), QString()));
    dialog->setData(data.result, data.samples, data.sampleCount);
    dialog->show();
}
