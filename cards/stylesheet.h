#pragma once

#include <QString>

class QWidget;

// The style sheets among the resources, read in one place.
namespace StyleSheet {

// The sheet's text; empty, with a log line, when it cannot be read.
QString load(const QString& resourcePath, bool* ok = nullptr);

// Gives the sheet to widget, or to the whole application when widget is
// null. A sheet that cannot be read is skipped: false.
bool apply(QWidget* widget, const QString& resourcePath);

} // namespace StyleSheet

// Applies the application-wide style sheet (":/res/qss/qsstest.qss"); a
// sheet that cannot be read is skipped. Returns whether one was applied.
bool halvienApplyStyleSheet();
