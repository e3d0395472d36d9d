#include "app/qtsingleapplication.h"

#include "app/base/privatefiles.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The real user: environment variables such as $USER can be set to anything.
QString realUserKey()
{
#ifdef Q_OS_UNIX
    return QString::number(qulonglong(getuid()));
#else
    // Elsewhere the per-user folder alone keeps users apart.
    return QStringLiteral("user");
#endif
}

const char kAck = '\x06';

// A Unix socket path holds at most 107 bytes.
constexpr int kMaxSocketPath = 100;

} // namespace

QString QtSingleApplication::instanceFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && PrivateFiles::isOwnedPrivateDir(runtime))
        return QDir::cleanPath(runtime);
    QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::DataLocation);
    if (dataFolder.isEmpty())
        dataFolder = QDir::homePath() + QStringLiteral("/.halvien-orb-browser");
    PrivateFiles::makePath(dataFolder);
    PrivateFiles::tighten(dataFolder);
    return QDir::cleanPath(dataFolder);
}

QtSingleApplication::QtSingleApplication(int& argc, char** argv, bool GUIenabled)
    : QApplication(argc, argv, GUIenabled)
{
    const QString folder = instanceFolder();
    m_id = QStringLiteral("halvien-orb-browser-") + realUserKey();
    m_lockPath = folder + QLatin1Char('/') + m_id + QStringLiteral(".lock");
    m_serverName = folder + QLatin1Char('/') + m_id + QStringLiteral(".socket");
#ifdef Q_OS_UNIX
    if (QFile::encodeName(m_serverName).size() > kMaxSocketPath) {
        // Too long for a socket address: a name in the system's socket
        // folder, which the server makes reachable by the user only.
        const QByteArray hash = QCryptographicHash::hash(m_serverName.toUtf8(), QCryptographicHash::Sha1);
        m_serverName = m_id + QLatin1Char('-') + QString::fromLatin1(hash.toHex().left(16));
    }
#else
    m_serverName = m_id;
#endif

    m_lock = new QLockFile(m_lockPath);
    // Only a dead owner makes the lock stale: a copy may run for weeks.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        startServer();
    } else if (m_lock->error() == QLockFile::LockFailedError) {
        m_running = true;
    } else {
        // The lock cannot be created at all (read-only temp folder): run
        // anyway rather than refuse to start.
        qWarning() << "single-instance lock unavailable:" << m_lockPath;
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
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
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
    socket.connectToServer(m_serverName);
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
