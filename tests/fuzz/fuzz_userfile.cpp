// usr.dat and xusr.dat into users, and the information block. The first 30
// bytes are the information block, the rest the user file.

#include "fuzzsupport.h"

#include "device/devicefiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QByteArray info = bytes.left(DeviceFiles::kDeviceRecordSize);
    const QByteArray users = bytes.mid(DeviceFiles::kDeviceRecordSize);

    QString sn = QStringLiteral("000000");
    int model = 19;
    if (info.size() == DeviceFiles::kDeviceRecordSize) {
        const DeviceRecord record = readRecord<DeviceRecord>(info.constData());
        sn = DeviceFiles::serialNumber(record);
        model = record.hwMajor;
        DeviceFiles::versionText(record);
        const QByteArray dat = DeviceFiles::devDatBytes(info);
        if (dat.size() != DeviceFiles::kDeviceRecordSize)
            __builtin_trap();
        // A serial number always names one folder inside the data directory.
        if (sn.isEmpty() || sn.contains(QLatin1Char('/')) || sn.contains(QLatin1Char('.'))
            || DeviceFiles::downloadFolder(QStringLiteral("/data"), sn).isEmpty())
            __builtin_trap();
    }
    for (const UserInfo& u : DeviceFiles::users(DeviceFiles::parseList<UserFileRecord>(users), sn, model)) {
        if (!u.userid.startsWith(sn) || !u.userid.endsWith(QLatin1Char('0')))
            __builtin_trap();
    }
    for (const UserInfo& u : DeviceFiles::xUsers(DeviceFiles::parseList<XUserFileRecord>(users), sn)) {
        if (!u.userid.endsWith(QLatin1Char('1')) || u.sex < -1 || u.sex > 2)
            __builtin_trap();
    }
    return 0;
}
