// The import of a download folder into a real SQLite database: a folder
// temp_<sn> built from the input (dev.dat, the user files, the list files,
// wave files and stray entries), imported by DeviceImporter, and everything
// read back through the readers. Nothing may be written outside the data
// directory. See fuzzformats.h for the input.

#include "fuzzenvironment.h"
#include "fuzzformats.h"
#include "fuzzinput.h"
#include "fuzzreadback.h"

#include "db/dboperator.h"
#include "model/records.h"
#include "device/devicefiles.h"
#include "device/deviceimporter.h"
#include "device/halviendevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

constexpr int kModels[] = {19, 50, 51, 7};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray defaultDevDat(int model)
{
    DeviceRecord record {};
    record.hwMajor = quint8(model);
    std::strcpy(record.sn, "FUZZ01");
    record.appVer = 0x00010300;
    QByteArray bytes(DeviceFiles::kDeviceRecordSize, '\0');
    writeRecord(record, bytes.data());
    return bytes;
}

// The folder the download of this dev.dat would have used; a serial number
// the import refuses still gets one, so the refusal is exercised too.
QString folderName(const QByteArray& devDat, bool otherSerial)
{
    QString sn = QStringLiteral("FUZZ01");
    if (devDat.size() >= DeviceFiles::kDeviceRecordSize) {
        const DeviceRecord record = readRecord<DeviceRecord>(devDat.constData());
        if (halvienDevice::serialProblem(record).isEmpty())
            sn = DeviceFiles::serialNumber(record);
    }
    return QStringLiteral("temp_") + (otherSerial ? sn + QStringLiteral("X") : sn);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnvironment::setUp();
    DbOperator::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment& env = FuzzEnvironment::get();
    env.clearData();
    const QString dataDir = env.dataDir();

    FuzzInput in(data, size);
    const quint8 flags = in.u8();
    QVector<FuzzFormats::FolderFile> files;
    QByteArray devDat = defaultDevDat(kModels[flags & 3]);
    while (!in.atEnd()) {
        const int kind = in.u8();
        const int arg = in.u8();
        const QByteArray body = in.bytes(in.u16());
        const FuzzFormats::FolderFile file = FuzzFormats::folderFile(kind, arg, body);
        if (file.path == QLatin1String("dev.dat"))
            devDat = file.bytes;
        else if (!file.path.isEmpty())
            files.append(file);
    }

    const QString folder = dataDir + QLatin1Char('/') + folderName(devDat, flags & 4) + QLatin1Char('/');
    if (!QDir().mkpath(folder) || !writeFile(folder + QStringLiteral("dev.dat"), devDat))
        __builtin_trap();
    // A path may clash with an entry written before it (a stray file named
    // like a wave folder); the later one is left out.
    for (const FuzzFormats::FolderFile& file : qAsConst(files))
        writeFile(folder + file.path, file.bytes);
    QString inTheWay;
    if (flags & 8) {
        // A wave file the data directory holds already stays as it is.
        for (const FuzzFormats::FolderFile& file : qAsConst(files)) {
            const QString sn = folderName(devDat, false).mid(5);
            if (file.path.count(QLatin1Char('/')) == 1 && !file.path.startsWith(QLatin1String("other/"))) {
                inTheWay = dataDir + QLatin1Char('/') + sn + QLatin1Char('/') + file.path;
                if (!writeFile(inTheWay, QByteArrayLiteral("stored")))
                    inTheWay.clear();
                break;
            }
        }
    }

    DbOperator& db = *DbOperator::instance();
    DeviceImporter importer(db, dataDir);
    const QString sn = importer.import(folder);
    if (!sn.isEmpty() && folder != DeviceFiles::downloadFolder(dataDir, sn))
        __builtin_trap(); // rows of another monitor than the folder's
    if (flags & 16) {
        // The same download once more: nothing doubles, nothing is replaced.
        QDir().mkpath(folder);
        writeFile(folder + QStringLiteral("dev.dat"), devDat);
        for (const FuzzFormats::FolderFile& file : qAsConst(files))
            writeFile(folder + file.path, file.bytes);
        DeviceImporter(db, dataDir).import(folder);
    }
    if (!inTheWay.isEmpty()) {
        QFile stored(inTheWay);
        if (!stored.open(QIODevice::ReadOnly) || stored.readAll() != "stored")
            __builtin_trap();
    }
    env.checkConfined();
    fuzzReadBack(db, dataDir, {QStringLiteral("FUZZ01")});
    return 0;
}
