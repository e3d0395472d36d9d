#pragma once

#include "report/reportdata.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPen>
#include <QRectF>
#include <QString>

class LabelValueWriter;
class QPainter;

// What every report painter shares: the painter it draws with, the scale of
// the paper (device pixels per millimetre), the page count, and the pieces
// the ECG and the sleep pages have in common (title row, the frame and the
// patient rows of the information block, the version line).
//
// Painters draw on any paint device at any resolution: the report canvas,
// a printer, a PDF writer or an image. They read neither files nor the
// database; everything comes in through setData.
class BasePaintHelper : public QObject
{
    Q_OBJECT

public:
    explicit BasePaintHelper(QObject* parent = nullptr);

    // Takes the report's input and computes the page count.
    virtual bool setData(const ReportData& data);
    // Paints page pageIndex (0 is the first) into pageRect, in device pixels.
    virtual void paintPage(QRectF pageRect, int pageIndex);
    // Rebuilds fonts and pens for scale().
    virtual void applyScale();

    // Rebuilds fonts and pens only when the scale really changes: the canvas
    // hands its zoom over at every repaint-causing change.
    void setScale(float pixelsPerMm);
    float scale() const { return m_scale; }
    int pageCount() const { return m_pageCount; }

    // Not owned; set before pages are painted.
    void setPainter(QPainter* painter) { m_painter = painter; }
    QPainter* painter() const { return m_painter; }

    // "pc 1.2.8 orb": the application version up to its last ".".
    static QString versionText();
    // Year/month/day with "/"; empty for an invalid date.
    static QString birthDateText(const UserInfo& user);

protected:
    qreal mm(qreal millimetres) const { return millimetres * qreal(m_scale); }
    QPen mmPen(qreal widthMm, const QColor& colour) const;

    // "Report" at the left of the row, the logo at its right.
    void drawTitleRow(const QRectF& row, const QFont& titleFont);
    // A resource image (SVG) rendered at size, kept for the next pages.
    QImage resourceImage(const QString& path, QSize size);
    // The image's own size in pixels; empty when it cannot be read.
    QSize resourceImageSize(const QString& path);

    // The block's 0.6 mm frame; returns the inner rectangle (2 mm in at the
    // sides, 3 mm at top and bottom) and leaves the info pen set.
    QRectF drawBlockFrame(const QRectF& block);
    // A 0.2 mm black line.
    void drawUnderline(qreal x1, qreal x2, qreal y);
    // A patient field of the first rows: label and value at (x, rowTop), and
    // the line they stand on, from 1 mm after the label to underlineEnd.
    void drawUserField(LabelValueWriter& writer, const QString& label, const QString& value, qreal x,
                       qreal rowTop, qreal underlineEnd);
    // Name, gender and date of birth at the three columns, each with a 38 mm
    // line; gender and date of birth stay empty for a report without user.
    void drawUserRow(LabelValueWriter& writer, const QRectF& inner, qreal rowTop, const UserInfo& user);
    // "Remarks:" in row `row`, then the first two lines of the remarks in
    // the next two rows, each on a full-width line.
    void drawRemarks(LabelValueWriter& writer, const QRectF& inner, qreal rowH, int row, const QString& remarks);
    // A fresh writer with the bold and normal fonts.
    LabelValueWriter writer() const;

    static const UserInfo& userOrDefault(const UserInfo* user);

    QPainter* m_painter = nullptr;
    float m_scale = 0.0f;
    int m_pageCount = 0;

    QFont m_titleFont;
    QFont m_boldFont;
    QFont m_normalFont;
    QPen m_infoPen;
    QPen m_textPen;

private:
    QHash<QString, QImage> m_images;
};
