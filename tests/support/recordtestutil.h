#pragma once

// Helpers for tests of what is drawn or read from records: records with a
// date-time, the files a card or report reads, and pixel counts. Qt Gui
// only, so tests of the layers below the interface use them too.

#include "app/base/appconfig.h"
#include "model/records.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QVector>
#include <QtTest>

#include <cstring>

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

} // namespace cardtest
