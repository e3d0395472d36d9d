#pragma once

#include <QMessageBox>

// The message box used for every question and error. Its standard buttons
// carry translated labels; No is labelled Cancel but still answers No.
class MyMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit MyMessageBox(QWidget* parent = nullptr);

    // Shows a modal box and returns the button that was pressed.
    static StandardButton showMessage(QWidget* parent, const QString& title, const QString& text,
                                      StandardButtons buttons = Ok, StandardButton defaultButton = NoButton,
                                      Icon icon = Information);

    // Fills the box and relabels its buttons without running it.
    void prepare(const QString& title, const QString& text, StandardButtons buttons,
                 StandardButton defaultButton, Icon icon = Information);
};
