/*
 * QPainter opened on a RecordingPaintDevice asks it for its engine, reports pen and transform
 * changes to the engine's updateState, then calls the draw methods, which map every coordinate
 * through the current transform and append to one PaintRecord. The record is never cleared, so
 * each painter opened on the same device adds to what earlier ones left. Tests read the result
 * through record() once painting has ended.
 */
#pragma once

// A paint device that keeps what is painted on it instead of pixels: every
// text with its baseline position and font, every polyline, line, rectangle
// and image with the pen in use. Painting tests ask it where a text or a
// trace went, at exact coordinates.

#include <QFont>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVector>

// What was painted, in painting order.
struct PaintRecord {
    struct Text {
        QString text;
        QPointF pos; // start of the baseline
        QFont font;
    };
    struct Polyline {
        QPolygonF points;
        QPen pen;
    };
    struct Line {
        QLineF line;
        QPen pen;
    };

    // Texts equal to text, in painting order.
    QVector<Text> textsEqual(const QString& text) const
    {
        QVector<Text> found;
        for (const Text& t : texts) {
            if (t.text == text)
                found << t;
        }
        return found;
    }
    bool hasText(const QString& text) const { return !textsEqual(text).isEmpty(); }
    // The text drawn right after text (a label's value).
    QString textAfter(const QString& text) const
    {
        // Only the first occurrence of text counts; a text painted last has nothing after it.
        for (int i = 0; i + 1 < texts.size(); ++i) {
            if (texts.at(i).text == text)
                return texts.at(i + 1).text;
        }
        // The placeholder names the missing label, so a failed comparison shows which one was not
        // found.
        return QStringLiteral("<no %1>").arg(text);
    }

    QVector<Text> texts;
    QVector<Polyline> polylines;
    QVector<Line> lines;
    // The lines of each drawLines call, as one run.
    QVector<QVector<Line>> lineRuns;
    QVector<QRectF> rects;
    QVector<QPointF> points;
    QVector<QRectF> images;
};

class RecordingPaintEngine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating primitives, so they reach the draw
    // methods below as calls instead of being turned into pixels.
    RecordingPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Pen and transform are kept between calls so each later shape is stored with the pen and the
    // mapping that were current when it was drawn.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // A painter translated by (10, 20) that draws text at (5, 30) records it at (15, 50).
        record.texts << PaintRecord::Text{item.text(), m_transform.map(p), item.font()};
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << m_transform.map(points[i]);
        // Filled polygons are mapped but not stored; only polylines are kept.
        if (mode == PolylineMode)
            record.polylines << PaintRecord::Polyline{polygon, m_pen};
    }
    void drawLines(const QLineF* l, int count) override
    {
        QVector<PaintRecord::Line> run;
        for (int i = 0; i < count; ++i)
            run << PaintRecord::Line{m_transform.map(l[i]), m_pen};
        // The same lines go both into the flat list and, as one group, into lineRuns, so a test
        // can tell which lines one call drew.
        record.lines += run;
        record.lineRuns << run;
    }
    void drawRects(const QRectF* r, int count) override
    {
        // Under a rotation, mapRect stores the bounding box of the mapped rectangle.
        for (int i = 0; i < count; ++i)
            record.rects << m_transform.mapRect(r[i]);
    }
    void drawPoints(const QPointF* p, int count) override
    {
        for (int i = 0; i < count; ++i)
            record.points << m_transform.map(p[i]);
    }
    void drawPath(const QPainterPath&) override {}
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override
    {
        record.images << m_transform.mapRect(r);
    }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        record.images << m_transform.mapRect(r);
    }

    PaintRecord record;

private:
    QPen m_pen;
    QTransform m_transform;
};

class RecordingPaintDevice : public QPaintDevice
{
public:
    explicit RecordingPaintDevice(QSize size)
        : m_size(size)
    {
    }

    // The method is const, hence the mutable engine; the device has one engine for its whole life.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const PaintRecord& record() const { return m_engine.record; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres follow from 96 dpi (254 / 960 = 25.4 / 96): a width of 960 pixels gives
            // 254 mm.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    mutable RecordingPaintEngine m_engine;
};
