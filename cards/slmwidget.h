#pragma once

#include "cards/checkitembase.h"

#include <QByteArray>
#include <QWidget>

namespace Ui {
class SlmWidget;
}

// Card of an overnight sleep oximetry recording. Loads the recording's
// trend (one SpO2 byte and one pulse-rate byte every 2 seconds) for the
// sleep report.
class SlmWidget : public QWidget, public CheckItemBase
{
    Q_OBJECT

public:
    explicit SlmWidget(QWidget* parent = nullptr);
    ~SlmWidget() override;

    int type() const override;
    bool canReview() const override;
    void update() override;

    // trendCount() entries of two bytes: SpO2 in %, pulse rate per minute.
    const quint8* trend() const;
    int trendCount() const;

    // "1hour2minute5second", or "2minute5second" below an hour.
    static QString durationText(quint32 seconds);

private slots:
    void on_btnDelete_clicked();
    void on_btnReview_clicked();

private:
    void loadTrend(quint32 totalTime);

    Ui::SlmWidget* ui;
    QByteArray m_trend;
    int m_trendCount = 0;
    bool m_loaded = false;
};
