#pragma once

#include "report/reportsnapshot.h"
#include "report/slmreportdata.h"
#include "report/ui/reportviewerbase.h"

namespace Ui {
class SlmReportViewer;
}

class SlmReportWidget;

// The window of a sleep night's report: its page in a scrolling canvas,
// zoom, print, PDF, JPG, the samples as CSV, the patient editor and Share.
class SlmReportViewer : public ReportViewerBase
{
    Q_OBJECT

public:
    explicit SlmReportViewer(QWidget* parent = nullptr);
    ~SlmReportViewer() override;

    // Copies the night; the caller's pointers need not outlive the call.
    // samples holds count entries of two bytes (SpO2, pulse rate).
    void setData(const SlmRecord* record, const quint8* samples, int count, const UserInfo* user,
                 const QString& deviceSn);

    const DevDateTime* recordTime() const override;
    int checkType() const override;
    // The report as the viewer shows it, the edited patient included.
    SlmReportData reportData() const;

    SlmReportWidget* reportWidget() const { return m_canvas; }

public slots:
    void on_btnPrint1_clicked();
    void on_btnPDF1_clicked();
    void on_btnSaveJpg_clicked();
    void on_btnCSV_clicked();
    void on_btnEDF_clicked();

protected:
    void applyZoom(double zoom) override;
    QWidget* canvas() const override;

private:
    Ui::SlmReportViewer* ui;
    SlmReportWidget* m_canvas = nullptr;
    ReportSnapshot m_snapshot;
};
