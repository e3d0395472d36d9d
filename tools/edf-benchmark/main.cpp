// Times the EDF+ export against copying the same raw files, in one run on
// synthetic measurements in a temporary folder:
//
//   night     an 8-hour sleep trend file (14400 entries) read and exported,
//             against the trend file copied
//   100 ECGs  100 ECG wave files of 30 seconds each read and exported, one
//             EDF+ file each as the list's export writes them, against the
//             100 wave files copied
//
// Both sides read the raw file and write a new file readable by the owner
// only; neither syncs. The ratio is export / copy; medians of --runs runs.
//
// usage: edf-benchmark [--runs N] [--out DIR]
//   --out  also writes a 60-second ECG (lead II, a stretch of invalid
//          samples) and an 8-hour night (a stretch without a reading) as
//          EDF+ into DIR, the files of the pictures in docs/.

#include "app/base/privatefiles.h"
#include "catalogue/checkfunc.h"
#include "device/ecgwavefile.h"
#include "model/records.h"
#include "report/edfexport.h"
#include "report/reportsnapshot.h"
#include "samplemonitorbuilder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const QString kSn = QStringLiteral("ORB000123");
constexpr int kEcgCount = 100;
constexpr int kEcgSeconds = 30;
constexpr int kNightHours = 8;

DevDateTime dateTime(int y, int mo, int d, int h, int mi, int s)
{
    return DevDateTime{qint16(y), qint8(mo), qint8(d), qint8(h), qint8(mi), qint8(s)};
}

UserInfo patient()
{
    UserInfo user;
    user.name = QStringLiteral("Test Patient");
    user.medicalid = QStringLiteral("P-0042");
    user.sex = 1;
    user.isDefault = 0;
    user.setBirthday(QDate(1961, 9, 23));
    return user;
}

EcgWaveHeader waveHeader(int sampleCount)
{
    EcgWaveHeader h {};
    h.waveLength = quint32(2 * sampleCount);
    h.hr = 72;
    h.qrs = 92;
    h.qt = 384;
    h.qtc = 421;
    h.st = -5;
    h.filterMode = 1;
    return h;
}

QByteArray waveBytes(const EcgWaveHeader& header, const QVector<qint16>& samples)
{
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(samples.constData()), int(samples.size() * sizeof(qint16)));
    return bytes;
}

// A night of 2-second entries: a steady baseline with a few dips, and a
// stretch where the probe slipped off (255).
QByteArray sleepTrend(int hours)
{
    const int count = hours * 1800;
    QByteArray trend(2 * count, '\0');
    for (int i = 0; i < count; ++i) {
        const double t = i * 2.0;
        double spo2 = 95.5 + 1.2 * std::sin(t / 1700.0);
        double pr = 62 + 6 * std::sin(t / 2300.0) + 3 * std::sin(t / 190.0);
        for (double dip : {3600.0, 9000.0, 14500.0, 21000.0}) {
            const double d = (t - dip) / 240.0;
            spo2 -= 9.0 * std::exp(-d * d);
            pr += 14.0 * std::exp(-d * d);
        }
        const bool off = t > 17000 && t < 17700;
        trend[2 * i] = char(off ? 255 : int(std::lround(spo2)));
        trend[2 * i + 1] = char(off ? 255 : int(std::lround(pr)));
    }
    return trend;
}

SlmRecord nightRecord(int entries)
{
    SlmRecord r;
    std::memset(&r, 0, sizeof r);
    r.dt = dateTime(2024, 3, 6, 22, 35, 10);
    r.totalTime = quint32(2 * entries);
    r.lowOxiTime = 731;
    r.lowOxiCount = 12;
    r.lowestOxi = 86;
    r.averageOxi = 95;
    return r;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f;
    return PrivateFiles::openForWriting(f, path) && f.write(bytes) == bytes.size();
}

bool readBytes(const QString& path, QByteArray* bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *bytes = f.readAll();
    return true;
}

bool copyFile(const QString& from, const QString& to)
{
    QByteArray bytes;
    return readBytes(from, &bytes) && writeBytes(to, bytes);
}

bool exportEcg(const QString& wave, const EcgRecord& record, const UserInfo& user, const QString& to)
{
    EcgWaveHeader header {};
    QVector<qint16> samples;
    if (!readEcgWaveFile(wave, header, samples))
        return false;
    ReportData d;
    d.checkType = FUNC_ECG;
    d.record = &record;
    d.result = &header;
    d.samples = samples.constData();
    d.sampleCount = samples.size();
    d.user = &user;
    d.deviceSn = kSn;
    d.deviceModel = 19;
    return EdfExport::write(ReportSnapshot::ofEcg(d), to) == EdfExport::Written;
}

bool exportNight(const QString& trendFile, const SlmRecord& record, const UserInfo& user, const QString& to)
{
    QByteArray trend;
    if (!readBytes(trendFile, &trend))
        return false;
    SlmReportData d;
    d.record = &record;
    d.samples = reinterpret_cast<const quint8*>(trend.constData());
    d.count = std::min(int(record.totalTime / 2), int(trend.size() / 2));
    d.user = &user;
    d.deviceSn = kSn;
    d.deviceModel = 19;
    return EdfExport::write(ReportSnapshot::ofSleep(d), to) == EdfExport::Written;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    double exportMs = -1;
    double copyMs = -1;
    double ratio = -1;
};

// Each run times the export and the copy, one after the other, so that both
// meet the same load of a shared machine; medians of the runs, the ratio
// the median of the runs' ratios. A failed run leaves the figures negative.
// Before each run the files of the run before are removed, untimed: an
// export writes a new file, and a file written over is flushed to the disk
// when it closes (ext4 does so for files cut short and written again), which
// would time the disk rather than the export.
Figures timePair(int runs, const std::function<bool()>& exportWork, const std::function<bool()>& copyWork,
                 const std::function<void()>& clearOutputs)
{
    std::vector<double> exports, copies, ratios;
    for (int i = 0; i < runs; ++i) {
        clearOutputs();
        // Every other run copies first: what the one before leaves the
        // file system to do (the files removed, the journal) falls on each
        // side alike.
        double e = 0;
        double c = 0;
        for (int side = 0; side < 2; ++side) {
            const bool exporting = (side == 0) == (i % 2 == 0);
            QElapsedTimer t;
            t.start();
            if (!(exporting ? exportWork() : copyWork()))
                return Figures();
            (exporting ? e : c) = t.nsecsElapsed() / 1e6;
        }
        exports.push_back(e);
        copies.push_back(c);
        ratios.push_back(c > 0 ? e / c : 0);
    }
    return Figures{median(exports), median(copies), median(ratios)};
}

void report(const char* what, const Figures& f)
{
    std::printf("%-10s export %9.2f ms   copy %9.2f ms   ratio %6.2f\n", what, f.exportMs, f.copyMs, f.ratio);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("N"),
                                        QStringLiteral("7"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("write sample EDF+ files into DIR"),
                                       QStringLiteral("DIR"));
    parser.addOption(runsOption);
    parser.addOption(outOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QDir root(work.path());
    for (const char* sub : {"raw", "copy", "edf"})
        root.mkdir(QString::fromLatin1(sub));

    SampleMonitorBuilder builder(5);
    const UserInfo user = patient();
    std::vector<EcgRecord> records;
    QStringList waves;
    for (int i = 0; i < kEcgCount; ++i) {
        EcgRecord r;
        std::memset(&r, 0, sizeof r);
        r.dt = dateTime(2024, 3, 5, 8 + i / 60, i % 60, 7);
        r.way = 2;
        records.push_back(r);
        const QVector<qint16> samples = builder.ecgSamples(kEcgSeconds, 60 + i % 30);
        const QString path = root.filePath(QStringLiteral("raw/ecg%1").arg(i));
        if (!writeBytes(path, waveBytes(waveHeader(samples.size()), samples))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        waves << path;
    }
    const QByteArray trend = sleepTrend(kNightHours);
    const SlmRecord night = nightRecord(trend.size() / 2);
    const QString trendFile = root.filePath(QStringLiteral("raw/night"));
    if (!writeBytes(trendFile, trend)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(trendFile));
        return 1;
    }

    const auto removeOutputs = [&root]() {
        for (const char* sub : {"copy", "edf"}) {
            QDir dir(root.filePath(QString::fromLatin1(sub)));
            for (const QString& name : dir.entryList(QDir::Files))
                dir.remove(name);
        }
    };
    const auto keepOutputs = []() {};
    bool failed = false;
    std::printf("EDF+ export against copying the raw files, median of %d runs\n", runs);
    // Written over: what the disk costs as well, as ext4 writes a file cut
    // short and written again to the disk when it closes. Into new files: the
    // work alone, the bytes staying in the page cache.
    using Mode = std::pair<const char*, std::function<void()>>;
    for (const Mode& mode : {Mode("written over the files of the run before", keepOutputs),
                             Mode("into new files (the run before removed, untimed)", removeOutputs)}) {
        const std::function<void()>& clearOutputs = mode.second;
        const Figures nightFigures = timePair(
            runs,
            [&] { return exportNight(trendFile, night, user, root.filePath(QStringLiteral("edf/night.edf"))); },
            [&] { return copyFile(trendFile, root.filePath(QStringLiteral("copy/night"))); }, clearOutputs);
        const Figures ecgFigures = timePair(
            runs,
            [&] {
                for (int i = 0; i < kEcgCount; ++i) {
                    if (!exportEcg(waves.at(i), records[size_t(i)], user,
                                   root.filePath(QStringLiteral("edf/ecg%1.edf").arg(i))))
                        return false;
                }
                return true;
            },
            [&] {
                for (int i = 0; i < kEcgCount; ++i) {
                    if (!copyFile(waves.at(i), root.filePath(QStringLiteral("copy/ecg%1").arg(i))))
                        return false;
                }
                return true;
            },
            clearOutputs);
        std::printf("%s\n", mode.first);
        report("night", nightFigures);
        report("100 ECGs", ecgFigures);
        failed = failed || nightFigures.ratio < 0 || ecgFigures.ratio < 0;
    }
    if (failed) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }

    if (parser.isSet(outOption)) {
        const QDir out(parser.value(outOption));
        if (!out.exists() && !QDir().mkpath(out.path())) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
            return 1;
        }
        EcgRecord r;
        std::memset(&r, 0, sizeof r);
        r.dt = dateTime(2024, 3, 5, 8, 15, 42);
        r.way = 2;
        QVector<qint16> samples = builder.ecgSamples(60, 72);
        // The electrode lost for a moment: the monitor marks it beyond
        // +-30000.
        for (int i = 9000; i < 9250; ++i)
            samples[i] = 32767;
        const QString wave = root.filePath(QStringLiteral("raw/sample-ecg"));
        const bool ok = writeBytes(wave, waveBytes(waveHeader(samples.size()), samples))
                        && exportEcg(wave, r, user, out.filePath(QStringLiteral("sample-ecg.edf")))
                        && exportNight(trendFile, night, user, out.filePath(QStringLiteral("sample-night.edf")));
        if (!ok) {
            std::fprintf(stderr, "cannot write the sample files into %s\n", qPrintable(out.path()));
            return 1;
        }
        std::printf("sample files in %s\n", qPrintable(out.path()));
    }
    return 0;
}
