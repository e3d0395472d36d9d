#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPaintDevice;

// The images of the resources are drawn as SVG. These helpers render them at
// the screen's pixel density, so icons stay sharp at 200 % scaling.
namespace ResourceIcon {

// The image's own size in device-independent pixels.
QSize naturalSize(const QString& resourcePath);

// A pixmap of the given logical size (the natural size when empty) for a
// device pixel ratio (the application's when 0).
QPixmap pixmap(const QString& resourcePath, QSize logicalSize = QSize(), qreal devicePixelRatio = 0);

// The same, for showing on a widget (or any other paint device): follows
// its screen's pixel density.
QPixmap pixmapFor(const QPaintDevice* device, const QString& resourcePath, QSize logicalSize = QSize());

// A scalable icon.
QIcon icon(const QString& resourcePath);

} // namespace ResourceIcon
