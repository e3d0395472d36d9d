/*
 * Implements the static control functions of VirtualMonitor over the single Bus instance that the
 * hidapi entry points also use. Every call holds the bus mutex for its whole body, either directly
 * or through withDevice, which looks the monitor up by id and runs the lambda only when it is
 * found, so a getter given an unknown id returns a default-constructed value. Setters clamp their
 * arguments before storing them on the Device, where the hidapi side reads them. attach hands out
 * increasing ids, and detached devices stay in the map, with their logs, until reset clears it.
 */
#include "virtualmonitor.h"

#include "virtualbus.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

using vmon::Bus;

namespace {

// Runs f on the monitor under the lock; unknown ids are ignored.
template <typename F>
void withDevice(int id, F f)
{
    // f runs with the mutex held, so it must not call any function here that locks again:
    // std::mutex is not recursive.
    Bus& bus = Bus::instance();
    std::lock_guard<std::mutex> lock(bus.mutex);
    if (const auto device = bus.find(id))
        f(*device);
}

} // namespace

int VirtualMonitor::attach(const MonitorImage& image, const QString& path)
{
    Bus& bus = Bus::instance();
    std::lock_guard<std::mutex> lock(bus.mutex);
    auto device = std::make_shared<vmon::Device>();
    // reset() leaves nextId alone, so an id is not handed out twice in one process, even across
    // resets.
    device->id = bus.nextId++;
    // The default path embeds the id, which keeps default paths distinct: id 3 gives
    // "virtual-monitor-3".
    device->path = path.isEmpty() ? QStringLiteral("virtual-monitor-%1").arg(device->id) : path;
    device->image = image;
    // std::map keeps ids in ascending order and ids only grow, which is how monitors() returns
    // attach order.
    bus.devices[device->id] = device;
    return device->id;
}

bool VirtualMonitor::detach(int id)
{
    bool found = false;
    withDevice(id, [&](vmon::Device& d) {
        // Taken before Bus::detach runs, so the result says whether the monitor was attached at
        // the call; an unknown id leaves it false.
        found = d.attached;
        Bus::instance().detach(d);
    });
    return found;
}

void VirtualMonitor::reset()
{
    Bus& bus = Bus::instance();
    std::lock_guard<std::mutex> lock(bus.mutex);
    // Each device is detached before the map is cleared; a hid_device_ still open keeps its own
    // shared_ptr to the Device, so it outlives the map entry and sees the detach.
    for (auto& entry : bus.devices)
        bus.detach(*entry.second);
    bus.devices.clear();
    bus.usbTiming = false;
    bus.readTimeoutCap = 200;
}

QList<int> VirtualMonitor::monitors()
{
    Bus& bus = Bus::instance();
    std::lock_guard<std::mutex> lock(bus.mutex);
    QList<int> ids;
    for (const auto& entry : bus.devices) {
        // Detached devices stay in the map for their logs but are not listed.
        if (entry.second->attached)
            ids.append(entry.first);
    }
    return ids;
}

QString VirtualMonitor::path(int id)
{
    QString result;
    withDevice(id, [&](vmon::Device& d) { result = d.path; });
    return result;
}

void VirtualMonitor::setImage(int id, const MonitorImage& image)
{
    withDevice(id, [&](vmon::Device& d) { d.image = image; });
}

MonitorImage VirtualMonitor::image(int id)
{
    MonitorImage result;
    withDevice(id, [&](vmon::Device& d) { result = d.image; });
    return result;
}

void VirtualMonitor::setFile(int id, const QString& name, const QByteArray& data)
{
    withDevice(id, [&](vmon::Device& d) { d.image.files.insert(name, data); });
}

void VirtualMonitor::removeFile(int id, const QString& name)
{
    withDevice(id, [&](vmon::Device& d) { d.image.files.remove(name); });
}

void VirtualMonitor::refuseFile(int id, const QString& name, bool refuse)
{
    withDevice(id, [&](vmon::Device& d) {
        if (refuse)
            d.refused.insert(name);
        else
            d.refused.remove(name);
    });
}

void VirtualMonitor::refuseOpen(int id, int error)
{
    // A negative errno is stored as 0, the value that lets opens through.
    withDevice(id, [&](vmon::Device& d) { d.openError = std::max(error, 0); });
}

void VirtualMonitor::refuseProbe(int id, int times, quint8 status)
{
    withDevice(id, [&](vmon::Device& d) {
        d.probeRefusals = std::max(times, 0);
        // A zero status becomes 1, so the refusal is always non-zero.
        d.probeStatus = status ? status : 1;
    });
}

void VirtualMonitor::failWriteAt(int id, int k)
{
    // Values below 1 store 0, the value a new monitor starts with; the same clamp is used for the
    // read and unplug counters below.
    withDevice(id, [&](vmon::Device& d) { d.failWriteIn = std::max(k, 0); });
}

void VirtualMonitor::timeOutReadAt(int id, int k)
{
    withDevice(id, [&](vmon::Device& d) { d.timeOutReadIn = std::max(k, 0); });
}

void VirtualMonitor::unplugAfterReads(int id, int k)
{
    withDevice(id, [&](vmon::Device& d) { d.unplugIn = std::max(k, 0); });
}

void VirtualMonitor::setEnumerationCopies(int id, int copies)
{
    // Fewer than one copy is raised to one.
    withDevice(id, [&](vmon::Device& d) { d.enumerationCopies = std::max(copies, 1); });
}

void VirtualMonitor::setReplyHook(int id, ReplyHook hook)
{
    withDevice(id, [&](vmon::Device& d) { d.hook = std::move(hook); });
}

void VirtualMonitor::setUsbTiming(bool on)
{
    Bus& bus = Bus::instance();
    std::lock_guard<std::mutex> lock(bus.mutex);
    bus.usbTiming = on;
}

void VirtualMonitor::setReadTimeoutCap(int ms)
{
    Bus& bus = Bus::instance();
    std::lock_guard<std::mutex> lock(bus.mutex);
    bus.readTimeoutCap = ms;
}

void VirtualMonitor::setLogging(int id, bool on)
{
    withDevice(id, [&](vmon::Device& d) { d.logging = on; });
}

QVector<VirtualMonitor::Frame> VirtualMonitor::frames(int id)
{
    QVector<Frame> result;
    // The copy is taken under the lock, so the caller gets a snapshot that later traffic does not
    // change.
    withDevice(id, [&](vmon::Device& d) { result = d.frames; });
    return result;
}

QVector<QByteArray> VirtualMonitor::writes(int id)
{
    QVector<QByteArray> result;
    withDevice(id, [&](vmon::Device& d) { result = d.writes; });
    return result;
}

void VirtualMonitor::clearLogs(int id)
{
    withDevice(id, [&](vmon::Device& d) {
        d.frames.clear();
        d.writes.clear();
    });
}

int VirtualMonitor::openHandleCount(int id)
{
    int count = 0;
    withDevice(id, [&](vmon::Device& d) { count = int(d.handles.size()); });
    return count;
}

int VirtualMonitor::attachFolders(const QStringList& dirs)
{
    int attached = 0;
    for (const QString& dir : dirs) {
        // Empty entries are skipped without a message.
        if (dir.isEmpty())
            continue;
        MonitorImage image;
        QString error;
        // A folder that fails to load is reported on stderr and not counted.
        if (!MonitorImage::load(dir, &image, &error)) {
            std::fprintf(stderr, "virtual monitor: %s\n", qPrintable(error));
            continue;
        }
        // QFileInfo makes the folder absolute, so a relative folder name gives the same path
        // whatever the working directory later becomes.
        const int id = attach(image, QStringLiteral("virtual:") + QFileInfo(dir).absoluteFilePath());
        std::fprintf(stderr, "virtual monitor %d: %s, model %d, serial %s, %d files\n", id,
                     qPrintable(QDir::toNativeSeparators(dir)), image.model(),
                     qPrintable(image.serialNumber()), int(image.files.size()));
        ++attached;
    }
    return attached;
}
