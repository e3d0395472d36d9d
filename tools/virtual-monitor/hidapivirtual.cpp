// The hidapi C API, answered by the virtual monitors.

#include "virtualbus.h"

#include <QString>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

using vmon::Bus;

namespace {

// hid_error(NULL): the last failure of enumerate or open in this thread.
thread_local std::wstring lastError;

#ifdef HALVIEN_VIRTUAL_MONITOR_PRELOAD
// Preloaded into the real program: the monitors come from the folders that
// HALVIEN_VIRTUAL_MONITORS names, separated by ':'.
void loadEnvironment()
{
    // call_once lets the first of hid_init, hid_enumerate, hid_open and hid_open_path read the
    // environment, even when threads race; every later call returns at once.
    static std::once_flag once;
    std::call_once(once, [] {
        // Empty parts are skipped, so "a::b" or a trailing ':' yields no empty folder.
        const QString folders = qEnvironmentVariable("HALVIEN_VIRTUAL_MONITORS");
        VirtualMonitor::attachFolders(folders.split(QLatin1Char(':'), Qt::SkipEmptyParts));
        VirtualMonitor::setReadTimeoutCap(-1);
        // Any nonzero integer turns timing on. An unset or non-numeric value reads as 0, which
        // turns it off.
        VirtualMonitor::setUsbTiming(qEnvironmentVariableIntValue("HALVIEN_VIRTUAL_USB_TIMING") != 0);
    });
}
#else
// Without the preload build the environment is never read.
void loadEnvironment() {}
#endif

wchar_t* copyWide(const QString& text)
{
    const std::wstring wide = text.toStdWString();
    // calloc zeroes the buffer, so the terminator is already in place and wmemcpy copies only the
    // characters. The caller frees the result with free(), as hid_free_enumeration does. The
    // result is null if allocation fails.
    auto* copy = static_cast<wchar_t*>(std::calloc(wide.size() + 1, sizeof(wchar_t)));
    if (copy)
        std::wmemcpy(copy, wide.c_str(), wide.size());
    return copy;
}

bool idsMatch(unsigned short vendorId, unsigned short productId)
{
    // Zero acts as a wildcard, so (0, 0) and (kVendorId, 0) match. The check ignores the device,
    // so every virtual monitor matches or none does.
    return (vendorId == 0 || vendorId == VirtualMonitor::kVendorId)
        && (productId == 0 || productId == VirtualMonitor::kProductId);
}

// What the hidraw backend leaves behind when open(2) of the node fails:
// its text in hid_error(NULL), and errno as open(2) set it (the backend
// frees and formats after the call, neither of which changes errno).
hid_device* failOpen(const QString& path, int error)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    lastError = QStringLiteral("Failed to open a device with path '%1': %2").arg(path, reason).toStdWString();
    // errno is set last, after the QString work that could change it.
    errno = error;
    return nullptr;
}

hid_device* openOn(const std::shared_ptr<vmon::Device>& device)
{
    // The caller holds bus.mutex. A nonzero openError makes every open of that device fail with
    // that errno.
    if (device->openError != 0)
        return failOpen(device->path, device->openError);
    auto* handle = new hid_device_;
    handle->device = device;
    // Registering the handle makes broadcast() queue replies on it. hid_close removes it again.
    device->handles.insert(handle);
    return handle;
}

} // namespace

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    loadEnvironment();
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    return 0;
}

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    // Entries are appended through tail, keeping bus.devices order. A device with
    // enumerationCopies 2 gives two entries with the same path and serial and interface numbers 0
    // and 1; zero copies hide the device.
    loadEnvironment();
    Bus& bus = Bus::instance();
    std::lock_guard<std::mutex> lock(bus.mutex);
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    for (const auto& entry : bus.devices) {
        const vmon::Device& device = *entry.second;
        if (!device.attached || !idsMatch(vendor_id, product_id))
            continue;
        for (int copy = 0; copy < device.enumerationCopies; ++copy) {
            auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
            // A failed allocation stops this device's copies only; the list built so far is kept
            // and later devices are still listed.
            if (!info)
                break;
            info->path = strdup(device.path.toLocal8Bit().constData());
            info->vendor_id = VirtualMonitor::kVendorId;
            info->product_id = VirtualMonitor::kProductId;
            info->serial_number = copyWide(device.image.serialNumber());
            info->release_number = 0x0100;
            info->manufacturer_string = copyWide(QStringLiteral("Halvien"));
            info->product_string = copyWide(QStringLiteral("Halvien Orb"));
            info->usage_page = 0xFF00;
            info->usage = 0x0001;
            info->interface_number = copy;
            info->bus_type = HID_API_BUS_USB;
            *tail = info;
            tail = &info->next;
        }
    }
    if (!head)
        lastError = L"No HID devices found";
    return head;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs)
{
    // A null list is a no-op. Every string was allocated with calloc or strdup, so free() releases
    // it.
    while (devs) {
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                  const wchar_t* serial_number)
{
    loadEnvironment();
    Bus& bus = Bus::instance();
    std::lock_guard<std::mutex> lock(bus.mutex);
    // Opens the first attached device, in bus.devices order, whose serial matches; a null serial
    // accepts any device.
    if (idsMatch(vendor_id, product_id)) {
        for (const auto& entry : bus.devices) {
            const auto& device = entry.second;
            if (!device->attached)
                continue;
            if (serial_number && device->image.serialNumber() != QString::fromWCharArray(serial_number))
                continue;
            return openOn(device);
        }
    }
    lastError = L"Device not found";
    return nullptr;
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path)
{
    loadEnvironment();
    Bus& bus = Bus::instance();
    std::lock_guard<std::mutex> lock(bus.mutex);
    if (!path) {
        lastError = L"Device not found";
        return nullptr;
    }
    // The path must match exactly after local 8-bit decoding. A detached device cannot be opened
    // even by its path.
    const QString wanted = QString::fromLocal8Bit(path);
    for (const auto& entry : bus.devices) {
        if (entry.second->attached && entry.second->path == wanted)
            return openOn(entry.second);
    }
    // No match reports ENOENT, as open(2) of a missing node would.
    return failOpen(wanted, ENOENT);
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
    if (!dev)
        return -1;
    Bus& bus = Bus::instance();
    std::shared_ptr<vmon::Device> device;
    {
        std::lock_guard<std::mutex> lock(bus.mutex);
        device = dev->device;
        // Logging comes before every check, so rejected writes and writes to a detached device are
        // recorded too.
        if (data && device->logging)
            device->writes.append(QByteArray(reinterpret_cast<const char*>(data), int(length)));
        if (!device->attached) {
            dev->error = L"No such device";
            return -1;
        }
        // With failWriteIn at 3, the third write fails with an I/O error and is not delivered. The
        // counter then sits at 0, so no further writes fail.
        if (device->failWriteIn > 0 && --device->failWriteIn == 0) {
            dev->error = L"Input/output error";
            return -1;
        }
        // One unnumbered 64-byte output report: report id 0 and 64 bytes.
        if (!data || length != vmon::kReportSize + 1 || data[0] != 0) {
            dev->error = L"Invalid argument";
            return -1;
        }
        // The length must be kReportSize + 1 (65 for a 64-byte report) with report id 0; only the
        // 64 payload bytes go on.
        bus.receiveReport(*device, data + 1);
    }
    // Pacing runs after the lock is released. The return value counts the report id byte.
    bus.pace(device);
    return int(length);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds)
{
    if (!dev || !data)
        return -1;
    Bus& bus = Bus::instance();
    std::shared_ptr<vmon::Device> device;
    int copied = 0;
    {
        std::unique_lock<std::mutex> lock(bus.mutex);
        device = dev->device;
        if (!device->attached) {
            dev->error = L"No such device";
            return -1;
        }
        // A cap of 50 turns ms -1 and ms 200 into a 50 ms wait. With a negative cap, ms -1 waits
        // without limit and ms 200 waits 200.
        int wait = milliseconds < 0 ? bus.readTimeoutCap : milliseconds;
        if (bus.readTimeoutCap >= 0 && wait > bus.readTimeoutCap)
            wait = bus.readTimeoutCap;
        // The wait ends when a report arrives or when detach() notifies arrived.
        const auto ready = [&] { return !dev->input.empty() || !device->attached; };
        if (wait < 0)
            bus.arrived.wait(lock, ready);
        else
            bus.arrived.wait_for(lock, std::chrono::milliseconds(wait), ready);
        // A device that detaches during the wait reports an error, even if reports are queued.
        if (!device->attached) {
            dev->error = L"No such device";
            return -1;
        }
        if (dev->input.empty())
            return 0;
        // The report is late: this read times out, the report stays queued.
        if (device->timeOutReadIn > 0 && --device->timeOutReadIn == 0)
            return 0;
        const vmon::Report report = dev->input.front();
        dev->input.pop_front();
        // At most length bytes are copied; the rest of that report is discarded.
        copied = int(std::min<size_t>(length, report.size()));
        std::memcpy(data, report.data(), size_t(copied));
        // The read that brings unplugIn to zero still returns its report; only then is the device
        // detached and any waiting readers woken.
        if (device->unplugIn > 0 && --device->unplugIn == 0)
            bus.detach(*device);
    }
    bus.pace(device);
    return copied;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev)
{
    if (!dev)
        return;
    Bus& bus = Bus::instance();
    {
        std::lock_guard<std::mutex> lock(bus.mutex);
        // Erasing under the lock keeps broadcast() from pushing onto a handle that is about to be
        // deleted.
        dev->device->handles.erase(dev);
    }
    delete dev;
}

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev)
{
    // Each handle keeps its own error text; hid_error(NULL) gives this thread's last enumerate or
    // open failure.
    if (dev)
        return dev->error.c_str();
    return lastError.c_str();
}

} // extern "C"
