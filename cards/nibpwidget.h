/*
 * Declares the blood pressure card, a QWidget that also implements CheckItemBase so the list can
 * refresh it and identify it as FUNC_NIBP.
 */
#pragma once

#include "cards/checkitembase.h"

#include <QWidget>

namespace Ui {
class NibpWidget;
}

// Card of a blood pressure measurement.
class NibpWidget : public QWidget, public CheckItemBase
{
    Q_OBJECT

public:
    explicit NibpWidget(QWidget* parent = nullptr);
    ~NibpWidget() override;

    int type() const override;
    void update() override;

private slots:
    void on_btnDelete_clicked();

private:
    Ui::NibpWidget* ui;
};
