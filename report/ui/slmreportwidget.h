#pragma once

#include "report/slmreporthelper.h"

#include <QRectF>
#include <QWidget>

// The on-screen canvas of a sleep report: its one A4 page at the viewer's
// zoom.
class SlmReportWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SlmReportWidget(QWidget* parent = nullptr);

    // The card's night; the device's model is looked up here. The pointers
    // must outlive the canvas.
    void setData(const SlmRecord* record, const quint8* samples, int count, const UserInfo* user,
                 const QString& deviceSn);
    // Pixels per millimetre of paper.
    void setScale(double pixelsPerMm);

    SlmReportHelper* helper() { return &m_helper; }
    QRectF pageRect() const { return m_page; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SlmReportHelper m_helper;
    QRectF m_page;
};
