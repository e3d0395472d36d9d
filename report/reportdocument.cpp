/*
 * Lays several report snapshots into one paged document and sends that document to a PDF file or
 * to a printer. For each snapshot, paint picks the sleep painter or the ECG-family painter and
 * gives it the snapshot's data. writePdf and print each open a painter on their device, map its
 * window to A4 millimetres times scale, and then call paint. writePdf writes to a replacement path
 * first and puts that file in place of path only once painting and closing succeeded.
 */
#include "report/reportdocument.h"

#include "app/base/privatefiles.h"
#include "report/reporthelper.h"
#include "report/slmreporthelper.h"

#include <QDebug>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

// One logical unit is one device pixel when scale is pixels per millimetre. At 300 dpi scale is
// about 11.81, so the window becomes 2480 x 3507.
void setA4Window(QPainter& painter, float scale)
{
    painter.setWindow(0, 0, int(210 * scale), int(297 * scale));
}

} // namespace

int ReportDocument::paint(QPainter& painter, QPagedPaintDevice& device, float scale,
                          const QVector<ReportSnapshot>& reports)
{
    // The same size as the window, in logical units, so helpers lay out each page in the painter's
    // A4 coordinates.
    const QRectF pageRect(0, 0, 210 * scale, 297 * scale);
    // Both helpers are built once and reused for every snapshot. setData replaces what the
    // previous snapshot left in them.
    ReportHelper ecg;
    SlmReportHelper sleep;
    int painted = 0;
    for (const ReportSnapshot& report : reports) {
        BasePaintHelper* helper = nullptr;
        bool ok = false;
        if (report.isSleep()) {
            helper = &sleep;
            ok = sleep.setData(report.sleepData());
        } else {
            helper = &ecg;
            ok = ecg.setData(report.ecgData());
        }
        // When setData fails, the snapshot gets no page and the rest of the document still
        // follows.
        if (!ok) {
            qWarning() << "report left out of the document: no report for its measurement";
            continue;
        }
        helper->setPainter(&painter);
        helper->setScale(scale);
        for (int i = 0; i < helper->pageCount(); ++i) {
            // The first page exists as soon as the painter began, so a new page is asked for only
            // before the second and later pages. When it fails, the pages painted so far are
            // returned and the remaining reports are dropped.
            if (painted > 0 && !device.newPage()) {
                qWarning() << "report document: no new page after page" << painted;
                return painted;
            }
            helper->paintPage(pageRect, i);
            ++painted;
        }
        // The painter is detached because it outlives this call only in the caller's hands, not in
        // the helpers'.
        helper->setPainter(nullptr);
    }
    return painted;
}

bool ReportDocument::writePdf(const QString& path, const QVector<ReportSnapshot>& reports)
{
    QFile file;
    QString error;
    // All writing goes to target. path is touched only by finishReplacement once everything
    // succeeded.
    const QString target = PrivateFiles::replacementPath(path);
    if (!PrivateFiles::openForWriting(file, target, &error)) {
        qWarning() << "PDF" << path << "cannot be created:" << error;
        return false;
    }
    bool ok = false;
    int pages = 0;
    {
        // The writer lives in its own scope, so it is gone before file is closed and its error
        // read.
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (painter.begin(&writer)) {
            // Dots per millimetre, for example 300 / 25.4, about 11.81.
            const float scale = float(writer.resolution() / 25.4);
            setA4Window(painter, scale);
            pages = paint(painter, writer, scale, reports);
            // A document without a single page counts as a failure, just as a failed end does.
            ok = painter.end() && pages > 0;
        }
    }
    file.close();
    // The error is read after close, so a write that fails while flushing is caught too.
    if (!ok || file.error() != QFileDevice::NoError) {
        if (pages == 0)
            qWarning() << "PDF" << path << "not written: none of its reports can be painted";
        else
            qWarning() << "PDF" << path << "could not be written:" << file.errorString();
        // Only the replacement is removed. Any file at path stays as it was.
        QFile::remove(target);
        return false;
    }
    if (!PrivateFiles::finishReplacement(target, path, true, &error)) {
        qWarning() << "PDF" << path << "could not be written:" << error;
        return false;
    }
    return true;
}

bool ReportDocument::print(QPrinter& printer, const QVector<ReportSnapshot>& reports)
{
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // The scale comes from the printer's own resolution, so the A4 window fills the full page at
    // whatever resolution the dialog chose.
    const float scale = float(printer.resolution() / 25.4);
    QPainter painter;
    if (!painter.begin(&printer)) {
        qWarning() << "the printer cannot be painted on";
        return false;
    }
    setA4Window(painter, scale);
    const int pages = paint(painter, printer, scale, reports);
    return painter.end() && pages > 0;
}
