#pragma once

// The packed records of the monitor's files, byte for byte as the monitor
// writes them: little-endian, no padding. They are read with readRecord(),
// which copies the bytes (no alignment needed) and puts multi-byte fields
// into host order, so the same code works on any host.

#include <QtEndian>
#include <QtGlobal>

#include <cstddef>
#include <cstring>

#pragma pack(push, 1)

struct DevDateTime {
    qint16 year;
    qint8 month;
    qint8 day;
    qint8 hour;
    qint8 minute;
    qint8 second;
};

// The 30-byte information block of the probe reply, stored as dev.dat.
struct DeviceRecord {
    quint8 hwMajor;        // model code: 19 Orb, 50 Tal, 51 Mira
    quint8 hwMinor;
    quint16 bootloaderVer;
    quint8 lockBit;
    char sn[13];           // NUL-terminated ASCII
    qint16 hardwareVer;
    quint32 appVer;
    quint32 languageVer;
    quint16 agreementVer;
};

// One entry of usr.dat: the monitor's own users.
struct UserFileRecord {
    quint8 userNo;
    char name[17];
    quint8 sex;            // 0 male, 1 female
    quint16 birthYear;
    quint8 birthMonth;
    quint8 birthDay;
    quint16 weight;
    quint16 height;
};

// One entry of xusr.dat: the patients entered on the monitor.
struct XUserFileRecord {
    quint8 userNo;
    char medicalId[32];
    char name[32];
    quint8 sexCode;        // 0 not given, 1 male, 2 female
    quint8 reserved;
    quint16 height;
    quint16 weight;
    quint16 birthYear;
    quint8 birthMonth;
    quint8 birthDay;
};

struct EcgRecord {
    DevDateTime dt;
    qint8 way;             // lead kind
    qint8 face;
    qint8 voice;
};

struct PelindraRecord {
    DevDateTime dt;
    qint8 way;
    qint8 face;
    qint8 voice;
};

struct OxiRecord {
    DevDateTime dt;
    quint8 way;
    qint8 spo2;
    quint8 PR;
    quint8 PI;
    qint8 face;
};

struct TempRecord {
    DevDateTime dt;
    qint8 target;          // 0 body, otherwise object
    qint16 temp;           // tenths of a degree Celsius
    qint8 tempFace;
};

struct SlmRecord {
    DevDateTime dt;
    quint32 totalTime;     // seconds
    quint16 lowOxiTime;    // seconds below 90 %
    quint16 lowOxiCount;
    quint8 lowestOxi;
    quint8 averageOxi;
    quint8 smile;
};

struct DailyCheckRecord {
    DevDateTime dt;
    qint16 HR;
    qint8 ECGFace;
    qint8 SpO2;
    qint8 PI;
    qint8 SpO2Face;
    quint8 BPFlag;
    quint8 BP;
    qint8 BPIFace;
    qint8 voice;
};

struct NibpRecord {
    DevDateTime dt;        // the year may be stored as an offset from 2000
    qint16 sys;
    qint8 dia;
    qint8 pr;
};

struct PedoRecord {
    DevDateTime dt;
    qint32 Steps;
    qint32 Distance;       // hundredths of a km
    qint32 AvgSpeed;       // tenths of a km/h
    qint32 TotalCal;       // hundredths of a kcal
    qint16 Fat;            // hundredths of a gram
    qint32 time;           // seconds
};

struct SpotCheckRecord {
    DevDateTime dt;
    quint16 checkFunc;     // bit 0/3 ECG, bit 1/3 SpO2, bit 2 temperature
    quint16 HR;
    quint16 QRS;
    qint16 ST;
    quint8 ECGResult;
    quint8 ECGFace;
    quint8 Oxi;
    quint8 PI;
    quint8 OxiFace;
    quint16 temp;          // tenths of a degree Celsius
    quint8 tempFace;
    quint8 voice;          // 0: no wave files on the monitor
    quint16 QT;
    quint16 QTc;
    quint16 PR;
};

// The 21-byte header of an ECG wave file: the analysis result of the strip.
struct EcgWaveHeader {
    quint16 gap;           // bytes between the header and the first sample
    quint32 waveLength;    // bytes of samples; seconds = length / 500
    quint16 hr;
    qint16 st;             // hundredths of a mV
    quint16 qrs;
    quint16 reserved1;
    quint16 qtc;
    quint8 result;
    quint8 reserved2;
    quint8 filterMode;     // bit 0: wide band
    quint16 qt;
};

#pragma pack(pop)

#define HALVIEN_CHECK_FIELD(T, f, off) static_assert(offsetof(T, f) == (off), #T "::" #f " offset")

static_assert(sizeof(DevDateTime) == 7, "DevDateTime size");
HALVIEN_CHECK_FIELD(DevDateTime, month, 2);
HALVIEN_CHECK_FIELD(DevDateTime, second, 6);

static_assert(sizeof(DeviceRecord) == 30, "DeviceRecord size");
HALVIEN_CHECK_FIELD(DeviceRecord, hwMinor, 1);
HALVIEN_CHECK_FIELD(DeviceRecord, bootloaderVer, 2);
HALVIEN_CHECK_FIELD(DeviceRecord, lockBit, 4);
HALVIEN_CHECK_FIELD(DeviceRecord, sn, 5);
HALVIEN_CHECK_FIELD(DeviceRecord, hardwareVer, 18);
HALVIEN_CHECK_FIELD(DeviceRecord, appVer, 20);
HALVIEN_CHECK_FIELD(DeviceRecord, languageVer, 24);
HALVIEN_CHECK_FIELD(DeviceRecord, agreementVer, 28);

static_assert(sizeof(UserFileRecord) == 27, "UserFileRecord size");
HALVIEN_CHECK_FIELD(UserFileRecord, name, 1);
HALVIEN_CHECK_FIELD(UserFileRecord, sex, 18);
HALVIEN_CHECK_FIELD(UserFileRecord, birthYear, 19);
HALVIEN_CHECK_FIELD(UserFileRecord, birthMonth, 21);
HALVIEN_CHECK_FIELD(UserFileRecord, birthDay, 22);
HALVIEN_CHECK_FIELD(UserFileRecord, weight, 23);
HALVIEN_CHECK_FIELD(UserFileRecord, height, 25);

static_assert(sizeof(XUserFileRecord) == 75, "XUserFileRecord size");
HALVIEN_CHECK_FIELD(XUserFileRecord, medicalId, 1);
HALVIEN_CHECK_FIELD(XUserFileRecord, name, 33);
HALVIEN_CHECK_FIELD(XUserFileRecord, sexCode, 65);
HALVIEN_CHECK_FIELD(XUserFileRecord, height, 67);
HALVIEN_CHECK_FIELD(XUserFileRecord, weight, 69);
HALVIEN_CHECK_FIELD(XUserFileRecord, birthYear, 71);
HALVIEN_CHECK_FIELD(XUserFileRecord, birthMonth, 73);
HALVIEN_CHECK_FIELD(XUserFileRecord, birthDay, 74);

static_assert(sizeof(EcgRecord) == 10, "EcgRecord size");
HALVIEN_CHECK_FIELD(EcgRecord, way, 7);
HALVIEN_CHECK_FIELD(EcgRecord, face, 8);
HALVIEN_CHECK_FIELD(EcgRecord, voice, 9);
static_assert(sizeof(PelindraRecord) == 10, "PelindraRecord size");
HALVIEN_CHECK_FIELD(PelindraRecord, voice, 9);

static_assert(sizeof(OxiRecord) == 12, "OxiRecord size");
HALVIEN_CHECK_FIELD(OxiRecord, way, 7);
HALVIEN_CHECK_FIELD(OxiRecord, spo2, 8);
HALVIEN_CHECK_FIELD(OxiRecord, PR, 9);
HALVIEN_CHECK_FIELD(OxiRecord, PI, 10);
HALVIEN_CHECK_FIELD(OxiRecord, face, 11);

static_assert(sizeof(TempRecord) == 11, "TempRecord size");
HALVIEN_CHECK_FIELD(TempRecord, target, 7);
HALVIEN_CHECK_FIELD(TempRecord, temp, 8);
HALVIEN_CHECK_FIELD(TempRecord, tempFace, 10);

static_assert(sizeof(SlmRecord) == 18, "SlmRecord size");
HALVIEN_CHECK_FIELD(SlmRecord, totalTime, 7);
HALVIEN_CHECK_FIELD(SlmRecord, lowOxiTime, 11);
HALVIEN_CHECK_FIELD(SlmRecord, lowOxiCount, 13);
HALVIEN_CHECK_FIELD(SlmRecord, lowestOxi, 15);
HALVIEN_CHECK_FIELD(SlmRecord, averageOxi, 16);
HALVIEN_CHECK_FIELD(SlmRecord, smile, 17);

static_assert(sizeof(DailyCheckRecord) == 17, "DailyCheckRecord size");
HALVIEN_CHECK_FIELD(DailyCheckRecord, HR, 7);
HALVIEN_CHECK_FIELD(DailyCheckRecord, ECGFace, 9);
HALVIEN_CHECK_FIELD(DailyCheckRecord, SpO2, 10);
HALVIEN_CHECK_FIELD(DailyCheckRecord, PI, 11);
HALVIEN_CHECK_FIELD(DailyCheckRecord, SpO2Face, 12);
HALVIEN_CHECK_FIELD(DailyCheckRecord, BPFlag, 13);
HALVIEN_CHECK_FIELD(DailyCheckRecord, BP, 14);
HALVIEN_CHECK_FIELD(DailyCheckRecord, BPIFace, 15);
HALVIEN_CHECK_FIELD(DailyCheckRecord, voice, 16);

static_assert(sizeof(NibpRecord) == 11, "NibpRecord size");
HALVIEN_CHECK_FIELD(NibpRecord, sys, 7);
HALVIEN_CHECK_FIELD(NibpRecord, dia, 9);
HALVIEN_CHECK_FIELD(NibpRecord, pr, 10);

static_assert(sizeof(PedoRecord) == 29, "PedoRecord size");
HALVIEN_CHECK_FIELD(PedoRecord, Steps, 7);
HALVIEN_CHECK_FIELD(PedoRecord, Distance, 11);
HALVIEN_CHECK_FIELD(PedoRecord, AvgSpeed, 15);
HALVIEN_CHECK_FIELD(PedoRecord, TotalCal, 19);
HALVIEN_CHECK_FIELD(PedoRecord, Fat, 23);
HALVIEN_CHECK_FIELD(PedoRecord, time, 25);

static_assert(sizeof(SpotCheckRecord) == 30, "SpotCheckRecord size");
HALVIEN_CHECK_FIELD(SpotCheckRecord, checkFunc, 7);
HALVIEN_CHECK_FIELD(SpotCheckRecord, HR, 9);
HALVIEN_CHECK_FIELD(SpotCheckRecord, QRS, 11);
HALVIEN_CHECK_FIELD(SpotCheckRecord, ST, 13);
HALVIEN_CHECK_FIELD(SpotCheckRecord, ECGResult, 15);
HALVIEN_CHECK_FIELD(SpotCheckRecord, ECGFace, 16);
HALVIEN_CHECK_FIELD(SpotCheckRecord, Oxi, 17);
HALVIEN_CHECK_FIELD(SpotCheckRecord, PI, 18);
HALVIEN_CHECK_FIELD(SpotCheckRecord, OxiFace, 19);
HALVIEN_CHECK_FIELD(SpotCheckRecord, temp, 20);
HALVIEN_CHECK_FIELD(SpotCheckRecord, tempFace, 22);
HALVIEN_CHECK_FIELD(SpotCheckRecord, voice, 23);
HALVIEN_CHECK_FIELD(SpotCheckRecord, QT, 24);
HALVIEN_CHECK_FIELD(SpotCheckRecord, QTc, 26);
HALVIEN_CHECK_FIELD(SpotCheckRecord, PR, 28);

static_assert(sizeof(EcgWaveHeader) == 21, "EcgWaveHeader size");
HALVIEN_CHECK_FIELD(EcgWaveHeader, waveLength, 2);
HALVIEN_CHECK_FIELD(EcgWaveHeader, hr, 6);
HALVIEN_CHECK_FIELD(EcgWaveHeader, st, 8);
HALVIEN_CHECK_FIELD(EcgWaveHeader, qrs, 10);
HALVIEN_CHECK_FIELD(EcgWaveHeader, qtc, 14);
HALVIEN_CHECK_FIELD(EcgWaveHeader, result, 16);
HALVIEN_CHECK_FIELD(EcgWaveHeader, filterMode, 18);
HALVIEN_CHECK_FIELD(EcgWaveHeader, qt, 19);

#undef HALVIEN_CHECK_FIELD

// Byte order. The files are little-endian; on a big-endian host every
// multi-byte field is swapped after reading and before writing. The swap is
// its own inverse, so the same function serves both directions.
namespace RecordByteOrder {

template <typename T>
inline T le(T v)
{
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    return qbswap(v);
#else
    return v;
#endif
}

#define HALVIEN_SWAP(f) r.f = le(r.f)
inline void swap(DevDateTime& r) { HALVIEN_SWAP(year); }
inline void swap(DeviceRecord& r)
{
    HALVIEN_SWAP(bootloaderVer); HALVIEN_SWAP(hardwareVer); HALVIEN_SWAP(appVer);
    HALVIEN_SWAP(languageVer); HALVIEN_SWAP(agreementVer);
}
inline void swap(UserFileRecord& r) { HALVIEN_SWAP(birthYear); HALVIEN_SWAP(weight); HALVIEN_SWAP(height); }
inline void swap(XUserFileRecord& r) { HALVIEN_SWAP(height); HALVIEN_SWAP(weight); HALVIEN_SWAP(birthYear); }
inline void swap(EcgRecord& r) { r.dt.year = le(r.dt.year); }
inline void swap(PelindraRecord& r) { r.dt.year = le(r.dt.year); }
inline void swap(OxiRecord& r) { r.dt.year = le(r.dt.year); }
inline void swap(TempRecord& r) { r.dt.year = le(r.dt.year); HALVIEN_SWAP(temp); }
inline void swap(SlmRecord& r)
{
    r.dt.year = le(r.dt.year);
    HALVIEN_SWAP(totalTime); HALVIEN_SWAP(lowOxiTime); HALVIEN_SWAP(lowOxiCount);
}
inline void swap(DailyCheckRecord& r) { r.dt.year = le(r.dt.year); HALVIEN_SWAP(HR); }
inline void swap(NibpRecord& r) { r.dt.year = le(r.dt.year); HALVIEN_SWAP(sys); }
inline void swap(PedoRecord& r)
{
    r.dt.year = le(r.dt.year);
    HALVIEN_SWAP(Steps); HALVIEN_SWAP(Distance); HALVIEN_SWAP(AvgSpeed);
    HALVIEN_SWAP(TotalCal); HALVIEN_SWAP(Fat); HALVIEN_SWAP(time);
}
inline void swap(SpotCheckRecord& r)
{
    r.dt.year = le(r.dt.year);
    HALVIEN_SWAP(checkFunc); HALVIEN_SWAP(HR); HALVIEN_SWAP(QRS); HALVIEN_SWAP(ST);
    HALVIEN_SWAP(temp); HALVIEN_SWAP(QT); HALVIEN_SWAP(QTc); HALVIEN_SWAP(PR);
}
inline void swap(EcgWaveHeader& r)
{
    HALVIEN_SWAP(gap); HALVIEN_SWAP(waveLength); HALVIEN_SWAP(hr); HALVIEN_SWAP(st);
    HALVIEN_SWAP(qrs); HALVIEN_SWAP(reserved1); HALVIEN_SWAP(qtc); HALVIEN_SWAP(qt);
}
#undef HALVIEN_SWAP

} // namespace RecordByteOrder

// Reads one record from exactly sizeof(R) bytes of file data.
template <typename R>
inline R readRecord(const char* bytes)
{
    R r;
    std::memcpy(&r, bytes, sizeof(R));
    RecordByteOrder::swap(r);
    return r;
}

// Writes one record as file bytes (sizeof(R) bytes at out).
template <typename R>
inline void writeRecord(R r, char* out)
{
    RecordByteOrder::swap(r);
    std::memcpy(out, &r, sizeof(R));
}

// A record's date-time names it (check time, flow id, wave file name). Only a
// real calendar date and time of day can do that.
bool isValidDevDateTime(const DevDateTime& dt);
