/*
 * Shows one spot check record: ECG values, SpO2 and pulse rate, and temperature. Each is replaced
 * by a "not applicable" line when the record's checkFunc bits say it was not measured. update()
 * loads the ECG wave, fills the ECG block from the wave header and the record, and rearranges the
 * oxygen labels. It ends with onConfigChanged() for the temperature and a repaint, in which
 * paintEvent draws the wave miniature. canReview() is true only while a wave is loaded.
 */
#include "cards/spotwidget.h"
#include "ui_spotwidget.h"

#include "cards/checkitemsignal.h"
#include "cards/ecgblock.h"
#include "cards/ecgthumbnail.h"
#include "cards/hoverbuttons.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "model/records.h"

SpotWidget::SpotWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SpotWidget)
{
    ui->setupUi(this);
    HoverButtons::makeSpacer(ui->btnSpace);
    new HoverButtons(this, this, ui->btnDelete, ui->btnReview);
}

SpotWidget::~SpotWidget()
{
    delete ui;
}

int SpotWidget::type() const
{
    return FUNC_SPOT;
}

bool SpotWidget::canReview() const
{
    return m_wave.loaded();
}

void SpotWidget::update()
{
    const auto* r = static_cast<const SpotCheckRecord*>(record());
    if (!r)
        return;
    // Loaded on every update, before anything reads m_wave.loaded(). That flag decides the header
    // values, the time label, the miniature and canReview().
    m_wave.load(waveFilePath());

    // The spot check's own values; QT and QTc and the length come from the
    // wave, when it was downloaded.
    EcgBlock ecg;
    // A checkFunc of 0x05 passes ecgMeasured and tempMeasured but not oxiMeasured; 0x08 passes
    // both ecgMeasured and oxiMeasured.
    if (!ecgMeasured(r->checkFunc)) {
        ui->labelEcgIcon->hide();
        ecg.result = tr("ECG not applicable");
    } else {
        // Without a wave, the block keeps its default QT/QTc and time. HR, QRS and the result
        // always come from the record.
        if (m_wave.loaded())
            ecg = EcgBlock::fromHeader(m_wave.header());
        ecg.hr = EcgWaveData::hrText(r->HR);
        ecg.qrs = EcgWaveData::qrsText(r->QRS);
        ecg.result = EcgWaveData::resultText(r->ECGResult);
        ui->labelEcgIcon->setPixmap(facePixmap(ui->labelEcgIcon, r->ECGFace));
        ui->labelEcgIcon->show();
        ui->labelEcgTime->setVisible(m_wave.loaded());
    }

    if (!oxiMeasured(r->checkFunc)) {
        ui->labelPI->hide();
        ui->labelOxi->setText(tr("SpO2 not applicable"));
        // The PR label is taken out and the SpO2 line is moved to row 5 across two columns, so the
        // note gets the whole row.
        ui->gridLayout->removeWidget(ui->labelPI);
        ui->gridLayout->removeWidget(ui->labelOxi);
        ui->gridLayout->addWidget(ui->labelOxi, 5, 0, 1, 2);
    } else {
        const QString spo2 = (r->Oxi >= 58 && r->Oxi <= 100) ? QStringLiteral("%1%").arg(r->Oxi)
                                                             : QStringLiteral("--%");
        const QString pr = (r->PR >= 25 && r->PR <= 250) ? QStringLiteral("%1/min").arg(r->PR)
                                                         : QStringLiteral("--/min");
        ui->labelOxiIcon->setPixmap(facePixmap(ui->labelOxiIcon, r->OxiFace));
        ui->labelOxiResult->setText(CheckHelper::spo2ResultText(r->OxiFace));
        // The pulse rate lives in the label named after the perfusion index.
        ui->labelPI->setText(tr("PR :") + QLatin1Char(' ') + pr);
        ui->labelOxi->setText(tr("SpO2 :") + QLatin1Char(' ') + spo2);
    }

    showTimeLine(ui->labelTimeIcon, ui->labelTime, &r->dt);
    const UserInfo* patient = user();
    ui->labelID->setText(tr("patient id :") + QLatin1Char(' ') + patient->medicalid);
    ui->labelName->setText(tr("Name :") + QLatin1Char(' ') + patient->name);
    ui->labelGender->setText(tr("Gender :") + QLatin1Char(' ') + CheckHelper::genderText(patient->sex));

    ecg.show({ui->labelHR, ui->labelQRS, ui->labelQTC, ui->labelECGResult, ui->labelEcgTime},
             {tr("HR :"), tr("QRS :"), tr("QT/QTc :")});

    ui->labelOxiResult->hide();
    ui->labelOxiIcon->hide();

    // Writes the temperature line, so update() and a unit change share one code path.
    onConfigChanged();
    // A face beside "Temperature not applicable" would judge a temperature
    // that was never taken.
    ui->labelTempIcon->setPixmap(tempMeasured(r->checkFunc) ? facePixmap(ui->labelTempIcon, r->tempFace)
                                                            : QPixmap());
    // Qualified because this class's update() refreshes the data; QWidget::update() schedules the
    // repaint that draws the miniature.
    QWidget::update();
}

void SpotWidget::onConfigChanged()
{
    const auto* r = static_cast<const SpotCheckRecord*>(record());
    if (!r)
        return;
    if (tempMeasured(r->checkFunc)) {
        const bool celsius = context().celsius;
        // A temperature of exactly 0 counts as not taken and shows dashes.
        const QString text = r->temp != 0 ? CheckHelper::formatTemperature(r->temp, celsius)
                                          : CheckHelper::emptyTemperature(celsius);
        ui->labelTemp->setText(tr("Temperature :") + QLatin1Char(' ') + text);
    } else {
        ui->labelTemp->setText(tr("Temperature not applicable"));
    }
}

void SpotWidget::paintEvent(QPaintEvent*)
{
    if (m_wave.loaded())
        paintCardEcgThumbnail(this, ui->labelEcgTime, m_wave.samples(), m_wave.sampleCount());
}

void SpotWidget::on_btnDelete_clicked()
{
    emit signalCarrier()->deleteRecord(this);
}

void SpotWidget::on_btnReview_clicked()
{
    emit signalCarrier()->review(this);
}
