#pragma once

#include "report/reporthelper.h"

#include <QRectF>
#include <QVector>
#include <QWidget>

// The on-screen canvas of an ECG-family report: its A4 pages one below the
// other with 2 mm of background between them, at the viewer's zoom. Only the
// pages in the exposed area are painted.
class ReportWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ReportWidget(QWidget* parent = nullptr);

    // The card's measurement; the device's model and the temperature unit are
    // looked up here. The pointers must outlive the canvas.
    void setData(int checkType, const void* record, const EcgWaveHeader* result, const qint16* samples,
                 int sampleCount, const QString& deviceSn, const UserInfo* user);
    // Pixels per millimetre of paper.
    void setScale(double pixelsPerMm);

    ReportHelper* helper() { return &m_helper; }
    const QVector<QRectF>& pageRects() const { return m_pages; }
    // The pages a paint event of the exposed rectangle paints.
    QVector<int> exposedPages(const QRect& exposed) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutPages();

    ReportHelper m_helper;
    QVector<QRectF> m_pages;
};
