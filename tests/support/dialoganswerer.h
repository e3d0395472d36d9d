#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers the modal dialogs that come up while it lives: a save dialog with
// the given file (none: cancel), any other dialog with cancel. Keeps what
// the save dialog proposed.
class DialogAnswerer : public QObject
{
public:
    explicit DialogAnswerer(const QString& answer)
        : m_answer(answer)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (!dialog || !dialog->isVisible() || qobject_cast<QMessageBox*>(modal))
                return;
            auto* files = qobject_cast<QFileDialog*>(dialog);
            if (!files) {
                ++dialogs;
                dialog->reject();
                return;
            }
            if (dialog != m_seen) {
                m_seen = dialog;
                ++dialogs;
                proposed = files->selectedFiles().value(0);
                title = files->windowTitle();
                filters = files->nameFilters();
            }
            if (m_answer.isEmpty()) {
                files->reject();
                return;
            }
            // Typed into the name field, as a user would: selectFile() does
            // not take a name the dialog's folder view hides (a dangling
            // link) once the view has loaded.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(m_answer);
            if (files->selectedFiles().value(0) == m_answer)
                QMetaObject::invokeMethod(files, "accept");
        });
        m_timer.start();
    }

    int dialogs = 0;
    QString proposed;
    QString title;
    QStringList filters;

private:
    QString m_answer;
    QTimer m_timer;
    QDialog* m_seen = nullptr;
};
