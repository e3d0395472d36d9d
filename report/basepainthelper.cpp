/*
 * Shared base for report page painters, whose setData and paintPage do nothing here. The helpers
 * draw a title row, framed blocks, underlined user fields and remark lines. Their fonts and pens
 * come from m_scale in pixels per mm through setScale and applyScale. The drawing helpers use
 * m_painter without checking it, so it must point to an active painter before any of them is
 * called.
 */
#include "report/basepainthelper.h"

#include "app/base/appconfig.h"
#include "catalogue/checkhelper.h"
#include "report/labelvaluewriter.h"
#include "report/reportfonts.h"
#include "report/wraptext.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLocale>
#include <QPainter>

#include <algorithm>

BasePaintHelper::BasePaintHelper(QObject* parent)
    : QObject(parent)
{
}

bool BasePaintHelper::setData(const ReportData& data)
{
    Q_UNUSED(data);
    return true;
}

void BasePaintHelper::paintPage(QRectF pageRect, int pageIndex)
{
    Q_UNUSED(pageRect);
    Q_UNUSED(pageIndex);
}

// Font sizes follow the scale and are truncated to int: at 10 px/mm the title gets 60 and the body
// fonts 36. The image cache is emptied so renderings made for the old scale are not kept.
void BasePaintHelper::applyScale()
{
    const float s = m_scale;
    m_titleFont = ReportFonts::font(int(s * 6.0f), QFont::Bold);
    m_boldFont = ReportFonts::font(int(s * 3.6f), QFont::Bold);
    m_normalFont = ReportFonts::font(int(s * 3.6f), QFont::Normal);
    m_infoPen = mmPen(0.3, Qt::black);
    m_textPen = mmPen(0.25, Qt::black);
    m_images.clear();
}

// An exact repeat of the current scale keeps the fonts, pens and cached images as they are.
void BasePaintHelper::setScale(float pixelsPerMm)
{
    if (pixelsPerMm == m_scale)
        return;
    m_scale = pixelsPerMm;
    applyScale();
}

// Drops the last dot-separated part of the version: "1.4.2" gives "pc 1.4 orb", and a version with
// no dot is used whole.
QString BasePaintHelper::versionText()
{
    const QString version = QString::fromLatin1(AppConfig::kAppVersion);
    const int dot = version.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("pc %1 orb").arg(dot < 0 ? version : version.left(dot));
}

// An invalid birthday gives an empty string. The fixed English locale keeps the output independent
// of the system locale.
QString BasePaintHelper::birthDateText(const UserInfo& user)
{
    if (!user.birthday().isValid())
        return QString();
    return QLocale(QLocale::English).toString(user.birthday(), QStringLiteral("yyyy/MM/dd"));
}

QPen BasePaintHelper::mmPen(qreal widthMm, const QColor& colour) const
{
    return QPen(colour, mm(widthMm), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Only the image header is read. An image that cannot be read gives an invalid size.
QSize BasePaintHelper::resourceImageSize(const QString& path)
{
    return QImageReader(path).size();
}

// Cached under "path@WxH", for example ":/tarvoLogo@120x40". An empty size returns a null image
// and caches nothing. A failed read is cached as null, so it is not retried until the scale
// changes.
QImage BasePaintHelper::resourceImage(const QString& path, QSize size)
{
    if (size.isEmpty())
        return QImage();
    const QString key = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
                        + QString::number(size.height());
    auto it = m_images.constFind(key);
    if (it != m_images.constEnd())
        return *it;
    // Rendered at the size it is drawn, so the SVG stays sharp on paper.
    QImageReader reader(path);
    reader.setScaledSize(size);
    const QImage image = reader.read();
    if (image.isNull())
        qDebug() << "report image" << path << "could not be read:" << reader.errorString();
    m_images.insert(key, image);
    return image;
}

void BasePaintHelper::drawTitleRow(const QRectF& row, const QFont& titleFont)
{
    m_painter->setFont(titleFont);
    m_painter->setPen(m_textPen);
    m_painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, tr("Report"));

    const QString logo = QStringLiteral(":/tarvoLogo");
    // Fits the logo to the row keeping its aspect ratio, then halves it: a 300x100 logo in a
    // 400x80 row becomes 240x80, then 120x40.
    QSize size = resourceImageSize(logo).scaled(row.size().toSize(), Qt::KeepAspectRatio);
    size = QSize(size.width() / 2, size.height() / 2);
    const QImage image = resourceImage(logo, size);
    if (image.isNull())
        return;
    const int right = int(row.right());
    // The logo sits flush with the row's right edge, its bottom 2 mm above the row's bottom.
    const int top = int(row.bottom() - size.height() - mm(2));
    m_painter->drawImage(QRect(right - size.width(), top, size.width(), size.height()), image);
}

// Leaves the info pen set for the caller. Returns the inside of the frame, inset 2 mm left and
// right and 3 mm top and bottom.
QRectF BasePaintHelper::drawBlockFrame(const QRectF& block)
{
    m_painter->setPen(mmPen(0.6, Qt::black));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(block);
    m_painter->setPen(m_infoPen);
    return block.adjusted(mm(2), mm(3), -mm(2), -mm(3));
}

void BasePaintHelper::drawUnderline(qreal x1, qreal x2, qreal y)
{
    // The caller's pen is restored so text drawn afterwards keeps its pen.
    const QPen saved = m_painter->pen();
    m_painter->setPen(mmPen(0.2, Qt::black));
    m_painter->drawLine(QPointF(x1, y), QPointF(x2, y));
    m_painter->setPen(saved);
}

void BasePaintHelper::drawUserField(LabelValueWriter& writer, const QString& label, const QString& value, qreal x,
                                    qreal rowTop, qreal underlineEnd)
{
    const QFontMetricsF normal(m_normalFont, m_painter->device());
    // The field box is two lines tall. The underline starts 1 mm after the label and sits one line
    // height below rowTop.
    writer.drawLabelValue(label, value, QRectF(x, rowTop, underlineEnd - x, 2 * normal.height()));
    const qreal start = x + normal.horizontalAdvance(label) + mm(1);
    drawUnderline(start, underlineEnd, rowTop + normal.height());
}

void BasePaintHelper::drawUserRow(LabelValueWriter& writer, const QRectF& inner, qreal rowTop, const UserInfo& user)
{
    // Three equal columns: a 180 mm inner width gives 60 mm each. For a default user only the name
    // is filled, and gender and birth date stay blank.
    const qreal colW = inner.width() / 3;
    const QFontMetricsF normal(m_normalFont, m_painter->device());
    const QString labels[] = {tr("Name:"), tr("Gender:"), tr("Date of birth:")};
    const QString values[] = {
        user.name,
        user.isDefault ? QString() : CheckHelper::genderText(user.sex),
        user.isDefault ? QString() : birthDateText(user),
    };
    for (int c = 0; c < 3; ++c) {
        const qreal x = inner.left() + c * colW;
        // A label wider than the design's font would push the last line
        // past the frame.
        const qreal end = std::min(x + normal.horizontalAdvance(labels[c]) + mm(1) + mm(38), inner.right());
        drawUserField(writer, labels[c], values[c], x, rowTop, end);
    }
}

void BasePaintHelper::drawRemarks(LabelValueWriter& writer, const QRectF& inner, qreal rowH, int row,
                                  const QString& remarks)
{
    const QFontMetricsF normal(m_normalFont, m_painter->device());
    // The label takes row `row`. Exactly two ruled lines follow it. Wrapped text beyond two lines
    // is not drawn, and the rules are drawn even with no remarks, leaving blank lines to write on.
    writer.drawText(tr("Remarks:"), QRectF(inner.left(), inner.top() + row * rowH, inner.width(), rowH), true);
    const QStringList lines = wrapText(remarks, m_normalFont, inner.width());
    for (int i = 0; i < 2; ++i) {
        const qreal top = inner.top() + (row + 1 + i) * rowH;
        if (i < lines.size())
            writer.drawText(lines.at(i), QRectF(inner.left(), top, inner.width(), rowH), false);
        drawUnderline(inner.left(), inner.right(), top + normal.height() + mm(0.5));
    }
}

LabelValueWriter BasePaintHelper::writer() const
{
    // The writer draws on the same painter, with the bold and normal fonts passed in that order.
    LabelValueWriter w(m_painter);
    w.setFonts(m_boldFont, m_normalFont);
    return w;
}

const UserInfo& BasePaintHelper::userOrDefault(const UserInfo* user)
{
    // A null user maps to a static no-user object, so the returned reference stays valid for the
    // life of the program.
    static const UserInfo noUser;
    return user ? *user : noUser;
}
