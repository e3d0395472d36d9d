#pragma once

#include "report/reportdata.h"
#include "report/reportsnapshot.h"
#include "report/ui/reportviewerbase.h"

namespace Ui {
class ReportViewer;
}

class ReportWidget;

// The window of an ECG-family report (ECG, Pelindra, daily and spot check):
// its pages in a scrolling canvas, zoom, print, PDF, JPG, the patient
// editor, the ECG analysis and Share.
class ReportViewer : public ReportViewerBase
{
    Q_OBJECT

public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // Copies the measurement; the caller's pointers need not outlive the
    // call.
    void setData(int checkType, const void* record, const EcgWaveHeader* result, const qint16* samples,
                 int sampleCount, const QString& deviceSn, const UserInfo* user);

    const DevDateTime* recordTime() const override;
    int checkType() const override { return m_checkType; }
    // The report as the viewer shows it, the edited patient included; the
    // pointers stay valid while the viewer lives.
    ReportData reportData() const;

    ReportWidget* reportWidget() const { return m_canvas; }

public slots:
    void on_btnPrint1_clicked();
    void on_btnPDF1_clicked();
    void on_btnSaveJpg_clicked();
    void on_btnEDF_clicked();
    void on_btnMeasureEcg_clicked();

protected:
    void applyZoom(double zoom) override;
    QWidget* canvas() const override;

private:
    Ui::ReportViewer* ui;
    ReportWidget* m_canvas = nullptr;
    int m_checkType = 0;
    ReportSnapshot m_snapshot;
};
