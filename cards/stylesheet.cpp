/*
 * Reads style sheets from Qt resources and installs them on one widget or on the whole
 * application. halvienApplyStyleSheet is the fixed application-wide case.
 */
#include "cards/stylesheet.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QWidget>

namespace StyleSheet {

QString load(const QString& resourcePath, bool* ok)
{
    QFile sheet(resourcePath);
    const bool opened = sheet.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    if (!opened) {
        qWarning().noquote() << "style sheet not found:" << resourcePath;
        return QString();
    }
    return QString::fromUtf8(sheet.readAll());
}

bool apply(QWidget* widget, const QString& resourcePath)
{
    // With no widget the sheet goes to qApp, so without a QApplication there is nowhere to put it.
    if (!widget && !qApp)
        return false;
    bool ok = false;
    const QString text = load(resourcePath, &ok);
    if (!ok)
        return false;
    // On a read failure the function has already returned, so the sheet in place is left
    // untouched.
    if (widget)
        widget->setStyleSheet(text);
    else
        qApp->setStyleSheet(text);
    return true;
}

} // namespace StyleSheet

bool halvienApplyStyleSheet()
{
    return StyleSheet::apply(nullptr, QStringLiteral(":/res/qss/qsstest.qss"));
}
