#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

template <typename T> class ProcessSingleton;

// The user's settings for the whole process, backed by config.ini in the
// per-user application data folder. Read once on first use; written by
// save(), which runs when the main window closes and again at process exit.
class AppConfig
{
public:
    static AppConfig* instance();

    // The per-user application data folder (holds config.ini).
    static QString appDataDir();

    // Writes every key and syncs the file to disk. False when it could not
    // be written.
    bool save();
    // Writes dataDir (and that the first start is over) into the file and
    // syncs it, leaving the other keys as the file holds them and the
    // object as it is: the relocation records the new place of the database
    // with it, from its own thread, the moment the copy is complete.
    bool saveDataDir(const QString& dir) const;
    QString fileName() const { return m_file; }

    bool temp() const { return m_temp; }
    void setTemp(bool celsius) { m_temp = celsius; }
    bool distance() const { return m_distance; }
    void setDistance(bool metric) { m_distance = metric; }
    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    QString userid() const { return m_userid; }
    void setUserid(const QString& userid) { m_userid = userid; }
    QString pwd() const { return m_pwd; }
    void setPwd(const QString& pwd) { m_pwd = pwd; }
    QString language() const { return m_language; }
    void setLanguage(const QString& language) { m_language = language; }
    QString lastSaveDir() const { return m_lastSaveDir; }
    void setLastSaveDir(const QString& dir) { m_lastSaveDir = dir; }
    QString dataDir() const { return m_dataDir; }
    void setDataDir(const QString& dir) { m_dataDir = dir; }
    bool firstStart() const { return m_firstStart; }
    void setFirstStart(bool first) { m_firstStart = first; }
    QSize mainwindowSize() const { return m_mainwindowSize; }
    void setMainwindowSize(const QSize& size) { m_mainwindowSize = size; }
    QPoint mainwindowPos() const { return m_mainwindowPos; }
    void setMainwindowPos(const QPoint& pos) { m_mainwindowPos = pos; }
    bool maxSize() const { return m_maxSize; }
    void setMaxSize(bool maximised) { m_maxSize = maximised; }

    static const char* const kAppVersion;

private:
    friend class ProcessSingleton<AppConfig>;
    AppConfig();
    ~AppConfig();
    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

    void load();
    template <typename Fill> bool write(Fill fill) const;

    QString m_file;
    bool m_temp = true;
    bool m_distance = true;
    QString m_url;
    QString m_userid;
    QString m_pwd;
    QString m_language;
    QString m_lastSaveDir;
    QString m_dataDir;
    bool m_firstStart = true;
    QSize m_mainwindowSize;
    QPoint m_mainwindowPos;
    bool m_maxSize = false;
};
