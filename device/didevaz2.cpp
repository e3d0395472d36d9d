#include "device/didevaz2.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStorageInfo>
#include <QtEndian>

#include <hidapi.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

constexpr std::array<quint8, 256> makeCrcTable()
{
    std::array<quint8, 256> table {};
    for (int i = 0; i < 256; ++i) {
        quint8 crc = quint8(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
        table[size_t(i)] = crc;
    }
    return table;
}

constexpr std::array<quint8, 256> kCrcTable = makeCrcTable();
static_assert(kCrcTable[1] == 0x07 && kCrcTable[0x80] == 0x89, "CRC-8 table of polynomial 0x07");

qint64 realFreeSpace(const QString& folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

QAtomicPointer<std::remove_pointer_t<dIdevaz2::FreeSpaceFunction>> g_freeSpace {&realFreeSpace};

// Whether size more bytes fit where localPath is written. When the free
// space cannot be told, the write itself finds out.
bool fitsOnDisk(const QString& localPath, quint64 size)
{
    const qint64 free = dIdevaz2::freeSpace(QFileInfo(localPath).absolutePath());
    return free < 0 || size <= quint64(free);
}

// Paths held open by any transport of this process. hidraw lets a second
// open through, so this table is what keeps a probe or a second download
// away from a monitor that is busy.
struct PathRegistry {
    QMutex mutex;
    QSet<QString> held;
};
Q_GLOBAL_STATIC(PathRegistry, registry)

bool claimPath(const QString& path)
{
    QMutexLocker lock(&registry->mutex);
    if (registry->held.contains(path))
        return false;
    registry->held.insert(path);
    return true;
}

void releasePath(const QString& path)
{
    QMutexLocker lock(&registry->mutex);
    registry->held.remove(path);
}

// hid_init is not safe to race from two threads; every enumeration goes
// through here first.
void ensureHidInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (hid_init() != 0)
            qWarning() << "hid_init failed:" << QString::fromWCharArray(hid_error(nullptr));
    });
}

QString hidErrorText(hid_device* handle)
{
    const wchar_t* text = hid_error(handle);
    return text ? QString::fromWCharArray(text) : QString();
}

QString hexDump(const uchar* data, int length)
{
    constexpr int kShown = 64;
    QByteArray hex = QByteArray(reinterpret_cast<const char*>(data), std::min(length, kShown)).toHex(' ');
    if (length > kShown)
        hex += " ...";
    return QString::fromLatin1(hex);
}

} // namespace

dIdevaz2::dIdevaz2(QObject* parent)
    : QObject(parent)
{
}

dIdevaz2::~dIdevaz2()
{
    // No disconnect frame here: the monitor may be gone, and a destructor
    // must not wait eight seconds for it.
    releaseHandle();
}

quint8 dIdevaz2::crc8(const uchar* data, int length)
{
    quint8 crc = 0;
    for (int i = 0; i < length; ++i)
        crc = kCrcTable[crc ^ data[i]];
    return crc;
}

QStringList dIdevaz2::enumeratePaths()
{
    ensureHidInit();
    QStringList paths;
    hid_device_info* list = hid_enumerate(kVendorId, kProductId);
    for (const hid_device_info* info = list; info; info = info->next) {
        if (!info->path || info->vendor_id != kVendorId || info->product_id != kProductId)
            continue;
        // One monitor can be listed once per interface or usage.
        const QString path = QFile::decodeName(info->path);
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    hid_free_enumeration(list);
    return paths;
}

QStringList dIdevaz2::heldPaths()
{
    QMutexLocker lock(&registry->mutex);
    QStringList paths(registry->held.cbegin(), registry->held.cend());
    paths.sort();
    return paths;
}

int dIdevaz2::openDevice()
{
    if (m_handle)
        return ErrNotOpen;
    m_openFailure = OpenFailure::Other;
    const QStringList paths = enumeratePaths();
    for (const QString& path : paths) {
        if (!claimPath(path))
            continue;
        if (openClaimed(path) == 0)
            return 0;
    }
    return ErrNotOpen;
}

int dIdevaz2::openDevicePath(const QString& path)
{
    if (m_handle || path.isEmpty())
        return ErrNotOpen;
    ensureHidInit();
    if (!claimPath(path)) {
        qDebug() << "dIdevaz2: device already open in this process:" << path;
        m_openFailure = OpenFailure::Other;
        return ErrNotOpen;
    }
    return openClaimed(path);
}

dIdevaz2::OpenFailure dIdevaz2::openFailureFrom(int error, const QString& hidError)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return OpenFailure::NoAccess;
    case EBUSY:
        return OpenFailure::InUse;
    default:
        break;
    }
    // strerror() speaks the user's language, as the backend's text does.
    const auto says = [&hidError](int code) {
        const QString text = QString::fromLocal8Bit(std::strerror(code));
        return !text.isEmpty() && hidError.contains(text);
    };
    if (says(EACCES) || says(EPERM))
        return OpenFailure::NoAccess;
    if (says(EBUSY))
        return OpenFailure::InUse;
    return OpenFailure::Other;
}

int dIdevaz2::openClaimed(const QString& path)
{
    // A stale errno must not be read as the reason of a failure that sets
    // none (the backend's own allocation failure).
    errno = 0;
    m_handle = hid_open_path(QFile::encodeName(path).constData());
    if (!m_handle) {
        const int error = errno;
        const QString text = hidErrorText(nullptr);
        m_openFailure = openFailureFrom(error, text);
        qDebug() << "dIdevaz2: hid_open_path failed:" << path << text;
        releasePath(path);
        return ErrNotOpen;
    }
    m_path = path;
    if (probe() != 0) {
        // A handle whose probe failed is of no use to anybody; keeping it
        // would also keep the path marked as held.
        releaseHandle();
        m_openFailure = OpenFailure::NoAnswer;
        return ErrNotOpen;
    }
    m_openFailure = OpenFailure::None;
    return 0;
}

int dIdevaz2::probe()
{
    uchar probeFrame[kProbeSize];
    std::memset(probeFrame, 'C', sizeof probeFrame);
    for (int attempt = 0;; ++attempt) {
        discardStaleInput();
        if (sendBuffer(probeFrame, kProbeSize, kProbeTimeoutMs) < 0)
            return ErrNotOpen;
        if (receiveBuffer(m_reply, kReplySize, kProbeTimeoutMs) < 0)
            return ErrNotOpen;
        if (m_reply[1] == 0)
            break;
        logBadReply("probe refused", m_reply, kReplySize);
        if (attempt >= kProbeRetries)
            return ErrNotOpen;
    }
    std::memcpy(m_info, m_reply + 4, kInfoSize);
    m_hasInfo = true;
    return 0;
}

void dIdevaz2::releaseHandle()
{
    if (m_handle) {
        hid_close(m_handle);
        m_handle = nullptr;
    }
    if (!m_path.isEmpty()) {
        releasePath(m_path);
        m_path.clear();
    }
}

int dIdevaz2::closeDevice()
{
    if (!m_handle)
        return CloseNotOpen;
    buildFrame(CMD_DISCONNECT);
    const int result = exchange(m_reply, kReplySize, kCommandTimeoutMs);
    releaseHandle();
    return result;
}

int dIdevaz2::ping()
{
    if (!m_handle)
        return ErrPing;
    buildFrame(CMD_PING);
    return exchange(m_reply, kReplySize, kCommandTimeoutMs) < 0 ? ErrPing : 0;
}

int dIdevaz2::getFileCount()
{
    if (!m_handle)
        return ErrNotOpen;
    buildFrame(CMD_FILE_COUNT);
    const int result = exchange(m_reply, kReplySize, kCommandTimeoutMs);
    if (result < 0)
        return result;
    const quint32 count = replyValue(m_reply);
    if (count > kMaxFileCount) {
        logBadReply("file count out of range", m_reply, kReplySize);
        return ErrRead;
    }
    if (m_reply[1] != 0) {
        logBadReply("file count refused", m_reply, kReplySize);
        return -int(count);
    }
    return int(count);
}

QByteArray dIdevaz2::deviceInfo() const
{
    if (!m_hasInfo)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(m_info), kInfoSize);
}

void dIdevaz2::setFreeSpaceFunction(FreeSpaceFunction function)
{
    g_freeSpace.storeRelease(function ? function : &realFreeSpace);
}

qint64 dIdevaz2::freeSpace(const QString& folder)
{
    return g_freeSpace.loadAcquire()(folder);
}

int dIdevaz2::readFile(const QString& deviceName, const QString& localPath)
{
    static constexpr Transfer kFile {CMD_FILE_OPEN, CMD_FILE_READ, CMD_FILE_CLOSE, 4, false};
    return copyFile(kFile, deviceName, localPath, 1);
}

int dIdevaz2::readFileBulk(const QString& deviceName, const QString& localPath, int blocksPerReply)
{
    static constexpr Transfer kBulk {CMD_BULK_OPEN, CMD_BULK_READ, CMD_BULK_CLOSE, 5, true};
    return copyFile(kBulk, deviceName, localPath, blocksPerReply);
}

int dIdevaz2::copyFile(const Transfer& transfer, const QString& deviceName, const QString& localPath, int blocks)
{
    if (!m_handle)
        return ErrNotOpen;
    const bool bulk = transfer.bulk;
    if (blocks < 1 || blocks > kMaxBulkBlocks) {
        qWarning() << "dIdevaz2: bad block count" << blocks;
        return ErrNotOpen;
    }
    const QByteArray name = encodeName(deviceName);
    if (name.isEmpty())
        return ErrNotOpen;

    buildFrame(transfer.open, name, bulk ? quint32(blocks) : 0);
    int result = exchange(m_reply, kReplySize, kCommandTimeoutMs);
    bool refused = false;
    QFile out(localPath);
    if (result >= 0) {
        const quint32 size = replyValue(m_reply);
        if (m_reply[1] != 0) {
            emit downloadProgress(0, 0, 0);
            refused = true; // the monitor has no such file
        } else if (size > kMaxFileSize) {
            logBadReply("file size out of range", m_reply, kReplySize);
            emit downloadProgress(0, 0, 0);
            result = ErrRead;
        } else if (!fitsOnDisk(localPath, size)) {
            qWarning() << "dIdevaz2:" << deviceName << "of" << size << "bytes does not fit into the free space at"
                       << localPath;
            emit downloadProgress(0, 0, 0);
            result = ErrNoSpace;
        } else if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            qWarning() << "dIdevaz2: cannot create" << localPath << out.errorString();
            emit downloadProgress(0, 0, 0);
            result = ErrLocalFile;
        } else {
            // Health data: readable by the user alone, wherever it moves.
            out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            setCommand(transfer.read);
            emit downloadProgress(0, 0, int(size));
            // A plain read's reply is the usual 640 bytes; a bulk reply has
            // its own buffer for the whole transfer. Either carries at most
            // its length less 5 bytes of the file.
            const int replyLength = blocks * kReplySize;
            QByteArray bulkReply(bulk ? replyLength : 0, '\0');
            uchar* reply = bulk ? reinterpret_cast<uchar*>(bulkReply.data()) : m_reply;
            const quint32 maxPiece = quint32(replyLength - 5);
            quint32 remaining = size;
            quint32 done = 0;
            while (remaining > 0) {
                result = exchange(reply, replyLength, kCommandTimeoutMs);
                if (result < 0)
                    break;
                if (reply[1] != 0) {
                    // The monitor has nothing more although the file is not
                    // complete: stop rather than store filler bytes.
                    logBadReply("file read refused", reply, replyLength);
                    result = ErrRead;
                    break;
                }
                const quint32 piece = std::min(remaining, maxPiece);
                const qint64 written = out.write(reinterpret_cast<const char*>(reply) + transfer.dataOffset, piece);
                if (bulk)
                    qDebug() << "waveFile :" << remaining;
                if (written != qint64(piece)) {
                    qWarning() << "dIdevaz2: cannot write" << localPath << out.errorString();
                    done += quint32(std::max<qint64>(written, 0));
                    emit downloadProgress(1, int(done), int(size));
                    // Most often the disk has filled up since the file began.
                    result = fitsOnDisk(localPath, remaining) ? ErrLocalFile : ErrNoSpace;
                    break;
                }
                done += piece;
                remaining -= piece;
                emit downloadProgress(1, int(done), int(size));
            }
        }
    }

    // The monitor keeps a file open until told otherwise, whatever went
    // wrong above.
    setCommand(transfer.close);
    const int closeResult = exchange(m_reply, kReplySize, kCommandTimeoutMs);
    out.close();
    emit downloadProgress(2, 0, 0);
    // A transfer that failed stays failed even when the close exchange
    // works, or the caller would keep a truncated file. A plain read's
    // result does not depend on the close; a bulk read's does.
    if (result < 0)
        return result;
    if (refused)
        return 0;
    return bulk ? closeResult : result;
}

int dIdevaz2::sendBuffer(const uchar* buffer, int length, int timeoutMs)
{
    Q_UNUSED(timeoutMs) // hid_write has none
    if (!m_handle || length < 0 || length % kReportSize != 0)
        return ErrNotOpen;
    uchar report[kReportSize + 1];
    report[0] = 0x00; // report id: the monitor uses unnumbered reports
    // A frame is sent whole or not at all: the monitor would take the
    // reports of the next frame for the rest of a broken one.
    if (isAborted())
        return ErrAborted;
    for (int offset = 0; offset < length; offset += kReportSize) {
        std::memcpy(report + 1, buffer + offset, kReportSize);
        if (hid_write(m_handle, report, sizeof report) < 0) {
            qDebug() << "dIdevaz2: hid_write failed:" << hidErrorText(m_handle);
            return ErrWrite;
        }
    }
    return length;
}

int dIdevaz2::receiveBuffer(uchar* buffer, int length, int timeoutMs)
{
    if (!m_handle || length < 0 || length % kReportSize != 0)
        return ErrNotOpen;
    for (int offset = 0; offset < length; offset += kReportSize) {
        if (isAborted())
            return ErrAborted;
        // A short report must not leave bytes of an older reply behind.
        std::memset(buffer + offset, 0, kReportSize);
        const int got = hid_read_timeout(m_handle, buffer + offset, kReportSize, timeoutMs);
        if (got <= 0) {
            qDebug() << "dIdevaz2: hid_read_timeout" << (got == 0 ? "timed out" : "failed:")
                     << (got == 0 ? QString() : hidErrorText(m_handle)) << "at byte" << offset << "of" << length;
            return ErrRead;
        }
    }
    return length;
}

void dIdevaz2::buildFrame(quint8 command, const QByteArray& name, quint32 blocks)
{
    std::memset(m_frame, 0, sizeof m_frame);
    m_frame[0] = 0xAC;
    m_frame[1] = command;
    std::memcpy(m_frame + kNameOffset, name.constData(), size_t(std::min<int>(name.size(), kMaxNameLength)));
    qToLittleEndian<quint32>(blocks, m_frame + kBlocksOffset);
    m_frame[kFrameSize - 1] = crc8(m_frame, kFrameSize - 1);
}

void dIdevaz2::setCommand(quint8 command)
{
    m_frame[1] = command;
    m_frame[kFrameSize - 1] = crc8(m_frame, kFrameSize - 1);
}

void dIdevaz2::discardStaleInput()
{
    // Replies carry no sequence number: a reply that came too late for its
    // read would be taken for the answer to the next command.
    constexpr int kMaxStaleReports = 1024;
    uchar scratch[kReportSize];
    int dropped = 0;
    while (dropped < kMaxStaleReports && hid_read_timeout(m_handle, scratch, kReportSize, 0) > 0)
        ++dropped;
    if (dropped > 0)
        qDebug() << "dIdevaz2: dropped" << dropped << "stale reports from" << m_path;
}

int dIdevaz2::exchange(uchar* reply, int replyLength, int timeoutMs)
{
    discardStaleInput();
    const int sent = sendBuffer(m_frame, kFrameSize, timeoutMs);
    if (sent < 0)
        return sent;
    return receiveBuffer(reply, replyLength, timeoutMs);
}

QByteArray dIdevaz2::encodeName(const QString& deviceName)
{
    bool ok = !deviceName.isEmpty() && deviceName.size() <= kMaxNameLength;
    for (const QChar c : deviceName)
        ok = ok && c.unicode() != 0 && c.unicode() <= 0xFF;
    if (!ok) {
        qWarning() << "dIdevaz2: file name cannot be sent:" << deviceName;
        return QByteArray();
    }
    return deviceName.toLatin1();
}

quint32 dIdevaz2::replyValue(const uchar* reply)
{
    return qFromLittleEndian<quint32>(reply + 4);
}

void dIdevaz2::logBadReply(const char* what, const uchar* reply, int length) const
{
    qDebug().noquote() << "dIdevaz2:" << what << "from" << m_path << "-" << length << "bytes:" << hexDump(reply, length);
}
