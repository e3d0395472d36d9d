/*
 * Builds standard sample monitor images for three models once and checks them with the same
 * parsers the program uses to read a real monitor. Each image is an info block plus a map from
 * device file names to bytes. The tests parse the list files and follow each record to the wave
 * files it should name. They also decode ECG strips and sleep trends, then copy every file through
 * the link class attached to a virtual monitor. Most tests read the images built in initTestCase;
 * deterministic and customImage build their own.
 */
#include "testmain.h"

#include "catalogue/checkhelper.h"
#include "device/devicefiles.h"
#include "device/didevaz2.h"
#include "device/ecgwavefile.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <QRegularExpression>

#include <algorithm>

// The sample monitors must be what a monitor holds: every list file parses,
// every record is named and has its wave files, the waves look like ECGs.
namespace {

// R peaks: local maxima above 0.7 mV, at least 250 ms apart.
int countBeats(const QVector<qint16>& samples)
{
    // The threshold scales 0.7 mV into sample units, so the count does not depend on the size of
    // the unit.
    const int threshold = int(0.7 * kEcgUnitsPerMv);
    int beats = 0;
    // Starts far before the first sample so that an early peak is not held back by the spacing
    // test.
    int last = -1000;
    for (int i = 1; i + 1 < samples.size(); ++i) {
        // A sample counts only if it is no lower than its left neighbour and strictly higher than
        // its right one, so a flat-topped peak counts once, at its last sample. A peak closer than
        // a quarter second to the last counted one is skipped and does not move last.
        if (samples[i] > threshold && samples[i] >= samples[i - 1] && samples[i] > samples[i + 1]
            && i - last > kEcgSampleRate / 4) {
            ++beats;
            last = i;
        }
    }
    return beats;
}

template <typename R>
QVector<R> list(const MonitorImage& image, const QString& name)
{
    // A name missing from the image is passed to the parser as an empty byte array, since value()
    // returns a default-constructed one.
    return DeviceFiles::parseList<R>(image.files.value(name), name);
}

} // namespace

class TestSampleMonitorBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deterministic();
    void filesPerModel_data();
    void filesPerModel();
    void everyRecordHasItsWaves_data();
    void everyRecordHasItsWaves();
    void ecgStrips();
    void sleepNights();
    void usersAndOddCorners();
    void customImage();
    void downloadThroughTheLink_data();
    void downloadThroughTheLink();

private:
    // Keyed by model number and filled once in initTestCase; the tests only read it.
    QMap<int, MonitorImage> m_images;
};

void TestSampleMonitorBuilder::initTestCase()
{
    m_images.insert(19, SampleMonitorBuilder::standardImage(19, "HOB1507A0042"));
    m_images.insert(50, SampleMonitorBuilder::standardImage(50, "HTL1602B0007"));
    m_images.insert(51, SampleMonitorBuilder::standardImage(51, "HMR1511C0311"));
}

void TestSampleMonitorBuilder::deterministic()
{
    // The same model and serial must give byte-identical info and files, so tests and screenshots
    // built from the builder can be repeated.
    const MonitorImage again = SampleMonitorBuilder::standardImage(51, "HMR1511C0311");
    QCOMPARE(again.info, m_images.value(51).info);
    QCOMPARE(again.files, m_images.value(51).files);
    // The extra third argument must change the generated files.
    const MonitorImage other = SampleMonitorBuilder::standardImage(51, "HMR1511C0311", 2);
    QVERIFY(other.files != m_images.value(51).files);
}

void TestSampleMonitorBuilder::filesPerModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("Orb") << 19
                         << QStringList {"ecg.dat", "oxi.dat", "tmp.dat", "slm.dat", "usr.dat", "xusr.dat",
                                         "1spc.dat", "2spc.dat", "3spc.dat", "1ped.dat", "3ped.dat",
                                         "1nibp.dat", "3nibp.dat", "sleepOXI", "sleepECG"}
                         << QStringList {"pld.dat", "1dlc.dat"};
    QTest::newRow("Tal") << 50 << QStringList {"ecg.dat"}
                         << QStringList {"oxi.dat", "usr.dat", "xusr.dat", "slm.dat", "sleepOXI"};
    QTest::newRow("Mira") << 51 << QStringList {"ecg.dat", "oxi.dat", "usr.dat", "1dlc.dat", "2dlc.dat", "3dlc.dat"}
                          << QStringList {"xusr.dat", "tmp.dat", "slm.dat", "1spc.dat"};
}

void TestSampleMonitorBuilder::filesPerModel()
{
    QFETCH(int, model);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const MonitorImage& image = m_images[model];
    QCOMPARE(image.model(), model);
    // The device info block is exactly 30 bytes for every model.
    QCOMPARE(image.info.size(), 30);
    for (const QString& name : present)
        QVERIFY2(!image.files.value(name).isEmpty(), qPrintable(name));
    for (const QString& name : absent)
        QVERIFY2(!image.files.contains(name), qPrintable(name));
    // Every key must be a name the device can hold, including keys not listed in either column.
    for (auto it = image.files.cbegin(); it != image.files.cend(); ++it)
        QVERIFY2(MonitorImage::isValidDeviceName(it.key()), qPrintable(it.key()));
}

void TestSampleMonitorBuilder::everyRecordHasItsWaves_data()
{
    QTest::addColumn<int>("model");
    QTest::newRow("Orb") << 19;
    QTest::newRow("Tal") << 50;
    QTest::newRow("Mira") << 51;
}

void TestSampleMonitorBuilder::everyRecordHasItsWaves()
{
    QFETCH(int, model);
    const MonitorImage& image = m_images[model];
    // Collects each wave file that some record names; it is checked against the image at the end.
    QStringList expected; // every file a download would fetch
    // Each record's time must give a non-empty name, and every wave file that waveFiles derives
    // from it must be in the image.
    auto expectWaves = [&](CHECKFUNC func, const DevDateTime& dt) {
        QVERIFY(!DeviceFiles::checkTime(dt).isEmpty());
        const auto waves = DeviceFiles::waveFiles(func, dt);
        for (const auto& wave : waves) {
            QVERIFY2(image.files.contains(wave.deviceName), qPrintable(wave.deviceName));
            expected << wave.deviceName;
        }
    };
    for (const EcgRecord& r : list<EcgRecord>(image, "ecg.dat"))
        expectWaves(FUNC_ECG, r.dt);
    // Oximetry, temperature and pedometer records name no wave files, so only their times are
    // checked.
    for (const OxiRecord& r : list<OxiRecord>(image, "oxi.dat"))
        QVERIFY(!DeviceFiles::checkTime(r.dt).isEmpty());
    for (const TempRecord& r : list<TempRecord>(image, "tmp.dat"))
        QVERIFY(!DeviceFiles::checkTime(r.dt).isEmpty());
    for (const SlmRecord& r : list<SlmRecord>(image, "slm.dat"))
        expectWaves(FUNC_SLM, r.dt);
    int silentSpotChecks = 0;
    for (const UserFileRecord& u : list<UserFileRecord>(image, "usr.dat")) {
        // Daily checks are listed per user of usr.dat, under the list name perUserListName builds
        // from the user number.
        for (const DailyCheckRecord& r : list<DailyCheckRecord>(image, DeviceFiles::perUserListName(u.userNo, FUNC_DAILY)))
            expectWaves(FUNC_DAILY, r.dt);
    }
    for (const XUserFileRecord& u : list<XUserFileRecord>(image, "xusr.dat")) {
        for (const SpotCheckRecord& r : list<SpotCheckRecord>(image, DeviceFiles::perUserListName(u.userNo, FUNC_SPOT))) {
            // Only spot checks with voice carry waves. A silent one must leave no file named by
            // its time.
            if (r.voice) {
                expectWaves(FUNC_SPOT, r.dt);
            } else {
                ++silentSpotChecks;
                QVERIFY(!image.files.contains(DeviceFiles::checkTime(r.dt)));
            }
        }
        auto nibp = list<NibpRecord>(image, DeviceFiles::perUserListName(u.userNo, FUNC_NIBP));
        // Years are fixed before naming because one stored year is an offset (see
        // usersAndOddCorners); after fixing, namedRecords must return one entry per record.
        DeviceFiles::fixNibpYears(nibp);
        QCOMPARE(DeviceFiles::namedRecords(nibp, "nibp").size(), nibp.size());
        for (const PedoRecord& r : list<PedoRecord>(image, DeviceFiles::perUserListName(u.userNo, FUNC_PEDO)))
            QVERIFY(!DeviceFiles::checkTime(r.dt).isEmpty());
    }
    // The Orb image holds exactly one silent spot check, so the else branch above is exercised.
    if (model == 19)
        QCOMPARE(silentSpotChecks, 1);
    // Nothing on the monitor that no record names, apart from list files.
    for (auto it = image.files.cbegin(); it != image.files.cend(); ++it) {
        // List files are skipped. Every other file, sleepOXI and sleepECG included, must have been
        // named by some record's waveFiles call.
        if (!it.key().endsWith(".dat"))
            QVERIFY2(expected.contains(it.key()), qPrintable(it.key()));
    }
}

void TestSampleMonitorBuilder::ecgStrips()
{
    int longerThanOnePage = 0;
    int strips = 0;
    for (const MonitorImage& image : qAsConst(m_images)) {
        for (auto it = image.files.cbegin(); it != image.files.cend(); ++it) {
            // Only 14-character names are examined as strips; list files and the sleep recordings
            // have other lengths.
            if (it.key().size() != 14)
                continue;
            // Sleep trend files use the same naming as ECG strips, so a name that matches a sleep
            // record's time is skipped here and checked in sleepNights.
            const bool sleepTrend = [&] {
                for (const SlmRecord& r : list<SlmRecord>(image, "slm.dat"))
                    if (DeviceFiles::checkTime(r.dt) == it.key())
                        return true;
                return false;
            }();
            if (sleepTrend)
                continue;
            EcgWaveHeader h {};
            QVector<qint16> samples;
            QVERIFY(parseEcgWave(it.value(), h, samples));
            ++strips;
            // Integer division drops any part second, so a strip of 30.9 s counts as 30.
            const int seconds = samples.size() / kEcgSampleRate;
            QVERIFY2(seconds >= 7 && seconds <= 60, qPrintable(it.key()));
            // The header's wave length is in bytes, two per 16-bit sample.
            QCOMPARE(h.waveLength, quint32(samples.size() * 2));
            QVERIFY(h.hr >= 28 && h.hr <= 255);
            QVERIFY(h.qrs >= 25 && h.qrs <= 205);
            QVERIFY(h.qtc >= 241 && h.qtc <= 600);
            QVERIFY(h.qt >= 181 && h.qt <= 900);
            QVERIFY(h.st >= -90 && h.st <= 90);
            // No sample may reach the limit in either direction.
            const auto [lo, hi] = std::minmax_element(samples.cbegin(), samples.cend());
            QVERIFY(*lo > -kEcgSampleLimit && *hi < kEcgSampleLimit);
            // Beats at the heart rate the header reports.
            const double expectedBeats = h.hr * seconds / 60.0;
            QVERIFY2(std::abs(countBeats(samples) - expectedBeats) <= 2 + expectedBeats * 0.05,
                     qPrintable(QString("%1: %2 beats, %3 expected").arg(it.key()).arg(countBeats(samples)).arg(expectedBeats)));
            if (samples.size() > 13850)
                ++longerThanOnePage;
        }
    }
    // Totals are summed over all three images, and at least two strips must exceed 13850 samples.
    QVERIFY(strips >= 20);
    QVERIFY(longerThanOnePage >= 2);
}

void TestSampleMonitorBuilder::sleepNights()
{
    // Only the Orb image has sleep records.
    const MonitorImage& orb = m_images[19];
    const auto nights = list<SlmRecord>(orb, "slm.dat");
    QCOMPARE(nights.size(), 2);
    for (const SlmRecord& night : nights) {
        QVERIFY(night.totalTime >= 6 * 3600);
        const auto trend = DeviceFiles::parseSleepTrend(orb.files.value(DeviceFiles::checkTime(night.dt)), night.totalTime);
        // The trend has one point per two seconds: a 6-hour night of 21600 s gives 10800 points.
        QCOMPARE(quint32(trend.size()), night.totalTime / 2);
        // Starts at 100 so that any reading lowers it.
        int lowest = 100;
        int below90 = 0;
        for (const auto& p : trend) {
            lowest = std::min<int>(lowest, p.spo2);
            below90 += p.spo2 < 90 ? 1 : 0;
            QVERIFY(p.pr >= 40 && p.pr <= 120);
        }
        QCOMPARE(int(night.lowestOxi), lowest);
        QVERIFY(lowest < 90); // desaturation dips
        // Low-oxygen time is in seconds, two per trend point below 90.
        QCOMPARE(int(night.lowOxiTime), below90 * 2);
        QVERIFY(night.lowOxiCount > 0);
        QVERIFY(night.averageOxi >= 93 && night.averageOxi <= 98);
        QCOMPARE(int(night.smile), 1);
    }
    // The monitor holds the last night's recordings; the ECG alone takes
    // many bulk replies.
    QCOMPARE(orb.files.value("sleepOXI").size(), int(nights.last().totalTime) * 4);
    // The ECG recording is one 16-bit sample per sample period, two bytes each.
    QCOMPARE(orb.files.value("sleepECG").size(), int(nights.last().totalTime) * kEcgSampleRate * 2);
}

void TestSampleMonitorBuilder::usersAndOddCorners()
{
    const MonitorImage& mira = m_images[51];
    // Users come from usr.dat, with the serial and model passed in to build each user id.
    const auto users = DeviceFiles::users(list<UserFileRecord>(mira, "usr.dat"), "HMR1511C0311", 51);
    QStringList names;
    for (const UserInfo& u : users) {
        names << u.name;
        QCOMPARE(u.sex, 2);
        QVERIFY(u.birthday().isValid());
    }
    // The names include non-ASCII text and an apostrophe, so both must survive parsing.
    QCOMPARE(names, (QStringList {"Taro", QString::fromUtf8("山田花子"), "Ren O'Dell"}));
    // The user id joins the serial, the name and a trailing 0.
    QCOMPARE(users.at(1).userid, QString::fromUtf8("HMR1511C0311山田花子0"));

    const MonitorImage& orb = m_images[19];
    const auto xusers = DeviceFiles::xUsers(list<XUserFileRecord>(orb, "xusr.dat"), "HOB1507A0042");
    QCOMPARE(xusers.size(), 3);
    QCOMPARE(xusers.at(0).userid, QString("HOB1507A0042P-00011"));
    QCOMPARE(xusers.at(0).name, QString("Lee O'Hara"));
    QCOMPARE(xusers.at(1).name, QString::fromUtf8("山田太郎"));
    QCOMPARE(xusers.at(2).sex, 2);

    // One blood-pressure year is stored as 15.
    bool yearAsOffset = false;
    for (int u = 1; u <= 3; ++u) {
        for (const NibpRecord& r : list<NibpRecord>(orb, DeviceFiles::perUserListName(quint8(u), FUNC_NIBP)))
            yearAsOffset = yearAsOffset || r.dt.year == 15;
    }
    QVERIFY(yearAsOffset);

    // oxi.dat ends inside a record.
    QVERIFY(orb.files.value("oxi.dat").size() % int(sizeof(OxiRecord)) != 0);
    // The expected warning must be registered before the parse that emits it; otherwise the test
    // logs it as unexpected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("partial record"));
    // The trailing fragment is dropped and the six whole records are kept.
    QCOMPARE(list<OxiRecord>(orb, "oxi.dat").size(), 6);

    // Temperatures of the body and of objects, one below zero.
    const auto temps = list<TempRecord>(orb, "tmp.dat");
    // target 0 and target 1 must both occur, and at least one target-1 reading must be negative.
    QVERIFY(std::any_of(temps.cbegin(), temps.cend(), [](const TempRecord& t) { return t.target == 0; }));
    QVERIFY(std::any_of(temps.cbegin(), temps.cend(), [](const TempRecord& t) { return t.target == 1 && t.temp < 0; }));

    // The info block is read as a DeviceRecord, from which the serial and version text are
    // decoded.
    DeviceRecord record = readRecord<DeviceRecord>(orb.info.constData());
    QCOMPARE(DeviceFiles::serialNumber(record), QString("HOB1507A0042"));
    QCOMPARE(DeviceFiles::versionText(record), QString("V1.3"));
}

void TestSampleMonitorBuilder::customImage()
{
    SampleMonitorBuilder b(7);
    b.setDevice(19, "BENCH0001");
    const QDateTime start(QDate(2016, 3, 1), QTime(8, 5, 9));
    // Twenty 30-second ECGs, ten minutes apart, with rates 60 to 79.
    for (int i = 0; i < 20; ++i)
        b.addEcg(start.addSecs(i * 600), 30, 60 + i);
    // The night length is given in hours: 1.0 gives a totalTime of 3600 s.
    b.addSleepNight(start.addDays(1), 1.0);
    const MonitorImage image = b.image();
    QCOMPARE(list<EcgRecord>(image, "ecg.dat").size(), 20);
    // The first recording's wave file is looked up by its start time and must exceed 15000 bytes.
    QCOMPARE(image.files.value("20160301080509").size() > 30 * 500, true);
    QCOMPARE(list<SlmRecord>(image, "slm.dat").at(0).totalTime, 3600u);
    QCOMPARE(image.serialNumber(), QString("BENCH0001"));
}

void TestSampleMonitorBuilder::downloadThroughTheLink_data()
{
    QTest::addColumn<int>("model");
    QTest::newRow("Orb") << 19;
    QTest::newRow("Tal") << 50;
    QTest::newRow("Mira") << 51;
}

void TestSampleMonitorBuilder::downloadThroughTheLink()
{
    // Every file of the image, copied by the transport, arrives intact.
    QFETCH(int, model);
    // Resets before attaching so no monitor from an earlier row is still present, and again at the
    // end so none is left for later tests.
    VirtualMonitor::reset();
    const MonitorImage& image = m_images[model];
    // attach returns the handle used to switch off logging for this monitor.
    const int m = VirtualMonitor::attach(image);
    VirtualMonitor::setLogging(m, false);
    // Downloaded files land in a temporary directory, which is removed when it goes out of scope.
    QTemporaryDir dir;
    dIdevaz2 link;
    QCOMPARE(link.openDevice(), 0);
    QCOMPARE(link.deviceInfo(), image.info);
    QCOMPARE(link.getFileCount(), int(image.files.size()));
    for (auto it = image.files.cbegin(); it != image.files.cend(); ++it) {
        const QString local = dir.filePath(it.key());
        // Files whose names start with sleep are read with the bulk call in kSleepBulkBlocks
        // blocks; all others are read with the single-file call.
        const bool bulk = it.key().startsWith("sleep");
        const int result = bulk ? link.readFileBulk(it.key(), local, DeviceFiles::kSleepBulkBlocks)
                                : link.readFile(it.key(), local);
        // Each read, and the close after the loop, must return 640, while openDevice must return
        // 0.
        QCOMPARE(result, 640);
        QFile file(local);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == it.value(), qPrintable(it.key()));
    }
    QCOMPARE(link.closeDevice(), 640);
    VirtualMonitor::reset();
}

HALVIEN_TEST_MAIN(TestSampleMonitorBuilder)
#include "tst_samplemonitorbuilder.moc"
