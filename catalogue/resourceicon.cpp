/*
 * Draws resource images either as SVG or as raster pixmaps, choosing by the file's first bytes
 * rather than its extension. SVG goes through QSvgRenderer into a transparent image sized in
 * device pixels. Icons get an engine that renders the SVG again at whatever size Qt asks for.
 * Raster images go straight through QPixmap or QIcon.
 */
#include "catalogue/resourceicon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPaintDevice>
#include <QSvgRenderer>

namespace {

// An SVG or XML marker in the first 256 bytes decides. A path that cannot be opened counts as not
// SVG, so it takes the raster branch.
bool isSvg(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(256);
    return head.contains("<svg") || head.contains("<?xml");
}

class SvgIconEngine : public QIconEngine
{
public:
    explicit SvgIconEngine(const QString& path) : m_path(path) {}

    // The file is rendered anew on every paint, scaled to fit with its aspect ratio kept, then
    // centred. For example, a 24x16 default size in a 32x32 rect becomes 32x21.33, drawn 5.33
    // down.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QSvgRenderer renderer(m_path);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        QSizeF size = renderer.defaultSize();
        size.scale(rect.size(), Qt::KeepAspectRatio);
        const QRectF target(rect.x() + (rect.width() - size.width()) / 2.0,
                            rect.y() + (rect.height() - size.height()) / 2.0,
                            size.width(), size.height());
        renderer.render(painter, target);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        p.end();
        return QPixmap::fromImage(image);
    }

    QIconEngine* clone() const override { return new SvgIconEngine(m_path); }

private:
    QString m_path;
};

} // namespace

namespace ResourceIcon {

QSize naturalSize(const QString& resourcePath)
{
    if (isSvg(resourcePath))
        return QSvgRenderer(resourcePath).defaultSize();
    return QPixmap(resourcePath).size();
}

QPixmap pixmap(const QString& resourcePath, QSize logicalSize, qreal devicePixelRatio)
{
    // A non-positive ratio means the application's ratio, or 1.0 when there is no QGuiApplication.
    if (devicePixelRatio <= 0)
        devicePixelRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Raster images are only scaled to fit the logical size with their aspect ratio kept. An empty
    // or invalid size leaves them as loaded.
    if (!isSvg(resourcePath)) {
        QPixmap pm(resourcePath);
        if (!pm.isNull() && logicalSize.isValid() && !logicalSize.isEmpty())
            pm = pm.scaled(logicalSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return pm;
    }
    QSvgRenderer renderer(resourcePath);
    if (!renderer.isValid())
        return QPixmap();
    if (!logicalSize.isValid() || logicalSize.isEmpty())
        logicalSize = renderer.defaultSize();
    // The backing image is in device pixels, so 16x16 logical at ratio 2 gives a 32x32 image.
    // Setting the ratio on the pixmap afterwards makes it paint at 16x16 logical.
    const QSize device = (QSizeF(logicalSize) * devicePixelRatio).toSize();
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(device)));
    p.end();
    QPixmap pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QPixmap pixmapFor(const QPaintDevice* device, const QString& resourcePath, QSize logicalSize)
{
    // A null device passes 0, so the application's ratio is used.
    return pixmap(resourcePath, logicalSize, device ? device->devicePixelRatioF() : 0);
}

QIcon icon(const QString& resourcePath)
{
    if (!isSvg(resourcePath))
        return QIcon(resourcePath);
    return QIcon(new SvgIconEngine(resourcePath));
}

} // namespace ResourceIcon
