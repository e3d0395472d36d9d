/*
 * Shows one pulse oximeter record. update() turns SpO2, pulse rate and perfusion index into text,
 * with out-of-range values shown as dashes, and then hides the perfusion index, result and icon
 * labels.
 */
#include "cards/oxiwidget.h"
#include "ui_oxiwidget.h"

#include "cards/checkitemsignal.h"
#include "cards/hoverbuttons.h"
#include "catalogue/checkfunc.h"
#include "model/records.h"

OxiWidget::OxiWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::OxiWidget)
{
    ui->setupUi(this);
    HoverButtons::makeSpacer(ui->btnSpace);
    new HoverButtons(this, this, ui->btnDelete);
}

OxiWidget::~OxiWidget()
{
    delete ui;
}

int OxiWidget::type() const
{
    return FUNC_OXI;
}

void OxiWidget::update()
{
    const auto* r = static_cast<const OxiRecord*>(record());
    if (!r)
        return;
    showTimeLine(ui->labelTimeIcon, ui->labelTime, &r->dt);

    const int spo2 = quint8(r->spo2);
    // Values from 58 to 100 pass, so 97 gives "97%"; anything else gives "--%".
    const QString spo2Text = (spo2 >= 58 && spo2 <= 100) ? QString::asprintf("%d%%", spo2) : QStringLiteral("--%");
    const int pr = r->PR;
    const QString prText = (pr >= 25 && pr <= 250) ? QString::asprintf("%d/min", pr) : QStringLiteral("--/min");
    const int pi = r->PI;
    // PI is stored in tenths, so 15 shows as "1.5"; values outside 1..200 show as "--".
    const QString piText = (pi >= 1 && pi <= 200) ? QString::asprintf("%2.1f", pi / 10.0) : QStringLiteral("--");

    ui->labelOxi->setText(tr("Blood Oxygen(SpO2) :") + QLatin1Char(' ') + spo2Text);
    ui->labelPR->setText(tr("Pulse Rate(PR) :") + QLatin1Char(' ') + prText);
    ui->labelPI->setText(piText);

    ui->labelPI->hide();
    ui->labelResult->hide();
    ui->labelOxiIcon->hide();
    // With the third column's contents hidden, columns 0 and 1 share the spare width equally and
    // column 2 takes none.
    ui->gridLayout->setColumnStretch(0, 1);
    ui->gridLayout->setColumnStretch(1, 1);
    ui->gridLayout->setColumnStretch(2, 0);
}

void OxiWidget::on_btnDelete_clicked()
{
    emit signalCarrier()->deleteRecord(this);
}
