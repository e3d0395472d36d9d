/*
 * Fills an ECG card, which also serves Pelindra records, from its record and its wave file. The
 * lead comes from the record's way code; the values, ST, bandwidth and face come from the wave
 * header once it has loaded. The buttons only emit through the signal carrier, and painting draws
 * the miniature from the loaded samples.
 */
#include "cards/ecgwidget.h"
#include "ui_ecgwidget.h"

#include "cards/checkitemsignal.h"
#include "cards/ecgblock.h"
#include "cards/ecgthumbnail.h"
#include "cards/hoverbuttons.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "catalogue/devicemodels.h"
#include "model/records.h"

EcgWidget::EcgWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::EcgWidget)
{
    ui->setupUi(this);
    HoverButtons::makeSpacer(ui->btnSpace);
    new HoverButtons(this, this, ui->btnDelete, ui->btnReview);
}

EcgWidget::~EcgWidget()
{
    delete ui;
}

int EcgWidget::type() const
{
    return FUNC_ECG;
}

bool EcgWidget::canReview() const
{
    return m_wave.loaded();
}

void EcgWidget::update()
{
    // Pelindra records have the same layout.
    const auto* r = static_cast<const EcgRecord*>(record());
    if (!r)
        return;
    // Read with the model so that the QT/QTc decision below can use it.
    const MeasurementContext shownWith = context(true);
    m_wave.load(waveFilePath(shownWith));

    QString lead;
    QString cable;
    int stFlag = 0;
    // leadInfo fills lead, cable and stFlag; ST is shown only when stFlag is 1 and a wave has
    // loaded.
    CheckHelper::leadInfo(r->way, lead, cable, stFlag);

    EcgBlock ecg;
    if (m_wave.loaded()) {
        const EcgWaveHeader& h = m_wave.header();
        if (stFlag == 1) {
            ui->labelST->setText(EcgWaveData::stText(h.st));
            ui->labelST->show();
        } else {
            ui->labelST->hide();
        }
        ecg = EcgBlock::fromHeader(h);
        ui->labelBandWidth->setText(CheckHelper::bandwidthText(h.filterMode));
        ui->labelEcgIcon->setPixmap(facePixmap(ui->labelEcgIcon, quint8(r->face)));
    }

    showTimeLine(ui->labelTimeIcon, ui->labelTime, &r->dt);
    ui->labelEcgLead->setText(tr("ECG Lead :") + QLatin1Char(' ') + lead);
    ui->labelCable->setText(cable);

    const bool withoutQt = !DeviceModels::measuresQt(shownWith.modelCode);
    // For models without QT, the header's QT/QTc is replaced by dashes and its label is hidden.
    if (withoutQt)
        ecg.qtQtc = QStringLiteral("--/--ms");
    ui->labelQTC->setVisible(!withoutQt);

    ui->labelBandWidth->hide();
    ui->labelCable->hide();
    ui->gridLayout->removeWidget(ui->labelEcgLead);
    // The lead label is re-added to row 1, spanning three columns.
    ui->gridLayout->addWidget(ui->labelEcgLead, 1, 0, 1, 3);

    ecg.show({ui->labelHR, ui->labelQRS, ui->labelQTC, ui->labelResult, ui->labelEcgTime},
             {tr("HR :"), tr("QRS :"), tr("QT/QTc :")});
    QWidget::update();
}

void EcgWidget::paintEvent(QPaintEvent*)
{
    // Without a loaded wave nothing is painted.
    if (!m_wave.loaded())
        return;
    paintCardEcgThumbnail(this, ui->labelEcgTime, m_wave.samples(), m_wave.sampleCount());
}

void EcgWidget::on_btnDelete_clicked()
{
    emit signalCarrier()->deleteRecord(this);
}

void EcgWidget::on_btnReview_clicked()
{
    emit signalCarrier()->review(this);
}
