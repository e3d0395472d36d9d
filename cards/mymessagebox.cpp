/*
 * A modal, fixed-size Qt message box whose standard buttons get labels from this class's own
 * translations. showMessage builds one on the stack, fills it through prepare, runs it and hands
 * back the pressed button.
 */
#include "cards/mymessagebox.h"

#include <QAbstractButton>

MyMessageBox::MyMessageBox(QWidget* parent)
    : QMessageBox(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

void MyMessageBox::prepare(const QString& title, const QString& text, StandardButtons buttons,
                           StandardButton defaultButton, Icon icon)
{
    setIcon(icon);
    setWindowTitle(title);
    setText(text);
    setStandardButtons(buttons);
    // Runs after setStandardButtons because button() is null for any button not in the set, so
    // only the buttons present are relabelled.
    if (QAbstractButton* b = button(Yes))
        b->setText(tr("Yes"));
    if (QAbstractButton* b = button(Ok))
        b->setText(tr("OK"));
    if (QAbstractButton* b = button(Cancel))
        b->setText(tr("Cancel"));
    if (QAbstractButton* b = button(No))
        b->setText(tr("Cancel"));
    if (defaultButton != NoButton)
        setDefaultButton(defaultButton);
}

QMessageBox::StandardButton MyMessageBox::showMessage(QWidget* parent, const QString& title, const QString& text,
                                                      StandardButtons buttons, StandardButton defaultButton,
                                                      Icon icon)
{
    MyMessageBox box(parent);
    box.prepare(title, text, buttons, defaultButton, icon);
    box.setModal(true);
    return StandardButton(box.exec());
}
