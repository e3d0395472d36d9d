#pragma once

#include <QApplication>

class QLocalServer;
class QLockFile;

// A QApplication that knows whether another copy of the program runs for the
// same user, and can pass that copy a text message.
//
// The first copy holds a lock file and listens on a local socket, both in a
// folder that only the user can write to (the per-user runtime folder, or
// the application data folder when that is not such a folder) and both
// named after the real user id: another user cannot plant a lock that stops
// the program, and a copy of the program elsewhere is the same program. A
// lock left by a crashed copy is recognised (its process is gone) and taken
// over.
class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    QtSingleApplication(int& argc, char** argv, bool GUIenabled = true);
    ~QtSingleApplication() override;

    bool isRunning() const { return m_running; }
    bool sendMessage(const QString& message, int timeout = 5000);

    QString id() const { return m_id; }
    // Where the lock file lies.
    QString lockPath() const { return m_lockPath; }

    // The folder for the lock and the socket: the runtime folder when it
    // belongs to the user and nobody else may write to it, otherwise the
    // application data folder (made private).
    static QString instanceFolder();

signals:
    void messageReceived(const QString& message);

private:
    void startServer();
    void readConnection();
    void onMessage(const QString& message);

    QString m_id;
    QString m_lockPath;
    QString m_serverName;
    QLockFile* m_lock = nullptr;
    QLocalServer* m_server = nullptr;
    bool m_running = false;
};
