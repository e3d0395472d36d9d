// Started by tst_movefilethread as a separate process, with the test's HOME:
//   move NAME FROM TO [--die-at STAGE] [--ignore-free-space]
//       moves the data directory FROM to TO the way the settings dialog
//       does, with the settings of application NAME; killed (SIGKILL, as a
//       crash) when the move reaches STAGE (0 files copied, 1 database
//       copied, 2 config.ini written, 3 originals removed). Prints FAILURE:n,
//       LEFT:path per file left behind and DEST:path for every file under TO.
//   start NAME
//       what a fresh start of the program finds: DATADIR:path, FIRSTSTART:b,
//       the database's state, the measurements in it (COUNT:sn:type:n) and
//       the files in the data directory (FILE:path).
#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "app/base/datadirlock.h"
#include "app/movefilethread.h"
#include "app/base/singletons.h"
#include "catalogue/checkfunc.h"
#include "db/dboperator.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

namespace {

int g_dieAt = -1;

void dieHere(MoveFileThread::Stage stage)
{
    if (int(stage) == g_dieAt) {
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
}

qint64 plentyOfSpace(const QString&)
{
    return qint64(1) << 50;
}

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int move(QCoreApplication& app, const QString& from, const QString& to, const QStringList& options)
{
    const int die = options.indexOf(QStringLiteral("--die-at"));
    if (die >= 0 && die + 1 < options.size())
        g_dieAt = options.at(die + 1).toInt();
    MoveFileThread::setStageHook(&dieHere);
    if (options.contains(QStringLiteral("--ignore-free-space")))
        MoveFileThread::setFreeSpaceFunction(&plentyOfSpace);

    AppConfig* config = AppConfig::instance();
    if (!DataDirLock::instance()->acquire(from))
        say(QStringLiteral("NOLOCK"));
    // What the settings dialog does before it starts the thread.
    config->save();
    config->setDataDir(to);

    MoveFileThread thread;
    QObject::connect(&thread, &MoveFileThread::moveFinish, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    thread.setDest(to);
    thread.setSource(from);
    thread.start();
    app.exec();
    thread.quit();
    thread.wait();

    say(QStringLiteral("FAILURE:%1").arg(int(thread.failure())));
    const QStringList left = thread.filesLeftBehind();
    for (const QString& file : left)
        say(QStringLiteral("LEFT:") + file);
    QDirIterator it(to, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        say(QStringLiteral("DEST:") + QDir(to).relativeFilePath(it.next()));
    return 0;
}

int start()
{
    AppConfig* config = AppConfig::instance();
    say(QStringLiteral("DATADIR:") + config->dataDir());
    say(QStringLiteral("FIRSTSTART:") + (config->firstStart() ? QStringLiteral("true") : QStringLiteral("false")));
    const QString file = config->dataDir() + QStringLiteral("/HalvienOrb.db");
    say(QStringLiteral("DATABASE:%1").arg(int(DbOperator::inspectFile(file))));
    DbOperator* db = DbOperator::instance();
    const QVector<DeviceInfo> devices = db->allDevices();
    for (const DeviceInfo& device : devices) {
        for (int type : {FUNC_ECG, FUNC_DAILY, FUNC_SLM, FUNC_OXI})
            say(QStringLiteral("COUNT:%1:%2:%3").arg(device.sn).arg(type).arg(db->checkCount(device.sn, type)));
    }
    const QString dataDir = config->dataDir();
    QDirIterator it(dataDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        say(QStringLiteral("FILE:") + QDir(dataDir).relativeFilePath(it.next()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    halvienInitResources();
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: relocation_helper move NAME FROM TO [options] | start NAME\n");
        return 2;
    }
    // The test's settings: the same application name gives the same folder.
    QCoreApplication::setApplicationName(args.at(1));
    int rc = 2;
    if (args.at(0) == QLatin1String("move") && args.size() >= 4)
        rc = move(app, args.at(2), args.at(3), args.mid(4));
    else if (args.at(0) == QLatin1String("start"))
        rc = start();
    halvienDestroySingletons();
    return rc;
}
