/*
 * Shows one pedometer record with the patient's ID, name and gender. update() turns the stored
 * integer amounts into metric or imperial text, following the configuration's metric flag.
 * onConfigChanged simply reruns update(), so a unit switch rewrites every label.
 */
#include "cards/pedowidget.h"
#include "ui_pedowidget.h"

#include "cards/checkitemsignal.h"
#include "cards/hoverbuttons.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "model/records.h"

PedoWidget::PedoWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::PedoWidget)
{
    ui->setupUi(this);
    HoverButtons::makeSpacer(ui->btnSpace);
    new HoverButtons(this, this, ui->btnDelete);
}

PedoWidget::~PedoWidget()
{
    delete ui;
}

int PedoWidget::type() const
{
    return FUNC_PEDO;
}

void PedoWidget::update()
{
    const auto* r = static_cast<const PedoRecord*>(record());
    if (!r)
        return;
    showTimeLine(ui->labelTimeIcon, ui->labelTime, &r->dt);

    const bool metric = context().metric;
    // Distance is in hundredths of a km, and a mile is 161 of them, so 1234 gives "12.34km" or
    // "7.66mi".
    const QString distance = metric ? QString::asprintf("%.2fkm", r->Distance / 100.0)
                                    : QString::asprintf("%.2fmi", r->Distance / 161.0);
    // Fat is in hundredths of a gram, and an ounce is 28.35 g.
    const QString fat = metric ? QString::asprintf("%.2fg", r->Fat / 100.0)
                               : QString::asprintf("%.2foz", r->Fat / 100.0 / 28.35);
    // AvgSpeed is in tenths of a km/h and is divided by 16.1 for mi/h, so 50 gives "5.0km/h" or
    // "3.1mi/h".
    const QString speed = metric ? QString::asprintf("%.1fkm/h", r->AvgSpeed / 10.0)
                                 : QString::asprintf("%.1fmi/h", r->AvgSpeed / 16.1);
    const QString calorie = QString::asprintf("%.2fkcal", r->TotalCal / 100.0);
    // A negative duration cannot come from a monitor; show it as missing
    // rather than as "-1:-2:-5".
    const qint32 t = r->time;
    // Seconds are split into hours, minutes and seconds, so 3725 gives "01:02:05".
    const QString totalTime = t < 0 ? QStringLiteral("--:--:--")
                                    : QString::asprintf("%02d:%02d:%02d", t / 3600, (t % 3600) / 60, t % 60);

    const QChar blank(QLatin1Char(' '));
    ui->labelSteps->setText(tr("Steps :") + blank + QString::number(r->Steps));
    ui->labelDistance->setText(tr("Distance :") + blank + distance);
    ui->labelCalorie->setText(tr("Total calorie :") + blank + calorie);
    ui->labelFat->setText(tr("Fat :") + blank + fat);
    ui->labelSpeed->setText(tr("Speed :") + blank + speed);
    ui->labelTotalTime->setText(tr("Total time :") + blank + totalTime);

    const UserInfo* patient = user();
    ui->labelID->setText(tr("patient id :") + blank + patient->medicalid);
    ui->labelName->setText(tr("Name :") + blank + patient->name);
    ui->labelGender->setText(tr("Gender :") + blank + CheckHelper::genderText(patient->sex));
}

void PedoWidget::onConfigChanged()
{
    update();
}

void PedoWidget::on_btnDelete_clicked()
{
    emit signalCarrier()->deleteRecord(this);
}
