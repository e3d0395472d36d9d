/*
 * Paints report pages into RGB32 images and writes them as JPG files. reportImage stacks every
 * ECG-family page on one tall canvas, while pageImage and renderUploadImages paint one page at a
 * time through paintPageInto. writeJpg writes into a replacement path and swaps it in only once
 * the whole image is written. Each path calls setScale, then setData, and reads pageCount only
 * after setData; setPainter comes before paintPage.
 */
#include "report/reportrenderer.h"

#include "catalogue/checkhelper.h"
#include "app/base/privatefiles.h"
#include "report/reporthelper.h"
#include "report/slmreporthelper.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

namespace {

// The whole canvas is filled with this before painting, so it shows in the strips that the pages
// leave uncovered.
const QColor kBackground(238, 243, 250);

void beginImagePainter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBackgroundMode(Qt::TransparentMode);
}

} // namespace

QImage ReportRenderer::reportImage(const ReportData& data)
{
    ReportHelper helper;
    helper.setScale(kJpgScale);
    // Without a record, or with no pages, there is nothing to allocate and the result is a null
    // image.
    if (!helper.setData(data) || helper.pageCount() == 0)
        return QImage();
    // The height grows with the page count; a failed allocation leaves a null image, which is
    // checked next.
    QImage image(kPageWidth, helper.pageCount() * kPageStride, QImage::Format_RGB32);
    if (image.isNull()) {
        qWarning() << "no memory for a report image of" << helper.pageCount() << "pages";
        return image;
    }
    image.fill(kBackground);
    QPainter painter(&image);
    beginImagePainter(painter);
    helper.setPainter(&painter);
    // Page i sits at y = 6 + i * 1794. That leaves 6 pixels of background above the first page, 12
    // (2 mm) between pages and 6 below the last. For 2 pages the image is 3588 tall and page 1
    // spans 1800 to 3582.
    for (int i = 0; i < helper.pageCount(); ++i)
        helper.paintPage(QRectF(0, 6 + i * kPageStride, kPageWidth, kPageHeight), i);
    return image;
}

QImage ReportRenderer::sleepReportImage(const SlmReportData& data)
{
    SlmReportHelper helper;
    helper.setScale(kJpgScale);
    if (!helper.setData(data))
        return QImage();
    QImage image(kPageWidth, kPageHeight, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    beginImagePainter(painter);
    helper.setPainter(&painter);
    helper.paintPage(QRectF(0, 0, kPageWidth, kPageHeight), 0);
    return image;
}

QImage ReportRenderer::pageImage(const ReportData& data, int pageIndex)
{
    ReportHelper helper;
    helper.setScale(kJpgScale);
    // A page index outside 0 to pageCount - 1 gives a null image rather than a blank page.
    if (!helper.setData(data) || pageIndex < 0 || pageIndex >= helper.pageCount())
        return QImage();
    QImage image(kPageWidth, kPageHeight, QImage::Format_RGB32);
    if (image.isNull()) {
        qWarning() << "no memory for a report page image";
        return image;
    }
    paintPageInto(image, helper, pageIndex);
    return image;
}

void ReportRenderer::paintPageInto(QImage& image, ReportHelper& helper, int pageIndex)
{
    // The page is filled white before anything is painted on it, so the
    // image needs no filling of its own.
    QPainter painter(&image);
    beginImagePainter(painter);
    helper.setPainter(&painter);
    helper.paintPage(QRectF(0, 0, kPageWidth, kPageHeight), pageIndex);
    // The painter is local and dies on return, so the helper must not keep a pointer to it.
    helper.setPainter(nullptr);
}

bool ReportRenderer::writeJpg(const QImage& image, const QString& path)
{
    if (image.isNull()) {
        qWarning() << "JPG" << path << "not written: no image";
        return false;
    }
    QFile file;
    QString error;
    // Everything goes into the replacement path first, so an existing file at path stays untouched
    // until finishReplacement succeeds.
    const QString target = PrivateFiles::replacementPath(path);
    if (!PrivateFiles::openForWriting(file, target, &error)) {
        qWarning() << "JPG" << path << "cannot be created:" << error;
        return false;
    }
    QImageWriter writer(&file, "jpg");
    writer.setQuality(100);
    const bool written = writer.write(image);
    file.close();
    // Closing flushes the last buffered bytes, so a write error can appear only after close; both
    // the writer's result and the file's error are checked.
    if (!written || file.error() != QFileDevice::NoError) {
        qWarning() << "JPG" << path << "could not be written:" << writer.errorString() << file.errorString();
        QFile::remove(target);
        return false;
    }
    if (!PrivateFiles::finishReplacement(target, path, true, &error)) {
        qWarning() << "JPG" << path << "could not be written:" << error;
        return false;
    }
    return true;
}

bool ReportRenderer::renderReportJpg(const ReportData& data, const QString& path)
{
    // The page count comes from the data alone, before any image is allocated. Null samples count
    // as none. 36 pages (64584 pixels) pass, while 37 (66378) exceed 65500 and fail without
    // painting.
    const int pages = ReportHelper::pageCountFor(data.checkType, data.samples ? data.sampleCount : 0);
    if (qint64(pages) * kPageStride > kMaxJpgHeight) {
        qWarning() << "report of" << pages << "pages too long for one JPG:" << path;
        return false;
    }
    return writeJpg(reportImage(data), path);
}

bool ReportRenderer::renderSleepReportJpg(const SlmReportData& data, const QString& path)
{
    return writeJpg(sleepReportImage(data), path);
}

QStringList ReportRenderer::renderUploadImages(const ReportData& data, const QString& folder)
{
    // Backslashes become slashes, an empty folder becomes the working directory, and a trailing
    // slash is added, so "C:\out" becomes "C:/out/".
    QString dir = folder;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dir.isEmpty())
        dir = QDir::currentPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');

    ReportHelper helper;
    helper.setScale(kJpgScale);
    helper.setReuseGrid(true);
    if (!helper.setData(data)) {
        qWarning() << "no report images for a measurement of type" << data.checkType;
        return QStringList();
    }
    const QString key = CheckHelper::formatCheckTime(helper.recordTime(), QString());
    // An empty key means no usable measurement time; the upload stops before any file is written.
    if (key.isEmpty()) {
        qWarning() << "no report images for a measurement without a valid time";
        return QStringList();
    }
    // An upload paints page after page: they all go into one image kept for
    // the thread, as a fresh 9 MB image costs the kernel a fifth of a page's
    // painting to hand out zeroed.
    thread_local QImage t_canvas;
    // The canvas is reallocated only when its size differs, as on its first use in a thread; later
    // uploads on the same thread reuse it.
    if (t_canvas.size() != QSize(kPageWidth, kPageHeight))
        t_canvas = QImage(kPageWidth, kPageHeight, QImage::Format_RGB32);
    if (t_canvas.isNull()) {
        qWarning() << "no memory for a report page image";
        return QStringList();
    }
    QStringList paths;
    for (int i = 0; i < helper.pageCount(); ++i) {
        // Pages are numbered from 1 in the name, so page index 0 is written as "<key>_1.jpg".
        const QString path = dir + QStringLiteral("%1_%2.jpg").arg(key).arg(i + 1);
        paintPageInto(t_canvas, helper, i);
        // One failed page removes every page written before it, so the caller gets all of the
        // pages or none.
        if (!writeJpg(t_canvas, path)) {
            for (const QString& written : qAsConst(paths))
                QFile::remove(written);
            return QStringList();
        }
        paths << path;
    }
    return paths;
}
