/*
 * Provides every fuzz target with one process-wide sandbox: a temporary home with the XDG
 * variables pointing into it, an offscreen application, and a data directory inside a second
 * temporary folder. setUp builds the sandbox once, and get returns it afterwards. Between inputs,
 * clearData empties the database tables and removes every other data entry. checkConfined traps
 * when anything besides the data directory appears in the sandbox, or when a symbolic link appears
 * under it.
 */
#include "fuzzenvironment.h"

#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "app/base/singletons.h"
#include "db/dboperator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

FuzzEnvironment* g_environment = nullptr;

// Uses /dev/shm when it is a writable folder, and otherwise the system temporary path.
QString scratchRoot()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

const char* const kTables[] = {
    "tb_device", "tb_devCheck", "tb_user", "tb_devUser", "tb_check", "tb_spotcheck", "tb_dailycheck",
    "tb_temperature", "tb_ecg", "tb_oxi", "tb_slm", "tb_pelindra", "tb_nibp", "tb_pedo", "tb_reportuser",
};

} // namespace

FuzzEnvironment& FuzzEnvironment::setUp()
{
    if (!g_environment) {
        // The application object lives as long as the process; the
        // temporary folders go at exit, after the configuration was saved
        // into the temporary home.
        g_environment = new FuzzEnvironment;
        std::atexit([] {
            halvienDestroySingletons();
            g_environment->m_sandbox.reset();
            g_environment->m_home.reset();
        });
    }
    return *g_environment;
}

// Valid only after setUp; before that call it dereferences a null pointer.
FuzzEnvironment& FuzzEnvironment::get()
{
    return *g_environment;
}

FuzzEnvironment::FuzzEnvironment()
    : m_home(std::make_unique<QTemporaryDir>(scratchRoot() + QStringLiteral("/halvien-fuzz-home-XXXXXX")))
    , m_sandbox(std::make_unique<QTemporaryDir>(scratchRoot() + QStringLiteral("/halvien-fuzz-XXXXXX")))
{
    if (!m_home->isValid() || !m_sandbox->isValid())
        __builtin_trap();
    const QByteArray home = m_home->path().toLocal8Bit();
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_RUNTIME_DIR", home + "/run");
    QDir().mkpath(m_home->path() + QStringLiteral("/run"));
    // The runtime folder is made owner-only, which are the permissions Qt expects of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(m_home->path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("HALVIEN_FUZZ_LOG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    // These are static because the application object keeps referring to argc and argv for its
    // whole lifetime.
    static int argc = 1;
    static char name[] = "halvien-fuzz";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QGuiApplication>(argc, argv);
    halvienInitResources();

    m_dataDir = m_sandbox->path() + QStringLiteral("/data");
    QDir().mkpath(m_dataDir);
    AppConfig::instance()->setDataDir(m_dataDir);
}

FuzzEnvironment::~FuzzEnvironment() = default;

QString FuzzEnvironment::sandbox() const
{
    return m_sandbox->path();
}

// Rows are deleted instead of removing the file, so the open connection and the schema survive.
// The loop then removes everything else, skipping names that begin with HalvienOrb.db so the
// database and any companion files stay.
void FuzzEnvironment::clearData()
{
    const QString database = m_dataDir + QStringLiteral("/HalvienOrb.db");
    if (QFileInfo::exists(database)) {
        QSqlQuery query(QSqlDatabase::database(DbOperator::connectionName(), false));
        for (const char* table : kTables)
            query.exec(QStringLiteral("delete from ") + QLatin1String(table));
    }
    const QFileInfoList entries =
        QDir(m_dataDir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(QLatin1String("HalvienOrb.db")))
            continue;
        // A symbolic link is removed as a link and never followed, so its target is left
        // untouched.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

void FuzzEnvironment::checkConfined() const
{
    const QStringList top = QDir(sandbox()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (top != QStringList {QStringLiteral("data")})
        __builtin_trap(); // something was written beside the data directory
    QDirIterator it(m_dataDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink())
            __builtin_trap();
    }
}

// Lists every entry below dir, recursively, as sorted paths relative to dir.
QStringList FuzzEnvironment::entriesUnder(const QString& dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(dir).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}
