#pragma once

// Shared by the libFuzzer targets: silence the log (a message per input
// would make the runs crawl) and view the input as bytes.

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

inline void fuzzQuietLog()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

inline QByteArray fuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
}
