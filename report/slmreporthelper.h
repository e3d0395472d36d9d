#pragma once

#include "report/basepainthelper.h"
#include "report/slmreportdata.h"

#include <QPen>
#include <QVector>

class QDateTime;

// Paints the one-page report of a night of the sleep monitor: the title, the
// information block with the night's statistics, and the SpO2 and pulse
// rate trends over a 10-hour clock axis.
class SlmReportHelper : public BasePaintHelper
{
    Q_OBJECT

public:
    // Trend entries per point of the charts (100 seconds).
    static constexpr int kGroupSize = 50;

    explicit SlmReportHelper(QObject* parent = nullptr);

    using BasePaintHelper::setData;
    // False (and no page) without a sleep record.
    bool setData(const SlmReportData& data);
    void paintPage(QRectF pageRect, int pageIndex) override;
    void applyScale() override;

    const SlmReportData& data() const { return m_data; }
    bool showVersionOnAllPages() const { return m_showVersionOnAllPages; }
    // One entry per 50 trend entries: the index of the group's lowest SpO2
    // reading, or -1 when the group holds none.
    const QVector<int>& groupMinima() const { return m_groupMinima; }

    static QVector<int> computeGroupMinima(const quint8* samples, int count);
    // "1hour0minute0second"; below an hour "59minute59second".
    static QString durationText(quint32 seconds);
    // 67 to 100: "95%", otherwise "--%".
    static QString spo2Text(int value);
    // The x offset of the first full hour after start, in hours.
    static qreal firstTickHours(const QDateTime& start);

private:
    void drawBlock(const QRectF& block);
    void drawChart(const QRectF& rect, const QString& title, int top, int step, int bottom, int channel);
    void drawTrend(const QRectF& plot, int max, int min, int channel);
    void drawTimeAxis(const QRectF& rect);
    QDateTime startTime() const;

    SlmReportData m_data;
    bool m_showVersionOnAllPages = false;
    QVector<int> m_groupMinima;

    QFont m_chartFont;
    QPen m_chartLinePen;
    QPen m_trendPen;
    QPen m_tickPen;
};
