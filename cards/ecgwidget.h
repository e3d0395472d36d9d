#pragma once

#include "cards/checkitembase.h"
#include "cards/ecgwavedata.h"
#include "cards/reviewinterface.h"

#include <QWidget>

namespace Ui {
class EcgWidget;
}

// Card of an ECG recording: the values of its wave file's header, the result
// texts and a three-row miniature of the strip.
class EcgWidget : public QWidget, public CheckItemBase, public ReviewInterface
{
    Q_OBJECT

public:
    explicit EcgWidget(QWidget* parent = nullptr);
    ~EcgWidget() override;

    int type() const override;
    bool canReview() const override;
    void update() override;

    const EcgWaveHeader* result() const override;
    const qint16* samples() const override;
    int sampleCount() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_btnDelete_clicked();
    void on_btnReview_clicked();

private:
    Ui::EcgWidget* ui;
    EcgWaveData m_wave;
};
