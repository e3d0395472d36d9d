#pragma once

#include "report/reportsnapshot.h"

#include <QString>
#include <QVector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// Several reports in one document, one after the other, each starting on a
// new page: the main window's printing and saving of selected measurements,
// and a viewer's printing and PDF of its one report.
class ReportDocument
{
public:
    // 300 dots per inch, A4, no margins.
    static constexpr int kPdfResolution = 300;

    // Paints every page of every report onto device, whose painter is open
    // with its window at (0, 0, 210 x scale, 297 x scale). Reports that
    // cannot be painted are left out. Returns the pages painted.
    static int paint(QPainter& painter, QPagedPaintDevice& device, float scale,
                     const QVector<ReportSnapshot>& reports);

    // Writes the reports as a PDF file (created 0600). False when the file
    // cannot be created or written; a half-written file is removed, and a
    // file it was to replace stays as it was.
    static bool writePdf(const QString& path, const QVector<ReportSnapshot>& reports);

    // Prints the reports on a printer the caller has set up (print dialog):
    // full page, no margins. False when the printer cannot be painted on.
    static bool print(QPrinter& printer, const QVector<ReportSnapshot>& reports);
};
