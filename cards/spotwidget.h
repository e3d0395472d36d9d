#pragma once

#include "cards/checkitembase.h"
#include "cards/ecgwavereview.h"
#include "cards/ionconfigchanged.h"

#include <QWidget>

namespace Ui {
class SpotWidget;
}

// Card of a spot check: whichever of ECG, blood oxygen and temperature the
// check measured, with the ECG's miniature when its wave was downloaded.
class SpotWidget : public QWidget, public CheckItemBase, public EcgWaveReview, public IOnConfigChanged
{
    Q_OBJECT

public:
    // Bits of the record's checkFunc.
    static bool ecgMeasured(quint16 checkFunc) { return checkFunc & 0x09; }
    static bool oxiMeasured(quint16 checkFunc) { return checkFunc & 0x0A; }
    static bool tempMeasured(quint16 checkFunc) { return checkFunc & 0x04; }

    explicit SpotWidget(QWidget* parent = nullptr);
    ~SpotWidget() override;

    int type() const override;
    bool canReview() const override;
    void update() override;
    // Rewrites the temperature in the unit of the configuration.
    void onConfigChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_btnDelete_clicked();
    void on_btnReview_clicked();

private:
    Ui::SpotWidget* ui;
};
