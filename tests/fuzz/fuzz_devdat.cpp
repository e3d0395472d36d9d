// dev.dat as the import reads it, and the serial-number checks on its
// record: whatever the bytes, the serial number either is refused or names
// exactly one folder inside the data directory, and dev.dat written from
// the block reads back as the same monitor.

#include "fuzzenvironment.h"
#include "fuzzinput.h"

#include "device/devicefiles.h"
#include "device/devicemanager.h"
#include "device/halviendevice.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

QString g_file;
QString g_written;

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnvironment& env = FuzzEnvironment::setUp();
    g_file = env.dataDir() + QStringLiteral("/dev.dat");
    g_written = env.dataDir() + QStringLiteral("/written.dat");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString dataDir = FuzzEnvironment::get().dataDir();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    if (!writeBytes(g_file, bytes))
        __builtin_trap();

    DeviceRecord record {};
    const bool read = DeviceFiles::readDevDat(g_file, record);
    if (read != (bytes.size() >= DeviceFiles::kDeviceRecordSize))
        __builtin_trap();
    if (!read)
        return 0;

    const QString problem = halvienDevice::serialProblem(record);
    const QString sn = DeviceFiles::serialNumber(record);
    deviceManager::modelName(record.hwMajor);
    deviceManager::isKnownModel(record.hwMajor);
    DeviceFiles::versionText(record);
    if (sn.isEmpty() || sn.size() > 13)
        __builtin_trap();
    const QByteArray block = bytes.left(DeviceFiles::kDeviceRecordSize);
    if (halvienDevice::serialProblem(block) != problem || DeviceFiles::serialNumber(block) != sn)
        __builtin_trap(); // the block and its record are judged alike

    if (problem.isEmpty()) {
        // Only letters, digits, '-' and '_', never a download folder's name:
        // the folders it names are one level below the data directory.
        for (const QChar c : sn) {
            if (!DeviceFiles::isSerialCharacter(char(c.unicode())) || c.unicode() > 0x7F)
                __builtin_trap();
        }
        if (sn.toLower().startsWith(QLatin1String("temp_")))
            __builtin_trap();
        const QString download = DeviceFiles::downloadFolder(dataDir, sn);
        const QString waves = DeviceFiles::waveFolder(dataDir, sn, FUNC_ECG);
        if (download != dataDir + QStringLiteral("/temp_") + sn + QLatin1Char('/')
            || QDir::cleanPath(download + QStringLiteral("..")) != QDir::cleanPath(dataDir)
            || waves != dataDir + QLatin1Char('/') + sn + QStringLiteral("/ecg"))
            __builtin_trap();
    }

    // The download writes dev.dat from the block; the import reads it back
    // as the same monitor.
    if (!DeviceFiles::writeDevDat(g_written, block))
        __builtin_trap();
    DeviceRecord again {};
    if (!DeviceFiles::readDevDat(g_written, again) || DeviceFiles::serialNumber(again) != sn
        || halvienDevice::serialProblem(again) != problem || again.hwMajor != record.hwMajor
        || again.appVer != record.appVer)
        __builtin_trap();
    return 0;
}
