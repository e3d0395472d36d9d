// Times the browser window on two databases built in a temporary home:
// a large one (10,000 measurements, 1,000 of them ECG recordings with their
// wave files) and a small one (100 measurements, 10 ECG), in the same run.
//
//   start   from opening the database to the main window shown (tree built,
//           first device selected, device card shown)
//   open    selecting the ECG type node until its list is painted, split into
//           the database query, building and filling the cards, and painting
//
// usage: browser-benchmark [--runs N]
#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "app/base/singletons.h"
#include "browser/checkdispcontroller.h"
#include "browser/devicetreebuilder.h"
#include "browser/mainwindow.h"
#include "browser/treeviewst.h"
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
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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
void populate(const QString& sn, int total, int ecg)
{
    DbOperator* db = DbOperator::instance();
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
        case 2: pedo[i % users.size()] << PedoRecord{dt, 4000, 300, 45, 18000, 900, 3600}; break;
        case 3: spot[i % users.size()] << SpotCheckRecord{dt, 6, 72, 90, 2, 0, 0, 97, 40, 0, 366, 0, 0, 390, 410, 72}; break;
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
}

struct Timing {
    double start = 0;
    double query = 0;
    double cards = 0;
    double paint = 0;
    double open() const { return query + cards + paint; }
};

Timing measure(const QString& sn)
{
    Timing t;
    QElapsedTimer timer;
    timer.start();
    DbOperator::removeConnection();
    DbOperator::instance()->openDatabase();
    auto* window = new MainWindow;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "window not exposed\n");
    QApplication::processEvents();
    t.start = timer.nsecsElapsed() / 1e6;

    QStandardItem* device = window->treeBuilder().deviceNode(sn);
    QStandardItem* ecg = nullptr;
    for (int r = 0; device && r < device->rowCount(); ++r) {
        if (device->child(r)->data(ROLE_FUNC).toInt() == FUNC_ECG)
            ecg = device->child(r);
    }
    if (!ecg) {
        std::fprintf(stderr, "no ECG node\n");
        return t;
    }
    // The same steps the window takes on selection, timed one by one.
    CheckDispController* controller = window->controller();
    timer.restart();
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
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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
    int runs = 5;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--runs"));
    if (at >= 0 && at + 1 < args.size())
        runs = qMax(1, args.at(at + 1).toInt());

    struct Case {
        const char* name;
        int total;
        int ecg;
        QString dir;
    };
    Case cases[] = {{"small", 100, 10, home.path() + "/small"}, {"large", 10000, 1000, home.path() + "/large"}};
    AppConfig* config = AppConfig::instance();
    config->setFirstStart(false);
    for (Case& c : cases) {
        QDir().mkpath(c.dir);
        config->setDataDir(c.dir);
        DbOperator::removeConnection();
        DbOperator::instance()->openDatabase();
        QElapsedTimer fill;
        fill.start();
        populate(QStringLiteral("BENCH01"), c.total, c.ecg);
        std::printf("%s database: %d measurements (%d ECG) written in %.0f ms\n", c.name, c.total, c.ecg,
                    fill.nsecsElapsed() / 1e6);
    }

    std::vector<Timing> results[2];
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 2; ++i) {
            config->setDataDir(cases[i].dir);
            results[i].push_back(measure(QStringLiteral("BENCH01")));
        }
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
    std::printf("\nmedians of %d runs (ms)        small     large    ratio\n", runs);
    const double s0 = column(results[0], &Timing::start), s1 = column(results[1], &Timing::start);
    std::printf("start to window shown      %8.1f  %8.1f  %7.2f\n", s0, s1, s1 / s0);
    const double o0 = openMedian(results[0]), o1 = openMedian(results[1]);
    std::printf("open the ECG node          %8.1f  %8.1f  %7.2f\n", o0, o1, o1 / o0);
    std::printf("  database query           %8.1f  %8.1f\n", column(results[0], &Timing::query),
                column(results[1], &Timing::query));
    std::printf("  cards built and filled   %8.1f  %8.1f\n", column(results[0], &Timing::cards),
                column(results[1], &Timing::cards));
    std::printf("  painted                  %8.1f  %8.1f\n", column(results[0], &Timing::paint),
                column(results[1], &Timing::paint));
    std::printf("(ECG cards: %d and %d)\n", cases[0].ecg, cases[1].ecg);
    halvienDestroySingletons();
    return 0;
}
