// The transport's handling of replies. A virtual monitor answers every frame
// from the input: one byte n, then n × 64 bytes of reply (zeros when the
// input runs out); n = 255 lets the monitor answer itself, and an empty
// input gives no answer at all (the read times out at once). The transport
// opens the link and runs every command against those answers.

#include "fuzzsupport.h"

#include "device/didevaz2.h"
#include "virtualmonitor.h"

#include <QTemporaryDir>

#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> workDir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuietLog();
    workDir = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VirtualMonitor::reset();
    VirtualMonitor::setReadTimeoutCap(0);
    MonitorImage image;
    image.info = QByteArray::fromHex("1301020100") + QByteArray("FUZZ01").leftJustified(13, '\0')
        + QByteArray::fromHex("0102 07030100 00010000 0100");
    image.files.insert(QStringLiteral("usr.dat"), QByteArray(700, 'u'));
    image.files.insert(QStringLiteral("sleepOXI"), QByteArray(7000, 'o'));
    const int monitor = VirtualMonitor::attach(image);
    VirtualMonitor::setLogging(monitor, false);

    size_t position = 0;
    VirtualMonitor::setReplyHook(monitor, [&](const QByteArray&, QByteArray& reply) {
        if (position >= size) {
            reply.clear();
            return true;
        }
        const int reports = data[position++];
        if (reports == 255)
            return false;
        reply = QByteArray(reports * 64, '\0');
        const size_t take = std::min(size - position, size_t(reply.size()));
        memcpy(reply.data(), data + position, take);
        position += take;
        return true;
    });

    dIdevaz2 link;
    if (link.openDevice() == 0) {
        const QByteArray info = link.deviceInfo();
        if (info.size() != dIdevaz2::kInfoSize)
            __builtin_trap();
        link.getFileCount();
        link.readFile(QStringLiteral("usr.dat"), workDir->filePath(QStringLiteral("usr.dat")));
        link.readFileBulk(QStringLiteral("sleepOXI"), workDir->filePath(QStringLiteral("n.oxi")), 10);
        link.ping();
        link.closeDevice();
    }
    if (!dIdevaz2::heldPaths().isEmpty())
        __builtin_trap(); // every handle released
    VirtualMonitor::reset();
    return 0;
}
