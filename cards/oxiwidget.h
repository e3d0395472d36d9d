#pragma once

#include "cards/checkitembase.h"

#include <QWidget>

namespace Ui {
class OxiWidget;
}

// Card of a pulse oximeter measurement: SpO2 and pulse rate.
class OxiWidget : public QWidget, public CheckItemBase
{
    Q_OBJECT

public:
    explicit OxiWidget(QWidget* parent = nullptr);
    ~OxiWidget() override;

    int type() const override;
    void update() override;

private slots:
    void on_btnDelete_clicked();

private:
    Ui::OxiWidget* ui;
};
