/*
 * Exercises ReportViewer (ECG and spot check) and SlmReportViewer (sleep) through their buttons,
 * answering file dialogs and message boxes with DialogAnswerer and MessageBoxAnswerer. EcgFixture
 * and SleepFixture hold the records, samples and patient that a viewer is built from, and
 * makeViewer lets data-driven rows run the same steps on either viewer as a ReportViewerBase. init
 * empties the data folder and database before each test and sets the last save folder to a
 * temporary directory. Expected names and paths therefore start from that folder and the ORB7
 * serial.
 */
#include "testmain.h"

#include "cardtestutil.h"
#include "dialoganswerer.h"
#include "messageboxanswerer.h"
#include "pdftools.h"

#include "app/base/appconfig.h"
#include "catalogue/checkfunc.h"
#include "db/dboperator.h"
#include "report/edffile.h"
#include "report/reportrenderer.h"
#include "report/ui/ecganalysedlg.h"
#include "report/ui/editdlg.h"
#include "report/ui/reportviewer.h"
#include "report/ui/reportwidget.h"
#include "report/ui/slmreportviewer.h"
#include "report/ui/slmreportwidget.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

using namespace cardtest;

namespace {

// Together with a record's time this forms the file names (ORB7_ECG_Report_...) and the stored
// flowid, time key first.
const QString kSn = QStringLiteral("ORB7");
// Time key of the ECG fixture; the analysis dialog is expected to use it as its title.
const char kKey60[] = "20180506070809";

// A 60-second recording: two report pages.
struct EcgFixture {
    // Shares ecg's time and is passed instead of ecg when the viewer is built for FUNC_SPOT.
    SpotCheckRecord spot = record<SpotCheckRecord>();
    EcgRecord ecg = record<EcgRecord>();
    EcgWaveHeader header = ecgHeader(60);
    QVector<qint16> samples = QVector<qint16>(15000, 120);
    UserInfo user;

    EcgFixture()
    {
        ecg.dt = dateTime(2018, 5, 6, 7, 8, 9);
        ecg.way = 1;
        spot.dt = ecg.dt;
        spot.checkFunc = 1;
        user.name = "Test Patient";
    }

    // Hands the viewer pointers into this fixture. outlivesTheCardsData shows the viewer copies
    // what it needs, so the fixture may be freed first.
    std::unique_ptr<ReportViewer> viewer(int type = FUNC_ECG)
    {
        auto v = std::make_unique<ReportViewer>();
        const void* r = type == FUNC_SPOT ? static_cast<const void*>(&spot) : static_cast<const void*>(&ecg);
        v->setData(type, r, &header, samples.constData(), samples.size(), kSn, &user);
        return v;
    }
};

// One night with six bytes of trend passed as a count of 3.
struct SleepFixture {
    SlmRecord night = record<SlmRecord>();
    QByteArray trend = QByteArray("\x60\x48\x5f\x49\x61\x4a", 6);
    UserInfo user;

    SleepFixture()
    {
        night.dt = dateTime(2018, 5, 6, 22, 35, 10);
        night.totalTime = 6;
    }

    std::unique_ptr<SlmReportViewer> viewer()
    {
        auto v = std::make_unique<SlmReportViewer>();
        v->setData(&night, reinterpret_cast<const quint8*>(trend.constData()), 3, &user, kSn);
        return v;
    }
};

// Looks the button up by object name. When it is absent, this warns with that name and returns
// null.
QPushButton* button(QWidget* w, const QString& name)
{
    auto* b = w->findChild<QPushButton*>(name);
    if (!b)
        qWarning("no button %s", qPrintable(name));
    return b;
}

} // namespace

// The two report viewers: zoom, the exports with their file names and
// folders, the patient editor and its storing, the analysis and Share.
class TestReportViewer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_out;

    // Both fixtures come from the caller; the result is typed as the common base so a row's sleep
    // flag alone picks the viewer.
    std::unique_ptr<ReportViewerBase> makeViewer(bool sleep, EcgFixture& ecg, SleepFixture& slm)
    {
        if (sleep)
            return slm.viewer();
        return ecg.viewer();
    }

private slots:
    // Same reset as in the selection tests: connection dropped, data folder recreated, one device
    // of model 19 added.
    void init()
    {
        DbOperator::removeConnection();
        QDir(AppConfig::instance()->dataDir()).removeRecursively();
        QDir().mkpath(AppConfig::instance()->dataDir());
        DbOperator::instance()->openDatabase();
        QVERIFY(addDevice(kSn, 19));
        AppConfig::instance()->setLastSaveDir(m_out.path());
    }

    // Default zoom is 5.0, so the ECG canvas is 210 * 5 + 1 = 1051 pixels wide. Each viewer lacks
    // the other's own button: the sleep viewer has no analysis and the ECG viewer has no CSV.
    void opening()
    {
        EcgFixture ecg;
        auto viewer = ecg.viewer();
        QCOMPARE(viewer->windowTitle(), QString("Report"));
        QCOMPARE(viewer->size(), QSize(1300, 768));
        QCOMPARE(viewer->zoom(), 5.0);
        QCOMPARE(viewer->reportWidget()->helper()->pageCount(), 2);
        QCOMPARE(viewer->reportWidget()->width(), int(210 * 5.0 + 1));
        SleepFixture slm;
        auto sleep = slm.viewer();
        QCOMPARE(sleep->windowTitle(), QString("Sleep Monitor Report"));
        QVERIFY(!sleep->findChild<QPushButton*>("btnMeasureEcg"));
        QVERIFY(!viewer->findChild<QPushButton*>("btnCSV"));
    }

    // From 5.0 each press moves 0.5, bounded to 3.0..7.0. For example, "+-+++-" goes 5.5, 5.0,
    // 5.5, 6.0, 6.5, 6.0, and five presses in stop at 7.0 like four.
    void zoom_data()
    {
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<double>("zoom");
        QTest::newRow("in four times") << false << "++++" << 7.0;
        QTest::newRow("in five times") << false << "+++++" << 7.0;
        QTest::newRow("down to 3.0") << false << "----" << 3.0;
        QTest::newRow("below 3.0") << false << "-----" << 3.0;
        QTest::newRow("back and forth") << false << "+-+++-" << 6.0;
        QTest::newRow("sleep in") << true << "+++++" << 7.0;
        QTest::newRow("sleep out") << true << "-----" << 3.0;
    }

    void zoom()
    {
        QFETCH(bool, sleep);
        QFETCH(QString, presses);
        QFETCH(double, zoom);
        EcgFixture ecg;
        SleepFixture slm;
        auto viewer = makeViewer(sleep, ecg, slm);
        for (QChar c : presses)
            button(viewer.get(), c == '+' ? "btnZoomIn" : "btnZoomOut")->click();
        QCOMPARE(viewer->zoom(), zoom);
        // The canvas follows: 210 mm of paper at the zoom.
        QWidget* canvas = sleep ? static_cast<QWidget*>(static_cast<SlmReportViewer*>(viewer.get())->reportWidget())
                                : static_cast<ReportViewer*>(viewer.get())->reportWidget();
        // At 7.0 the sleep canvas is 1470 pixels wide and the ECG one 1471.
        QCOMPARE(canvas->width(), int(210 * zoom + (sleep ? 0 : 1)));
    }

    // The ECG viewer titles its dialog "Save As" and the sleep viewer "Save as"; the CSV name has
    // no report type in it.
    void exports_data()
    {
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::newRow("ECG PDF") << false << "btnPDF1" << "ORB7_ECG_Report_20180506070809.pdf" << "Save As"
                                 << "PDF File(*.pdf)";
        QTest::newRow("ECG JPG") << false << "btnSaveJpg" << "ORB7_ECG_Report_20180506070809.jpg" << "Save As"
                                 << "*.jpg";
        QTest::newRow("sleep PDF") << true << "btnPDF1" << "ORB7_Sleep_Monitor_Report_20180506223510.pdf"
                                   << "Save as" << "PDF File(*.pdf)";
        QTest::newRow("sleep JPG") << true << "btnSaveJpg" << "ORB7_Sleep_Monitor_Report_20180506223510.jpg"
                                   << "Save as" << "*.jpg";
        QTest::newRow("sleep CSV") << true << "btnCSV" << "ORB7_20180506223510.csv" << "Save as" << "*.csv";
        QTest::newRow("ECG EDF+") << false << "btnEDF" << "ORB7_ECG_Report_20180506070809.edf" << "Save As"
                                  << "EDF+ File(*.edf)";
        QTest::newRow("sleep EDF+") << true << "btnEDF" << "ORB7_Sleep_Monitor_Report_20180506223510.edf"
                                    << "Save as" << "EDF+ File(*.edf)";
    }

    void exports()
    {
        QFETCH(bool, sleep);
        QFETCH(QString, button);
        QFETCH(QString, name);
        EcgFixture ecg;
        SleepFixture slm;
        auto viewer = makeViewer(sleep, ecg, slm);

        // Cancelled: no file, the folder saved to last stays.
        {
            DialogAnswerer cancel{QString()};
            ::button(viewer.get(), button)->click();
            QCOMPARE(cancel.dialogs, 1);
            QCOMPARE(cancel.proposed, m_out.path() + "/" + name);
            // QTEST compares against the current row's column of that name.
            QTEST(cancel.title, "title");
            QTEST(cancel.filters.value(0), "filter");
        }
        QCOMPARE(AppConfig::instance()->lastSaveDir(), m_out.path());
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files).size(), 0);

        // Each row saves into its own folder named after the data tag, for example "sleep-CSV".
        // This keeps rows apart and leaves the top of m_out without files for the next row's
        // cancelled check.
        const QString folder = m_out.filePath(QString(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + "/" + name;
        MessageBoxAnswerer messages(QMessageBox::Ok);
        {
            DialogAnswerer save(target);
            ::button(viewer.get(), button)->click();
            QCOMPARE(save.dialogs, 1);
        }
        // A successful export shows no message box.
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(AppConfig::instance()->lastSaveDir(), folder);
        QVERIFY(QFile::exists(target));

        if (name.endsWith(".jpg")) {
            // Two ECG pages one below the other, or the sleep page.
            QCOMPARE(QImage(target).size(), sleep ? QSize(1260, 1782) : QSize(1260, 3588));
        } else if (name.endsWith(".csv")) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = f.readAll().split('\n');
            QCOMPARE(lines.size(), 6); // 5 lines and the empty rest after the last feed
            QCOMPARE(lines.at(4), QByteArray("2018/05/06 22:35:14,97,74,"));
        } else if (name.endsWith(".edf")) {
            // The measurement's signals, whole: the reading back is the
            // export's own test.
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // In the EDF header the reserved field at byte 192 carries "EDF+C", and the first
            // signal label starts at byte 256, 16 bytes long.
            QCOMPARE(bytes.mid(192, 5), QByteArray("EDF+C"));
            QCOMPARE(bytes.mid(256, 16).trimmed(), sleep ? QByteArray("SpO2") : QByteArray("ECG I"));
            // The size that the header announces must match the bytes written.
            QCOMPARE(EdfFile::expectedSize(bytes), qint64(bytes.size()));
        } else if (pdftools::available()) {
            QCOMPARE(pdftools::info(target).pages, sleep ? 1 : 2);
            if (!sleep)
                QVERIFY(pdftools::text(target, 1).contains("Test Patient"));
        }
    }

    // Each export's own failure text, shown when the target cannot be written.
    void exportThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("ECG PDF") << false << "btnPDF1" << "create pdf failed";
        // The user must not believe the report was saved.
        QTest::newRow("ECG JPG") << false << "btnSaveJpg" << "create jpg failed";
        QTest::newRow("sleep PDF") << true << "btnPDF1" << "create pdf failed";
        QTest::newRow("sleep JPG") << true << "btnSaveJpg" << "create jpg failed";
        QTest::newRow("sleep CSV") << true << "btnCSV" << "Create file failed.";
        QTest::newRow("ECG EDF+") << false << "btnEDF" << "create EDF+ file failed";
        QTest::newRow("sleep EDF+") << true << "btnEDF" << "create EDF+ file failed";
    }

    void exportThatCannotBeWritten()
    {
        QFETCH(bool, sleep);
        QFETCH(QString, button);
        EcgFixture ecg;
        SleepFixture slm;
        auto viewer = makeViewer(sleep, ecg, slm);
        // A link placed where the file goes is not written through.
        const QString victim = m_out.filePath("victim");
        const QString link = m_out.filePath("link");
        // The link points at a path that does not exist; the export must fail with the row's
        // message and never create that path.
        QVERIFY(QFile::link(victim, link));
        MessageBoxAnswerer messages(QMessageBox::Ok);
        {
            DialogAnswerer save(link);
            ::button(viewer.get(), button)->click();
            QCOMPARE(save.dialogs, 1);
        }
        QFETCH(QString, message);
        QCOMPARE(messages.texts, QStringList{message});
        QVERIFY(!QFile::exists(victim));
        QVERIFY(QFile::remove(link));
    }

    void cancelledPrintPrintsNothing_data()
    {
        QTest::addColumn<bool>("sleep");
        QTest::newRow("ECG") << false;
        QTest::newRow("sleep") << true;
    }

    // An empty answer cancels the print dialog: exactly one dialog opens and no message box
    // follows.
    void cancelledPrintPrintsNothing()
    {
        QFETCH(bool, sleep);
        EcgFixture ecg;
        SleepFixture slm;
        auto viewer = makeViewer(sleep, ecg, slm);
        DialogAnswerer cancel{QString()};
        MessageBoxAnswerer messages(QMessageBox::Ok);
        button(viewer.get(), "btnPrint1")->click();
        QCOMPARE(cancel.dialogs, 1);
        QVERIFY(messages.texts.isEmpty());
    }

    // The editor saves: the patient is stored for this measurement, the
    // report shows it and the list is told.
    void editedPatientIsStored_data()
    {
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("flowid");
        QTest::newRow("ECG") << false << int(FUNC_ECG) << QString("20180506070809ORB7");
        // The spot record shares the ECG time, so its flowid is the same.
        QTest::newRow("spot check") << false << int(FUNC_SPOT) << QString("20180506070809ORB7");
        QTest::newRow("sleep") << true << int(FUNC_SLM) << QString("20180506223510ORB7");
    }

    void editedPatientIsStored()
    {
        QFETCH(bool, sleep);
        QFETCH(int, type);
        QFETCH(QString, flowid);
        EcgFixture ecg;
        SleepFixture slm;
        std::unique_ptr<ReportViewerBase> viewer = sleep ? std::unique_ptr<ReportViewerBase>(slm.viewer())
                                                         : std::unique_ptr<ReportViewerBase>(ecg.viewer(type));
        QSignalSpy told(viewer.get(), &ReportViewerBase::updateUser);
        button(viewer.get(), "btnEdit")->click();
        EditDlg* edit = viewer->editDialog();
        QVERIFY(edit->isVisible());
        auto* id = edit->findChild<QLineEdit*>("editPatientID");
        // The patient ID field is shown only for a spot check.
        QCOMPARE(id->isVisible(), type == FUNC_SPOT);
        // The editor works on the viewer's own UserInfo, not a copy: the pointers are compared.
        QCOMPARE(edit->user(), &viewer->user());
        edit->findChild<QLineEdit*>("editName")->setText("Edited Name");
        // Accepting must store the user for the flowid, mark it as not default, hide the editor
        // and emit updateUser once.
        edit->on_buttonBox_accepted();

        QCOMPARE(told.count(), 1);
        QVERIFY(!edit->isVisible());
        const UserInfo stored = DbOperator::instance()->reportUser(flowid);
        QCOMPARE(stored.name, QString("Edited Name"));
        QCOMPARE(int(stored.isDefault), 0);
        // The report paints the edited patient.
        if (sleep)
            QCOMPARE(static_cast<SlmReportViewer*>(viewer.get())->reportWidget()->helper()->data().user->name,
                     QString("Edited Name"));
        else
            QCOMPARE(static_cast<ReportViewer*>(viewer.get())->reportWidget()->helper()->data().user->name,
                     QString("Edited Name"));
    }

    void patientThatCannotBeStored()
    {
        EcgFixture ecg;
        auto viewer = ecg.viewer();
        QSignalSpy told(viewer.get(), &ReportViewerBase::updateUser);
        // The database refuses the row, as a full disk would.
        QSqlQuery refuse(QSqlDatabase::database(DbOperator::connectionName()));
        // A temporary trigger aborts every insert into tb_reportuser on this connection. It lasts
        // until the connection is dropped in the next init.
        QVERIFY2(refuse.exec("create temp trigger refuse before insert on tb_reportuser "
                             "begin select raise(abort, 'refused'); end"),
                 qPrintable(refuse.lastError().text()));
        button(viewer.get(), "btnEdit")->click();
        viewer->editDialog()->findChild<QLineEdit*>("editName")->setText("Edited Name");
        MessageBoxAnswerer messages(QMessageBox::Ok);
        viewer->editDialog()->on_buttonBox_accepted();
        // On the failed store the viewer shows this text and emits no updateUser.
        QCOMPARE(messages.texts, QStringList{"The patient information could not be saved."});
        QCOMPARE(told.count(), 0);
    }

    void analysisOpensOnTheSamples()
    {
        EcgFixture ecg;
        // Set before the viewer is built, so the viewer reads it from the header.
        ecg.header.hr = 60;
        auto viewer = ecg.viewer();
        viewer->show();
        button(viewer.get(), "btnMeasureEcg")->click();
        QPointer<EcgAnalyseDlg> dialog = viewer->findChild<EcgAnalyseDlg*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QString(kKey60));
        // The analysis covers all 15000 samples of the fixture.
        QCOMPARE(dialog->analysis().count(), 15000);
        QCOMPARE(dialog->analysis().beatSamples(), 250);
        dialog->close();
        // The QPointer turns null only once the dialog is deleted, so this checks that closing
        // frees it.
        QTRY_VERIFY(dialog.isNull());
    }

    // The viewer keeps its own copy: the list may free the card's record
    // and wave while the viewer is open.
    void outlivesTheCardsData()
    {
        auto ecg = std::make_unique<EcgFixture>();
        auto viewer = ecg->viewer();
        SleepFixture slm;
        auto sleep = slm.viewer();
        // Images are rendered before the fixtures are changed and the ECG fixture is freed;
        // identical images afterwards show the viewers render from their own copies.
        const QImage before = ReportRenderer::reportImage(viewer->reportData());
        const QImage sleepBefore = ReportRenderer::sleepReportImage(sleep->reportData());
        ecg->samples.fill(-2000);
        ecg->ecg.dt = dateTime(1999, 1, 1, 0, 0, 0);
        ecg->user.name = "Someone Else";
        ecg.reset();
        slm.trend.fill(char(70));
        slm.night.lowestOxi = 70;
        QCOMPARE(ReportRenderer::reportImage(viewer->reportData()), before);
        QCOMPARE(ReportRenderer::sleepReportImage(sleep->reportData()), sleepBefore);
    }

    void shareWaitsForTheUpload()
    {
        EcgFixture ecg;
        auto viewer = ecg.viewer();
        viewer->show();
        QPushButton* share = button(viewer.get(), "btnShare");
        // On the first show the button is visible but disabled.
        QVERIFY(share->isVisible());
        QVERIFY(!share->isEnabled());
        viewer->hide();

        int received = 0;
        connect(viewer.get(), &ReportViewerBase::shareRequested, this, [&received]() { ++received; });
        // After a receiver is connected and the viewer is shown again, the button is enabled and
        // one click emits shareRequested once.
        viewer->show();
        QVERIFY(share->isEnabled());
        share->click();
        QCOMPARE(received, 1);
    }
};

HALVIEN_TEST_MAIN(TestReportViewer)
#include "tst_reportviewer.moc"
