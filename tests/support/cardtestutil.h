#pragma once

// Small helpers for the card tests: the texts of a card's labels by object
// name, painting a card, a stored device; the record and file helpers come
// from recordtestutil.h.

#include "recordtestutil.h"

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <QtTest>

namespace cardtest {

inline QLabel* label(const QWidget* card, const char* name)
{
    auto* l = card->findChild<QLabel*>(QString::fromLatin1(name));
    if (!l)
        qWarning("no label %s", name);
    return l;
}

inline QString text(const QWidget* card, const char* name)
{
    QLabel* l = label(card, name);
    return l ? l->text() : QStringLiteral("<no label>");
}

// Explicitly hidden (the card itself is never shown in most tests).
inline bool hidden(const QWidget* card, const char* name)
{
    auto* w = card->findChild<QWidget*>(QString::fromLatin1(name));
    return !w || w->isHidden();
}

inline bool hasPixmap(const QWidget* card, const char* name)
{
    QLabel* l = label(card, name);
    return l && !l->pixmap(Qt::ReturnByValue).isNull();
}

} // namespace cardtest

namespace cardtest {

// Whether a card implements an interface, asked the way the list controller
// asks: through the widget.
template <typename I>
bool implements(QWidget* card)
{
    return dynamic_cast<I*>(card) != nullptr;
}

} // namespace cardtest

#include "db/dboperator.h"

namespace cardtest {

// A device row with the given model code (19 Orb, 50 Tal, 51 Mira).
inline bool addDevice(const QString& sn, int model)
{
    DeviceRecord d;
    std::memset(&d, 0, sizeof d);
    d.hwMajor = quint8(model);
    const QByteArray serial = sn.toLatin1().left(12);
    std::memcpy(d.sn, serial.constData(), size_t(serial.size()));
    return DbOperator::instance()->insertDevice(d);
}

// Lays the card out at a list row's size and paints it.
inline QImage renderCard(QWidget* card, QSize size)
{
    card->resize(size);
    card->show();
    QApplication::processEvents();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    card->render(&image);
    return image;
}

} // namespace cardtest
