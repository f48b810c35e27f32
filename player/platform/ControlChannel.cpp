#include "platform/ControlChannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelux {
namespace {

constexpr QByteArrayView MessagePrefix("WXMESSAGES ");
constexpr char Answer[] = "OK\n";
// A well-formed line is far shorter; anything longer is not ours.
constexpr qsizetype MaxLineLength = 64;
// A connection that sends no complete line in this time is dropped.
constexpr int IdleLimitMs = ControlAnswerTimeoutMs;
// How often a second start tries a player that does not listen yet.
constexpr int HandOverRetryMs = 100;

} // namespace

QByteArray ControlMessageLine(qint64 lParam) {
    return MessagePrefix.toByteArray() + QByteArray::number(lParam) + '\n';
}

std::optional<qint64> ParseControlMessageLine(QByteArrayView line) {
    if (!line.startsWith(MessagePrefix))
        return std::nullopt;
    const QByteArrayView number = line.sliced(MessagePrefix.size());
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    // toLongLong accepts blanks around the number; the line does not. lParam
    // is a 32-bit number: one outside that range is no message, rather than
    // one cut down to another.
    if (!ok || number.trimmed().size() != number.size() ||
        value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return value;
}

bool PeerIsUser(qintptr socketDescriptor, uid_t uid) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == uid;
}

ControlServer::ControlServer(QObject* parent)
    : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &ControlServer::Accept);
}

bool ControlServer::Listen(const QString& socketPath, bool removeStale, QString* why) {
    const auto fail = [&](const QString& reason) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(socketPath, reason);
        return false;
    };
    if (socketPath.isEmpty())
        return fail(QStringLiteral("no folder for the control socket"));
    // listen() itself replaces an existing socket file, even a live server's.
    const QByteArray native = QFile::encodeName(socketPath);
    struct stat existing {};
    if (::lstat(native.constData(), &existing) == 0) {
        if (!removeStale)
            return fail(QStringLiteral("taken, and this player holds no lock to free it"));
        // The lock holder's: whatever stands there is no live player's. What
        // another user put there, or a folder with something in it, is left.
        if (existing.st_uid != ::geteuid())
            return fail(QStringLiteral("taken by another user's file"));
        const int removed =
            S_ISDIR(existing.st_mode) ? ::rmdir(native.constData()) : ::unlink(native.constData());
        if (removed != 0 && errno != ENOENT)
            return fail(QStringLiteral("taken, and it cannot be removed: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (!server_.listen(socketPath))
        return fail(server_.errorString());
    return true;
}

void ControlServer::Accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsUser(socket->socketDescriptor(), ::geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(IdleLimitMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
    }
}

void ControlServer::Serve(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxLineLength)
            socket->abort();
        return;
    }
    if (!Handled())
        return; // read once a handler is connected
    QByteArray line = socket->readLine(MaxLineLength + 1);
    if (line.endsWith('\n'))
        line.chop(1);
    const auto lParam = ParseControlMessageLine(line);
    if (!lParam) {
        socket->abort();
        return;
    }
    emit ControlMessage(*lParam);
    socket->write(Answer);
    socket->flush();
    socket->disconnectFromServer();
}

bool ControlServer::Handled() const {
    return isSignalConnected(QMetaMethod::fromSignal(&ControlServer::ControlMessage));
}

void ControlServer::connectNotify(const QMetaMethod& signal) {
    // Not at once: the handler may be connected while the windows are made,
    // and a quit is acted on only by a running event loop.
    if (signal == QMetaMethod::fromSignal(&ControlServer::ControlMessage))
        QMetaObject::invokeMethod(this, &ControlServer::ServeWaiting, Qt::QueuedConnection);
}

void ControlServer::ServeWaiting() {
    for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>())
        Serve(socket);
}

bool HandOverControlMessage(const QString& socketPath, qint64 lParam, int waitMs) {
    // Each try may wait the whole answer time: a player that took the
    // connection answers once it has handled the message.
    const QDeadlineTimer deadline(waitMs);
    do {
        if (SendControlMessage(socketPath, lParam))
            return true;
        QThread::msleep(HandOverRetryMs);
    } while (!deadline.hasExpired());
    return false;
}

bool SendControlMessage(const QString& socketPath, qint64 lParam, int timeoutMs) {
    if (socketPath.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(ControlMessageLine(lParam));
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        const int remaining = int(deadline.remainingTime());
        const bool progressed = socket.bytesToWrite() > 0 ? socket.waitForBytesWritten(remaining)
                                                          : socket.waitForReadyRead(remaining);
        answer += socket.readAll();
        if (!progressed)
            break;
    }
    return answer == Answer;
}

} // namespace wavelux
