#pragma once

// The state behind the virtual monitors, shared by the control interface and
// the hidapi entry points. Not for users of the library.

#include "virtualmonitor.h"

#include <hidapi.h>

#include <QSet>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace vmon {

constexpr int kReportSize = 64;
constexpr int kFrameSize = 1152;
constexpr int kProbeSize = 640;
constexpr int kReplySize = 640;
constexpr int kMaxBlocks = 64;
// hidraw drops the oldest input reports of a reader that does not read;
// a handle that is only held open must not grow without end either.
constexpr size_t kMaxQueuedReports = 4096;

using Report = std::array<unsigned char, kReportSize>;

struct Device {
    int id = 0;
    QString path;
    MonitorImage image;
    QSet<QString> refused;
    bool attached = true;
    int enumerationCopies = 1;

    // errno with which hid_open_path fails, as open(2) of the hidraw node
    // does; 0 lets the open through.
    int openError = 0;
    int probeRefusals = 0;
    quint8 probeStatus = 1;
    int failWriteIn = 0;
    int timeOutReadIn = 0;
    int unplugIn = 0;

    // Frame being collected from output reports.
    QByteArray collecting;
    int expected = 0;

    // The file opened last: every read request returns its next piece.
    enum class Mode { None, File, Bulk } mode = Mode::None;
    QByteArray openData;
    int position = 0;
    int blocks = 1;

    bool logging = true;
    QVector<VirtualMonitor::Frame> frames;
    QVector<QByteArray> writes;
    VirtualMonitor::ReplyHook hook;

    std::chrono::steady_clock::time_point busFree {};
    // How late the last paced call woke up after its report's bus time.
    std::chrono::steady_clock::duration lastOvershoot {};
    std::set<hid_device*> handles;
};

class Bus
{
public:
    static Bus& instance();

    std::mutex mutex;
    std::condition_variable arrived;
    std::map<int, std::shared_ptr<Device>> devices;
    int nextId = 1;
    bool usbTiming = false;
    int readTimeoutCap = 200;

    // The callers hold the mutex for these.
    std::shared_ptr<Device> find(int id) const;
    void receiveReport(Device& device, const unsigned char* payload);
    void detach(Device& device);

    // Takes the monitor's bus for one report when the timing model is on.
    // Called without the mutex held.
    void pace(const std::shared_ptr<Device>& device);

    static quint8 crc8(const unsigned char* data, int length);

private:
    void logFrame(Device& device, const QByteArray& bytes, bool accepted);
    QByteArray answer(Device& device, const QByteArray& frame, bool* accepted);
    QByteArray answerCommand(Device& device, const QByteArray& frame);
    void broadcast(Device& device, QByteArray reply);
};

} // namespace vmon

struct hid_device_ {
    std::shared_ptr<vmon::Device> device;
    std::deque<vmon::Report> input;
    std::wstring error;
};
