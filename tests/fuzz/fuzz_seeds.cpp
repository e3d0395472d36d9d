// Writes the seeds of the database and device fuzz targets into
// <dir>/<target>/, synthetic throughout: small monitor images from the
// sample monitor builder, downloaded once through the virtual monitor for
// the folder the import sees, and database rows in and out of range.
//
//   fuzz_seeds tests/fuzz/seeds

#include "fuzzformats.h"

#include "app/base/appconfig.h"
#include "model/records.h"
#include "device/devicefiles.h"
#include "device/halviendevice.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cstdio>

using namespace FuzzFormats;

namespace {

// Seed root from the command line; writeSeed puts each target's seeds in a subfolder named after
// the target.
QString g_out;

// A failed write is only reported, and the summary line is printed anyway, so the listing alone
// does not prove that the file exists.
void writeSeed(const QString& target, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(g_out + QLatin1Char('/') + target);
    QFile file(g_out + QLatin1Char('/') + target + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    std::printf("%-16s %-24s %6d bytes\n", qPrintable(target), qPrintable(name), int(bytes.size()));
}

const QDateTime kT0(QDate(2016, 3, 1), QTime(8, 5, 9));

// Every model gets two ECG records. Model 50 stops there. Model 51 adds oximetry, two users and
// their daily checks. Any other model adds oximetry, temperature, a sleep night, and an extended
// user with NIBP, pedometer and two spot checks; model 7 also adds a Pelindra ECG, a plain user
// and a daily check.
MonitorImage smallImage(int model, const QByteArray& serial)
{
    SampleMonitorBuilder b(5);
    b.setDevice(model, serial);
    b.addEcg(kT0, 2, 70);
    b.addEcg(kT0.addSecs(3600), 1, 95);
    switch (model) {
    case 50:
        break;
    case 51:
        b.addOxi(kT0.addDays(1), 97, 60, 30);
        b.addUser(1, QStringLiteral("Taro"), 0, QDate(1961, 4, 12), 68, 171);
        b.addUser(2, QStringLiteral("Hana"), 1, QDate(1975, 11, 3), 52, 158);
        b.addDailyCheck(1, kT0.addDays(2), 2, 64, 97);
        b.addDailyCheck(2, kT0.addDays(3), 1, 71, 95);
        break;
    default:
        b.addOxi(kT0.addDays(1), 97, 60, 30);
        b.addTemperature(kT0.addDays(1).addSecs(60), 0, 366);
        b.addSleepNight(kT0.addDays(4), 0.002);
        b.addXUser(4, QStringLiteral("P-4"), QStringLiteral("Kim"), 2, QDate(1958, 2, 14), 176, 81);
        b.addNibp(4, kT0.addDays(5), 128, 82, 70, true);
        b.addPedometer(4, kT0.addDays(5).addSecs(60), 5000, 50);
        b.addSpotCheck(4, kT0.addDays(6), 2, 70, 97, 366, true);
        b.addSpotCheck(4, kT0.addDays(6).addSecs(60), 2, 70, 97, 366, false);
        if (model == 7) {
            b.addEcg(kT0.addDays(7), 1, 80, FUNC_PELINDRA);
            b.addUser(1, QStringLiteral("Sora"), 1, QDate(1990, 6, 21), 55, 162);
            b.addDailyCheck(1, kT0.addDays(8), 1, 64, 97);
        }
        break;
    }
    return b.image();
}

// The folder a download of the image leaves, file by file.
QMap<QString, QByteArray> downloadedFolder(const MonitorImage& image)
{
    // The download goes into a throwaway data directory, and the configured data directory points
    // there before the monitor attaches.
    QTemporaryDir dir;
    AppConfig::instance()->setDataDir(dir.path());
    VirtualMonitor::reset();
    VirtualMonitor::setReadTimeoutCap(0);
    VirtualMonitor::attach(image);
    QMap<QString, QByteArray> files;
    auto* device = new halvienDevice;
    // A download is attempted only when the link opens with result 1; otherwise the map comes back
    // empty.
    if (device->openLink() == 1) {
        QString path;
        QEventLoop loop;
        // The connection is queued, so the slot runs inside loop.exec; the folder is kept only
        // when the download reports itself complete.
        QObject::connect(device, &halvienDevice::downloadEnd, &loop, [&](bool complete, QString folder) {
            path = complete ? folder : QString();
            loop.quit();
        }, Qt::QueuedConnection);
        // After 30 seconds the loop quits regardless, leaving path empty if downloadEnd never
        // arrived.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        device->requestDownload(dir.path());
        loop.exec();
        QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
        // An empty path, from a timeout or an incomplete download, yields no files; the keys are
        // paths relative to the download folder, so a file in a subfolder keeps its folder prefix.
        while (!path.isEmpty() && it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                files.insert(QDir(path).relativeFilePath(file.fileName()), file.readAll());
        }
        device->closeLink();
    }
    delete device;
    VirtualMonitor::reset();
    return files;
}

// Builds a fuzz_import input: the flags byte, then one folder entry per file. There, the low two
// bits pick the model from kModels, bit 2 names the folder for another serial, bit 3 stores a wave
// file beforehand and bit 4 imports twice.
QByteArray importSeed(quint8 flags, const QMap<QString, QByteArray>& folder)
{
    QByteArray seed(1, char(flags));
    for (auto it = folder.cbegin(); it != folder.cend(); ++it) {
        const QByteArray entry = folderEntry(it.key(), it.value());
        // A file that folderEntry cannot encode is reported and contributes nothing, so the seed
        // lacks that file.
        if (entry.isEmpty())
            std::fprintf(stderr, "no entry for %s\n", qPrintable(it.key()));
        seed += entry;
    }
    return seed;
}

// A fuzz_download input: a flags byte, then faultAt as little-endian 16 bits, then the information
// block padded with zeros or cut to the record size, then one entry per image file, then the extra
// bytes.
QByteArray downloadSeed(quint8 flags, int faultAt, const MonitorImage& image, const QByteArray& extra = {})
{
    QByteArray seed(3, '\0');
    seed[0] = char(flags);
    qToLittleEndian<quint16>(quint16(faultAt), seed.data() + 1);
    seed += image.info.leftJustified(DeviceFiles::kDeviceRecordSize, '\0', true);
    for (auto it = image.files.cbegin(); it != image.files.cend(); ++it) {
        const QByteArray entry = monitorEntry(it.key(), it.value());
        if (entry.isEmpty())
            std::fprintf(stderr, "no entry for %s\n", qPrintable(it.key()));
        seed += entry;
    }
    return seed + extra;
}

// The frame number, as little-endian 16 bits, precedes the reply bytes inside one MonitorReply
// entry.
QByteArray scriptedReply(int frame, const QByteArray& reply)
{
    QByteArray body(2, '\0');
    qToLittleEndian<quint16>(quint16(frame), body.data());
    return encodeEntry(MonitorReply, 0, body + reply);
}

// ----- Database rows -------------------------------------------------------

class Rows
{
public:
    // One row; values are encoded already (encodeInt, encodeWord, ...).
    void add(const QString& table, const QList<QByteArray>& values)
    {
        // A wrong table or column count is only reported; the row is still appended as given.
        const int index = tableIndex(table);
        if (index < 0 || values.size() != tables().at(index).columns.size())
            std::fprintf(stderr, "bad row for %s\n", qPrintable(table));
        // Each row starts with its table's index in one byte, followed by the encoded values in
        // column order.
        m_bytes += char(index);
        for (const QByteArray& v : values)
            m_bytes += v;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Dictionary indexes (fuzzformats.cpp): serials 0-3, times 4-7, flow ids
// 8 + 4 * time + serial, user ids 24-27.
QByteArray sn1() { return encodeWord(0); }
// The flow id for time t and serial s sits at index 8 + 4t + s; for example, flow(1) is index 12.
QByteArray flow(int time, int serial = 0) { return encodeWord(8 + 4 * time + serial); }
QByteArray I(qlonglong v) { return encodeInt(v); }

// Adds one row to each measurement table for the given time, plus the device and user link rows.
// Tampered rows replace single values with ones out of range or of the wrong type.
void measurementRows(Rows& rows, int time, bool tampered)
{
    const QByteArray f = flow(time);
    // The check time is a 14-digit number: time 0 matches kT0, and every other time uses the same
    // next-day value.
    const QByteArray ct = I(time == 0 ? 20160301080509LL : 20160302000000LL);
    const QByteArray xuser = encodeWord(25);
    rows.add("tb_ecg", {f, ct, I(tampered ? 300 : 3), I(0), I(1)});
    rows.add("tb_pelindra", {f, ct, I(5), tampered ? encodeText("sad") : I(1), I(0)});
    // Tampered: -129 is one below the signed 8-bit range.
    rows.add("tb_oxi", {f, ct, I(200), I(tampered ? -129 : -1), I(250), I(12), I(1)});
    rows.add("tb_temperature", {f, ct, I(0), I(tampered ? 40000 : 365), I(0)});
    // Tampered: 4294967296 is 2^32, one past the unsigned 32-bit range, and a null replaces the
    // last value.
    rows.add("tb_slm", {f, ct, I(tampered ? 4294967296LL : 36), I(10), I(2), I(85), I(95), tampered ? encodeNull() : I(1)});
    rows.add("tb_dailycheck", {f, ct, I(70), I(0), I(97), I(5), I(0), tampered ? encodeDouble(1e300) : I(0), I(3),
                               I(-1), I(1)});
    rows.add("tb_spotcheck", {f, ct, I(7), I(70), I(90), I(-12), I(tampered ? 256 : 3), I(1), I(98), I(6), I(0),
                              I(365), I(1), I(1), I(400), I(410), I(70)});
    rows.add("tb_pedo", {f, ct, I(5000), I(350), I(45), I(20000), I(-7), I(tampered ? 2147483648LL : 3000)});
    // Tampered: -32769 is one below the signed 16-bit range.
    rows.add("tb_nibp", {f, ct, I(tampered ? -32769 : 128), I(82), I(70)});
    // One link row per flow id: the last type written owns it.
    rows.add("tb_devCheck", {f, sn1(), I(tampered ? 1024 : 32)});
    rows.add("tb_check", {f, xuser});
}

// A consistent database: one device for serial 0, two users linked to it, full measurement sets at
// times 0 and 1, and a report user for the first flow.
Rows validRows(int model)
{
    Rows rows;
    rows.add("tb_device", {sn1(), encodeWord(38), I(model), I(2), I(258), I(0), I(-3), I(65794), I(7), I(3)});
    rows.add("tb_user", {encodeWord(24), encodeWord(0 + 28 + 2), encodeWord(34), I(0), encodeWord(36), I(171),
                         I(68), I(0)});
    rows.add("tb_user", {encodeWord(25), encodeWord(35), encodeWord(34), I(1), encodeWord(37), I(160), I(55),
                         I(1)});
    rows.add("tb_devUser", {sn1(), encodeWord(24)});
    rows.add("tb_devUser", {sn1(), encodeWord(25)});
    measurementRows(rows, 0, false);
    measurementRows(rows, 1, false);
    rows.add("tb_reportuser", {flow(0), encodeText("pid"), encodeText("M-1"), encodeText("Patient"), I(1),
                               encodeText("19800517"), I(170), I(65), encodeText("remarks")});
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Exactly one argument, the seed root, is accepted; anything else exits with code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <seed folder>\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    // HOME and the XDG folders point into a temporary folder, so whatever the application writes
    // under them during the downloads stays out of the real home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit() + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit() + "/.config");

    // dev.dat
    const auto info = [](int model, const QByteArray& serial) {
        return SampleMonitorBuilder::infoBlock(model, serial);
    };
    writeSeed("fuzz_devdat", "orb", info(19, "HOB1507A0042"));
    writeSeed("fuzz_devdat", "tal", info(50, "TAL1"));
    writeSeed("fuzz_devdat", "mira", info(51, "MIRA-01_x"));
    writeSeed("fuzz_devdat", "empty-serial", info(19, ""));
    writeSeed("fuzz_devdat", "slash-serial", info(19, "../x/y"));
    writeSeed("fuzz_devdat", "download-serial", info(19, "Temp_1"));
    QByteArray full = info(19, "ABCDEFGHIJKL");
    full[5 + 12] = 'M'; // no NUL in the serial field
    writeSeed("fuzz_devdat", "serial-without-nul", full);
    // Cut to 29 bytes, one short of the 30-byte information block.
    writeSeed("fuzz_devdat", "short", info(19, "SHORT").left(29));
    writeSeed("fuzz_devdat", "long", info(19, "LONG") + QByteArray(10, '\x7f'));

    // Database rows
    writeSeed("fuzz_dbreaders", "orb", validRows(19).bytes());
    writeSeed("fuzz_dbreaders", "mira", validRows(51).bytes());
    // Valid rows plus a second, tampered set at time 0 on the same flow, a second device with
    // model 300, and a user with nulls and text where numbers belong.
    Rows tampered = validRows(19);
    measurementRows(tampered, 0, true);
    tampered.add("tb_device", {encodeWord(1), encodeWord(38), I(300), I(2), I(258), I(0), I(-3), I(-1), I(7), I(3)});
    tampered.add("tb_devUser", {encodeWord(1), encodeWord(26)});
    tampered.add("tb_user", {encodeWord(26), encodeNull(), encodeText("nobody"), I(1000), encodeNull(), encodeText("tall"),
                             I(0), I(7)});
    tampered.add("tb_reportuser", {flow(1), encodeText("pid"), encodeText(""), encodeText("P"), I(-2),
                                   encodeText("x"), I(1 << 20), I(0), encodeNull()});
    writeSeed("fuzz_dbreaders", "tampered", tampered.bytes());

    // Download folders and monitors
    struct Monitor {
        const char* name;
        int model;
        QByteArray serial;
    };
    const Monitor monitors[] = {{"orb", 19, "HOB1507A0042"}, {"tal", 50, "TAL1"}, {"mira", 51, "MIRA1"},
                                {"unknown-model", 7, "EVERY1"}};
    for (const Monitor& m : monitors) {
        const MonitorImage image = smallImage(m.model, m.serial);
        // The flags byte is the model's index in fuzz_import's kModels: 19 gives 0, 50 gives 1, 51
        // gives 2 and 7 gives 3.
        writeSeed("fuzz_import", m.name, importSeed(quint8(m.model == 19 ? 0 : m.model == 50 ? 1 : m.model == 51 ? 2 : 3),
                                                     downloadedFolder(image)));
        writeSeed("fuzz_download", m.name, downloadSeed(m.model == 19 ? 2 : 0, 0, image));
    }
    const MonitorImage orb = smallImage(19, "HOB1507A0042");
    const QMap<QString, QByteArray> folder = downloadedFolder(orb);
    // 0x18 sets bits 3 and 4: a wave file is already stored, and the same folder is imported
    // twice.
    writeSeed("fuzz_import", "orb-twice-wave-stored", importSeed(0x18, folder));
    // Bit 2 names the folder for the dev.dat's serial with an X appended, so the folder and its
    // dev.dat disagree.
    writeSeed("fuzz_import", "orb-other-folder", importSeed(0x04, folder));
    QMap<QString, QByteArray> stray = folder;
    // Without dev.dat, fuzz_import writes its default one, with model 19 (flags 0 selects
    // kModels[0]) and serial FUZZ01.
    stray.remove("dev.dat");
    QByteArray straySeed = importSeed(0, stray) + encodeEntry(13, 0, QByteArray("\x05notes") + "text")
        + encodeEntry(14, 0, QByteArray("deeper00") + "x") + encodeEntry(15, 0, QByteArray("unknown0") + "y");
    writeSeed("fuzz_import", "orb-stray-entries", straySeed);

    writeSeed("fuzz_download", "orb-nights-stored", downloadSeed(3, 0, orb));
    writeSeed("fuzz_download", "orb-unplugged", downloadSeed(0x0C, 300, orb));
    writeSeed("fuzz_download", "orb-late-report", downloadSeed(0x08, 120, orb));
    writeSeed("fuzz_download", "orb-write-fails", downloadSeed(0x04, 90, orb));
    // Two 640-byte replies answer frames 1 and 2: the first has leading byte 27 and 0xFFFFFFFF at
    // offset 4, the second has leading byte 11 and 512 MiB at offset 4.
    QByteArray hugeCount(640, '\0');
    hugeCount[0] = 27;
    qToLittleEndian<quint32>(0xFFFFFFFFu, reinterpret_cast<uchar*>(hugeCount.data()) + 4);
    QByteArray hugeFile(640, '\0');
    hugeFile[0] = 11;
    qToLittleEndian<quint32>(512u * 1024u * 1024u, reinterpret_cast<uchar*>(hugeFile.data()) + 4);
    writeSeed("fuzz_download", "orb-bad-count", downloadSeed(0, 0, orb, scriptedReply(1, hugeCount)));
    writeSeed("fuzz_download", "orb-huge-file", downloadSeed(0, 0, orb, scriptedReply(2, hugeFile)));
    // Two MonitorRefuse entries with arguments 2 and 6 and empty bodies.
    writeSeed("fuzz_download", "orb-refusals",
              downloadSeed(2, 0, orb, encodeEntry(MonitorRefuse, 2, {}) + encodeEntry(MonitorRefuse, 6, {})));
    return 0;
}
