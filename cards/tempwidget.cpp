/*
 * Shows one thermometer record in the configured unit. onConfigChanged reruns update(), so a unit
 * switch rewrites the text.
 */
#include "cards/tempwidget.h"
#include "ui_tempwidget.h"

#include "cards/checkitemsignal.h"
#include "cards/hoverbuttons.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "model/records.h"

TempWidget::TempWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::TempWidget)
{
    ui->setupUi(this);
    HoverButtons::makeSpacer(ui->btnSpace);
    new HoverButtons(this, this, ui->btnDelete);
}

TempWidget::~TempWidget()
{
    delete ui;
}

int TempWidget::type() const
{
    return FUNC_TEMP;
}

void TempWidget::update()
{
    const auto* r = static_cast<const TempRecord*>(record());
    if (!r)
        return;
    showTimeLine(ui->labelTimeIcon, ui->labelTime, &r->dt);

    // Target 0 is a body reading and the only case with a face icon; any other target hides the
    // icon.
    const bool body = r->target == 0;
    const QString caption = body ? tr("Body temperature :") : tr("Object temperature :");
    // formatTemperature takes tenths of a degree Celsius, so 365 shows as "36.5℃".
    ui->labelTemp->setText(caption + QLatin1Char(' ') + CheckHelper::formatTemperature(r->temp, context().celsius));
    if (body) {
        ui->labelTempIcon->setPixmap(facePixmap(ui->labelTempIcon, quint8(r->tempFace)));
        ui->labelTempIcon->show();
    } else {
        ui->labelTempIcon->hide();
    }
}

void TempWidget::onConfigChanged()
{
    update();
}

void TempWidget::on_btnDelete_clicked()
{
    emit signalCarrier()->deleteRecord(this);
}
