// A whole download from a hostile monitor: the device object of a Halvien
// monitor runs its download, in its worker thread, against a virtual monitor
// whose information block, files, refusals, scripted replies and transport
// faults come from the input. It must end (every wait is bounded), release
// every handle, and write only the files a download writes, inside the
// temporary data directory. A complete download may be imported and read
// back. See fuzzformats.h for the input.

#include "fuzzenvironment.h"
#include "fuzzformats.h"
#include "fuzzinput.h"
#include "fuzzreadback.h"

#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"
#include "device/deviceimporter.h"
#include "device/didevaz2.h"
#include "device/halviendevice.h"
#include "virtualmonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

// Far beyond what any input needs with replies that never wait: reaching it
// means the download hangs.
constexpr int kDownloadBoundMs = 10000;

QByteArray defaultInfo()
{
    return QByteArray::fromHex("1301020100") + QByteArray("FUZZ01").leftJustified(13, '\0')
        + QByteArray::fromHex("0102 00030100 00010000 0100");
}

// A file the download may leave in its folder.
bool isDownloadFile(const QString& path)
{
    static const QRegularExpression top(
        QStringLiteral("^(dev|usr|xusr|ecg|pld|oxi|tmp|slm)\\.dat$|^\\d{1,3}(dlc|nibp|ped|spc)\\.dat$"));
    static const QRegularExpression wave(
        QStringLiteral("^(ecg|pelindra|dailycheck|spotcheck|sleepmonitor)(/\\d{14}(\\.o|\\.oxi|\\.ecg)?)?$"));
    return top.match(path).hasMatch() || wave.match(path).hasMatch();
}

void storeNights(DbOperator& db, const MonitorImage& image)
{
    if (image.info.size() != DeviceFiles::kDeviceRecordSize)
        return;
    const DeviceRecord record = readRecord<DeviceRecord>(image.info.constData());
    if (!db.insertDevice(record))
        return;
    const QString sn = DeviceFiles::serialNumber(record);
    const QByteArray list = image.files.value(CheckHelper::fileName(FUNC_SLM));
    db.insertSlm(sn, DeviceFiles::namedRecords(DeviceFiles::parseList<SlmRecord>(list), QStringLiteral("fuzz")));
}

// One device object for the whole run, as the manager keeps one per plugged
// monitor: its link is opened and closed for each input, and its worker
// thread, started with the first link, serves every download (a thread per
// input would cost more than the download).
halvienDevice* g_device = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnvironment::setUp();
    DbOperator::instance();
    g_device = new halvienDevice;
    // The worker thread ends before the process does, taking its database
    // connection along, as when the manager drops a monitor.
    std::atexit([] { delete g_device; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment& env = FuzzEnvironment::get();
    env.clearData();
    const QString dataDir = env.dataDir();
    DbOperator& db = *DbOperator::instance();

    FuzzInput in(data, size);
    const quint8 flags = in.u8();
    const int faultAt = in.u16();
    MonitorImage image;
    image.info = in.bytes(DeviceFiles::kDeviceRecordSize);
    image.info += defaultInfo().mid(image.info.size());
    QStringList refused;
    auto replies = std::make_shared<QHash<int, QByteArray>>();
    while (!in.atEnd()) {
        const int kind = in.u8();
        const int arg = in.u8();
        const QByteArray body = in.bytes(in.u16());
        if (kind % 8 == FuzzFormats::MonitorRefuse) {
            refused << FuzzFormats::monitorNames().at(arg % FuzzFormats::monitorNames().size());
        } else if (kind % 8 == FuzzFormats::MonitorReply) {
            const int frame = body.size() >= 2 ? quint8(body.at(0)) | (quint8(body.at(1)) << 8) : 0;
            replies->insert(frame, body.mid(2));
        } else {
            const FuzzFormats::FolderFile file = FuzzFormats::monitorFile(kind, arg, body);
            if (!file.path.isEmpty())
                image.files.insert(file.path, file.bytes);
        }
    }
    if (flags & 1)
        storeNights(db, image);

    VirtualMonitor::reset();
    VirtualMonitor::setReadTimeoutCap(0);
    const int monitor = VirtualMonitor::attach(image);
    VirtualMonitor::setLogging(monitor, false);
    for (const QString& name : qAsConst(refused))
        VirtualMonitor::refuseFile(monitor, name);
    const int k = qMax(1, faultAt);
    switch ((flags >> 2) & 3) {
    case 1: VirtualMonitor::failWriteAt(monitor, k); break;
    case 2: VirtualMonitor::timeOutReadAt(monitor, k); break;
    case 3: VirtualMonitor::unplugAfterReads(monitor, k); break;
    default: break;
    }
    if (!replies->isEmpty()) {
        auto frames = std::make_shared<int>(0);
        VirtualMonitor::setReplyHook(monitor, [replies, frames](const QByteArray&, QByteArray& reply) {
            const auto it = replies->constFind((*frames)++);
            if (it == replies->constEnd())
                return false;
            reply = it.value();
            return true;
        });
    }

    halvienDevice* device = g_device;
    device->clearAbort();
    if (device->openLink() == 1) {
        bool ended = false;
        bool complete = false;
        QString path;
        QEventLoop loop;
        QObject::connect(device, &halvienDevice::downloadEnd, &loop, [&](bool isComplete, QString folder) {
            ended = true;
            complete = isComplete;
            path = folder;
            loop.quit();
        }, Qt::QueuedConnection);
        // A timer of this scope, not QTimer::singleShot: that one is deleted
        // later, in the next input, which libFuzzer's leak check would take
        // for a leak of every input.
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(kDownloadBoundMs);
        device->requestDownload(dataDir);
        loop.exec();
        if (!ended)
            __builtin_trap(); // the download hangs

        const QString sn = device->sn();
        if (complete && path != DeviceFiles::downloadFolder(dataDir, sn))
            __builtin_trap();
        if (!path.isEmpty()) {
            if (!path.startsWith(dataDir + QStringLiteral("/temp_")))
                __builtin_trap();
            const QStringList files = FuzzEnvironment::entriesUnder(path);
            for (const QString& file : files) {
                if (!isDownloadFile(file))
                    __builtin_trap(); // a file no download writes
            }
            if (complete) {
                // dev.dat holds what the monitor said of itself: the image's
                // block, unless a scripted reply answered the probe instead.
                const QByteArray reported = replies->isEmpty() ? image.info : device->deviceInfo();
                QFile devDat(path + QStringLiteral("dev.dat"));
                if (!devDat.open(QIODevice::ReadOnly) || devDat.readAll() != DeviceFiles::devDatBytes(reported))
                    __builtin_trap();
            }
        }
        env.checkConfined();
        if (complete && (flags & 2)) {
            DeviceImporter(db, dataDir).import(path);
            env.checkConfined();
            fuzzReadBack(db, dataDir);
        }
        device->closeLink();
    }
    if (!dIdevaz2::heldPaths().isEmpty() || VirtualMonitor::openHandleCount(monitor) != 0)
        __builtin_trap(); // a handle outlived its device
    VirtualMonitor::reset();
    env.checkConfined();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
