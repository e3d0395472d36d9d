/*
 * Plays the monitor's side of the protocol for every virtual device in one process-wide Bus. Each
 * 64-byte report from hid_write enters receiveReport(), which gathers reports into a probe frame
 * or a command frame. answer() checks the frame and answerCommand() serves it from the device
 * image, keeping the open file and read position in the Device between frames. broadcast() splits
 * each reply into reports, queues them on every open handle and wakes readers waiting on arrived.
 * Callers hold bus.mutex around receiveReport() and detach(); pace() takes the mutex itself.
 */
#include "virtualbus.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <thread>

namespace vmon {

namespace {

QByteArray statusReply(quint8 status, int length = kReplySize)
{
    // Byte 1 carries the status and every other byte is zero. Byte 0 is left to the caller: the
    // probe sets 'C' and answerCommand() sets the command.
    QByteArray reply(length, '\0');
    reply[1] = char(status);
    return reply;
}

void putValue(QByteArray& reply, quint32 value)
{
    // Writes bytes 4..7 little-endian, so 1000 becomes E8 03 00 00. The reply must be at least 8
    // bytes long.
    qToLittleEndian<quint32>(value, reinterpret_cast<uchar*>(reply.data()) + 4);
}

// The name field: at most 19 characters and a NUL within its 20 bytes.
QString frameName(const unsigned char* frame)
{
    // The name field occupies frame bytes 15..34. If none of its 20 bytes is a NUL, the result is
    // empty, and the open is then refused.
    const char* field = reinterpret_cast<const char*>(frame + 15);
    const void* end = std::memchr(field, '\0', 20);
    if (!end)
        return QString();
    return QString::fromLatin1(field, int(static_cast<const char*>(end) - field));
}

} // namespace

Bus& Bus::instance()
{
    // A function-local static gives one Bus per process, constructed thread-safely on the first
    // call.
    static Bus bus;
    return bus;
}

std::shared_ptr<Device> Bus::find(int id) const
{
    const auto it = devices.find(id);
    return it == devices.end() ? nullptr : it->second;
}

// CRC-8 with polynomial 0x07, starting from 0, shifting MSB first, with no final XOR. For the
// single byte 0x01 it shifts up to 0x80, and the eighth step gives 0x07.
quint8 Bus::crc8(const unsigned char* data, int length)
{
    // Bit by bit on purpose: the host uses a table, and the two must agree.
    quint8 crc = 0;
    for (int i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
    }
    return crc;
}

void Bus::detach(Device& device)
{
    // Reports already queued on handles stay, but reads and writes check attached first.
    // notify_all wakes any hid_read_timeout waiting on this device.
    device.attached = false;
    device.collecting.clear();
    device.mode = Device::Mode::None;
    arrived.notify_all();
}

void Bus::pace(const std::shared_ptr<Device>& device)
{
    std::chrono::steady_clock::time_point until;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!usbTiming)
            return;
        const auto now = std::chrono::steady_clock::now();
        // Each call reserves the next 1 ms slot after busFree. Two calls at the same instant sleep
        // until now+1 ms and now+2 ms. The sleep happens after the lock is released, so other
        // devices are not held up.
        until = std::max(now, device->busFree) + std::chrono::milliseconds(1);
        device->busFree = until;
    }
    std::this_thread::sleep_until(until);
}

void Bus::logFrame(Device& device, const QByteArray& bytes, bool accepted)
{
    if (device.logging)
        device.frames.append(VirtualMonitor::Frame {bytes, accepted});
}

void Bus::receiveReport(Device& device, const unsigned char* payload)
{
    // Only the first report of a frame is inspected: 0xAC starts a command and 'C' starts a probe.
    // Later reports are appended whatever they contain until expected is reached.
    if (device.collecting.isEmpty()) {
        if (payload[0] == 0xAC) {
            device.expected = kFrameSize;
        } else if (payload[0] == 'C') {
            device.expected = kProbeSize;
        } else {
            // Not the start of anything the monitor knows: dropped.
            logFrame(device, QByteArray(reinterpret_cast<const char*>(payload), kReportSize), false);
            return;
        }
    }
    device.collecting.append(reinterpret_cast<const char*>(payload), kReportSize);
    if (device.collecting.size() < device.expected)
        return;
    // The buffer is copied and cleared before answering, so the next report always starts a new
    // frame.
    const QByteArray frame = device.collecting;
    device.collecting.clear();
    bool accepted = false;
    QByteArray reply = answer(device, frame, &accepted);
    logFrame(device, frame, accepted);
    broadcast(device, reply);
}

QByteArray Bus::answer(Device& device, const QByteArray& frame, bool* accepted)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(frame.constData());
    if (frame.size() == kProbeSize)
        *accepted = std::all_of(bytes, bytes + kProbeSize, [](unsigned char b) { return b == 'C'; });
    else
        *accepted = frame.size() == kFrameSize && bytes[0] == 0xAC
            && crc8(bytes, kFrameSize - 1) == bytes[kFrameSize - 1];
    // A rejected frame still gets a reply, with status 0xFF and byte 0 left as zero.
    if (!*accepted)
        return statusReply(0xFF);

    QByteArray hooked;
    // The hook sees only accepted frames, before built-in handling. When it returns true, its
    // reply is used as is and the device state is left untouched; an empty reply sends nothing,
    // because broadcast() skips it.
    if (device.hook && device.hook(frame, hooked))
        return hooked;

    if (frame.size() == kProbeSize) {
        // A probe closes any open file. With probeRefusals at 2, the first two probes get
        // probeStatus and the third gets the information block.
        device.mode = Device::Mode::None;
        if (device.probeRefusals > 0) {
            --device.probeRefusals;
            return statusReply(device.probeStatus);
        }
        QByteArray reply = statusReply(0);
        reply[0] = 'C';
        // The block is copied from offset 4 and capped at kInfoSize bytes.
        const QByteArray info = device.image.info.left(MonitorImage::kInfoSize);
        reply.replace(4, info.size(), info);
        return reply;
    }
    return answerCommand(device, frame);
}

QByteArray Bus::answerCommand(Device& device, const QByteArray& frame)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(frame.constData());
    const quint8 command = bytes[1];
    QByteArray reply;
    switch (command) {
    case 4: // disconnect
    case 13: // file close
    case 32: // bulk close
        device.mode = Device::Mode::None;
        device.openData.clear();
        reply = statusReply(0);
        break;
    case 6: // ping
        reply = statusReply(0);
        break;
    case 27: // file count
        reply = statusReply(0);
        putValue(reply, quint32(device.image.files.size()));
        break;
    case 11: // file open
    case 30: { // bulk open
        // The previous file is closed before any check, so a refused open leaves nothing open. The
        // block count is range-checked only for bulk opens; file mode stores it without using it.
        const QString name = frameName(bytes);
        const quint32 blocks = qFromLittleEndian<quint32>(bytes + 35);
        device.mode = Device::Mode::None;
        device.openData.clear();
        const bool badBlocks = command == 30 && (blocks < 1 || blocks > quint32(kMaxBlocks));
        if (name.isEmpty() || badBlocks || device.refused.contains(name) || !device.image.files.contains(name)) {
            reply = statusReply(1);
            break;
        }
        device.openData = device.image.files.value(name);
        device.position = 0;
        device.blocks = int(blocks);
        device.mode = command == 11 ? Device::Mode::File : Device::Mode::Bulk;
        reply = statusReply(0);
        putValue(reply, quint32(device.openData.size()));
        break;
    }
    case 12: { // file read: the next 635 bytes, from offset 4
        // A read past the end answers status 1 but leaves File mode set.
        const int left = device.openData.size() - device.position;
        if (device.mode != Device::Mode::File || left <= 0) {
            reply = statusReply(1);
            break;
        }
        const int piece = std::min(left, kReplySize - 5);
        reply = statusReply(0);
        reply.replace(4, piece, device.openData.constData() + device.position, piece);
        device.position += piece;
        break;
    }
    case 31: { // bulk read: blocks × 640 bytes, data from offset 5
        if (device.mode != Device::Mode::Bulk) {
            reply = statusReply(1);
            break;
        }
        // With 640-byte blocks, 2 blocks give a 1280-byte reply carrying up to 1275 data bytes.
        const int length = device.blocks * kReplySize;
        const int left = device.openData.size() - device.position;
        if (left <= 0) {
            // At the end of the data the reply keeps the full bulk length, with status 1.
            reply = statusReply(1, length);
            break;
        }
        const int piece = std::min(left, length - 5);
        reply = statusReply(0, length);
        reply.replace(5, piece, device.openData.constData() + device.position, piece);
        device.position += piece;
        break;
    }
    default:
        reply = statusReply(1);
        break;
    }
    reply[0] = char(command);
    return reply;
}

void Bus::broadcast(Device& device, QByteArray reply)
{
    if (reply.isEmpty())
        return;
    // The reply is rounded up to whole reports: 640 bytes stay 640, and 641 become 704.
    const int padded = (reply.size() + kReportSize - 1) / kReportSize * kReportSize;
    reply.append(QByteArray(padded - reply.size(), '\0'));
    // Only handles open at this moment get the reply.
    for (hid_device* handle : device.handles) {
        for (int offset = 0; offset < reply.size(); offset += kReportSize) {
            Report report;
            std::memcpy(report.data(), reply.constData() + offset, kReportSize);
            handle->input.push_back(report);
            // Past kMaxQueuedReports the oldest report is dropped, so a slow reader loses the
            // start of a reply, not its end.
            if (handle->input.size() > kMaxQueuedReports)
                handle->input.pop_front();
        }
    }
    arrived.notify_all();
}

} // namespace vmon
