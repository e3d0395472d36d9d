#pragma once

#include <QString>

class QPushButton;
class QWidget;

// Small pieces of the viewers' look.
namespace ViewerButtons {

// Applies a style sheet from the resources to the widget; false when the
// resource is missing.
bool loadStyleSheet(QWidget* widget, const QString& resource);

// A button with icon and text: as wide as its text plus room for the icon
// and the padding (85 pixels), in the font the style sheet gives it.
void fitToText(QPushButton* button);

} // namespace ViewerButtons
