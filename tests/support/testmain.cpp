/*
 * Gives each test process a private temporary home: HOME, the XDG data, config, cache and runtime
 * folders, and the working directory all point inside it while a TestEnvironment lives, and
 * environment() returns that object.
 */
#include "testmain.h"

#include <QStandardPaths>

#include <cstdlib>

namespace halvientest {

// Set by the constructor and cleared by the destructor, so environment() is null outside an
// environment's lifetime.
static TestEnvironment* g_env = nullptr;

TestEnvironment::TestEnvironment()
    : m_home(QDir::tempPath() + QStringLiteral("/halvien-test-XXXXXX"))
{
    const QByteArray home = m_home.path().toLocal8Bit();
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    // A runtime folder of the test's own: the instance lock of a program
    // started by a test never meets the user's or another test's.
    QDir().mkpath(m_home.path() + QStringLiteral("/runtime"));
    // Owner-only rights on the runtime folder, as the XDG specification requires for
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(m_home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    // An already chosen platform is kept; offscreen is only the default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(m_home.path() + QStringLiteral("/work"));
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_home.path() + QStringLiteral("/work"));
    g_env = this;
}

TestEnvironment::~TestEnvironment()
{
    QDir::setCurrent(m_oldCwd);
    g_env = nullptr;
}

QString TestEnvironment::appDataDir()
{
    // Resolves under the XDG_DATA_HOME set above, so data lands in the temporary home.
    return QStandardPaths::writableLocation(QStandardPaths::DataLocation);
}

TestEnvironment* environment()
{
    return g_env;
}

} // namespace halvientest
