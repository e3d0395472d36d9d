// Times the report viewers as a user meets them, in a temporary home with a
// database of synthetic measurements:
//
//   list     selecting a type in the tree until its card list is painted
//            (the 20 newest ECG recordings of 30 s; the 20 newest nights)
//   open     the review action on the first card until the viewer's canvas
//            has painted for the first time: a 30-second ECG, an 8-hour
//            night
//   scroll   a 10-page ECG report (12 min 20 s) scrolled a wheel notch at a
//            time: the canvas's paint time per step with page 1 in view and
//            with page 10 in view, in the same run. Only the pages in view
//            are painted, so both should be alike.
//
// usage: viewer-benchmark [--runs N] [--shots DIR]
//   --shots  writes pictures of the ECG viewer, the sleep viewer, the
//            analysis dialog with its rulers moved and the patient editor
//            (PNG, as offscreen Qt paints them).
#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "cards/stylesheet.h"
#include "catalogue/fontsubstitutions.h"
#include "app/base/singletons.h"
#include "browser/checkdispcontroller.h"
#include "browser/devicetreebuilder.h"
#include "browser/mainwindow.h"
#include "browser/treeviewst.h"
#include "cards/checkitembase.h"
#include "cards/mylistwidget.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "report/ui/ecganalysedlg.h"
#include "report/ui/editdlg.h"
#include "report/ui/reportviewer.h"
#include "report/ui/reportwidget.h"
#include "report/ui/slmreportviewer.h"
#include "report/ui/slmreportwidget.h"
#include "samplemonitorbuilder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The serial of the single device that populate registers and that every lookup uses.
const QString kSn = QStringLiteral("ORB000777");

// Counts the paint events of the widgets it watches and the time they took.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    // Only paint events sent to a watched object are timed and counted. Paint events for any other
    // widget pass through untimed, child widgets of a watched one included.
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched.contains(receiver))
            return QApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const bool done = QApplication::notify(receiver, event);
        paintNs += t.nsecsElapsed();
        ++paints;
        return done;
    }

    // The timing functions set this just before an action and clear it after, so paints and
    // paintNs grow only during a measurement.
    QVector<QObject*> watched;
    qint64 paintNs = 0;
    int paints = 0;
};

// Valid only because main creates a TimedApplication as the application object.
TimedApplication* timedApp()
{
    return static_cast<TimedApplication*>(qApp);
}

// Converts a date-time into the device stamp, narrowing the year to 16 bits and each other field
// to 8.
DevDateTime stamp(const QDateTime& when)
{
    return DevDateTime{qint16(when.date().year()), qint8(when.date().month()), qint8(when.date().day()),
                       qint8(when.time().hour()), qint8(when.time().minute()), qint8(when.time().second())};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first, and returns true only when every byte was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A night of 2-second SpO2 and pulse entries with a few dips.
QByteArray sleepTrend(int hours)
{
    // One entry every 2 s, so 8 hours give 14400 two-byte entries (SpO2, then pulse), 28800 bytes
    // in all. SpO2 drifts about 95.5 by ±1.2 and pulse about 62. Each dip is a Gaussian 240 s wide
    // that lowers SpO2 by up to 9 and raises pulse by up to 14. At t = 3600 s, SpO2 is 95.5 +
    // 1.2·sin(2.12) − 9 ≈ 87.5, which is stored as 88.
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
        trend[2 * i] = char(int(std::lround(spo2)));
        trend[2 * i + 1] = char(int(std::lround(pr)));
    }
    return trend;
}

// 200 ECG recordings of 30 s and 60 nights of 8 hours, each with its files.
void populate()
{
    DbOperator* db = DbOperator::instance();
    // The device record is value-initialised, and the serial is copied with a bound of the field's
    // size.
    DeviceRecord dev{};
    dev.hwMajor = 19;
    qstrncpy(dev.sn, kSn.toLatin1().constData(), sizeof dev.sn);
    dev.appVer = 0x00010300;
    db->insertDevice(dev);

    SampleMonitorBuilder waves(17);
    const QByteArray wave = waves.ecgWaveFile(30, 72);
    const QString data = AppConfig::instance()->dataDir() + QLatin1Char('/') + kSn;
    const QDateTime newest(QDate(2024, 3, 5), QTime(8, 15, 42));
    QVector<EcgRecord> ecg;
    // Recordings go back one hour at a time from 2024-03-05 08:15:42. All share one 30-second
    // strip at 72 beats per minute, each stored under ecg in the device folder and named by the
    // formatted stamp.
    for (int i = 0; i < 200; ++i) {
        EcgRecord r{stamp(newest.addSecs(-3600LL * i)), 3, 0, 1};
        ecg << r;
        writeFile(data + QStringLiteral("/ecg/") + CheckHelper::formatCheckTime(&r.dt, QString()), wave);
    }
    db->insertEcg(kSn, ecg);

    const QByteArray trend = sleepTrend(8);
    QVector<SlmRecord> nights;
    // Each night starts at 22:35:10 on one of the 60 days back from 2024-03-05 and lasts 8 hours.
    // All nights share the same trend file.
    for (int i = 0; i < 60; ++i) {
        SlmRecord r{stamp(QDateTime(QDate(2024, 3, 5).addDays(-i), QTime(22, 35, 10))), 8 * 3600, 731, 12, 86, 95, 0};
        nights << r;
        writeFile(data + QStringLiteral("/sleepmonitor/") + CheckHelper::formatCheckTime(&r.dt, QString()), trend);
    }
    db->insertSlm(kSn, nights);
}

QStandardItem* typeNode(MainWindow& window, int func)
{
    // Returns the device node's child whose ROLE_FUNC equals func, or nullptr when there is no
    // device node or no such child.
    QStandardItem* device = window.treeBuilder().deviceNode(kSn);
    for (int r = 0; device && r < device->rowCount(); ++r) {
        if (device->child(r)->data(ROLE_FUNC).toInt() == func)
            return device->child(r);
    }
    return nullptr;
}

// Runs events until a watched widget has painted; milliseconds since start.
double untilPainted(const QElapsedTimer& since)
{
    // Compares against the paints seen so far, so any new watched paint ends the wait. After 10 s
    // without one it gives up and still returns the elapsed time, so a stuck case shows as about
    // 10000 ms.
    const int before = timedApp()->paints;
    QElapsedTimer guard;
    guard.start();
    while (timedApp()->paints == before && guard.elapsed() < 10000)
        QApplication::processEvents();
    return since.nsecsElapsed() / 1e6;
}

void waitExposed(QWidget* w)
{
    if (!QTest::qWaitForWindowExposed(w))
        std::fprintf(stderr, "%s not exposed\n", w->metaObject()->className());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Takes the element at size / 2: the middle of an odd count, or the upper of the two middles
    // of an even one. Seven runs take the fourth smallest, ten steps the sixth. An empty vector
    // gives 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

// Selecting the type until its list is painted.
double timeList(MainWindow& window, int func)
{
    QStandardItem* node = typeNode(window, func);
    // Selecting the device first makes choosing the type a change of the current index on every
    // run, not a repeat of the last one.
    window.treeView()->setCurrentIndex(window.treeBuilder().deviceNode(kSn)->index());
    QApplication::processEvents();
    // Only the list's viewport is watched, so the time ends at the first paint of the card area.
    timedApp()->watched = {window.listWidget()->viewport()};
    QElapsedTimer t;
    t.start();
    window.treeView()->setCurrentIndex(node->index());
    const double ms = untilPainted(t);
    timedApp()->watched.clear();
    return ms;
}

// The review action on a card until the viewer's canvas painted.
double timeOpen(MainWindow& window, int func, int row)
{
    window.treeView()->setCurrentIndex(typeNode(window, func)->index());
    QApplication::processEvents();
    CheckItemBase* card = window.controller()->cardAt(row);
    QDialog* viewer = nullptr;
    // The viewer is known only once the controller emits reportViewerOpened. So its canvas is put
    // under watch from inside the handler, before its first paint can arrive.
    auto hook = QObject::connect(window.controller(), &CheckDispController::reportViewerOpened,
                                 [&viewer](ReportViewerBase* v) {
                                     viewer = v;
                                     if (auto* ecg = qobject_cast<ReportViewer*>(v))
                                         timedApp()->watched = {ecg->reportWidget()};
                                     else if (auto* slm = qobject_cast<SlmReportViewer*>(v))
                                         timedApp()->watched = {slm->reportWidget()};
                                 });
    QElapsedTimer t;
    t.start();
    // The clock covers building the viewer, loading the recording and the canvas's first paint.
    window.controller()->onReviewCheckItem(card);
    const double ms = untilPainted(t);
    // Disconnected so that later openings elsewhere do not reach this lambda, whose captured
    // viewer is a local.
    QObject::disconnect(hook);
    timedApp()->watched.clear();
    if (viewer)
        viewer->close();
    QApplication::processEvents();
    return ms;
}

struct ScrollTiming {
    double firstPage = 0;
    double secondPage = 0;
    double lastPage = 0;
    double firstPageWall = 0;
    double secondPageWall = 0;
    double lastPageWall = 0;
    int pages = 0;
    // Paint events of the canvas per notch.
    double paintsPerStep = 0;
};

// The 10-page report scrolled a notch at a time near its top and its end.
ScrollTiming timeScroll(MainWindow& window, int steps)
{
    ScrollTiming result;
    window.treeView()->setCurrentIndex(typeNode(window, FUNC_ECG)->index());
    QApplication::processEvents();
    ReportViewer* viewer = nullptr;
    auto hook = QObject::connect(window.controller(), &CheckDispController::reportViewerOpened,
                                 [&viewer](ReportViewerBase* v) { viewer = qobject_cast<ReportViewer*>(v); });
    window.controller()->onReviewCheckItem(window.controller()->cardAt(0));
    QObject::disconnect(hook);
    if (!viewer)
        return result;
    waitExposed(viewer);
    QApplication::processEvents();
    ReportWidget* canvas = viewer->reportWidget();
    result.pages = canvas->helper()->pageCount();
    QScrollBar* bar = viewer->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->verticalScrollBar();
    // One notch scrolls by the bar's single step times the application's lines per wheel step.
    const int notch = bar->singleStep() * QApplication::wheelScrollLines();
    timedApp()->watched = {canvas};

    // Counts notches over all three runs, for the paints-per-notch figure.
    int steps_ = 0;
    const int paintsBefore = timedApp()->paints;
    // Each run jumps to startValue and lets that repaint settle, then takes steps notches. For
    // each notch it records the canvas paint time from paintNs and the wall time of scrolling plus
    // event processing. The medians of both go to paint and wall.
    auto run = [&](int startValue, double* paint, double* wall) {
        bar->setValue(startValue);
        QApplication::processEvents();
        std::vector<double> paints, walls;
        for (int i = 0; i < steps; ++i) {
            const qint64 before = timedApp()->paintNs;
            QElapsedTimer t;
            t.start();
            // As a wheel notch: the view scrolls, the canvas paints what
            // came into view.
            bar->setValue(bar->value() + notch);
            QApplication::processEvents();
            walls.push_back(t.nsecsElapsed() / 1e6);
            paints.push_back((timedApp()->paintNs - before) / 1e6);
            ++steps_;
        }
        *paint = median(paints);
        *wall = median(walls);
    };
    // The page rectangles, in canvas coordinates, serve directly as scroll-bar values for the page
    // tops.
    const QVector<QRectF>& pages = canvas->pageRects();
    // Each run starts a little into its page, so all ten notches stay on it.
    const int into = notch;
    run(int(pages.first().top()) + into, &result.firstPage, &result.firstPageWall);
    run(int(pages.at(1).top()) + into, &result.secondPage, &result.secondPageWall);
    run(int(pages.last().top()) + into, &result.lastPage, &result.lastPageWall);
    // The three starting jumps repaint the whole view; they are not steps.
    result.paintsPerStep = double(timedApp()->paints - paintsBefore - 3) / steps_;
    timedApp()->watched.clear();
    viewer->close();
    QApplication::processEvents();
    return result;
}

bool saveShot(QWidget* w, const QString& dir, const QString& name)
{
    QApplication::processEvents();
    return w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Pictures of the viewers and their dialogs as a user meets them.
bool writeShots(MainWindow& window, const QString& dir)
{
    bool ok = true;
    window.treeView()->setCurrentIndex(typeNode(window, FUNC_ECG)->index());
    QApplication::processEvents();
    // Row 1 is the newest 30-second recording; row 0 is the ten-page one that main adds.
    CheckItemBase* card = window.controller()->cardAt(1);
    // The name is set on the card's user before the viewer opens, so the pictures show it.
    card->user()->name = QStringLiteral("Test Patient");
    ReportViewerBase* opened = nullptr;
    auto hook = QObject::connect(window.controller(), &CheckDispController::reportViewerOpened,
                                 [&opened](ReportViewerBase* v) { opened = v; });
    window.controller()->onReviewCheckItem(card);
    auto* ecg = qobject_cast<ReportViewer*>(opened);
    if (!ecg)
        return false;
    waitExposed(ecg);
    ecg->findChild<QPushButton*>(QStringLiteral("btnZoomIn"))->click();
    // saveShot is evaluated before ok, so an earlier failure still lets every later picture be
    // tried.
    ok = saveShot(ecg, dir, QStringLiteral("report-viewer-ecg")) && ok;

    ecg->findChild<QPushButton*>(QStringLiteral("btnMeasureEcg"))->click();
    auto* analyse = ecg->findChild<EcgAnalyseDlg*>();
    if (analyse) {
        waitExposed(analyse);
        const QRect area = EcgAnalyseDlg::kWaveArea;
        // A left click 330 pixels into the dialog's wave area, at its vertical centre, moves a
        // ruler before the picture is taken.
        QTest::mouseClick(analyse, Qt::LeftButton, Qt::NoModifier, QPoint(area.left() + 330, area.center().y()));
        analyse->findChild<QPushButton*>(QStringLiteral("btnMax"))->click();
        ok = saveShot(analyse, dir, QStringLiteral("ecg-analysis")) && ok;
        analyse->close();
    } else {
        ok = false;
    }

    // The patient editor opens through its button and is rejected after the picture.
    ecg->findChild<QPushButton*>(QStringLiteral("btnEdit"))->click();
    EditDlg* edit = ecg->editDialog();
    waitExposed(edit);
    ok = saveShot(edit, dir, QStringLiteral("patient-editor")) && ok;
    edit->reject();
    ecg->close();
    QApplication::processEvents();

    window.treeView()->setCurrentIndex(typeNode(window, FUNC_SLM)->index());
    QApplication::processEvents();
    opened = nullptr;
    window.controller()->onReviewCheckItem(window.controller()->cardAt(0));
    // The hook stays connected through the sleep viewer's opening, so opened catches that viewer
    // too.
    QObject::disconnect(hook);
    if (!opened)
        return false;
    waitExposed(opened);
    ok = saveShot(opened, dir, QStringLiteral("report-viewer-sleep")) && ok;
    opened->close();
    QApplication::processEvents();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/viewer-benchmark-XXXXXX"));
    if (!home.isValid())
        return 1;
    // The home and XDG paths are set before the application object exists, so configuration and
    // data land in the temporary folder that is removed on exit.
    const QByteArray h = home.path().toLocal8Bit();
    qputenv("HOME", h);
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must be a TimedApplication, since timedApp casts qApp to it.
    TimedApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("viewer-benchmark"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs per figure (median)."), QStringLiteral("n"),
                      QStringLiteral("7")});
    parser.addOption({QStringLiteral("shots"), QStringLiteral("Also write pictures of the viewers to this folder."),
                      QStringLiteral("dir")});
    parser.process(app);
    // A run count below 1, or one that is not a number, becomes a single run.
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    halvienInitResources();
    halvienInstallFontSubstitutions();
    halvienApplyStyleSheet();
    AppConfig* config = AppConfig::instance();
    config->setFirstStart(false);
    config->setDataDir(home.path() + QStringLiteral("/data"));
    QDir().mkpath(config->dataDir());
    DbOperator::instance()->openDatabase();
    // The newest ECG is the long one: ten pages.
    populate();
    {
        SampleMonitorBuilder waves(23);
        // Stamped 2024-03-06 09:00, later than every recording that populate wrote, so it becomes
        // row 0. At 740 s and 68 beats per minute it makes the 12 min 20 s ten-page report.
        const DevDateTime newest = stamp(QDateTime(QDate(2024, 3, 6), QTime(9, 0, 0)));
        DbOperator::instance()->insertEcg(kSn, {EcgRecord{newest, 3, 0, 1}});
        writeFile(config->dataDir() + QLatin1Char('/') + kSn + QStringLiteral("/ecg/")
                      + CheckHelper::formatCheckTime(&newest, QString()),
                  waves.ecgWaveFile(740, 68));
    }

    MainWindow window;
    // A fixed size, so every run lays out and paints the same window.
    window.resize(1300, 845);
    window.show();
    waitExposed(&window);

    int rc = 0;
    if (parser.isSet(QStringLiteral("shots"))) {
        const QString dir = QDir(parser.value(QStringLiteral("shots"))).absolutePath();
        // A failure to write pictures sets exit code 1, but the timings still run.
        if (!QDir().mkpath(dir) || !writeShots(window, dir)) {
            std::fprintf(stderr, "some pictures could not be written to %s\n", qPrintable(dir));
            rc = 1;
        }
    }

    std::vector<double> ecgList, slmList, ecgOpen, slmOpen;
    std::vector<double> scroll[3], wall[3];
    double paintsPerStep = 0;
    int pages = 0;
    // Each run times every figure in turn. pages and paintsPerStep keep only the last run's
    // values, while the other figures collect one value per run for the medians.
    for (int i = 0; i < runs; ++i) {
        ecgList.push_back(timeList(window, FUNC_ECG));
        slmList.push_back(timeList(window, FUNC_SLM));
        // Row 0 is the 10-page recording; row 1 the newest of 30 s.
        ecgOpen.push_back(timeOpen(window, FUNC_ECG, 1));
        slmOpen.push_back(timeOpen(window, FUNC_SLM, 0));
        const ScrollTiming s = timeScroll(window, 10);
        scroll[0].push_back(s.firstPage);
        scroll[1].push_back(s.secondPage);
        scroll[2].push_back(s.lastPage);
        wall[0].push_back(s.firstPageWall);
        wall[1].push_back(s.secondPageWall);
        wall[2].push_back(s.lastPageWall);
        paintsPerStep = s.paintsPerStep;
        pages = s.pages;
    }
    std::printf("medians of %d runs (ms)\n", runs);
    std::printf("list    ECG type selected to list painted        %8.1f\n", median(ecgList));
    std::printf("open    30-s ECG review to canvas painted        %8.1f   (%.2f x the list)\n", median(ecgOpen),
                median(ecgOpen) / median(ecgList));
    std::printf("list    sleep type selected to list painted      %8.1f\n", median(slmList));
    std::printf("open    8-h night review to canvas painted       %8.1f   (%.2f x the list)\n", median(slmOpen),
                median(slmOpen) / median(slmList));
    std::printf("scroll  %d-page ECG, a notch at a time (%.1f canvas paints a notch)\n", pages, paintsPerStep);
    // The last ratio divides the final page's time by page 2's, not page 1's.
    std::printf("        canvas paint  page 1 %6.2f   page 2 %6.2f   page %d %6.2f   (page %d / page 2: %.2f)\n",
                median(scroll[0]), median(scroll[1]), pages, median(scroll[2]), pages,
                median(scroll[2]) / median(scroll[1]));
    std::printf("        whole notch   page 1 %6.2f   page 2 %6.2f   page %d %6.2f\n", median(wall[0]),
                median(wall[1]), pages, median(wall[2]));

    DbOperator::removeConnection();
    halvienDestroySingletons();
    return rc;
}
