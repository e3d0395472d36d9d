#pragma once

#include "cards/checkitembase.h"
#include "cards/ecgwavereview.h"

#include <QWidget>

namespace Ui {
class EcgWidget;
}

// Card of an ECG recording: the values of its wave file's header, the result
// texts and a three-row miniature of the strip.
class EcgWidget : public QWidget, public CheckItemBase, public EcgWaveReview
{
    Q_OBJECT

public:
    explicit EcgWidget(QWidget* parent = nullptr);
    ~EcgWidget() override;

    int type() const override;
    bool canReview() const override;
    void update() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_btnDelete_clicked();
    void on_btnReview_clicked();

private:
    Ui::EcgWidget* ui;
};
