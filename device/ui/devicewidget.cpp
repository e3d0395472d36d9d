/*
 * Shows one stored device's card: the constructor fills image, model name, serial number and
 * version from the stored row once, and setOnline changes only the state label, which starts as
 * Offline.
 */
#include "device/ui/devicewidget.h"
#include "ui_devicewidget.h"

#include "catalogue/resourceicon.h"
#include "device/devicefiles.h"
#include "device/devicemanager.h"

#include <QPainter>

DeviceWidget::DeviceWidget(const DeviceInfo& info, QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DeviceWidget)
    , m_sn(info.sn)
{
    ui->setupUi(this);
    ui->labelDeviceImage->setPixmap(ResourceIcon::pixmapFor(this, QStringLiteral(":/halvien"), QSize(100, 100)));
    ui->labelDeviceString->setText(deviceManager::modelName(info.hwMajor));
    ui->labelSN->setText(tr("Serial Number :") + QLatin1Char(' ') + info.sn);
    ui->labelVersion->setText(tr("Software Version :") + QLatin1Char(' ')
                              + DeviceFiles::versionText(quint32(info.appVer)));
    setOnline(false);
}

DeviceWidget::~DeviceWidget()
{
    delete ui;
}

void DeviceWidget::setOnline(bool online)
{
    m_online = online;
    ui->labelState->setText(online ? tr("State : Connected") : tr("State : Offline"));
}

void DeviceWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Every paint fills the card white, whatever the list or style draws around it.
    painter.fillRect(rect(), Qt::white);
}
