#pragma once

#include <QApplication>

class QLocalServer;
class QLockFile;

// A QApplication that knows whether another copy of the same program runs
// for the same user, and can pass that copy a text message.
//
// The first copy holds a lock file and listens on a local socket; both are
// named after the executable's absolute path and the user. A lock left by a
// crashed copy is recognised (its process is gone) and taken over.
class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    QtSingleApplication(int& argc, char** argv, bool GUIenabled = true);
    ~QtSingleApplication() override;

    bool isRunning() const { return m_running; }
    bool sendMessage(const QString& message, int timeout = 5000);

    QString id() const { return m_id; }

signals:
    void messageReceived(const QString& message);

private:
    void startServer();
    void readConnection();
    void onMessage(const QString& message);

    QString m_id;
    QLockFile* m_lock = nullptr;
    QLocalServer* m_server = nullptr;
    bool m_running = false;
};
