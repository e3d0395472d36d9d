#pragma once

#include "model/deviceinfo.h"

#include <QWidget>

namespace Ui {
class DeviceWidget;
}

// The card of a stored device, shown in the measurement list when its tree
// node is selected: model, serial number, version and whether it is
// connected now.
class DeviceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceWidget(const DeviceInfo& info, QWidget* parent = nullptr);
    ~DeviceWidget() override;

    QString sn() const { return m_sn; }
    bool isOnline() const { return m_online; }
    void setOnline(bool online);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ui::DeviceWidget* ui;
    QString m_sn;
    bool m_online = false;
};
