/*
 * Finds the player's runtime folder and talks to a running player through two names in it: the
 * local socket WAVELUX, used to ask the player to quit and to see whether one has started, and
 * WAVELUX.lock, whose flock shows whether a player still runs. The waits poll every 50 ms until
 * their deadline and call the caller's `idle` between probes, so a window can keep handling its
 * events. PlayerHoldsLock and the socket functions return false for an empty folder, so
 * WaitForPlayerEnd then returns true at once.
 */
#include "PlayerHandshake.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelux {
namespace {

constexpr int ProbeIntervalMs = 50;

// lstat does not follow a symlink. The path passes only as a real directory owned by the effective
// user with no group or other permission bits: mode 0700 passes, 0750 fails.
bool IsPrivateFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

QString PlayerRuntimeFolder() {
    // The environment variable is taken as it is, with no ownership check.
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        return runtime;
    // The player's fallbacks, in its order; only a folder that is this user's
    // alone is trusted.
    const QString name = QStringLiteral("/wavelux-%1").arg(::geteuid());
    // /tmp is tried before the cache location, and the first private folder wins.
    for (const QString& base :
         {QStringLiteral("/tmp"),
          QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)}) {
        if (IsPrivateFolder(base + name))
            return base + name;
    }
    return {};
}

bool SendPlayerQuit(const QString& runtimeFolder, int timeoutMs) {
    if (runtimeFolder.isEmpty())
        return false;
    // One deadline covers connecting, writing and reading, so the whole exchange stays within
    // `timeoutMs`.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(runtimeFolder + QStringLiteral("/WAVELUX"));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write("WXMESSAGES 1\n");
    QByteArray answer;
    // Waits for writing while bytes are queued and for reading after that. A wait that makes no
    // progress (timeout or closed socket) ends the loop once the bytes that did arrive have been
    // collected.
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        const int left = int(deadline.remainingTime());
        const bool moved = socket.bytesToWrite() > 0 ? socket.waitForBytesWritten(left)
                                                     : socket.waitForReadyRead(left);
        answer += socket.readAll();
        if (!moved)
            break;
    }
    // Only exactly "OK\n" counts; any extra byte fails.
    return answer == "OK\n";
}

bool PlayerHoldsLock(const QString& runtimeFolder) {
    if (runtimeFolder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(runtimeFolder + QStringLiteral("/WAVELUX.lock"));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false; // no lock file: no player has run here
    // Held only when flock refuses with EWOULDBLOCK. Getting the lock, or any other error, counts
    // as not held.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // frees the probe's own lock at once
    return held;
}

bool WaitForPlayerEnd(const QString& runtimeFolder, int timeoutMs,
                      const std::function<void()>& idle) {
    const QDeadlineTimer deadline(timeoutMs);
    // The lock is probed before the deadline, so a free lock returns true even with `timeoutMs` 0.
    while (PlayerHoldsLock(runtimeFolder)) {
        if (deadline.hasExpired())
            return false;
        if (idle)
            idle();
        QThread::msleep(ProbeIntervalMs);
    }
    return true;
}

bool WaitForPlayerStart(const QString& runtimeFolder, int timeoutMs,
                        const std::function<void()>& idle) {
    if (runtimeFolder.isEmpty())
        return false;
    const QString socketPath = runtimeFolder + QStringLiteral("/WAVELUX");
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Each try uses a fresh socket and takes up to about 100 ms: a 50 ms connect wait, then a
        // 50 ms sleep. With `timeoutMs` 0 no try is made.
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(ProbeIntervalMs))
            return true;
        if (idle)
            idle();
        QThread::msleep(ProbeIntervalMs);
    }
    return false;
}

} // namespace wavelux
