#pragma once

// Small helpers for the card tests: records with a date-time, the files a
// card reads, and the texts of a card's labels by object name.

#include "app/base/appconfig.h"
#include "model/records.h"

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

inline DevDateTime dateTime(int y, int mo, int d, int h, int mi, int s)
{
    DevDateTime dt;
    dt.year = qint16(y);
    dt.month = qint8(mo);
    dt.day = qint8(d);
    dt.hour = qint8(h);
    dt.minute = qint8(mi);
    dt.second = qint8(s);
    return dt;
}

// A zeroed record of type R stamped 2016-03-01 08:05:09.
template <typename R>
R record()
{
    R r;
    std::memset(&r, 0, sizeof r);
    r.dt = dateTime(2016, 3, 1, 8, 5, 9);
    return r;
}

inline const char* kKey = "20160301080509";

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

// The file a card of the given type folder reads for the record key.
inline QString waveFile(const QString& sn, const QString& folder, const QString& key = QString::fromLatin1(kKey))
{
    return AppConfig::instance()->dataDir() + QLatin1Char('/') + sn + QLatin1Char('/') + folder + QLatin1Char('/') + key;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// An ECG wave file: the 21-byte header, gap filler bytes, then the samples.
inline QByteArray ecgWaveBytes(const EcgWaveHeader& header, const QVector<qint16>& samples)
{
    QByteArray bytes(int(sizeof(EcgWaveHeader)), '\0');
    writeRecord(header, bytes.data());
    bytes.append(QByteArray(header.gap, char(0x5A)));
    for (qint16 s : samples) {
        const quint16 u = quint16(s);
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    return bytes;
}

inline EcgWaveHeader ecgHeader(int seconds = 30)
{
    EcgWaveHeader h;
    std::memset(&h, 0, sizeof h);
    h.waveLength = quint32(seconds * 500);
    h.hr = 72;
    h.st = 10;
    h.qrs = 96;
    h.qtc = 420;
    h.result = 0;
    h.qt = 400;
    return h;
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

// A unique serial number per call, so each case has its own wave folder.
inline QString freshSerial(const char* prefix)
{
    static int n = 0;
    return QString::fromLatin1(prefix) + QString::number(++n);
}

// Pixels darker than mid-grey in a rectangle of a rendered card.
inline int darkPixels(const QImage& image, const QRect& rect)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
        }
    }
    return n;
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
