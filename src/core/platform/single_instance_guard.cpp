#include "core/platform/single_instance_guard.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace orsel {
namespace {

const QByteArray kRevealRequest = "reveal\n";
const QByteArray kRevealAnswer = "shown\n";
constexpr int kSocketWaitMs = 1000;
// Nothing but the one request line is ever expected from a caller.
constexpr qint64 kMaxRequestBytes = 64;
constexpr unsigned long kRetryMs = 100;

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(QString dataFolder, QObject* parent)
    : QObject(parent), m_folder(QDir::cleanPath(QDir(dataFolder).absolutePath()))
{
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::serverNameFor(const QString& dataFolder)
{
    const QByteArray folder = QDir::cleanPath(QDir(dataFolder).absolutePath()).toUtf8();
    return QStringLiteral("orsel_bim-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
}

SingleInstanceGuard::Role SingleInstanceGuard::claim(std::chrono::milliseconds patience)
{
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/orsel_bim.lock"));
    // The lock is held for the whole run: it is stale only when the program that wrote it is gone.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(patience);
    while (true) {
        if (m_lock->tryLock(0)) {
            listen();
            return Role::first;
        }
        if (askToReveal() || deadline.hasExpired())
            return Role::later;
        // The other program is starting and not listening yet, or ending and about to let go.
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstanceGuard::listen()
{
    const QString name = serverNameFor(m_folder);
    // A socket left behind by a program that crashed; this process holds the lock now.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::answer);
    return m_server->listen(name);
}

bool SingleInstanceGuard::askToReveal() const
{
    QLocalSocket socket;
    socket.connectToServer(serverNameFor(m_folder));
    if (!socket.waitForConnected(kSocketWaitMs))
        return false;
    socket.write(kRevealRequest);
    if (!socket.waitForBytesWritten(kSocketWaitMs))
        return false;
    // The answer says the request arrived; the window is the running program's business.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kSocketWaitMs))
            return false;
    }
    return socket.readLine() == kRevealAnswer;
}

void SingleInstanceGuard::answer()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequestBytes)
                    socket->abort();
                return;
            }
            if (socket->readLine() != kRevealRequest) {
                socket->abort();
                return;
            }
            socket->write(kRevealAnswer);
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT revealRequested();
        });
    }
}

}  // namespace orsel
