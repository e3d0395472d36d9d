#pragma once

// Stored measurements for the upload tests: database rows through the
// program's own writers and the files of the wave folders, all synthetic.

#include "app/base/appconfig.h"
#include "catalogue/checkfunc.h"
#include "db/dboperator.h"
#include "model/records.h"
#include "model/userinfo.h"
#include "device/devicefiles.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVector>

#include <cstring>

namespace uploadfixture {

inline DevDateTime dateTime(int y, int mo, int d, int h, int mi, int s)
{
    return DevDateTime {qint16(y), qint8(mo), qint8(d), qint8(h), qint8(mi), qint8(s)};
}

template <typename R>
R zeroed(const DevDateTime& dt)
{
    R r;
    std::memset(&r, 0, sizeof r);
    r.dt = dt;
    return r;
}

inline QString key(const DevDateTime& dt)
{
    return DeviceFiles::checkTime(dt);
}

// A unique serial number per call, so that each case has its own folders.
inline QString freshSerial(const char* prefix)
{
    static int n = 0;
    return QString::fromLatin1(prefix) + QString::number(++n);
}

// A device row: measurements need one.
inline void addDevice(const QString& sn, int model)
{
    DeviceRecord d;
    std::memset(&d, 0, sizeof d);
    d.hwMajor = quint8(model);
    const QByteArray serial = sn.toLatin1().left(12);
    std::memcpy(d.sn, serial.constData(), size_t(serial.size()));
    DbOperator::instance()->insertDevice(d);
}

inline QString folder(const QString& sn, CHECKFUNC func)
{
    return DeviceFiles::waveFolder(AppConfig::instance()->dataDir(), sn, func);
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

inline EcgWaveHeader header(int seconds)
{
    EcgWaveHeader h;
    std::memset(&h, 0, sizeof h);
    h.waveLength = quint32(seconds * 500);
    h.hr = 72;
    h.st = 35;
    h.qrs = 96;
    h.qtc = 420;
    h.qt = 400;
    h.result = 0;
    return h;
}

// The wave file: 21-byte header, gap filler, samples (a sine-ish ramp).
inline QByteArray waveBytes(const EcgWaveHeader& h, int gap = 0)
{
    EcgWaveHeader hh = h;
    hh.gap = quint16(gap);
    QByteArray bytes(int(sizeof(EcgWaveHeader)), '\0');
    writeRecord(hh, bytes.data());
    bytes.append(QByteArray(gap, char(0x5A)));
    const int count = int(h.waveLength / 2);
    for (int i = 0; i < count; ++i) {
        const qint16 s = qint16(((i % 250) < 20 ? 800 : 0) - 100 + (i * 7) % 13);
        bytes.append(char(quint16(s) & 0xFF));
        bytes.append(char(quint16(s) >> 8));
    }
    return bytes;
}

// Bytes that are not text: every value, CR and LF among them, so that a
// part whose bytes survive arrived intact.
inline QByteArray binaryBytes(int size, int seed)
{
    QByteArray b(size, '\0');
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 16);
    }
    return b + QByteArray("\r\n--\r\n\n\r", 8);
}

inline void addEcg(const QString& sn, CHECKFUNC type, const DevDateTime& dt, int way, const QByteArray* wave)
{
    if (type == FUNC_PELINDRA) {
        auto r = zeroed<PelindraRecord>(dt);
        r.way = qint8(way);
        DbOperator::instance()->insertPelindra(sn, {r});
    } else {
        auto r = zeroed<EcgRecord>(dt);
        r.way = qint8(way);
        DbOperator::instance()->insertEcg(sn, {r});
    }
    if (wave)
        writeFile(folder(sn, type) + QLatin1Char('/') + key(dt), *wave);
}

inline UserInfo user(const QString& sn, const QString& name, int sex, const QDate& birthday, int height, int weight)
{
    UserInfo u;
    u.userid = sn + name + QLatin1Char('0');
    u.name = name;
    u.sex = sex;
    u.setBirthday(birthday);
    u.height = quint16(height);
    u.weight = quint16(weight);
    DbOperator::instance()->insertUsers(sn, {u});
    return u;
}

} // namespace uploadfixture
