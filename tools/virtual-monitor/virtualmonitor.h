#pragma once

#include "monitorimage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// Control of the virtual monitors: software monitors that answer at the
// hidapi C API (hid_enumerate, hid_open_path, hid_write, hid_read_timeout,
// ...) the way a monitor answers on the wire. A program linked with this
// library instead of hidapi talks to them; a test drives them from here.
//
// A monitor collects the 64-byte output reports into frames (a 640-byte
// probe of "C"s, or a 1152-byte command frame with header 0xAC and a CRC-8
// at the end), refuses a bad frame with status 0xFF, and answers the probe,
// ping, disconnect, file count, file open/read/close and bulk
// open/read/close from its image. Replies go, as 64-byte input reports, to
// every handle open on it, like hidraw, which also lets one device be
// opened twice.
//
// All functions are thread-safe. Monitors are named by the id attach()
// returns; a detached monitor keeps its logs until reset().
class VirtualMonitor
{
public:
    struct Frame {
        QByteArray bytes;      // the reassembled frame (or a stray report)
        bool accepted = false; // false: bad header, length or CRC
    };

    // Replaces the monitor's answer to an accepted frame: return true and
    // fill reply (any length; padded with zeros to whole reports), or false
    // to let the monitor answer itself. Runs under the monitors' lock: it
    // must not call back into this class.
    using ReplyHook = std::function<bool(const QByteArray& frame, QByteArray& reply)>;

    static constexpr quint16 kVendorId = 0xC25A;
    static constexpr quint16 kProductId = 0x330E;

    // Plugs a monitor in. Its path defaults to "virtual-monitor-<id>".
    static int attach(const MonitorImage& image, const QString& path = QString());
    // Pulls the cable: the monitor leaves the enumeration, and every handle
    // open on it fails from now on (hid_write and hid_read_timeout give -1).
    static bool detach(int id);
    // Detaches every monitor, forgets them and their logs, and restores the
    // defaults (no USB timing, read time-outs capped at 200 ms).
    static void reset();
    // Attached monitors, in attach order.
    static QList<int> monitors();
    static QString path(int id);

    static void setImage(int id, const MonitorImage& image);
    static MonitorImage image(int id);
    static void setFile(int id, const QString& name, const QByteArray& data);
    static void removeFile(int id, const QString& name);
    // A refused file is answered with status 1 on open, as a missing one.
    static void refuseFile(int id, const QString& name, bool refuse = true);
    // Every open of the monitor fails as hidapi's hidraw backend fails when
    // open(2) of the device node fails with this errno (EACCES: the user
    // has no right to it; EBUSY): hid_open_path and hid_open return NULL,
    // errno holds the error, and hid_error(NULL) says "Failed to open a
    // device with path '<path>': " and strerror() of it. The monitor stays
    // in the enumeration, which reads sysfs and needs no right to the node.
    // 0 lets opens through again.
    static void refuseOpen(int id, int error);
    // The next `times` probes are answered with this non-zero status.
    static void refuseProbe(int id, int times, quint8 status = 1);
    // Faults, counted in reports from the moment they are set (k >= 1): the
    // k-th hid_write fails with -1; the k-th report due to a reader comes
    // late (that hid_read_timeout returns 0 at once, the report stays
    // queued); after the k-th report delivered, the monitor is detached (a
    // cable pulled mid-transfer).
    static void failWriteAt(int id, int k);
    static void timeOutReadAt(int id, int k);
    static void unplugAfterReads(int id, int k);
    // How many times hid_enumerate lists the monitor (as a device with
    // several interfaces or usages is listed).
    static void setEnumerationCopies(int id, int copies);
    static void setReplyHook(int id, ReplyHook hook);

    // The USB timing model: every 64-byte report, either way, takes 1 ms of
    // the monitor's bus, as on a full-speed interrupt endpoint.
    static void setUsbTiming(bool on);
    // How long a read really waits when no report is queued; -1 waits as
    // long as the caller asks. Replies are made while the frame is written,
    // so only a host that reads without asking ever waits.
    static void setReadTimeoutCap(int ms);

    // Every frame received (and stray report), in order.
    static void setLogging(int id, bool on);
    static QVector<Frame> frames(int id);
    // Every hid_write buffer accepted or refused, as the host passed it.
    static QVector<QByteArray> writes(int id);
    static void clearLogs(int id);
    static int openHandleCount(int id);

    // Attaches the image folders; the path of each is "virtual:" followed by
    // the folder. Returns how many were attached; errors go to stderr.
    static int attachFolders(const QStringList& dirs);
};
