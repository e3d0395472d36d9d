#pragma once

#include "cards/checkitembase.h"
#include "cards/ecgwavereview.h"

#include <QWidget>

namespace Ui {
class DailyWidget;
}

// Card of a daily check: a short ECG with its miniature, and blood oxygen.
class DailyWidget : public QWidget, public CheckItemBase, public EcgWaveReview
{
    Q_OBJECT

public:
    explicit DailyWidget(QWidget* parent = nullptr);
    ~DailyWidget() override;

    int type() const override;
    bool canReview() const override;
    void update() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_btnDelete_clicked();
    void on_btnReview_clicked();

private:
    Ui::DailyWidget* ui;
};
