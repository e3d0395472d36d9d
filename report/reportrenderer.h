#pragma once

#include "report/reportdata.h"
#include "report/slmreportdata.h"

#include <QImage>
#include <QString>
#include <QStringList>

class ReportHelper;

// Report pages as JPG files, without a window: the viewers' "Save as JPG"
// and the report images the upload posts with a measurement. Every page is
// painted at 6 pixels per millimetre (1260 x 1782 pixels for A4).
class ReportRenderer
{
public:
    static constexpr float kJpgScale = 6.0f;
    static constexpr int kPageWidth = 1260;
    static constexpr int kPageHeight = 1782;
    // A page and the 2 mm of background below it in the one-image report.
    static constexpr int kPageStride = 1794;
    // JPEG cannot hold a taller image.
    static constexpr int kMaxJpgHeight = 65500;

    // The whole ECG-family report as one image: the pages one below the
    // other on the canvas background. Null when there is nothing to paint
    // or the image cannot be allocated.
    static QImage reportImage(const ReportData& data);
    // The sleep report's page on the canvas background.
    static QImage sleepReportImage(const SlmReportData& data);
    // One page of the ECG-family report on white.
    static QImage pageImage(const ReportData& data, int pageIndex);

    // Each writes path (created 0600) and returns whether it succeeded; the
    // reason of a failure goes to the log.
    static bool renderReportJpg(const ReportData& data, const QString& path);
    static bool renderSleepReportJpg(const SlmReportData& data, const QString& path);
    // One JPG per page into folder ("" is the working directory), named
    // "<check time>_<page from 1>.jpg"; returns their paths in page order,
    // or nothing when any of them could not be written (those written are
    // removed again).
    static QStringList renderUploadImages(const ReportData& data, const QString& folder);

    // Writes image as a JPG of quality 100 (created 0600); a file it was to
    // replace stays as it was when the write fails.
    static bool writeJpg(const QImage& image, const QString& path);

private:
    static void paintPageInto(QImage& image, ReportHelper& helper, int pageIndex);
};
