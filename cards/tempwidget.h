#pragma once

#include "cards/checkitembase.h"
#include "cards/ionconfigchanged.h"

#include <QWidget>

namespace Ui {
class TempWidget;
}

// Card of a thermometer measurement, in the temperature unit of the
// configuration.
class TempWidget : public QWidget, public CheckItemBase, public IOnConfigChanged
{
    Q_OBJECT

public:
    explicit TempWidget(QWidget* parent = nullptr);
    ~TempWidget() override;

    int type() const override;
    void update() override;
    void onConfigChanged() override;

private slots:
    void on_btnDelete_clicked();

private:
    Ui::TempWidget* ui;
};
