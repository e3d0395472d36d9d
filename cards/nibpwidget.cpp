/*
 * Shows one blood pressure record as a card. The constructor builds the form and the hover
 * buttons, and update() reads the record and patient through CheckItemBase and writes every label.
 * The delete button passes the card to the shared signal carrier. update() does nothing while
 * record() is null.
 */
#include "cards/nibpwidget.h"
#include "ui_nibpwidget.h"

#include "cards/checkitemsignal.h"
#include "cards/hoverbuttons.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "catalogue/resourceicon.h"
#include "model/records.h"

NibpWidget::NibpWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::NibpWidget)
{
    ui->setupUi(this);
    HoverButtons::makeSpacer(ui->btnSpace);
    new HoverButtons(this, this, ui->btnDelete);
    // The cuff picture beside the result; drawn from its SVG so it stays
    // sharp at any screen scaling.
    ui->labelBpIcon->setPixmap(
        ResourceIcon::pixmapFor(ui->labelBpIcon, QStringLiteral(":/treeNibp"), QSize(24, 24)));
}

NibpWidget::~NibpWidget()
{
    delete ui;
}

int NibpWidget::type() const
{
    return FUNC_NIBP;
}

void NibpWidget::update()
{
    const auto* r = static_cast<const NibpRecord*>(record());
    if (!r)
        return;
    showTimeLine(ui->labelTimeIcon, ui->labelTime, &r->dt);

    // A zero or negative pressure means not measured and shows as "--mmHg".
    const QString sysText = r->sys < 1 ? QStringLiteral("--mmHg") : QStringLiteral("%1mmHg").arg(r->sys);
    const QString diaText = r->dia < 1 ? QStringLiteral("--mmHg") : QStringLiteral("%1mmHg").arg(r->dia);
    // Only the low byte counts, 0..255, so a pulse rate outside 25..250, such as 0 or 255, shows
    // as "--/min".
    const int pr = quint8(r->pr);
    const QString prText = (pr >= 25 && pr <= 250) ? QStringLiteral("%1/min").arg(pr) : QStringLiteral("--/min");

    const UserInfo* patient = user();
    ui->labelID->setText(tr("Patient ID :") + QLatin1Char(' ') + patient->medicalid);
    ui->labelName->setText(tr("Name :") + QLatin1Char(' ') + patient->name);
    ui->labelBirthday->setText(tr("Birthday :") + QLatin1Char(' ')
                               + patient->birthday().toString(QStringLiteral("yyyy/MM/dd")));
    ui->labelBirthday->hide();

    ui->labelSys->setText(tr("SYS :") + QLatin1Char(' ') + sysText);
    ui->labelDia->setText(tr("DIA :") + QLatin1Char(' ') + diaText);
    ui->labelPR->setText(tr("PR :") + QLatin1Char(' ') + prText);
    ui->labelResult->setText(CheckHelper::bpResultText(r->sys, r->dia));
}

// setupUi connects this slot to the button by its name, so the slot name must keep matching the
// button's object name.
void NibpWidget::on_btnDelete_clicked()
{
    emit signalCarrier()->deleteRecord(this);
}
