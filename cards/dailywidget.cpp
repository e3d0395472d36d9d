/*
 * Fills the daily-check card from its record: the wave file is loaded once through the context,
 * the ECG values come from the wave header, and blood oxygen comes from the record itself. The
 * delete and review buttons only emit through the card's signal carrier, and the list controller
 * acts on them. Painting draws the strip's miniature only once the wave has loaded.
 */
#include "cards/dailywidget.h"
#include "ui_dailywidget.h"

#include "cards/checkitemsignal.h"
#include "cards/ecgblock.h"
#include "cards/ecgthumbnail.h"
#include "cards/hoverbuttons.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "catalogue/devicemodels.h"
#include "model/records.h"

DailyWidget::DailyWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DailyWidget)
{
    ui->setupUi(this);
    HoverButtons::makeSpacer(ui->btnSpace);
    new HoverButtons(this, this, ui->btnDelete, ui->btnReview);
}

DailyWidget::~DailyWidget()
{
    delete ui;
}

int DailyWidget::type() const
{
    return FUNC_DAILY;
}

bool DailyWidget::canReview() const
{
    return m_wave.loaded();
}

void DailyWidget::update()
{
    const auto* r = static_cast<const DailyCheckRecord*>(record());
    if (!r)
        return;
    // Read once with the device's model, which is needed both for the wave path and for the QT/QTc
    // visibility below.
    const MeasurementContext shownWith = context(true);
    m_wave.load(waveFilePath(shownWith));

    // Without a loaded wave the block keeps its dashes, and no ECG face is set.
    EcgBlock ecg;
    if (m_wave.loaded()) {
        ecg = EcgBlock::fromHeader(m_wave.header());
        ui->labelEcgIcon->setPixmap(facePixmap(ui->labelEcgIcon, quint8(r->ECGFace)));
    }

    QString spo2 = QStringLiteral("--%");
    // Only a value from 58 to 100 shows a number, the oxygen face and the result text; 97 gives
    // "97%", anything else keeps "--%".
    if (r->SpO2 >= 58 && r->SpO2 <= 100) {
        spo2 = QStringLiteral("%1%").arg(r->SpO2);
        ui->labelOxiIcon->setPixmap(facePixmap(ui->labelOxiIcon, quint8(r->SpO2Face)));
        ui->labelOxiResult->setText(CheckHelper::spo2ResultText(r->SpO2Face));
    }

    showTimeLine(ui->labelTimeIcon, ui->labelTime, &r->dt);
    ui->labelName->setText(tr("Name :") + QLatin1Char(' ') + user()->name);

    ui->labelGender->hide();
    ui->labelBirthday->hide();
    ui->labelPI->hide();
    ui->labelOxiResult->hide();
    ui->labelOxiIcon->hide();
    // The name label is re-added to row 1, spanning three columns.
    ui->gridLayout->removeWidget(ui->labelName);
    ui->gridLayout->addWidget(ui->labelName, 1, 0, 1, 3);

    ui->labelQTC->setVisible(DeviceModels::measuresQt(shownWith.modelCode));
    ecg.show({ui->labelHR, ui->labelQRS, ui->labelQTC, ui->labelECGResult, ui->labelEcgTime},
             {tr("HR :"), tr("QRS :"), tr("QT/QTc:")});
    ui->labelOxi->setText(tr("SpO2 :") + QLatin1Char(' ') + spo2);
    QWidget::update();
}

void DailyWidget::paintEvent(QPaintEvent*)
{
    // Nothing is painted until the wave has loaded; the miniature sits to the right of
    // labelEcgTime.
    if (m_wave.loaded())
        paintCardEcgThumbnail(this, ui->labelEcgTime, m_wave.samples(), m_wave.sampleCount());
}

void DailyWidget::on_btnDelete_clicked()
{
    emit signalCarrier()->deleteRecord(this);
}

void DailyWidget::on_btnReview_clicked()
{
    emit signalCarrier()->review(this);
}
