// The list-file reader and everything that names a record, over every
// record type. The same bytes are read as each type.

#include "fuzzsupport.h"

#include "device/devicefiles.h"

namespace {

// Reads the bytes as a list of R and keeps the records namedRecords accepts. For each of those, it
// checks the name from the record's time, computes its flow id and checks the wave file names
// derived from that time.
template <typename R>
void exercise(const QByteArray& bytes, CHECKFUNC func)
{
    const QVector<R> all = DeviceFiles::parseList<R>(bytes, QStringLiteral("fuzz"));
    const QVector<R> named = DeviceFiles::namedRecords(all, QStringLiteral("fuzz"));
    for (const R& r : named) {
        const QString name = DeviceFiles::checkTime(r.dt);
        if (name.size() != 14)
            __builtin_trap(); // a named record always has a 14-digit name
        const QString flow = DeviceFiles::flowId(r.dt, QStringLiteral("SN1"));
        const auto waves = DeviceFiles::waveFiles(func, r.dt);
        for (const auto& wave : waves) {
            // Every wave file needs a device name of 1 to 19 characters and a local name without a
            // slash, so it stays a single entry of its folder.
            if (wave.deviceName.isEmpty() || wave.deviceName.size() > 19 || wave.localName.contains(QLatin1Char('/')))
                __builtin_trap();
        }
        Q_UNUSED(flow)
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    exercise<EcgRecord>(bytes, FUNC_ECG);
    exercise<PelindraRecord>(bytes, FUNC_PELINDRA);
    exercise<OxiRecord>(bytes, FUNC_OXI);
    exercise<TempRecord>(bytes, FUNC_TEMP);
    exercise<SlmRecord>(bytes, FUNC_SLM);
    exercise<DailyCheckRecord>(bytes, FUNC_DAILY);
    exercise<PedoRecord>(bytes, FUNC_PEDO);
    exercise<SpotCheckRecord>(bytes, FUNC_SPOT);
    // NIBP records get their years fixed before naming and have no wave file check, so they bypass
    // exercise.
    QVector<NibpRecord> nibp = DeviceFiles::parseList<NibpRecord>(bytes);
    DeviceFiles::fixNibpYears(nibp);
    DeviceFiles::namedRecords(nibp, QStringLiteral("fuzz"));
    return 0;
}
