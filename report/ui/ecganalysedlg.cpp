/*
 * Turns mouse, wheel and scroll bar input into calls on the EcgAnalysis member, which keeps the
 * window position, the two rulers and every conversion between time, voltage and pixels, and
 * repaints after each change. setData loads a recording and resets the rulers to shown and the
 * scroll bar to its start. paintEvent draws labels, grid, trace and rulers in that order and
 * records each handle's rectangle, which the next mousePressEvent hit-tests, so grabbing a handle
 * depends on the last paint.
 */
#include "report/ui/ecganalysedlg.h"
#include "ui_ecganalysedlg.h"

#include "catalogue/resourceicon.h"
#include "report/ui/viewerbuttons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

// All drawing and hit-testing goes through this rectangle; its right edge, 40 + 1214 - 1 = 1253,
// fits the fixed 1255-pixel-wide dialog.
const QRect EcgAnalyseDlg::kWaveArea(40, 30, 1214, 500);

EcgAnalyseDlg::EcgAnalyseDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::EcgAnalyseDlg)
    , m_lightPen(QColor(255, 192, 203), 1)
    , m_mediumPen(QColor(255, 122, 122), 1)
    , m_strongPen(QColor(255, 0, 0), 1)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The wave area and the handles sit at fixed pixel positions, so the dialog is not resizable.
    setFixedSize(1255, 610);
    ViewerButtons::loadStyleSheet(this, QStringLiteral(":/res/qss/analyse.qss"));
    const QSize handle(kHandleSize, kHandleSize);
    // Handle images are scaled to kHandleSize, the same size drawRuler gives the handle's
    // rectangle.
    m_handleImageA = ResourceIcon::pixmapFor(this, QStringLiteral(":/rollerBlue"), handle);
    m_handleImageB = ResourceIcon::pixmapFor(this, QStringLiteral(":/rollerGreen"), handle);
    ui->labelTimeDiffIcon->setPixmap(ResourceIcon::pixmapFor(ui->labelTimeDiffIcon, QStringLiteral(":/timeDiff")));
    ui->labelEcgDiffIcon->setPixmap(ResourceIcon::pixmapFor(ui->labelEcgDiffIcon, QStringLiteral(":/ecgDiff")));
    ui->btnMax->setToolTip(tr("Highest point of the beat"));
    ui->btnMin->setToolTip(tr("Lowest point of the beat"));
    connect(ui->scrollbar, &QScrollBar::valueChanged, this, &EcgAnalyseDlg::onScrollBarValueChanged);
}

EcgAnalyseDlg::~EcgAnalyseDlg()
{
    delete ui;
}

void EcgAnalyseDlg::setData(const EcgWaveHeader* result, const qint16* samples, int count)
{
    m_analysis.setData(result, samples, count);
    // The peak buttons are offered only when the analysis reports a non-zero beat length.
    ui->btnMax->setVisible(m_analysis.beatSamples() != 0);
    ui->btnMin->setVisible(m_analysis.beatSamples() != 0);
    m_rulersVisible = true;
    ui->labelRuler->setText(tr("Hide Ruler"));
    updateDiffLabels();
    // The scroll bar's signal would set the position anew; the range is the
    // one the analysis allows (0 ... 0 for a recording under 6 seconds).
    QSignalBlocker block(ui->scrollbar);
    ui->scrollbar->setRange(0, m_analysis.scrollMaximum());
    ui->scrollbar->setSingleStep(1);
    ui->scrollbar->setValue(0);
    update();
}

void EcgAnalyseDlg::onScrollBarValueChanged(int value)
{
    // The value stays within 0 ... scrollMaximum(), the range setData gave the scroll bar.
    m_analysis.setPosition(value);
    update();
}

void EcgAnalyseDlg::updateDiffLabels()
{
    ui->labelTimeDiff->setText(m_analysis.timeDiffText());
    ui->labelEcgDiff->setText(m_analysis.voltageDiffText());
}

void EcgAnalyseDlg::showRulerWidgets(bool visible)
{
    ui->labelEcgDiff->setVisible(visible);
    ui->labelEcgDiffIcon->setVisible(visible);
    ui->labelTimeDiff->setVisible(visible);
    ui->labelTimeDiffIcon->setVisible(visible);
    // The peak buttons need both shown rulers and a known beat length.
    const bool peaks = visible && m_analysis.beatSamples() != 0;
    ui->btnMax->setVisible(peaks);
    ui->btnMin->setVisible(peaks);
}

void EcgAnalyseDlg::on_btnRuler_clicked()
{
    m_rulersVisible = !m_rulersVisible;
    ui->labelRuler->setText(m_rulersVisible ? tr("Hide Ruler") : tr("Show Ruler"));
    showRulerWidgets(m_rulersVisible);
    update();
}

void EcgAnalyseDlg::on_btnMax_clicked()
{
    // Labels and picture are refreshed only when the analysis reports that the selected ruler
    // moved.
    if (m_analysis.moveSelectedToPeak(true)) {
        updateDiffLabels();
        update();
    }
}

void EcgAnalyseDlg::on_btnMin_clicked()
{
    if (m_analysis.moveSelectedToPeak(false)) {
        updateDiffLabels();
        update();
    }
}

void EcgAnalyseDlg::placeSelected(int column)
{
    // The dialog column is turned into a time through kWaveArea, and the selected ruler is moved
    // to it.
    m_analysis.placeRuler(m_analysis.selected(), m_analysis.timeAtColumn(column, kWaveArea));
    updateDiffLabels();
}

void EcgAnalyseDlg::mousePressEvent(QMouseEvent* event)
{
    // Only the left button measures; other buttons get the default handling.
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->pos();
    // A press in the strip moves the selected ruler there; a press outside it may instead select a
    // ruler by its handle.
    if (kWaveArea.contains(pos)) {
        placeSelected(pos.x());
    } else {
        const bool inA = m_handleA.contains(pos);
        const bool inB = m_handleB.contains(pos);
        // When both handles overlap the point, or neither does, the selection stays as it was.
        if (inA != inB)
            m_analysis.select(inA ? EcgAnalysis::RulerA : EcgAnalysis::RulerB);
    }
    // Any left press starts a drag, so pressing a handle and moving into the strip drags that
    // ruler.
    m_dragging = true;
    setMouseTracking(true);
    update();
}

void EcgAnalyseDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    const int x = event->pos().x();
    // Only x is tested: moving above or below the strip still places the ruler, while moving past
    // either side leaves it at its last column.
    if (x >= kWaveArea.left() && x <= kWaveArea.right()) {
        placeSelected(x);
        update();
    }
}

void EcgAnalyseDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        setMouseTracking(false);
    }
    QDialog::mouseReleaseEvent(event);
}

void EcgAnalyseDlg::wheelEvent(QWheelEvent* event)
{
    const int steps = EcgAnalysis::wheelSteps(event->angleDelta().y());
    // Away from the user goes back in time, a step of 0.04 s a notch.
    ui->scrollbar->setValue(ui->scrollbar->value() - steps);
    event->accept();
}

void EcgAnalyseDlg::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), Qt::white);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(kFontPixelSize);
    p.setFont(font);
    drawLabels(p);
    drawGrid(p);

    QPen trace(Qt::black, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    p.setPen(trace);
    // Only the trace is antialiased; grid, frame and rulers are drawn without it.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawPolyline(m_analysis.stripPoints(kWaveArea));
    p.setRenderHint(QPainter::Antialiasing, false);

    // A handle that is not drawn cannot be grabbed.
    m_handleA = QRect();
    m_handleB = QRect();
    if (m_rulersVisible) {
        // B is drawn before A, so A's line and handle lie on top where the two meet.
        drawRuler(p, EcgAnalysis::RulerB, QPen(QColor(0, 139, 0), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
                  m_handleImageB);
        drawRuler(p, EcgAnalysis::RulerA, QPen(Qt::blue, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
                  m_handleImageA);
    }
}

void EcgAnalyseDlg::drawLabels(QPainter& p)
{
    const QRect& area = kWaveArea;
    p.setPen(Qt::black);
    // A 30-pixel box left of the strip, centred on its top edge: top 30 - 6 = 24, height 12.
    QRect box(0, area.top() - kFontPixelSize / 2, 30, kFontPixelSize);
    p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1mV").arg(2));
    box.moveTop(area.top() + area.height() / 2);
    p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0mV"));

    // The analysis places the first second label; the others follow at a fixed spacing, numbered
    // on from firstLabelSecond.
    QRectF label = m_analysis.firstSecondLabel(area, kFontPixelSize);
    const double spacing = EcgAnalysis::secondLabelSpacing(area);
    const int first = m_analysis.firstLabelSecond();
    for (int i = 0; i < EcgAnalysis::kWindowSeconds; ++i) {
        p.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("%1s").arg(first + i));
        label.translate(spacing, 0);
    }
}

void EcgAnalyseDlg::drawGrid(QPainter& p)
{
    const QRect& area = kWaveArea;
    // Lighter lines first: a strong line is never broken by the light ones
    // that cross it.
    QVector<QLine> lines[3];
    for (int i = 0; i < 60; ++i) {
        // Integer division after the product keeps rows evenly spread: i = 1 gives y = 30 + 500 /
        // 60 = 38, i = 6 gives 80. Lines stop one pixel short of the frame.
        const int y = area.top() + i * area.height() / 60;
        lines[EcgAnalysis::rowLevel(i)] << QLine(area.left() + 1, y, area.right() - 1, y);
    }
    const int position = m_analysis.position();
    // Columns take their level from the absolute step position + k, so the heavy lines move with
    // the strip as it scrolls.
    for (int k = 0; k < EcgAnalysis::kWindowSteps; ++k) {
        const int x = area.left() + k * area.width() / EcgAnalysis::kWindowSteps;
        lines[EcgAnalysis::columnLevel(position + k)] << QLine(x, area.bottom() - 1, x, area.top() + 1);
    }
    const QPen* pens[] = {&m_lightPen, &m_mediumPen, &m_strongPen};
    for (int level = 0; level < 3; ++level) {
        p.setPen(*pens[level]);
        p.drawLines(lines[level]);
    }
    // The frame is drawn last in the strong pen; its left and top lines reach 5 pixels past the
    // corner.
    p.setPen(m_strongPen);
    p.drawLine(area.left(), area.top() - 5, area.left(), area.bottom());
    p.drawLine(area.left() - 5, area.top(), area.right(), area.top());
    p.drawLine(area.right(), area.top(), area.right(), area.bottom());
    p.drawLine(area.left(), area.bottom(), area.right(), area.bottom());
}

void EcgAnalyseDlg::drawRuler(QPainter& p, EcgAnalysis::Ruler r, const QPen& pen, const QPixmap& handle)
{
    const QRect& area = kWaveArea;
    const EcgAnalysis::RulerState& ruler = m_analysis.ruler(r);
    p.setPen(pen);
    // The voltage line is always drawn; the time line and handle only when the ruler's time lies
    // in the window, and otherwise the handle rectangle stays empty from paintEvent.
    const double level = EcgAnalysis::levelOf(ruler.value, area);
    p.drawLine(QPointF(area.left(), level), QPointF(area.right(), level));
    double column = 0;
    if (!m_analysis.columnOfTime(ruler.time, area, &column))
        return;
    p.drawLine(QPointF(column, area.bottom()), QPointF(column, area.top()));
    // The handle sits just above the strip (y 6 to 29 for a top of 30), outside kWaveArea, so a
    // press on it selects instead of placing.
    const QRect rect(int(column) - 11, area.top() - kHandleSize, kHandleSize, kHandleSize);
    p.drawPixmap(rect, handle);
    (r == EcgAnalysis::RulerA ? m_handleA : m_handleB) = rect;
}
