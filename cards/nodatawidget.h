#pragma once

#include <QWidget>

namespace Ui {
class NoDataWidget;
}

// The only row of an empty measurement list.
class NoDataWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NoDataWidget(QWidget* parent = nullptr);
    ~NoDataWidget() override;

private:
    Ui::NoDataWidget* ui;
};
