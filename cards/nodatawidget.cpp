#include "cards/nodatawidget.h"
#include "ui_nodatawidget.h"

#include "catalogue/resourceicon.h"

NoDataWidget::NoDataWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::NoDataWidget)
{
    ui->setupUi(this);
    ui->labelNoDataIcon->setPixmap(ResourceIcon::pixmapFor(ui->labelNoDataIcon, QStringLiteral(":/nodata")));
    ui->labelNoData->setText(tr("No Data"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(17);
    font.setWeight(75);
    ui->labelNoData->setFont(font);
    // The list's style sheet sets every label to 14 px; a sheet of the label's
    // own wins over it.
    ui->labelNoData->setStyleSheet(
        QStringLiteral("font-family: \"Tahoma\"; font-size: 17px; font-weight: bold; color: #7a8898;"));
}

NoDataWidget::~NoDataWidget()
{
    delete ui;
}
