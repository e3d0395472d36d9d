#include "cards/ecgwidget.h"
#include "ui_ecgwidget.h"

#include "cards/checkitemsignal.h"
#include "cards/ecgthumbnail.h"
#include "cards/hoverbuttons.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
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
    m_wave.load(waveFilePath());

    QString lead;
    QString cable;
    int stFlag = 0;
    CheckHelper::leadInfo(r->way, lead, cable, stFlag);

    QString hr = QStringLiteral("--/min");
    QString qrs = QStringLiteral("--ms");
    QString qtQtc = EcgWaveData::qtQtcText(0, 0);
    QString length;
    QString resultText;
    if (m_wave.loaded()) {
        const EcgWaveHeader& h = m_wave.header();
        if (stFlag == 1) {
            ui->labelST->setText(EcgWaveData::stText(h.st));
            ui->labelST->show();
        } else {
            ui->labelST->hide();
        }
        hr = EcgWaveData::hrText(h.hr);
        qrs = EcgWaveData::qrsText(h.qrs);
        qtQtc = EcgWaveData::qtQtcText(h.qt, h.qtc);
        length = EcgWaveData::lengthText(h);
        ui->labelBandWidth->setText(CheckHelper::bandwidthText(h.filterMode));
        ui->labelEcgIcon->setPixmap(facePixmap(ui->labelEcgIcon, quint8(r->face)));
        resultText = EcgWaveData::resultText(h.result);
    }

    showTimeLine(ui->labelTimeIcon, ui->labelTime, &r->dt);
    ui->labelEcgTime->setText(length);
    ui->labelEcgLead->setText(tr("ECG Lead :") + QLatin1Char(' ') + lead);
    ui->labelCable->setText(cable);

    const bool withoutQt = EcgWaveData::deviceWithoutQt(sn());
    if (withoutQt)
        qtQtc = QStringLiteral("--/--ms");
    ui->labelQTC->setVisible(!withoutQt);

    ui->labelBandWidth->hide();
    ui->labelCable->hide();
    ui->gridLayout->removeWidget(ui->labelEcgLead);
    ui->gridLayout->addWidget(ui->labelEcgLead, 1, 0, 1, 3);

    ui->labelHR->setText(tr("HR :") + QLatin1Char(' ') + hr);
    ui->labelQRS->setText(tr("QRS :") + QLatin1Char(' ') + qrs);
    ui->labelQTC->setText(tr("QT/QTc :") + QLatin1Char(' ') + qtQtc);
    ui->labelResult->setText(resultText);
    QWidget::update();
}

void EcgWidget::paintEvent(QPaintEvent*)
{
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
