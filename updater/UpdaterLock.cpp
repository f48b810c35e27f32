/*
 * Takes a non-blocking exclusive flock on Updater.lock and keeps the descriptor only once the lock
 * is held, so the lock lasts as long as the object.
 */
#include "UpdaterLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace wavelux {

UpdaterLock::UpdaterLock(const QString& runtimeFolder) {
    if (runtimeFolder.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(runtimeFolder + QStringLiteral("/Updater.lock"));
    UniqueFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another process holds the lock; any other error gives Unavailable.
        state_ = errno == EWOULDBLOCK ? State::AnotherRuns : State::Unavailable;
        return;
    }
    fd_ = std::move(fd);
    state_ = State::Held;
}

} // namespace wavelux
