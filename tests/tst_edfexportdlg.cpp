/*
 * Drives the EDF+ export of several report snapshots through the dialog and its run object, and
 * checks the files left in a temporary folder. Helpers build ECG and sleep snapshots and test
 * whether a written file's byte count matches the size its own header declares. Before each test,
 * init points the remembered save folder at the temporary directory. Message boxes and the folder
 * chooser are answered by scripted answerers, and the tests compare the texts those answerers
 * record.
 */
#include "testmain.h"

#include "dialoganswerer.h"
#include "messageboxanswerer.h"
#include "recordtestutil.h"

#include "app/base/appconfig.h"
#include "catalogue/checkfunc.h"
#include "report/edfexportrun.h"
#include "report/edffile.h"
#include "report/ui/edfexportdlg.h"

#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace cardtest;

namespace {

// An ECG of the given seconds taken at the given time.
ReportSnapshot ecgReport(const DevDateTime& at, int seconds)
{
    EcgRecord r = record<EcgRecord>();
    r.dt = at;
    r.way = 1;
    const EcgWaveHeader header = ecgHeader(seconds);
    // 250 samples per second, all of value 400: 30 s gives 7500 samples and 10 s gives 2500, so
    // the longer recording makes the larger file.
    const QVector<qint16> samples(seconds * 250, 400);
    UserInfo user;
    user.name = QStringLiteral("Test Patient");
    ReportData d;
    d.checkType = FUNC_ECG;
    d.record = &r;
    d.result = &header;
    d.samples = samples.constData();
    d.sampleCount = samples.size();
    d.user = &user;
    d.deviceSn = QStringLiteral("ORB7");
    return ReportSnapshot::ofEcg(d);
}

// A night whose trend file was missing: its card still lists it.
ReportSnapshot nightWithoutTrend()
{
    // totalTime is set but no trend samples are given, so the export finds nothing to write for
    // this night and reports it as a failure.
    SlmRecord r = record<SlmRecord>();
    r.totalTime = 600;
    SlmReportData d;
    d.record = &r;
    d.deviceSn = QStringLiteral("ORB7");
    return ReportSnapshot::ofSleep(d);
}

// A file counts as whole only if it is more than a 256-byte header and exactly the size
// EdfFile::expectedSize derives from its bytes. A truncated, padded or unreadable file therefore
// fails.
bool isWholeEdf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    return bytes.size() > 256 && EdfFile::expectedSize(bytes) == bytes.size();
}

} // namespace

// The export of several selected measurements: one file each into one
// folder, every failure told, nothing replaced without asking.
class TestEdfExportDlg : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_out;

private slots:
    // Runs before each test slot, so every export starts from the temporary folder and a changed
    // value later can only come from the folder chosen in that test.
    void init() { AppConfig::instance()->setLastSaveDir(m_out.path()); }

    // Two measurements of the same second get different names; a night
    // without its trend is not written and the user is told which, in a
    // warning rather than a success.
    void writesOneFilePerMeasurement()
    {
        const DevDateTime t1 = dateTime(2018, 5, 6, 7, 8, 9);
        // Both ECGs share t1, so their names differ only by a suffix; the 30 s one is listed
        // first.
        const QVector<ReportSnapshot> reports{ecgReport(t1, 30), ecgReport(t1, 10), nightWithoutTrend()};
        const QString folder = m_out.filePath(QStringLiteral("batch"));
        QVERIFY(QDir().mkpath(folder));

        EdfExportDlg dialog;
        QSignalSpy ended(&dialog, &EdfExportDlg::runEnded);
        MessageBoxAnswerer messages(QMessageBox::Ok);
        dialog.start(reports, folder);
        QVERIFY(ended.wait(10000));
        // runEnded carries the number written, 2 of 3, because the sleep night fails; the progress
        // bar still counts all three, the failed one included.
        QCOMPARE(ended.first().first().toInt(), 2);
        QCOMPARE(dialog.state(), EdfExportDlg::State::Done);
        QCOMPARE(dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(), 3);

        // The second name of the same second gets _2; the sleep name's date comes from the record
        // record<SlmRecord>() returns, not from t1.
        const QStringList names = EdfExportRun::fileNames(reports);
        QCOMPARE(names, (QStringList{"ORB7_ECG_Report_20180506070809.edf", "ORB7_ECG_Report_20180506070809_2.edf",
                                     "ORB7_Sleep_Monitor_Report_20160301080509.edf"}));
        QCOMPARE(QDir(folder).entryList(QDir::Files), names.mid(0, 2));
        for (const QString& name : names.mid(0, 2)) {
            const QString path = QDir(folder).filePath(name);
            QVERIFY2(isWholeEdf(path), qPrintable(name));
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            // Only the owner may read and write each written file: mode 0600.
            QCOMPARE(int(info.st_mode & 0777), 0600);
        }
        // The 30 s ECG must give the larger file, which shows the two names were not swapped.
        QCOMPARE(QFileInfo(QDir(folder).filePath(names[0])).size() > QFileInfo(QDir(folder).filePath(names[1])).size(),
                 true);
        QCOMPARE(messages.texts.size(), 1);
        // A single warning reports the partial result and names the skipped file with its reason.
        QVERIFY(messages.texts.first().startsWith("2 of 3 EDF+ files were written"));
        QVERIFY(messages.texts.first().contains(names[2] + ": This measurement holds no samples to export."));
    }

    // A run asked to stop before it starts writes nothing; a close request
    // while the dialog works is refused and turns into a cancel, and the
    // files it leaves are whole.
    void cancel()
    {
        const QVector<ReportSnapshot> reports{ecgReport(dateTime(2018, 5, 6, 7, 8, 9), 30)};
        EdfExportRun run(reports, m_out.filePath(QStringLiteral("never")));
        QSignalSpy finished(&run, &EdfExportRun::finished);
        // Cancelling before run() makes run() end at once: finished reports 0 written and, as its
        // third argument, that it was cancelled, and the target folder is never created.
        run.cancel();
        run.run();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toInt(), 0);
        QCOMPARE(finished.first().at(2).toBool(), true);
        QVERIFY(!QFileInfo::exists(m_out.filePath(QStringLiteral("never"))));

        QVector<ReportSnapshot> many;
        // 40 ECGs of 120 s each, one second apart, so the run is still busy when close() is tried.
        for (int i = 0; i < 40; ++i)
            many << ecgReport(dateTime(2018, 5, 6, 7, 8, i), 120);
        const QString folder = m_out.filePath(QStringLiteral("cancelled"));
        QVERIFY(QDir().mkpath(folder));
        auto* dialog = new EdfExportDlg;
        QPointer<EdfExportDlg> alive(dialog);
        // WA_DeleteOnClose together with the QPointer lets the test see the dialog delete itself
        // once the cancelled run has ended.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QSignalSpy ended(dialog, &EdfExportDlg::runEnded);
        MessageBoxAnswerer messages(QMessageBox::Ok);
        dialog->start(many, folder);
        // close() during a run is refused; the dialog stays visible and moves to Cancelling
        // instead.
        QVERIFY(!dialog->close());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->state(), EdfExportDlg::State::Cancelling);
        QVERIFY(ended.wait(20000));
        QTRY_VERIFY(alive.isNull());
        const QStringList left = QDir(folder).entryList(QDir::Files);
        // The files left equal the count runEnded reports, and each one is whole, so no
        // half-written file remains.
        QCOMPARE(left.size(), ended.first().first().toInt());
        for (const QString& name : left)
            QVERIFY2(isWholeEdf(QDir(folder).filePath(name)), qPrintable(name));
    }

    // Files of an earlier export are replaced only when the user says so.
    void asksBeforeReplacing()
    {
        const QVector<ReportSnapshot> reports{ecgReport(dateTime(2018, 5, 6, 7, 8, 9), 10)};
        const QString folder = m_out.filePath(QStringLiteral("earlier"));
        QVERIFY(QDir().mkpath(folder));
        const QString earlier = QDir(folder).filePath(EdfExportRun::fileNames(reports).first());
        // A file with the first export name already exists in the chosen folder.
        QVERIFY(writeFile(earlier, "earlier export"));

        // Answering No to the replace question makes exportReports return false, and the earlier
        // file keeps its bytes.
        MessageBoxAnswerer no(QMessageBox::No);
        {
            // Exactly one folder dialog is shown, and it is answered with folder.
            DialogAnswerer choose(folder);
            QVERIFY(!EdfExportDlg::exportReports(nullptr, reports));
            QCOMPARE(choose.dialogs, 1);
        }
        QCOMPARE(no.texts, QStringList{"1 of these files exist in the folder already. Replace them?"});
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier export"));
        // The chosen folder is remembered even though nothing was written.
        QCOMPARE(AppConfig::instance()->lastSaveDir(), folder);
    }
};

HALVIEN_TEST_MAIN(TestEdfExportDlg)
#include "tst_edfexportdlg.moc"
