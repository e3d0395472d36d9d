#pragma once

// Reads a fuzz input front to back. Past the end every read gives zeros and
// empty byte arrays, so a decoder never has to check the length itself.

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>

class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos >= m_size; }
    size_t remaining() const { return m_size - m_pos; }

    quint8 u8() { return atEnd() ? 0 : m_data[m_pos++]; }
    quint16 u16()
    {
        const quint16 low = u8();
        return quint16(low | (u8() << 8));
    }
    quint64 u64()
    {
        quint64 value = 0;
        for (int i = 0; i < 8; ++i)
            value |= quint64(u8()) << (8 * i);
        return value;
    }
    // Up to n bytes, fewer at the end.
    QByteArray bytes(size_t n)
    {
        n = std::min(n, remaining());
        const QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), int(n));
        m_pos += n;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};
