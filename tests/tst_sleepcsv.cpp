/*
 * Checks how SleepCsv turns a sleep record and its samples into CSV text and writes that text to a
 * file. Each sample is two bytes, SpO2 then pulse rate, and becomes one row stamped 2 seconds
 * after the row before it. The rows sit under a start-time line and a column header. The write
 * tests cover replacing longer existing content, giving new files mode 0600, and refusing a
 * folder, a missing parent folder or a symbolic link.
 */
#include "testmain.h"

#include "recordtestutil.h"

#include "report/sleepcsv.h"

#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <sys/stat.h>

using namespace cardtest;

namespace {

// All other fields are value-initialised; only the start time and totalTime are set.
SlmRecord night(const DevDateTime& start)
{
    SlmRecord r{};
    r.dt = start;
    r.totalTime = 6;
    return r;
}

} // namespace

// Registers DevDateTime with the meta-type system so it can serve as a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(DevDateTime)

// The sleep samples written as CSV.
class TestSleepCsv : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<DevDateTime>("start");
        QTest::addColumn<QByteArray>("samples");
        QTest::addColumn<QByteArray>("expected");

        // Starting 2 seconds before midnight puts the second row on the next day, so the date
        // rolls over together with the time.
        QTest::newRow("three entries") << dateTime(2018, 6, 14, 23, 59, 58) << QByteArray("\x60\x48\x5f\x49\x61\x4a", 6)
                                       << QByteArray("Start time,2018/06/14 23:59:58,\n"
                                                     "Time,Spo2,PR,\n"
                                                     "2018/06/14 23:59:58,96,72,\n"
                                                     "2018/06/15 00:00:00,95,73,\n"
                                                     "2018/06/15 00:00:02,97,74,\n");
        // No reading is written as the monitor stored it.
        QTest::newRow("probe off") << dateTime(2018, 6, 14, 22, 0, 0) << QByteArray("\xff\xff", 2)
                                   << QByteArray("Start time,2018/06/14 22:00:00,\n"
                                                 "Time,Spo2,PR,\n"
                                                 "2018/06/14 22:00:00,255,255,\n");
        QTest::newRow("no entries") << dateTime(2018, 6, 14, 22, 0, 0) << QByteArray()
                                    << QByteArray("Start time,2018/06/14 22:00:00,\nTime,Spo2,PR,\n");
    }

    void text()
    {
        QFETCH(DevDateTime, start);
        QFETCH(QByteArray, samples);
        const QByteArray csv = SleepCsv::text(night(start), reinterpret_cast<const quint8*>(samples.constData()),
                                              samples.size() / 2);
        QTEST(csv, "expected");
        // Every line ends with a comma before its line feed.
        const QList<QByteArray> lines = csv.split('\n');
        // The count is rows, plus two header lines, plus one empty piece after the final line
        // feed. For three entries that is 3 + 2 + 1 = 6.
        QCOMPARE(lines.size(), samples.size() / 2 + 3);
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i + 1 < lines.size(); ++i)
            QVERIFY(lines.at(i).endsWith(','));
    }

    // A night across the spring change of the clocks keeps its 2-second
    // steps: the monitor's clock does not jump.
    void daylightSavingChange()
    {
        // In Berlin, local clocks jump from 02:00 to 03:00 on 2024-03-31. A start of 01:59:58 plus
        // 2 seconds must therefore read 02:00:00, not 03:00:00.
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // tzset() makes the C library read TZ again. It is called again after restoring, so later
        // tests see the old zone.
        tzset();
        const QByteArray samples("\x60\x48\x60\x48", 4);
        const QByteArray csv = SleepCsv::text(night(dateTime(2024, 3, 31, 1, 59, 58)),
                                              reinterpret_cast<const quint8*>(samples.constData()), 2);
        // isNull() tells an unset TZ apart from an empty one, so a variable that was unset is
        // removed again rather than set to empty.
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
        QVERIFY2(csv.contains("2024/03/31 02:00:00,96,72,\n"), csv.constData());
    }

    void write()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("night.csv");
        const QByteArray samples("\x60\x48\x5f\x49\x61\x4a", 6);
        const SlmRecord r = night(dateTime(2018, 6, 14, 23, 59, 58));
        const auto* bytes = reinterpret_cast<const quint8*>(samples.constData());
        // The file first holds 4096 bytes, more than the CSV. The comparison below would fail if
        // any old content were left after the new text.
        QVERIFY(writeFile(path, QByteArray(4096, 'x')));
        QVERIFY(SleepCsv::write(path, r, bytes, 3));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), SleepCsv::text(r, bytes, 3));

        // Created for the owner only.
        const QString fresh = dir.filePath("fresh.csv");
        QVERIFY(SleepCsv::write(fresh, r, bytes, 3));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);

        // A folder, a missing folder and a link are not written through.
        QString error;
        // A folder as the target fails and fills in the error text.
        QVERIFY(!SleepCsv::write(dir.path(), r, bytes, 3, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!SleepCsv::write(dir.filePath("missing/night.csv"), r, bytes, 3));
        const QString target = dir.filePath("target.txt");
        QVERIFY(writeFile(target, "keep"));
        QVERIFY(QFile::link(target, dir.filePath("link.csv")));
        // Writing through a link fails, and the linked file keeps its old content.
        QVERIFY(!SleepCsv::write(dir.filePath("link.csv"), r, bytes, 3));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
    }
};

HALVIEN_TEST_MAIN(TestSleepCsv)
#include "tst_sleepcsv.moc"
