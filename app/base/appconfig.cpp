#include "app/base/appconfig.h"

#include "app/base/privatefiles.h"
#include "app/base/processsingleton.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

const char* const AppConfig::kAppVersion = HALVIEN_APP_VERSION;

namespace {

const QString kFileName = QStringLiteral("config.ini");

// A hand-edited file may hold anything; a value that is not a boolean keeps
// the default instead of turning into "true" the way QVariant would.
bool readBool(const QSettings& s, const QString& key, bool fallback)
{
    const QVariant v = s.value(key);
    if (!v.isValid())
        return fallback;
    if (v.type() == QVariant::Bool)
        return v.toBool();
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    qWarning() << "config.ini:" << key << "is not a boolean, using the default";
    return fallback;
}

// An unquoted value with commas comes back from the INI reader as a list.
QString readString(const QSettings& s, const QString& key, const QString& fallback)
{
    const QVariant v = s.value(key);
    if (!v.isValid())
        return fallback;
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

} // namespace

AppConfig* AppConfig::instance()
{
    return ProcessSingleton<AppConfig>::instance();
}

QString AppConfig::appDataDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.") + QStringLiteral("halvien-orb-browser");
    return dir;
}

AppConfig::AppConfig()
{
    load();
}

AppConfig::~AppConfig()
{
    save();
}

void AppConfig::load()
{
    const QString dataLocation = appDataDir();
    // It holds the upload password and, by default, the measurements: the
    // user's alone, also when an older release made it open to others.
    if (!QDir(dataLocation).exists())
        PrivateFiles::makePath(dataLocation);
    PrivateFiles::tighten(dataLocation);

    m_file = dataLocation + QLatin1Char('/') + kFileName;

    // Earlier releases kept config.ini in the working directory. Anybody may
    // be able to write there (a shared folder, /tmp): only a file of the
    // user's own that nobody else can change is taken over, or a planted
    // file would choose the data directory, the upload account and all.
    if (QFile::exists(kFileName) && !QFile::exists(m_file)) {
        qDebug() << "QFile::exists" << dataLocation;
        if (!PrivateFiles::isOwnedPrivateFile(kFileName)) {
            qWarning() << "./config.ini is not a file of this user's that only they can change; not taken over";
        } else if (QFile::copy(kFileName, m_file)) {
            qDebug() << "QFile::copy" << dataLocation;
            QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(kFileName);
        } else {
            qWarning() << "could not move ./config.ini to" << dataLocation;
        }
    }
    PrivateFiles::tighten(m_file);

    QSettings s(m_file, QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    qDebug() << "config file:" << m_file;
    if (s.status() != QSettings::NoError)
        qWarning() << "config.ini could not be read, using the defaults:" << m_file;

    m_temp = readBool(s, QStringLiteral("temp"), true);
    m_distance = readBool(s, QStringLiteral("distance"), true);
    m_url = readString(s, QStringLiteral("url"), QString());
    m_userid = readString(s, QStringLiteral("userid"), QString());
    m_pwd = readString(s, QStringLiteral("pwd"), QString());
    m_language = readString(s, QStringLiteral("language"), QStringLiteral("Japanese"));
    const QString defaultDataDir = dataLocation + QStringLiteral("/data");
    m_dataDir = readString(s, QStringLiteral("dataDir"), defaultDataDir);
    if (m_dataDir.trimmed().isEmpty()) {
        // An empty entry would put the database at the file-system root.
        qWarning() << "config.ini: dataDir is empty, using" << defaultDataDir;
        m_dataDir = defaultDataDir;
    }
    m_firstStart = readBool(s, QStringLiteral("firstStart"), true);
    m_lastSaveDir = readString(s, QStringLiteral("lastSaveDir"), QDir::currentPath());
    m_maxSize = readBool(s, QStringLiteral("maxSize"), false);
    m_mainwindowPos = s.value(QStringLiteral("mainwindowPos"), QPoint(0, 0)).toPoint();
    m_mainwindowSize = s.value(QStringLiteral("mainwindowSize"), QSize()).toSize();

    if (!QDir(m_dataDir).exists() && !PrivateFiles::makePath(m_dataDir))
        qWarning() << "could not create the data directory" << m_dataDir;
    // The data directory, its monitors' folders and their type folders.
    PrivateFiles::tightenTree(m_dataDir, 2);
}

// The file is private before the first value goes in (QSettings keeps the
// rights of the file it replaces), and on the disk, its folder entry
// included, when this returns true.
template <typename Fill>
bool AppConfig::write(Fill fill) const
{
    if (!QFileInfo::exists(m_file) && !PrivateFiles::isSymLink(m_file))
        PrivateFiles::createPrivateFile(m_file);
    QSettings s(m_file, QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    fill(s);
    s.sync();
    PrivateFiles::tighten(m_file);
    if (s.status() != QSettings::NoError) {
        qWarning() << "config.ini could not be written:" << m_file;
        return false;
    }
    QString error;
    if (!PrivateFiles::syncFolder(QFileInfo(m_file).absolutePath(), &error)) {
        qWarning().noquote() << "config.ini may not be on the disk yet:" << error;
        return false;
    }
    return true;
}

bool AppConfig::save()
{
    return write([this](QSettings& s) {
        s.setValue(QStringLiteral("appVersion"), QString::fromLatin1(kAppVersion));
        s.setValue(QStringLiteral("temp"), m_temp);
        s.setValue(QStringLiteral("distance"), m_distance);
        s.setValue(QStringLiteral("url"), m_url);
        s.setValue(QStringLiteral("userid"), m_userid);
        s.setValue(QStringLiteral("pwd"), m_pwd);
        s.setValue(QStringLiteral("language"), m_language);
        s.setValue(QStringLiteral("dataDir"), m_dataDir);
        s.setValue(QStringLiteral("firstStart"), m_firstStart);
        s.setValue(QStringLiteral("lastSaveDir"), m_lastSaveDir);
        s.setValue(QStringLiteral("maxSize"), m_maxSize);
        s.setValue(QStringLiteral("mainwindowPos"), m_mainwindowPos);
        s.setValue(QStringLiteral("mainwindowSize"), m_mainwindowSize);
    });
}

bool AppConfig::saveDataDir(const QString& dir) const
{
    // Only the file and m_file (fixed since loading) are touched: any thread
    // may call this while the GUI thread reads the settings. firstStart goes
    // with it because a file written for the first time here would otherwise
    // send the next start to the first-start dialog, which proposes another
    // folder than the one now holding the data.
    return write([&dir](QSettings& s) {
        s.setValue(QStringLiteral("dataDir"), dir);
        s.setValue(QStringLiteral("firstStart"), false);
    });
}
