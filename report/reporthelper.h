#pragma once

#include "report/basepainthelper.h"
#include "report/reportdata.h"

#include <QPen>
#include <QLineF>
#include <QPolygonF>
#include <QRect>
#include <QVector>

class LabelValueWriter;

// Paints the A4 report of a measurement with an ECG strip: the ECG and
// Pelindra recordings, the daily check and the spot check. The first page
// holds the title, the information block of the type and the first rows of
// the strip on a 10 mm/mV, 25 mm/s grid; further pages hold 11 rows each.
class ReportHelper : public BasePaintHelper
{
    Q_OBJECT

public:
    // Samples per second, and sample units per millivolt.
    static constexpr int kSampleRate = 250;
    static constexpr double kUnitsPerMv = 779.9732209273494;
    // Samples beyond +-30000 are the monitor's marks for no signal.
    static constexpr int kMaxValidSample = 30000;
    // Samples of the short first row of a page (6.4 s) and of every other
    // row (7 s); 11 rows a following page.
    static constexpr int kFirstRowSamples = 1600;
    static constexpr int kRowSamples = 1750;
    static constexpr int kRowsPerFollowingPage = 11;
    static constexpr int kFollowingPageSamples = kFirstRowSamples + (kRowsPerFollowingPage - 1) * kRowSamples;

    explicit ReportHelper(QObject* parent = nullptr);

    using BasePaintHelper::setData;
    // False (and no pages) for a type without this report or without its
    // record; otherwise true.
    bool setData(const ReportData& data) override;
    void paintPage(QRectF pageRect, int pageIndex) override;
    void applyScale() override;

    // Paints the grid once and copies it onto every later page with the same
    // grid, when the painter draws into an image at whole pixels (for runs
    // that paint many pages in a row: the copy, 7 MB at the JPG scale, stays
    // with the thread until it ends). The pages come out the same to the pixel.
    void setReuseGrid(bool reuse) { m_reuseGrid = reuse; }

    const ReportData& data() const { return m_data; }
    // The 7-second rows the recording needs.
    int rowCount() const { return m_rowCount; }
    bool showVersionOnAllPages() const { return m_showVersionOnAllPages; }
    // The date-time of the measurement record; null without one.
    const DevDateTime* recordTime() const;

    // Strip rows of the first page: 8 for ECG and Pelindra, 7 for the daily
    // check, 7 for the spot check, 0 for any other type.
    static int firstPageRows(int checkType);
    // Samples the first page's rows hold (13850 for 8 rows).
    static int firstPageSamples(int checkType);
    // Pages needed to draw every sample.
    static int pageCountFor(int checkType, int sampleCount);
    // Where page pageIndex's strip starts.
    static int pageStartSample(int checkType, int pageIndex);

    // The ranges in which the wave header's values are measurements; the
    // block shows dashes outside them, and an export leaves them out.
    static bool isValidSample(int sample) { return sample >= -kMaxValidSample && sample <= kMaxValidSample; }
    static bool isValidHeartRate(int hr) { return hr >= 28 && hr <= 255; }
    static bool isValidQrs(int qrs) { return qrs >= 25 && qrs <= 205; }
    static bool isValidQt(int qt) { return qt >= 181 && qt <= 900; }
    static bool isValidQtc(int qtc) { return qtc >= 241 && qtc <= 600; }
    static bool isValidSt(int st) { return st >= -90 && st <= 90; }
    // Whether a spot check measured the ECG (check-function bit 0 or 3).
    static bool spotEcgMeasured(quint16 checkFunc) { return checkFunc & 0x09; }
    // The lead kind of an ECG or Pelindra record; 0 for other types.
    static int leadKindOf(const ReportData& data);

    // The values of the block; dashes with the unit outside the valid range.
    static QString heartRateText(int hr);
    static QString qrsText(int qrs);
    static QString qtText(int qt);
    static QString qtcText(int qtc);
    static QString stText(int st);

private:
    void paintFirstPage(const QRectF& page);
    void paintFollowingPage(const QRectF& page, int pageIndex);
    void drawGrid(qreal halfSquares, const QRectF& rect);
    void paintGridLines(qreal halfSquares, const QRectF& rect);
    bool gridCanBeCopied(const QRectF& rect) const;
    void fillGridLines(const QVector<QLineF>& lines, const QPen& pen);
    void drawCalibrationPulse(const QRectF& rect);
    void drawStrip(const QRectF& rect, const qint16* samples, int count, int rows);
    void drawWaveRow(const QRectF& rect, qreal x0, qreal x1, qreal baseline, const qint16* samples, int maxSamples,
                     int remaining);
    // One row of the strip, starting on its baseline.
    void drawTrace(const QPolygonF& row);
    void drawFooter(const QRectF& grid, const QRectF& content, int pageIndex, bool showVersion);

    void drawEcgBlock(const QRectF& block);
    void drawDailyBlock(const QRectF& block);
    void drawSpotBlock(const QRectF& block);
    void drawLeadPicture(qreal x, qreal y);

    bool deviceWithoutQt() const;
    int leadKind() const;
    QString checkTimeText() const;

    ReportData m_data;
    int m_rowCount = 0;
    bool m_showVersionOnAllPages = false;
    bool m_reuseGrid = false;

    QPen m_minorGridPen;
    QPen m_majorGridPen;
};
