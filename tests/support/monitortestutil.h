#pragma once

// Helpers for the tests that talk to the virtual monitor: command frames
// built independently of the transport, and what a monitor's frame log says
// the host asked for.

#include "virtualmonitor.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>
#include <QtEndian>

namespace monitortest {

// CRC-8, polynomial 0x07, bit by bit: not the transport's table.
inline quint8 referenceCrc8(const QByteArray& bytes)
{
    quint8 crc = 0;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
    }
    return crc;
}

// A 1152-byte command frame: header, command, name at 15, blocks at 35, CRC.
inline QByteArray commandFrame(quint8 command, const QByteArray& name = QByteArray(), quint32 blocks = 0)
{
    QByteArray frame(1152, '\0');
    frame[0] = char(0xAC);
    frame[1] = char(command);
    frame.replace(15, name.size(), name);
    qToLittleEndian<quint32>(blocks, frame.data() + 35);
    frame[1151] = char(referenceCrc8(frame.left(1151)));
    return frame;
}

// The command of every frame the monitor received; -1 for a probe.
inline QVector<int> frameCommands(int monitor)
{
    QVector<int> result;
    const auto frames = VirtualMonitor::frames(monitor);
    for (const auto& frame : frames)
        result.append(frame.bytes.size() == 640 ? -1 : quint8(frame.bytes.at(1)));
    return result;
}

// The names of the files the host opened, in order (file and bulk opens).
inline QStringList requestedFiles(int monitor)
{
    QStringList names;
    const auto frames = VirtualMonitor::frames(monitor);
    for (const auto& frame : frames) {
        if (frame.bytes.size() != 1152 || !frame.accepted)
            continue;
        const quint8 command = quint8(frame.bytes.at(1));
        if (command == 11 || command == 30)
            names.append(QString::fromLatin1(frame.bytes.constData() + 15));
    }
    return names;
}

} // namespace monitortest
