/*
 * Picks a per-user folder for the lock and the control socket, then takes the one-player lock
 * there. RuntimeFolder prefers XDG_RUNTIME_DIR; FallbackRuntimeFolder tries /tmp, then the user's
 * cache folder, each through PrivateUserFolder. SingleInstance keeps the chosen folder, and
 * Acquire and SocketPath both give nothing when it is empty.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace wavelux {

QString RuntimeFolder() {
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        return runtime;
    return FallbackRuntimeFolder(QStringLiteral("/tmp"), QStandardPaths::writableLocation(
                                                             QStandardPaths::GenericCacheLocation));
}

QString FallbackRuntimeFolder(const QString& sharedBase, const QString& cacheBase) {
    if (const QString shared = PrivateUserFolder(sharedBase); !shared.isEmpty())
        return shared;
    // The shared name is another user's, or open to others: a folder in the
    // user's own cache instead, where every start of this user looks next.
    if (cacheBase.isEmpty() || !QDir().mkpath(cacheBase))
        return {};
    return PrivateUserFolder(cacheBase);
}

QString PrivateUserFolder(const QString& base) {
    const QString path = base + QStringLiteral("/wavelux-%1").arg(::geteuid());
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because the folder may remain from an earlier start; the lstat check
    // below then decides whether it may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    // lstat, not stat, so a link planted at the name fails S_ISDIR instead of being followed.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return {};
    return path;
}

SingleInstance::SingleInstance(QString folder)
    : folder_(std::move(folder)) {}

SingleInstance::State SingleInstance::Acquire() {
    if (folder_.isEmpty())
        return State::Unguarded;
    const QByteArray path = QFile::encodeName(folder_ + QStringLiteral("/WAVELUX.lock"));
    UniqueFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return State::Unguarded;
    // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK instead of waiting; any
    // other error leaves the player unguarded.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? State::AnotherRuns : State::Unguarded;
    // The descriptor must stay open in lock_, since closing it would release the lock.
    lock_ = std::move(fd);
    return State::First;
}

QString SingleInstance::SocketPath() const {
    return folder_.isEmpty() ? QString() : folder_ + QStringLiteral("/WAVELUX");
}

} // namespace wavelux
