#pragma once

#include "report/ecganalysis.h"

#include <QDialog>
#include <QPen>
#include <QPixmap>
#include <QRect>

namespace Ui {
class EcgAnalyseDlg;
}

// Measures an ECG recording on screen: a 7-second window of the strip on a
// millimetre grid that scrolls with the scroll bar and the wheel, two
// rulers placed with the mouse, the time and voltage between them, and a
// search for the highest or lowest sample within one beat.
class EcgAnalyseDlg : public QDialog
{
    Q_OBJECT

public:
    // Where the strip is drawn, in the dialog's coordinates.
    static const QRect kWaveArea;
    static constexpr int kFontPixelSize = 12;
    static constexpr int kHandleSize = 24;

    explicit EcgAnalyseDlg(QWidget* parent = nullptr);
    ~EcgAnalyseDlg() override;

    // The samples are not copied; they must outlive the dialog.
    void setData(const EcgWaveHeader* result, const qint16* samples, int count);

    const EcgAnalysis& analysis() const { return m_analysis; }
    bool rulersVisible() const { return m_rulersVisible; }
    bool isDragging() const { return m_dragging; }
    // The handle of a ruler as last painted; empty while it is not shown.
    QRect handleRect(EcgAnalysis::Ruler r) const { return r == EcgAnalysis::RulerA ? m_handleA : m_handleB; }

public slots:
    void onScrollBarValueChanged(int value);
    void on_btnRuler_clicked();
    void on_btnMax_clicked();
    void on_btnMin_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placeSelected(int column);
    void updateDiffLabels();
    void showRulerWidgets(bool visible);
    void drawGrid(QPainter& p);
    void drawLabels(QPainter& p);
    void drawRuler(QPainter& p, EcgAnalysis::Ruler r, const QPen& pen, const QPixmap& handle);

    Ui::EcgAnalyseDlg* ui;
    EcgAnalysis m_analysis;
    bool m_rulersVisible = true;
    bool m_dragging = false;
    QPixmap m_handleImageA;
    QPixmap m_handleImageB;
    QRect m_handleA;
    QRect m_handleB;
    QPen m_lightPen;
    QPen m_mediumPen;
    QPen m_strongPen;
};
