// Renders every kind of measurement card, as the measurement list shows them,
// to PNG files, so their looks can be checked at both screen scalings and in
// both languages without a monitor or a database of one's own.
//
//   card-gallery --out DIR [--scale 1|2] [--lang en|jp] [--width PX]
//
// Runs in a temporary home folder: it never touches the user's settings or
// data.

#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "app/base/singletons.h"
#include "cards/checkitembase.h"
#include "cards/dailywidget.h"
#include "cards/ecgwidget.h"
#include "cards/mylistwidget.h"
#include "cards/nibpwidget.h"
#include "cards/nodatawidget.h"
#include "cards/oxiwidget.h"
#include "cards/pedowidget.h"
#include "cards/pelindrawidget.h"
#include "cards/slmwidget.h"
#include "cards/spotwidget.h"
#include "cards/stylesheet.h"
#include "cards/tempwidget.h"
#include "catalogue/checkhelper.h"
#include "catalogue/fontsubstitutions.h"
#include "db/dboperator.h"
#include "model/records.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTranslator>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Builds a DevDateTime by setting each field from a plain int, narrowing it to the field's width
// with a cast and no range check.
DevDateTime dateTime(int y, int mo, int d, int h, int mi, int s)
{
    DevDateTime dt;
    dt.year = qint16(y);
    dt.month = qint8(mo);
    dt.day = qint8(d);
    dt.hour = qint8(h);
    dt.minute = qint8(mi);
    dt.second = qint8(s);
    return dt;
}

// Clears the whole record with memset and then sets only its time, so every field a case below
// leaves unset reads as 0. For example, the failed blood pressure record at 213 keeps sys, dia and
// pr at 0. R must be a struct that memset may clear.
template <typename R>
R zeroed(const DevDateTime& dt)
{
    R r;
    std::memset(&r, 0, sizeof r);
    r.dt = dt;
    return r;
}

// userid is built as "GAL0001" + id + "1", so "P-10452" gives "GAL0001P-104521". The birthday is
// fixed, so each run shows the same patient data.
UserInfo patient(const QString& id, const QString& name, int sex)
{
    UserInfo u;
    u.medicalid = id;
    u.name = name;
    u.sex = sex;
    u.userid = QStringLiteral("GAL0001") + id + QStringLiteral("1");
    u.isXUser = 1;
    u.isDefault = 0;
    u.setBirthday(QDate(1968, 5, 14));
    return u;
}

// Creates any missing parent folders first. The mkpath result is not checked; a failure there
// shows up as open failing. Truncates an existing file, and returns true only when the file opened
// and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Draws lists of cards off screen and saves each list as a PNG in the output folder. It owns
// copies of the records, which it hands to cards as untyped pointers.
class Gallery
{
public:
    Gallery(const QString& outDir, int width)
        : m_out(outDir)
        , m_width(width)
    {
        // Loaded once and applied to every list this object builds.
        m_sheet = StyleSheet::load(QStringLiteral(":/res/qss/listwidget-mainwindow.qss"));
    }

    using Factory = std::function<QWidget*()>;

    // record is a pointer returned by keep(). user and sn go to the card through setUser and
    // setRecord.
    struct Entry {
        void* record;
        UserInfo user;
        QString sn;
    };

    // Copies the record into a shared_ptr kept in m_records, so the returned pointer stays valid
    // while the Gallery lives. The shared_ptr<void> still deletes the object as an R.
    template <typename R>
    void* keep(const R& r)
    {
        auto p = std::make_shared<R>(r);
        m_records.push_back(p);
        return p.get();
    }

    // One list of cards of a type, the first one under the mouse.
    bool render(const QString& name, CHECKFUNC type, const Factory& make, const std::vector<Entry>& entries)
    {
        // A local list: it and its item widgets are destroyed on return, so each image is drawn
        // from fresh widgets.
        MyListWidget list;
        list.setStyleSheet(m_sheet);
        list.setShowCheck(true);
        // With scroll bars off, none appears in the grabbed image or takes width from the cards.
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Every row of a type has the same height, so the list height at 140 is rows × height.
        // Three rows make three times rowHeight, plus the frame.
        const int rowHeight = CheckHelper::itemHeight(type);
        QWidget* first = nullptr;
        for (const Entry& e : entries) {
            auto* item = new QListWidgetItem(&list);
            item->setSizeHint(QSize(100, rowHeight));
            QWidget* card = make();
            list.setItemWidget(item, card);
            // The card from the factory is reached through its CheckItemBase base, which takes the
            // list item, the patient and the record with its serial.
            auto* base = dynamic_cast<CheckItemBase*>(card);
            base->setListItem(item);
            base->setUser(e.user);
            base->setRecord(e.sn, e.record);
            // The first card is remembered so that save can send it an Enter event and capture its
            // hover look.
            if (!first)
                first = card;
        }
        return save(list, name, int(entries.size()) * rowHeight, first);
    }

    // Shows one NoDataWidget with no record and no hover. Its content height is a fixed 360
    // because this card has no per-type row height.
    bool renderNoData()
    {
        MyListWidget list;
        list.setStyleSheet(m_sheet);
        auto* item = new QListWidgetItem(&list);
        list.setItemWidget(item, new NoDataWidget);
        list.setShowCheck(false);
        list.fitItemsToWidth(true);
        return save(list, QStringLiteral("nodata"), 360, nullptr);
    }

private:
    // Adds the frame width twice, for top and bottom. The first processEvents lets the shown list
    // lay out and style itself before the Enter event. The second lets the hover repaint happen
    // before grab.
    bool save(MyListWidget& list, const QString& name, int contentHeight, QWidget* hovered)
    {
        list.resize(m_width, contentHeight + 2 * list.frameWidth());
        list.show();
        QApplication::processEvents();
        if (hovered) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(hovered, &enter);
        }
        QApplication::processEvents();
        const QPixmap shot = list.grab();
        // The file name is the card name plus ".png" in the output folder. On success the path and
        // the pixmap size are printed to stdout.
        const QString path = m_out + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!shot.save(path)) {
            QTextStream(stderr) << "could not write " << path << "\n";
            return false;
        }
        QTextStream(stdout) << path << " " << shot.width() << "x" << shot.height() << "\n";
        return true;
    }

    QString m_out;
    int m_width;
    QString m_sheet;
    // Holds the records behind the Entry pointers until the Gallery is destroyed.
    std::vector<std::shared_ptr<void>> m_records;
};

// Each call of the returned function makes a new card. setItemWidget hands it to the list, which
// owns it from then on.
template <typename Card>
Gallery::Factory factory()
{
    return []() -> QWidget* { return new Card; };
}

// Serial used for most records. It is also the folder name under the data folder where wave and
// trend files are looked up.
const QString kSn = QStringLiteral("GAL0001");

bool renderSimpleCards(Gallery& g)
{
    bool ok = true;
    // A default UserInfo, used for cards drawn without a patient.
    const UserInfo nobody;
    const UserInfo anna = patient(QStringLiteral("P-10452"), QStringLiteral("Anna Example"), 1);
    const UserInfo ken = patient(QStringLiteral("MRN-2023-000871"), QStringLiteral("Ken Sampleman"), 0);

    // Pulse oximeter: normal, low, values out of range.
    {
        auto a = zeroed<OxiRecord>(dateTime(2023, 11, 2, 7, 41, 5));
        a.spo2 = 98; a.PR = 64; a.PI = 45; a.face = 0;
        auto b = zeroed<OxiRecord>(dateTime(2023, 11, 1, 22, 3, 50));
        b.spo2 = 88; b.PR = 112; b.PI = 9; b.face = 1;
        auto c = zeroed<OxiRecord>(dateTime(2023, 10, 30, 12, 0, 0));
        c.spo2 = 57; c.PR = 251; c.PI = 0; c.face = 2;
        ok &= g.render(QStringLiteral("oxi"), FUNC_OXI, factory<OxiWidget>(),
                       {{g.keep(a), nobody, kSn}, {g.keep(b), nobody, kSn}, {g.keep(c), nobody, kSn}});
    }
    // Blood pressure: normal, high, failed measurement.
    {
        auto a = zeroed<NibpRecord>(dateTime(2023, 11, 2, 8, 15, 0));
        a.sys = 118; a.dia = 76; a.pr = 68;
        auto b = zeroed<NibpRecord>(dateTime(2023, 11, 1, 19, 2, 33));
        b.sys = 162; b.dia = 97; b.pr = 88;
        // c keeps all its values at 0 from zeroed.
        auto c = zeroed<NibpRecord>(dateTime(2023, 10, 31, 6, 59, 59));
        ok &= g.render(QStringLiteral("nibp"), FUNC_NIBP, factory<NibpWidget>(),
                       {{g.keep(a), anna, kSn}, {g.keep(b), ken, kSn}, {g.keep(c), nobody, kSn}});
    }
    // Thermometer: body normal, body fever, object.
    for (bool celsius : {true, false}) {
        AppConfig::instance()->setTemp(celsius);
        auto a = zeroed<TempRecord>(dateTime(2023, 11, 2, 7, 30, 12));
        a.target = 0; a.temp = 365; a.tempFace = 0;
        auto b = zeroed<TempRecord>(dateTime(2023, 11, 1, 21, 4, 0));
        b.target = 0; b.temp = 387; b.tempFace = 1;
        auto c = zeroed<TempRecord>(dateTime(2023, 11, 1, 12, 0, 1));
        c.target = 1; c.temp = 221; c.tempFace = 0;
        ok &= g.render(celsius ? QStringLiteral("temp") : QStringLiteral("temp_fahrenheit"), FUNC_TEMP,
                       factory<TempWidget>(),
                       {{g.keep(a), nobody, kSn}, {g.keep(b), nobody, kSn}, {g.keep(c), nobody, kSn}});
    }
    AppConfig::instance()->setTemp(true);
    // Pedometer, in both distance units.
    for (bool metric : {true, false}) {
        // Same pattern as the thermometer: both distance settings, then metric restored at 241.
        AppConfig::instance()->setDistance(metric);
        auto a = zeroed<PedoRecord>(dateTime(2023, 11, 2, 18, 0, 0));
        a.Steps = 10452; a.Distance = 783; a.AvgSpeed = 52; a.TotalCal = 41250; a.Fat = 5830; a.time = 5415;
        auto b = zeroed<PedoRecord>(dateTime(2023, 11, 1, 18, 0, 0));
        b.Steps = 312; b.Distance = 21; b.AvgSpeed = 31; b.TotalCal = 1120; b.Fat = 160; b.time = 245;
        ok &= g.render(metric ? QStringLiteral("pedo") : QStringLiteral("pedo_imperial"), FUNC_PEDO,
                       factory<PedoWidget>(), {{g.keep(a), ken, kSn}, {g.keep(b), nobody, kSn}});
    }
    AppConfig::instance()->setDistance(true);
    // Sleep monitor: a night with its trend, a short one, one without data.
    {
        auto a = zeroed<SlmRecord>(dateTime(2023, 11, 1, 23, 12, 40));
        a.totalTime = 27125; a.lowOxiTime = 3725; a.lowOxiCount = 12; a.lowestOxi = 84; a.averageOxi = 95; a.smile = 1;
        auto b = zeroed<SlmRecord>(dateTime(2023, 10, 31, 23, 40, 0));
        b.totalTime = 3599; b.lowOxiTime = 95; b.lowOxiCount = 2; b.lowestOxi = 89; b.averageOxi = 97; b.smile = 0;
        auto c = zeroed<SlmRecord>(dateTime(2023, 10, 30, 1, 2, 3));
        c.totalTime = 600; c.lowestOxi = 0; c.averageOxi = 66; c.smile = 2;
        // The trend file is named after record a's formatted time in the sleepmonitor folder of
        // kSn. It is written before render so a's card can find it; b and c get no file.
        const QString trendPath = AppConfig::instance()->dataDir() + QLatin1Char('/') + kSn
            + QStringLiteral("/sleepmonitor/") + CheckHelper::formatCheckTime(&a.dt, QString());
        QByteArray trend;
        // Writes totalTime / 2 byte pairs, so 27125 gives 13562 pairs (27124 bytes). The first
        // byte of each pair cycles through 92 to 98, the second through 62 to 72.
        for (quint32 i = 0; i < a.totalTime / 2; ++i) {
            trend.append(char(95 + int(i % 7) - 3));
            trend.append(char(62 + int(i % 11)));
        }
        writeFile(trendPath, trend);
        ok &= g.render(QStringLiteral("slm"), FUNC_SLM, factory<SlmWidget>(),
                       {{g.keep(a), nobody, kSn}, {g.keep(b), nobody, kSn}, {g.keep(c), nobody, kSn}});
    }
    ok &= g.renderNoData();
    return ok;
}

// --- Synthetic ECG ---------------------------------------------------------

constexpr double kUnitsPerMv = 779.9732209273494;
// Samples per second: a strip of s seconds has s × kRate samples, so 30 s makes 7500.
constexpr int kRate = 250;

// One beat's waves as Gaussian bumps around the R peak: time (s), width (s),
// height (mV).
struct Bump {
    double t;
    double w;
    double mv;
};
const Bump kBeat[] = {
    {-0.20, 0.028, 0.13},  // P
    {-0.035, 0.009, -0.14}, // Q
    {0.0, 0.011, 1.25},    // R
    {0.035, 0.012, -0.32}, // S
    {0.28, 0.050, 0.32},   // T
};

// A plausible lead II strip: beats at the given rate with a little rate
// variation, a slow baseline wander and faint noise. Deterministic.
QVector<qint16> syntheticEcg(int seconds, int bpm, double stShiftMv = 0.0, bool irregular = false)
{
    // The waves are first added up in mV as doubles and only converted to qint16 at the end.
    const int count = seconds * kRate;
    QVector<double> mv(count, 0.0);
    // The first R peak at 0.35 s leaves room for the P bump 0.20 s before it. Beats keep coming
    // until 0.5 s past the end, so a beat whose waves straddle the end still adds the part inside
    // the strip.
    double rPeak = 0.35;
    int beat = 0;
    const double total = double(count) / kRate;
    while (rPeak < total + 0.5) {
        for (const Bump& b : kBeat) {
            const double centre = rPeak + b.t;
            // Each bump is only computed within 4 widths of its centre (beyond that exp(-8) is
            // about 0.03% of its height), clipped to the strip. For the first R peak, 0.35 ± 4 ×
            // 0.011 s gives samples 76 to 98.
            const int from = qMax(0, int((centre - 4 * b.w) * kRate));
            const int to = qMin(count - 1, int((centre + 4 * b.w) * kRate));
            for (int i = from; i <= to; ++i) {
                const double d = (double(i) / kRate - centre) / b.w;
                mv[i] += b.mv * std::exp(-0.5 * d * d);
            }
        }
        // An ST shift lifts the segment between S and T.
        if (stShiftMv != 0.0) {
            // The shift covers 0.06 to 0.24 s after each R peak, which is samples 15 to 60 after
            // it at 250 per second.
            const int from = qMax(0, int((rPeak + 0.06) * kRate));
            const int to = qMin(count - 1, int((rPeak + 0.24) * kRate));
            for (int i = from; i <= to; ++i)
                mv[i] += stShiftMv;
        }
        // The base interval is 60 / bpm, changed by up to ±3% with a sine of the beat number. At
        // 72 bpm beat 0 gets exactly 0.833 s. When irregular, beat numbers with remainder 1 modulo
        // 3 are shortened to 72% and the others lengthened to 112%.
        double rr = 60.0 / bpm * (1.0 + 0.03 * std::sin(beat * 0.9));
        if (irregular)
            rr *= (beat % 3 == 1) ? 0.72 : 1.12;
        rPeak += rr;
        ++beat;
    }
    QVector<qint16> samples(count);
    // A linear congruential generator with a fixed seed, so every run gives the same samples. Bits
    // 16 to 30 scaled by 1/32768 give n in [-0.5, 0.5), which makes at most ±0.01 mV of noise.
    quint32 noise = 12345;
    for (int i = 0; i < count; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double n = ((noise >> 16) & 0x7FFF) / 32768.0 - 0.5;
        // The wander is a 0.06 mV sine at 0.25 Hz, one cycle every 4 s. The sum is multiplied by
        // kUnitsPerMv and rounded to the nearest sample value.
        const double wander = 0.06 * std::sin(2 * M_PI * 0.25 * i / kRate);
        samples[i] = qint16(std::lround((mv[i] + wander + 0.02 * n) * kUnitsPerMv));
    }
    return samples;
}

// Zeroes the header, then sets the given fields. waveLength is the byte count of the samples at
// two bytes each, so 30 s gives 15000.
EcgWaveHeader waveHeader(int seconds, int hr, int st, int qrs, int qt, int qtc, int result)
{
    EcgWaveHeader h;
    std::memset(&h, 0, sizeof h);
    h.waveLength = quint32(seconds * kRate * 2);
    h.hr = quint16(hr);
    h.st = qint16(st);
    h.qrs = quint16(qrs);
    h.qt = quint16(qt);
    h.qtc = quint16(qtc);
    h.result = quint8(result);
    return h;
}

// Writes the wave file a card of the type finds for the record's time.
// `keepSamples` below the header's count makes a cut-off file.
void writeWave(const QString& sn, CHECKFUNC type, const DevDateTime& dt, const EcgWaveHeader& h,
               const QVector<qint16>& samples, int keepSamples = -1)
{
    // The buffer starts as header-sized, writeRecord fills those bytes, and the samples are
    // appended after them.
    QByteArray bytes(int(sizeof(EcgWaveHeader)), '\0');
    writeRecord(h, bytes.data());
    // With keepSamples at -1 every sample is written. Otherwise the file is shorter than the
    // header's waveLength claims: record c at 393 keeps 2500 of 7500 samples.
    const int n = keepSamples < 0 ? samples.size() : qMin(keepSamples, samples.size());
    for (int i = 0; i < n; ++i) {
        // Each sample is stored as two bytes, low byte first.
        const quint16 u = quint16(samples[i]);
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    // The path is the data folder, the serial, the type's wave folder, and the record's formatted
    // time.
    writeFile(AppConfig::instance()->dataDir() + QLatin1Char('/') + sn + QLatin1Char('/')
                  + CheckHelper::waveFolder(type) + QLatin1Char('/') + CheckHelper::formatCheckTime(&dt, QString()),
              bytes);
}

// Inserts a zeroed device record holding only the model in hwMajor and the serial, copied up to 12
// bytes. The rest of the serial field stays 0 from the memset.
void addDevice(const QString& sn, int model)
{
    DeviceRecord d;
    std::memset(&d, 0, sizeof d);
    d.hwMajor = quint8(model);
    const QByteArray serial = sn.toLatin1();
    std::memcpy(d.sn, serial.constData(), size_t(qMin(12, serial.size())));
    DbOperator::instance()->insertDevice(d);
}

// Serials registered with models 50 and 51 at 379 and 380, and used as the serial of some ECG and
// daily check records.
const QString kTal = QStringLiteral("GAL0050");
const QString kMira = QStringLiteral("GAL0051");

bool renderEcgCards(Gallery& g)
{
    bool ok = true;
    const UserInfo nobody;
    const UserInfo anna = patient(QStringLiteral("P-10452"), QStringLiteral("Anna Example"), 1);
    // Devices are inserted into the database before any card in this function is drawn.
    addDevice(kSn, 19);
    addDevice(kTal, 50);
    addDevice(kMira, 51);

    // ECG: normal 30 s with ST (cable lead), 60 s fast and abnormal, a
    // Halvien Tal recording whose file was cut off, a record without wave.
    {
        auto a = zeroed<EcgRecord>(dateTime(2023, 11, 2, 9, 12, 30));
        a.way = 4; a.face = 0;
        // The header's heart rate matches the bpm the strip is made with, here 72.
        writeWave(kSn, FUNC_ECG, a.dt, waveHeader(30, 72, 4, 92, 388, 417, 0), syntheticEcg(30, 72));
        auto b = zeroed<EcgRecord>(dateTime(2023, 11, 1, 20, 45, 2));
        b.way = 1; b.face = 1;
        writeWave(kSn, FUNC_ECG, b.dt, waveHeader(60, 118, 0, 110, 330, 463, 0x09), syntheticEcg(60, 118, 0.18));
        auto c = zeroed<EcgRecord>(dateTime(2023, 10, 30, 7, 5, 9));
        c.way = 3; c.face = 1;
        // An irregular strip with a -0.3 mV ST shift, filed under kTal and cut to its first 10 s.
        writeWave(kTal, FUNC_ECG, c.dt, waveHeader(30, 96, -35, 98, 360, 455, 0x40),
                  syntheticEcg(30, 96, -0.3, true), 10 * kRate);
        // No wave file is written for d.
        auto d = zeroed<EcgRecord>(dateTime(2023, 10, 29, 18, 0, 0));
        d.way = 2; d.face = 0;
        ok &= g.render(QStringLiteral("ecg"), FUNC_ECG, factory<EcgWidget>(),
                       {{g.keep(a), nobody, kSn}, {g.keep(b), nobody, kSn}, {g.keep(c), nobody, kTal},
                        {g.keep(d), nobody, kSn}});
    }
    // Pelindra: a 20 s strip.
    {
        auto a = zeroed<PelindraRecord>(dateTime(2023, 11, 2, 10, 0, 41));
        a.way = 5; a.face = 0;
        writeWave(kSn, FUNC_PELINDRA, a.dt, waveHeader(20, 64, 8, 88, 402, 410, 0), syntheticEcg(20, 64));
        auto b = zeroed<PelindraRecord>(dateTime(2023, 11, 1, 10, 0, 41));
        b.way = 5; b.face = 1;
        writeWave(kSn, FUNC_PELINDRA, b.dt, waveHeader(90, 52, -12, 120, 470, 440, 0x06), syntheticEcg(90, 52));
        ok &= g.render(QStringLiteral("pelindra"), FUNC_PELINDRA, factory<PelindraWidget>(),
                       {{g.keep(a), nobody, kSn}, {g.keep(b), nobody, kSn}});
    }
    // Daily check: normal, low oxygen from a Halvien Mira, without wave.
    {
        auto a = zeroed<DailyCheckRecord>(dateTime(2023, 11, 2, 7, 58, 0));
        a.ECGFace = 0; a.SpO2 = 98; a.SpO2Face = 0; a.voice = 1;
        writeWave(kSn, FUNC_DAILY, a.dt, waveHeader(30, 70, 0, 90, 380, 411, 0), syntheticEcg(30, 70));
        auto b = zeroed<DailyCheckRecord>(dateTime(2023, 11, 1, 7, 58, 0));
        b.ECGFace = 1; b.SpO2 = 91; b.SpO2Face = 1; b.voice = 1;
        // The wave is filed under kMira, matching the serial given for record b in the entry
        // below.
        writeWave(kMira, FUNC_DAILY, b.dt, waveHeader(30, 104, 0, 96, 0, 0, 0x01), syntheticEcg(30, 104));
        auto c = zeroed<DailyCheckRecord>(dateTime(2023, 10, 31, 7, 58, 0));
        // Every other field of c stays 0, and it gets no wave file.
        c.SpO2 = 57;
        ok &= g.render(QStringLiteral("daily"), FUNC_DAILY, factory<DailyWidget>(),
                       {{g.keep(a), anna, kSn}, {g.keep(b), anna, kMira}, {g.keep(c), nobody, kSn}});
    }
    // Spot check: all three measured, temperature only, ECG and oxygen
    // without wave, temperature 0.
    {
        // Every spot record shares these values; only checkFunc and the fields set after each call
        // differ.
        auto spot = [](const DevDateTime& dt, int checkFunc) {
            auto r = zeroed<SpotCheckRecord>(dt);
            r.checkFunc = quint16(checkFunc);
            r.HR = 68; r.QRS = 94; r.Oxi = 97; r.PR = 68; r.temp = 366; r.voice = 1;
            return r;
        };
        auto a = spot(dateTime(2023, 11, 2, 14, 20, 5), 7);
        // Only record a gets a wave file.
        writeWave(kSn, FUNC_SPOT, a.dt, waveHeader(30, 68, 0, 94, 392, 420, 0), syntheticEcg(30, 68));
        auto b = spot(dateTime(2023, 11, 1, 14, 20, 5), 4);
        b.temp = 382; b.tempFace = 1;
        auto c = spot(dateTime(2023, 10, 31, 14, 20, 5), 8);
        c.voice = 0; c.HR = 131; c.ECGResult = 0x01; c.ECGFace = 1; c.Oxi = 93; c.PR = 131; c.OxiFace = 1;
        auto d = spot(dateTime(2023, 10, 30, 14, 20, 5), 4);
        d.temp = 0; d.tempFace = 2;
        const UserInfo ken = patient(QStringLiteral("MRN-2023-000871"), QStringLiteral("Ken Sampleman"), 0);
        ok &= g.render(QStringLiteral("spot"), FUNC_SPOT, factory<SpotWidget>(),
                       {{g.keep(a), ken, kSn}, {g.keep(b), anna, kSn}, {g.keep(c), nobody, kSn},
                        {g.keep(d), nobody, kSn}});
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    // The scale must be known before the application object exists.
    int scale = 1;
    // Reads the scale from argv by hand, because QT_SCALE_FACTOR must be set before QApplication
    // exists. Only the pair form "--scale N" is seen here, and any value other than 2 gives 1. The
    // parser below also declares the option so that process accepts it.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--scale") == 0)
            scale = QByteArray(argv[i + 1]).toInt() == 2 ? 2 : 1;
    }
    // The XXXXXX part is replaced by a unique name. The folder is removed when home goes out of
    // scope at the end of main.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/card-gallery-XXXXXX"));
    if (!home.isValid())
        return 1;
    // Pointing HOME and the XDG folders inside the temporary folder makes settings and cache paths
    // resolve there.
    const QByteArray h = home.path().toLocal8Bit();
    qputenv("HOME", h);
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    // Falls back to offscreen, needing no display, only when the caller has not chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    // These attributes only take effect when set before the application object is made.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("card-gallery"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders every kind of measurement card to PNG files."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("dir"),
                      QStringLiteral("card-gallery")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Screen scaling: 1 or 2."), QStringLiteral("factor"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("lang"), QStringLiteral("Language: en or jp."), QStringLiteral("lang"),
                      QStringLiteral("en")});
    parser.addOption({QStringLiteral("width"), QStringLiteral("Width of the list in pixels."), QStringLiteral("px"),
                      QStringLiteral("960")});
    // process handles --help and unknown options by printing and exiting.
    parser.process(app);

    halvienInitResources();
    halvienInstallFontSubstitutions();
    QTranslator jp;
    // The translator lives in main, so it stays valid for as long as the application uses it. If
    // the catalogue fails to load, the run ends with 1.
    if (parser.value(QStringLiteral("lang")) == QLatin1String("jp")) {
        if (!jp.load(QStringLiteral(":/translations/jp.qm"))) {
            QTextStream(stderr) << "the Japanese catalogue is missing\n";
            return 1;
        }
        app.installTranslator(&jp);
    }
    halvienApplyStyleSheet();

    // A relative --out is resolved against the current folder; the default is "card-gallery".
    const QString out = QDir(parser.value(QStringLiteral("out"))).absolutePath();
    if (!QDir().mkpath(out)) {
        QTextStream(stderr) << "cannot create " << out << "\n";
        return 1;
    }
    // wave and trend file paths are built from this data folder inside the temporary home.
    AppConfig::instance()->setDataDir(home.path() + QStringLiteral("/data"));
    QDir().mkpath(AppConfig::instance()->dataDir());

    bool ok = true;
    {
        // A width below 400, or one that is not a number (toInt gives 0), becomes 400.
        Gallery gallery(out, qMax(400, parser.value(QStringLiteral("width")).toInt()));
        ok &= renderSimpleCards(gallery);
        ok &= renderEcgCards(gallery);
    }
    // The inner block ends first, so the Gallery and its record copies are gone before the
    // singletons are destroyed.
    halvienDestroySingletons();
    // Exits with 1 if any image could not be saved.
    return ok ? 0 : 1;
}
