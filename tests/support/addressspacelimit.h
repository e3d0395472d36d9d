#pragma once

// Lowers the process's address-space limit to what it maps now plus a
// margin, while alive (Linux only; elsewhere it does nothing and active()
// is false). Shows a reader that reserves far more memory than its input
// needs: under the limit such a reservation fails.

#include <QFile>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 marginBytes)
    {
#ifdef Q_OS_LINUX
        const qint64 mapped = mappedBytes();
        if (mapped <= 0 || getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        rlimit tight = m_old;
        tight.rlim_cur = rlim_t(mapped + marginBytes);
        if (m_old.rlim_cur != RLIM_INFINITY && tight.rlim_cur > m_old.rlim_cur)
            return;
        m_active = setrlimit(RLIMIT_AS, &tight) == 0;
#else
        Q_UNUSED(marginBytes)
#endif
    }
    ~AddressSpaceLimit()
    {
#ifdef Q_OS_LINUX
        if (m_active)
            setrlimit(RLIMIT_AS, &m_old);
#endif
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool active() const { return m_active; }

private:
#ifdef Q_OS_LINUX
    static qint64 mappedBytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return -1;
    }
    rlimit m_old {};
#endif
    bool m_active = false;
};
