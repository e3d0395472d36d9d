#include "app/qtsingleapplication.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

namespace {

QString currentUser()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = QDir::homePath();
    return user;
}

const char kAck = '\x06';

} // namespace

QtSingleApplication::QtSingleApplication(int& argc, char** argv, bool GUIenabled)
    : QApplication(argc, argv, GUIenabled)
{
    const QString exe = QFileInfo(applicationFilePath()).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash((exe + QLatin1Char('|') + currentUser()).toUtf8(),
                                                     QCryptographicHash::Sha1);
    m_id = QStringLiteral("halvien-") + QString::fromLatin1(hash.toHex().left(20));

    const QString lockPath = QDir::temp().absoluteFilePath(m_id + QStringLiteral(".lock"));
    m_lock = new QLockFile(lockPath);
    // Only a dead owner makes the lock stale: a copy may run for weeks.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        startServer();
    } else if (m_lock->error() == QLockFile::LockFailedError) {
        m_running = true;
    } else {
        // The lock cannot be created at all (read-only temp folder): run
        // anyway rather than refuse to start.
        qWarning() << "single-instance lock unavailable:" << lockPath;
    }
}

QtSingleApplication::~QtSingleApplication()
{
    if (m_server)
        m_server->close();
    delete m_lock;
}

void QtSingleApplication::startServer()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket of the same name is a leftover.
    QLocalServer::removeServer(m_id);
    if (!m_server->listen(m_id)) {
        qWarning() << "single-instance server failed:" << m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &QtSingleApplication::readConnection);
}

void QtSingleApplication::readConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            QDataStream in(socket);
            in.startTransaction();
            QString message;
            in >> message;
            if (!in.commitTransaction())
                return;
            socket->write(&kAck, 1);
            socket->flush();
            onMessage(message);
        });
    }
}

void QtSingleApplication::onMessage(const QString& message)
{
    emit messageReceived(message);
    if (message != QLatin1String("raise_window"))
        return;
    // The first-start dialog or the main window, whichever is up.
    QWidget* window = activeModalWidget();
    if (!window) {
        const auto tops = topLevelWidgets();
        for (QWidget* w : tops) {
            if (w->isVisible() && w->isWindow() && !w->parentWidget()) {
                window = w;
                break;
            }
        }
    }
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

bool QtSingleApplication::sendMessage(const QString& message, int timeout)
{
    if (!m_running)
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_id);
    if (!socket.waitForConnected(timeout))
        return false;
    QByteArray block;
    {
        QDataStream out(&block, QIODevice::WriteOnly);
        out << message;
    }
    socket.write(block);
    if (!socket.waitForBytesWritten(timeout))
        return false;
    // Wait for the acknowledgement so the message is known to have arrived.
    if (!socket.waitForReadyRead(timeout))
        return false;
    return socket.read(1) == QByteArray(1, kAck);
}
