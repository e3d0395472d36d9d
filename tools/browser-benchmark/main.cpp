// Times the browser window on four databases built in a temporary home, in
// the same run:
//   empty    no device at all
//   small    100 measurements, 10 of them ECG recordings with wave files
//   medium   10,000 measurements, 1,000 ECG
//   large    100,000 measurements, 10,000 ECG (years of daily use)
//
//   start   from opening the database to the main window shown (tree built,
//           first device selected, device card shown; the empty database
//           shows no device, so its start is also compared with the small
//           one, whose window shows the same)
//           The damage check the program runs on the file before it
//           opens it is shown apart.
//   counts  the device's type and user nodes counted, as when the device is
//           first opened in the tree
//   open    selecting the ECG type node until its list is painted, split into
//           the database query, building and filling the cards, and painting
//   scroll  the ECG list of the medium and the large database from top to
//           bottom a page at a time, each page painted; the first and the
//           last pages, the live cards, the peak memory afterwards, and the
//           closing of the window. Each scroll runs in a process of its own,
//           so that its peak memory is its own.
//
// usage: browser-benchmark [--runs N] [--scroll-runs N]   (--scroll-runs 0: no scrolling)
#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "app/base/singletons.h"
#include "browser/checkdispcontroller.h"
#include "browser/devicetreebuilder.h"
#include "browser/mainwindow.h"
#include "browser/treeviewst.h"
#include "cards/checkitembase.h"
#include "cards/mylistwidget.h"
#include "cards/stylesheet.h"
#include "catalogue/checkhelper.h"
#include "catalogue/fontsubstitutions.h"
#include "db/dboperator.h"
#include "samplemonitorbuilder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kSn = QStringLiteral("BENCH01");
const QSize kWindowSize(1280, 800);

DevDateTime stamp(int index)
{
    // One measurement a minute, backwards from the start of 2024.
    const QDateTime when = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(-60LL * index);
    return DevDateTime{qint16(when.date().year()), qint8(when.date().month()), qint8(when.date().day()),
                       qint8(when.time().hour()), qint8(when.time().minute()), qint8(when.time().second())};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// total measurements over the Orb's six types; ecg of them ECG recordings.
// Stored as a download stores them: in one transaction.
void populate(const QString& sn, int total, int ecg)
{
    DbOperator* db = DbOperator::instance();
    DbOperator::Transaction transaction(*db);
    DeviceRecord dev{};
    dev.hwMajor = 19;
    qstrncpy(dev.sn, sn.toLatin1().constData(), sizeof dev.sn);
    dev.appVer = 0x00010300;
    db->insertDevice(dev);

    QVector<UserInfo> users;
    for (int u = 0; u < 20; ++u) {
        UserInfo user;
        user.isXUser = 1;
        user.medicalid = QStringLiteral("P-%1").arg(u, 3, 10, QLatin1Char('0'));
        user.name = QStringLiteral("Patient %1").arg(u);
        user.userid = sn + user.medicalid + QStringLiteral("1");
        users << user;
    }
    db->insertUsers(sn, users);

    SampleMonitorBuilder waves(11);
    const QByteArray wave = waves.ecgWaveFile(30, 72);
    const QString ecgFolder = AppConfig::instance()->dataDir() + QLatin1Char('/') + sn + QStringLiteral("/ecg/");
    QDir().mkpath(ecgFolder);

    int index = 0;
    QVector<EcgRecord> ecgRecords;
    for (int i = 0; i < ecg; ++i, ++index) {
        EcgRecord r{stamp(index), 1, 0, 1};
        ecgRecords << r;
        writeFile(ecgFolder + CheckHelper::formatCheckTime(&r.dt, QString()), wave);
    }
    db->insertEcg(sn, ecgRecords);

    const int rest = total - ecg;
    QVector<OxiRecord> oxi;
    QVector<TempRecord> temp;
    QVector<SlmRecord> slm;
    QVector<QVector<PedoRecord>> pedo(users.size());
    QVector<QVector<SpotCheckRecord>> spot(users.size());
    for (int i = 0; i < rest; ++i, ++index) {
        const DevDateTime dt = stamp(index);
        switch (i % 5) {
        case 0: oxi << OxiRecord{dt, 0, 97, 72, 40, 0}; break;
        case 1: temp << TempRecord{dt, 0, 366, 0}; break;
        case 2: pedo[(i / 5) % users.size()] << PedoRecord{dt, 4000, 300, 45, 18000, 900, 3600}; break;
        case 3: spot[(i / 5) % users.size()] << SpotCheckRecord{dt, 6, 72, 90, 2, 0, 0, 97, 40, 0, 366, 0, 0, 390, 410, 72}; break;
        default: slm << SlmRecord{dt, 7 * 3600, 120, 4, 88, 95, 0}; break;
        }
    }
    db->insertOxi(sn, oxi);
    db->insertTemperature(sn, temp);
    db->insertSlm(sn, slm);
    for (int u = 0; u < users.size(); ++u) {
        db->insertPedo(sn, users[u].userid, pedo[u]);
        db->insertSpotCheck(sn, users[u].userid, spot[u]);
    }
    if (!transaction.commit())
        std::fprintf(stderr, "the sample database could not be stored\n");
}

QStandardItem* ecgNode(MainWindow* window, const QString& sn)
{
    QStandardItem* device = window->treeBuilder().deviceNode(sn);
    for (int r = 0; device && r < device->rowCount(); ++r) {
        if (device->child(r)->data(ROLE_FUNC).toInt() == FUNC_ECG)
            return device->child(r);
    }
    return nullptr;
}

// The window as the program opens it, at a fixed size; ms from opening the
// database to the window shown.
MainWindow* openWindow(double* ms)
{
    QElapsedTimer timer;
    timer.start();
    DbOperator::removeConnection();
    DbOperator::instance()->openDatabase();
    auto* window = new MainWindow;
    window->resize(kWindowSize);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "window not exposed\n");
    QApplication::processEvents();
    *ms = timer.nsecsElapsed() / 1e6;
    return window;
}

struct Timing {
    double start = 0;
    // The device's type and user nodes counted, as when the user first
    // opens the device in the tree.
    double counts = 0;
    double query = 0;
    double cards = 0;
    double paint = 0;
    double open() const { return query + cards + paint; }
};

Timing measure(const QString& sn, bool withList)
{
    Timing t;
    MainWindow* window = openWindow(&t.start);
    if (!withList) {
        delete window;
        return t;
    }
    QElapsedTimer counting;
    counting.start();
    if (!ecgNode(window, sn)) {
        std::fprintf(stderr, "no ECG node\n");
        delete window;
        return t;
    }
    t.counts = counting.nsecsElapsed() / 1e6;
    // The same steps the window takes on selection, timed one by one.
    QElapsedTimer timer;
    CheckDispController* controller = window->controller();
    timer.start();
    controller->setFilter(sn, FUNC_ECG, QString());
    t.query = timer.nsecsElapsed() / 1e6;
    timer.restart();
    controller->refresh();
    t.cards = timer.nsecsElapsed() / 1e6;
    timer.restart();
    window->listWidget()->viewport()->repaint();
    QApplication::processEvents();
    t.paint = timer.nsecsElapsed() / 1e6;

    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// kB of a line of /proc/self/status ("VmHWM", "VmRSS").
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int liveCards(MyListWidget* list)
{
    int n = 0;
    for (QObject* child : list->viewport()->children()) {
        if (dynamic_cast<CheckItemBase*>(child))
            ++n;
    }
    return n;
}

struct Scroll {
    double total = 0;     // ms, top to bottom
    int steps = 0;        // page steps
    double first = 0;     // median ms of the first page steps
    double last = 0;      // median ms of the last page steps
    int maxLive = 0;      // most card widgets alive at once
    long peakKb = 0;      // VmHWM after scrolling
    double close = 0;     // ms to close and delete the window
    bool ok = false;
};

// In a process of its own: open the window on dataDir, select the ECG node,
// page down to the end, close. Prints one line for the parent.
int scrollChild(const QString& dataDir)
{
    AppConfig* config = AppConfig::instance();
    config->setFirstStart(false);
    config->setDataDir(dataDir);
    double startMs = 0;
    MainWindow* window = openWindow(&startMs);
    QStandardItem* node = ecgNode(window, kSn);
    if (!node) {
        std::fprintf(stderr, "no ECG node\n");
        return 1;
    }
    window->treeView()->setCurrentIndex(node->index());
    MyListWidget* list = window->listWidget();
    list->viewport()->repaint();
    QApplication::processEvents();

    // The page steps of the keyboard's Page Down, through the scroll bar as
    // the list does it; the deletions the event loop would run in between
    // are run after each.
    QScrollBar* bar = list->verticalScrollBar();
    std::vector<double> steps;
    Scroll s;
    QElapsedTimer all;
    QElapsedTimer one;
    all.start();
    while (bar->value() < bar->maximum()) {
        one.start();
        bar->setValue(qMin(bar->maximum(), bar->value() + bar->pageStep()));
        list->viewport()->repaint();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        steps.push_back(one.nsecsElapsed() / 1e6);
        s.maxLive = qMax(s.maxLive, liveCards(list));
    }
    s.total = all.nsecsElapsed() / 1e6;
    s.steps = int(steps.size());
    const size_t n = qMin<size_t>(50, steps.size() / 2);
    s.first = median(std::vector<double>(steps.begin(), steps.begin() + n));
    s.last = median(std::vector<double>(steps.end() - n, steps.end()));
    s.peakKb = statusKb("VmHWM");

    QElapsedTimer closing;
    closing.start();
    window->close();
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.close = closing.nsecsElapsed() / 1e6;
    std::printf("scroll %.3f %d %.3f %.3f %d %ld %.3f\n", s.total, s.steps, s.first, s.last, s.maxLive, s.peakKb,
                s.close);
    std::fflush(stdout);
    return 0;
}

Scroll runScroll(const QString& dataDir)
{
    Scroll s;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scroll"), dataDir});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "scroll of %s failed\n", qPrintable(dataDir));
        return s;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) != "scroll" || f.size() < 8)
            continue;
        s.total = f[1].toDouble();
        s.steps = f[2].toInt();
        s.first = f[3].toDouble();
        s.last = f[4].toDouble();
        s.maxLive = f[5].toInt();
        s.peakKb = f[6].toLong();
        s.close = f[7].toDouble();
        s.ok = true;
    }
    return s;
}

const char* verdict(double ratio, double goal)
{
    return ratio <= goal ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    halvienInitResources();
    halvienInstallFontSubstitutions();
    // As the program starts: the application style sheet applies to every card.
    halvienApplyStyleSheet();
    const QStringList args = app.arguments();
    const int child = args.indexOf(QStringLiteral("--scroll"));
    if (child >= 0 && child + 1 < args.size()) {
        const int rc = scrollChild(args.at(child + 1));
        halvienDestroySingletons();
        return rc;
    }
    int runs = 5;
    int scrollRuns = 3;
    const int at = args.indexOf(QStringLiteral("--runs"));
    if (at >= 0 && at + 1 < args.size())
        runs = qMax(1, args.at(at + 1).toInt());
    const int sat = args.indexOf(QStringLiteral("--scroll-runs"));
    if (sat >= 0 && sat + 1 < args.size())
        scrollRuns = qMax(0, args.at(sat + 1).toInt());

    struct Case {
        const char* name;
        int total;
        int ecg;
        QString dir;
    };
    Case cases[] = {{"empty", 0, 0, home.path() + "/empty"},
                    {"small", 100, 10, home.path() + "/small"},
                    {"medium", 10000, 1000, home.path() + "/medium"},
                    {"large", 100000, 10000, home.path() + "/large"}};
    constexpr int kCases = 4;
    AppConfig* config = AppConfig::instance();
    config->setFirstStart(false);
    for (Case& c : cases) {
        QDir().mkpath(c.dir);
        config->setDataDir(c.dir);
        DbOperator::removeConnection();
        DbOperator::instance()->openDatabase();
        QElapsedTimer fill;
        fill.start();
        if (c.total > 0)
            populate(kSn, c.total, c.ecg);
        std::printf("%-6s database: %6d measurements (%5d ECG) written in %.0f ms\n", c.name, c.total, c.ecg,
                    fill.nsecsElapsed() / 1e6);
        std::fflush(stdout);
    }
    DbOperator::removeConnection();

    std::vector<Timing> results[kCases];
    std::vector<double> inspections[kCases];
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < kCases; ++i) {
            config->setDataDir(cases[i].dir);
            results[i].push_back(measure(kSn, cases[i].total > 0));
            // The program checks the file for damage before it opens it;
            // the window's start above begins after that.
            DbOperator::removeConnection();
            QElapsedTimer inspect;
            inspect.start();
            if (DbOperator::inspectFile(DbOperator::fileIn(cases[i].dir)) == DbOperator::FileDamaged)
                std::fprintf(stderr, "%s: the database is damaged\n", cases[i].name);
            inspections[i].push_back(inspect.nsecsElapsed() / 1e6);
        }
    }
    DbOperator::removeConnection();

    // Scrolls alternate between the two lists, so the machine's load falls
    // on both alike.
    std::vector<Scroll> scrolls[2];
    for (int run = 0; run < scrollRuns; ++run) {
        scrolls[0].push_back(runScroll(cases[2].dir));
        scrolls[1].push_back(runScroll(cases[3].dir));
    }

    auto column = [](const std::vector<Timing>& v, double Timing::*field) {
        std::vector<double> out;
        for (const Timing& t : v)
            out.push_back(t.*field);
        return median(out);
    };
    auto openMedian = [](const std::vector<Timing>& v) {
        std::vector<double> out;
        for (const Timing& t : v)
            out.push_back(t.open());
        return median(out);
    };
    auto scrollMedian = [](const std::vector<Scroll>& v, auto field) {
        std::vector<double> out;
        for (const Scroll& s : v) {
            if (s.ok)
                out.push_back(double(s.*field));
        }
        return median(out);
    };

    std::printf("\nmedians of %d runs (ms)      empty     small    medium     large\n", runs);
    std::printf("start to window shown    ");
    for (const auto& r : results)
        std::printf("%10.1f", column(r, &Timing::start));
    std::printf("\n  damage check before it  ");
    for (const auto& r : inspections)
        std::printf("%10.1f", median(r));
    std::printf("\ncount the device's nodes %10s", "");
    for (int i = 1; i < kCases; ++i)
        std::printf("%10.1f", column(results[i], &Timing::counts));
    std::printf("\nopen the ECG node        %10s", "");
    for (int i = 1; i < kCases; ++i)
        std::printf("%10.1f", openMedian(results[i]));
    std::printf("\n  database query         %10s", "");
    for (int i = 1; i < kCases; ++i)
        std::printf("%10.1f", column(results[i], &Timing::query));
    std::printf("\n  cards built and filled %10s", "");
    for (int i = 1; i < kCases; ++i)
        std::printf("%10.1f", column(results[i], &Timing::cards));
    std::printf("\n  painted                %10s", "");
    for (int i = 1; i < kCases; ++i)
        std::printf("%10.1f", column(results[i], &Timing::paint));
    std::printf("\n(ECG cards: %d, %d and %d)\n", cases[1].ecg, cases[2].ecg, cases[3].ecg);

    std::printf("\nscrolling the ECG list top to bottom, medians of %d runs   1,000    10,000\n", scrollRuns);
    std::printf("  page steps                                   %10.0f%10.0f\n", scrollMedian(scrolls[0], &Scroll::steps),
                scrollMedian(scrolls[1], &Scroll::steps));
    std::printf("  whole list (ms)                              %10.1f%10.1f\n", scrollMedian(scrolls[0], &Scroll::total),
                scrollMedian(scrolls[1], &Scroll::total));
    std::printf("  mean page step (ms)                          %10.2f%10.2f\n",
                scrollMedian(scrolls[0], &Scroll::total) / qMax(1.0, scrollMedian(scrolls[0], &Scroll::steps)),
                scrollMedian(scrolls[1], &Scroll::total) / qMax(1.0, scrollMedian(scrolls[1], &Scroll::steps)));
    std::printf("  one page step, first 50 (ms)                 %10.2f%10.2f\n", scrollMedian(scrolls[0], &Scroll::first),
                scrollMedian(scrolls[1], &Scroll::first));
    std::printf("  one page step, last 50 (ms)                  %10.2f%10.2f\n", scrollMedian(scrolls[0], &Scroll::last),
                scrollMedian(scrolls[1], &Scroll::last));
    std::printf("  card widgets alive at most                   %10.0f%10.0f\n",
                scrollMedian(scrolls[0], &Scroll::maxLive), scrollMedian(scrolls[1], &Scroll::maxLive));
    std::printf("  peak memory after scrolling (MB)             %10.1f%10.1f\n",
                scrollMedian(scrolls[0], &Scroll::peakKb) / 1024, scrollMedian(scrolls[1], &Scroll::peakKb) / 1024);
    std::printf("  closing the window (ms)                      %10.1f%10.1f\n", scrollMedian(scrolls[0], &Scroll::close),
                scrollMedian(scrolls[1], &Scroll::close));

    const double startRatio = column(results[3], &Timing::start) / column(results[0], &Timing::start);
    const double openRatio = openMedian(results[3]) / openMedian(results[1]);
    const double scrollRatio = scrollMedian(scrolls[1], &Scroll::total) / scrollMedian(scrolls[0], &Scroll::total);
    const double stepRatio = scrollMedian(scrolls[1], &Scroll::last) / scrollMedian(scrolls[1], &Scroll::first);
    const double memoryRatio = scrollMedian(scrolls[1], &Scroll::peakKb) / scrollMedian(scrolls[0], &Scroll::peakKb);
    const double closeRatio = scrollMedian(scrolls[1], &Scroll::close) / scrollMedian(scrolls[0], &Scroll::close);
    std::printf("\nratios                                              ratio   goal\n");
    std::printf("  start, 100,000 measurements / empty database    %7.2f  <= 1.2  %s\n", startRatio,
                verdict(startRatio, 1.2));
    // The empty database shows no device card; against 100 measurements the
    // window shows the same, and only the history differs.
    std::printf("    (100,000 measurements / 100: %.2f)\n",
                column(results[3], &Timing::start) / column(results[1], &Timing::start));
    std::printf("  open, list of 10,000 ECG / list of 10           %7.2f  <= 1.5  %s\n", openRatio,
                verdict(openRatio, 1.5));
    std::printf("  scroll, list of 10,000 / list of 1,000          %7.2f  <= 10   %s\n", scrollRatio,
                verdict(scrollRatio, 10));
    std::printf("  page step at the end / at the start (10,000)    %7.2f  <= 1.5  %s\n", stepRatio,
                verdict(stepRatio, 1.5));
    std::printf("  peak memory after scrolling 10,000 / 1,000      %7.2f  <= 1.2  %s\n", memoryRatio,
                verdict(memoryRatio, 1.2));
    std::printf("  closing the window after 10,000 / after 1,000   %7.2f  <= 1.2  %s\n", closeRatio,
                verdict(closeRatio, 1.2));
    halvienDestroySingletons();
    return 0;
}
