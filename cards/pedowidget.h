#pragma once

#include "cards/checkitembase.h"
#include "cards/ionconfigchanged.h"

#include <QWidget>

namespace Ui {
class PedoWidget;
}

// Card of a pedometer record, in the distance unit of the configuration.
class PedoWidget : public QWidget, public CheckItemBase, public IOnConfigChanged
{
    Q_OBJECT

public:
    explicit PedoWidget(QWidget* parent = nullptr);
    ~PedoWidget() override;

    int type() const override;
    void update() override;
    void onConfigChanged() override;

private slots:
    void on_btnDelete_clicked();

private:
    Ui::PedoWidget* ui;
};
