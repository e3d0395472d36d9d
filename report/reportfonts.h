#pragma once

#include <QFont>
#include <QString>

// The report pages name the family "Yu Gothic UI Light", which few machines
// outside Japan have. The first use maps it to an installed family that also
// holds the Japanese glyphs, so the pages look alike in both languages.
namespace ReportFonts {

QString family();

// A font of the report family with a pixel size of at least 1.
QFont font(int pixelSize, int weight);

} // namespace ReportFonts
