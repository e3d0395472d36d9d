#pragma once

#include <QAtomicInt>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

struct hid_device_;

// The USB HID link to one monitor and its file-transfer commands.
//
// Every exchange is a fixed-size command frame (1152 bytes, CRC-8 at the end)
// followed by a fixed-size reply (640 bytes, bulk replies a multiple of it),
// each cut into 64-byte HID reports. A file is streamed in order: every read
// request returns the next piece of the file opened last, and the pieces go
// to the local file as they arrive, so a file is never held whole in memory.
//
// The object is not thread-safe: one thread at a time drives it. The table
// of held device paths is process-wide, so two transports never reach the
// same monitor (the hidraw backend would let them, and a probe sent into a
// running download corrupts it).
class dIdevaz2 : public QObject
{
    Q_OBJECT

public:
    enum Command : quint8 {
        CMD_DISCONNECT = 4,
        CMD_PING = 6,
        CMD_FILE_OPEN = 11,
        CMD_FILE_READ = 12,
        CMD_FILE_CLOSE = 13,
        CMD_FILE_COUNT = 27,
        CMD_BULK_OPEN = 30,
        CMD_BULK_READ = 31,
        CMD_BULK_CLOSE = 32,
    };

    // Result codes. Success values are the operation's own (0, a length, a
    // count).
    enum Result {
        ErrNotOpen = -2,          // link not open, bad length or argument, open/probe failed
        ErrPing = -16,            // ping failed
        ErrWrite = -17,           // hid_write failed
        ErrRead = -18,            // hid_read failed or timed out, or the reply is unusable
        ErrLocalFile = -19,       // the local file could not be created or written
        ErrAborted = -20,         // abort() was called: the transfer was abandoned
        ErrNoSpace = -21,         // the file does not fit into the free space where it goes
        CloseNotOpen = 16,        // closeDevice on a closed link
    };

    // Why the last open failed, as far as the system tells.
    enum class OpenFailure {
        None,     // the last open succeeded, or none was tried
        NoAccess, // the device node may not be opened by this user
        InUse,    // the system keeps it for another program
        NoAnswer, // opened, but the monitor did not answer the probe
        Other,    // gone between enumeration and open, or an error of its own
    };

    static constexpr quint16 kVendorId = 0xC25A;
    static constexpr quint16 kProductId = 0x330E;
    static constexpr int kReportSize = 64;
    static constexpr int kFrameSize = 1152;
    static constexpr int kReplySize = 640;
    static constexpr int kProbeSize = 640;
    static constexpr int kInfoSize = 30;
    static constexpr int kNameOffset = 15;
    static constexpr int kMaxNameLength = 19;
    static constexpr int kBlocksOffset = 35;
    static constexpr int kProbeTimeoutMs = 800;
    static constexpr int kCommandTimeoutMs = 8000;
    // A monitor that keeps answering the probe with a non-zero status is
    // asked again this many times before the open gives up.
    static constexpr int kProbeRetries = 3;
    // No monitor holds files or counts anywhere near these; a reply beyond
    // them is corrupt.
    static constexpr quint32 kMaxFileSize = 512u * 1024u * 1024u;
    static constexpr quint32 kMaxFileCount = 1000000u;
    static constexpr int kMaxBulkBlocks = 64;

    explicit dIdevaz2(QObject* parent = nullptr);
    ~dIdevaz2() override; // releases the handle without talking to the monitor

    // Paths of the attached monitors (vendor 0xC25A, product 0x330E) in
    // enumeration order, each once.
    static QStringList enumeratePaths();
    // Paths this process holds open at the moment.
    static QStringList heldPaths();

    // Opens the first attached monitor that this process does not hold yet
    // and probes it; 0 on success, ErrNotOpen when no such monitor answers
    // or this transport is open already.
    int openDevice();
    // Opens and probes the monitor at this path; ErrNotOpen when it is held
    // already (nothing is sent to it then) or does not answer.
    int openDevicePath(const QString& path);
    // Why the last openDevice or openDevicePath failed.
    OpenFailure openFailure() const { return m_openFailure; }
    // What a failed hid_open_path means: errno as it returned, and
    // hid_error(NULL). The text is looked at when errno has been lost: the
    // hidraw backend puts strerror() of the open's errno into it.
    static OpenFailure openFailureFrom(int error, const QString& hidError);

    // Sends the disconnect command and releases the handle. The receive
    // result (640) or the send error; CloseNotOpen when closed already.
    int closeDevice();
    // 0 when the monitor answers, ErrPing otherwise.
    int ping();
    // The number of files on the monitor (> 0), 0 or a negative value when
    // it has none, refuses, or the reply cannot be had.
    int getFileCount();
    // Copies one device file into localPath. 640 when done, 0 when the
    // monitor has no such file (nothing is written), a negative code when the
    // transfer or the local file failed (the local file keeps what arrived).
    int readFile(const QString& deviceName, const QString& localPath);
    // As readFile, with the bulk commands: blocksPerReply × 640-byte replies.
    int readFileBulk(const QString& deviceName, const QString& localPath, int blocksPerReply);

    // Abandons whatever runs on this link: every receive fails with
    // ErrAborted from its next 64-byte report on, every send from its next
    // frame (a frame begun goes out whole, or the monitor would lose its
    // framing), until clearAbort(). The one thread-safe call, meant for
    // another thread that must end a download quickly (the program is
    // closing). A report already waited for is not cut short; a live monitor
    // delivers it within a millisecond.
    void abort() { m_abort.storeRelease(1); }
    void clearAbort() { m_abort.storeRelease(0); }
    bool isAborted() const { return m_abort.loadAcquire() != 0; }

    bool isOpen() const { return m_handle != nullptr; }
    // The 30-byte information block of the last successful probe; empty
    // before the first one.
    QByteArray deviceInfo() const;
    QString devicePath() const { return m_path; }

    // The primitives. Lengths must be multiples of 64; each 64-byte slice is
    // one HID report. Results: the length, or ErrNotOpen/ErrWrite/ErrRead.
    int sendBuffer(const uchar* buffer, int length, int timeoutMs);
    int receiveBuffer(uchar* buffer, int length, int timeoutMs);

    // CRC-8, polynomial 0x07, initial value 0, no reflection, no final XOR.
    static quint8 crc8(const uchar* data, int length);

    // The free bytes of the file system that holds folder, or -1 when that
    // cannot be told. Tests put a full disk in its place; nullptr restores
    // the real one.
    using FreeSpaceFunction = qint64 (*)(const QString& folder);
    static void setFreeSpaceFunction(FreeSpaceFunction function);
    static qint64 freeSpace(const QString& folder);

signals:
    // state 0: a file starts (index 0, total = its size, 0 when refused or
    // not creatable); state 1: after every piece written (bytes so far,
    // size); state 2: the transfer has ended (0, 0).
    void downloadProgress(int state, int index, int total);

private:
    int openClaimed(const QString& path);
    int probe();
    void releaseHandle();
    void buildFrame(quint8 command, const QByteArray& name = QByteArray(), quint32 blocks = 0);
    void setCommand(quint8 command);
    void discardStaleInput();
    // Sends the frame and receives replyLength bytes into reply.
    int exchange(uchar* reply, int replyLength, int timeoutMs);
    // One file copy: open, reads until the announced size has arrived,
    // close. The plain and the bulk commands differ only in these.
    struct Transfer {
        Command open;
        Command read;
        Command close;
        int dataOffset; // of the file data in a read reply
        bool bulk;      // blocks per reply in the open frame; the close decides the result
    };
    int copyFile(const Transfer& transfer, const QString& deviceName, const QString& localPath, int blocks);
    static QByteArray encodeName(const QString& deviceName);
    static quint32 replyValue(const uchar* reply);
    void logBadReply(const char* what, const uchar* reply, int length) const;

    hid_device_* m_handle = nullptr;
    QString m_path;
    uchar m_info[kInfoSize] = {};
    bool m_hasInfo = false;
    OpenFailure m_openFailure = OpenFailure::None;
    uchar m_frame[kFrameSize] = {};
    uchar m_reply[kReplySize] = {};
    QAtomicInt m_abort {0};
};
