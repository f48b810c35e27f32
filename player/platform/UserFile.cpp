#include "platform/UserFile.h"

#include "common/UniqueFd.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelux {
namespace {

[[noreturn]] void Fail(const QString& path, const QString& why) {
    throw UserFileError(QStringLiteral("\"%1\" %2").arg(path, why).toStdString());
}

[[noreturn]] void FailWithErrno(const QString& path, const char* doing, int error) {
    Fail(path, QStringLiteral("%1: %2").arg(QLatin1String(doing),
                                            QString::fromLocal8Bit(std::strerror(error))));
}

void RequireRegular(const QString& path, const struct stat& info) {
    if (S_ISREG(info.st_mode))
        return;
    const char* kind = S_ISDIR(info.st_mode)                            ? "a folder"
                       : S_ISFIFO(info.st_mode)                         ? "a named pipe"
                       : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                       : S_ISSOCK(info.st_mode)                         ? "a socket"
                                                                        : "something else";
    Fail(path, QStringLiteral("is %1, not a regular file").arg(QLatin1String(kind)));
}

void RequireWithin(const QString& path, qint64 size, qint64 maxBytes) {
    if (size > maxBytes)
        Fail(path, QStringLiteral("is larger than %1 bytes").arg(maxBytes));
}

bool IsNothingThere(int error) {
    return error == ENOENT || error == ENOTDIR;
}

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// A new file beside the one it will replace; removed again unless Commit()
// renamed it into place.
class NewFileBeside {
public:
    explicit NewFileBeside(const QByteArray& target, const QString& shownPath) {
        for (int attempt = 0; attempt < 16 && !fd_; ++attempt) {
            // A short name of its own: the target's name may already be as
            // long as a name can be.
            name_ = target.left(target.lastIndexOf('/') + 1) + ".wavelux-" +
                    QByteArray::number(QRandomGenerator::global()->generate64(), 16);
            // 0666 as any new file: the user's umask decides.
            fd_.reset(::open(name_.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
            if (!fd_ && errno != EEXIST)
                FailWithErrno(shownPath, "cannot create a file beside it", errno);
        }
        if (!fd_)
            Fail(shownPath, QStringLiteral("has no free name beside it"));
    }
    ~NewFileBeside() {
        if (!committed_)
            ::unlink(name_.constData());
    }
    NewFileBeside(const NewFileBeside&) = delete;
    NewFileBeside& operator=(const NewFileBeside&) = delete;

    int fd() const { return fd_.get(); }
    const QByteArray& name() const { return name_; }
    // Closed here rather than by UniqueFd, which ignores what close says: a
    // late write error shows only there.
    bool Close() { return ::close(fd_.release()) == 0; }
    void Commit() { committed_ = true; }

private:
    QByteArray name_;
    UniqueFd fd_;
    bool committed_ = false;
};

void WriteAll(int fd, QByteArrayView bytes, const QString& shownPath) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            FailWithErrno(shownPath, "cannot write", written < 0 ? errno : ENOSPC);
        done += written;
    }
}

} // namespace

std::optional<QByteArray> ReadUserFile(const QString& path, qint64 maxBytes) {
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened: opening a pipe or a device can wait, or
    // do something, by itself.
    struct stat named {};
    if (::stat(native.constData(), &named) != 0) {
        const int error = errno;
        struct stat link {};
        if (IsNothingThere(error) && ::lstat(native.constData(), &link) != 0)
            return std::nullopt;
        if (error == ENOENT)
            Fail(path, QStringLiteral("is a link that leads nowhere"));
        FailWithErrno(path, "cannot be looked at", error);
    }
    RequireRegular(path, named);
    RequireWithin(path, named.st_size, maxBytes);
    // Non-blocking, and looked at again once open, in case it was swapped meanwhile.
    UniqueFd fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        FailWithErrno(path, "cannot be opened", errno);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        FailWithErrno(path, "cannot be looked at", errno);
    RequireRegular(path, opened);
    RequireWithin(path, opened.st_size, maxBytes);

    // One byte past the bound tells a file that grew meanwhile.
    const qint64 limit = maxBytes + 1;
    QByteArray bytes(qsizetype(std::min<qint64>(opened.st_size + 1, limit)), Qt::Uninitialized);
    qint64 total = 0;
    while (total < limit) {
        if (total == bytes.size())
            bytes.resize(qsizetype(std::min<qint64>(bytes.size() * 2, limit)));
        const ssize_t got = ::read(fd.get(), bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            FailWithErrno(path, "cannot be read", errno);
        if (got == 0)
            break;
        total += got;
    }
    RequireWithin(path, total, maxBytes);
    bytes.truncate(qsizetype(total));
    return bytes;
}

void ReplaceUserFile(const QString& path, QByteArrayView bytes) {
    QByteArray target = QFile::encodeName(path);
    std::optional<mode_t> mode;
    struct stat named {};
    if (::lstat(target.constData(), &named) == 0) {
        if (S_ISLNK(named.st_mode)) {
            const std::unique_ptr<char, FreeDeleter> real(::realpath(target.constData(), nullptr));
            if (!real && errno == ENOENT)
                Fail(path, QStringLiteral("is a link that leads nowhere"));
            if (!real)
                FailWithErrno(path, "cannot follow its link", errno);
            target = real.get();
            if (::lstat(target.constData(), &named) != 0)
                FailWithErrno(path, "cannot be looked at", errno);
        }
        RequireRegular(path, named);
        mode = named.st_mode & 07777;
    } else if (errno != ENOENT) {
        FailWithErrno(path, "cannot be looked at", errno);
    }

    NewFileBeside file(target, path);
    if (mode && ::fchmod(file.fd(), *mode) != 0)
        FailWithErrno(path, "cannot give the new file its permissions", errno);
    WriteAll(file.fd(), bytes, path);
    // On disk before the name points at it: a crash leaves the old or the new file.
    if (::fsync(file.fd()) != 0)
        FailWithErrno(path, "cannot flush", errno);
    if (!file.Close())
        FailWithErrno(path, "cannot write", errno);
    // The name is replaced, never written through: whatever stands there now is
    // swapped for this file.
    if (::rename(file.name().constData(), target.constData()) != 0)
        FailWithErrno(path, "cannot be replaced", errno);
    file.Commit();
}

void CreateUserFile(const QString& path, QByteArrayView bytes) {
    const QByteArray name = QFile::encodeName(path);
    NewFileBeside file(name, path);
    WriteAll(file.fd(), bytes, path);
    if (!file.Close())
        FailWithErrno(path, "cannot write", errno);
    if (::renameat2(AT_FDCWD, file.name().constData(), AT_FDCWD, name.constData(),
                    RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL)
            FailWithErrno(path, "cannot be created", errno);
        // A file system without the no-replace rename: a hard link refuses a
        // taken name as well; the temporary name goes with `file`.
        if (::link(file.name().constData(), name.constData()) != 0)
            FailWithErrno(path, "cannot be created", errno);
        return;
    }
    file.Commit();
}

QString MoveUserFileAside(const QString& path, const QString& suffix) {
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 1000; ++n) {
        const QString aside = path + suffix + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        const QByteArray to = QFile::encodeName(aside);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) ==
            0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL)
            FailWithErrno(path, "cannot be moved aside", errno);
        // A file system without the no-replace rename: look first.
        struct stat taken {};
        if (::lstat(to.constData(), &taken) == 0)
            continue;
        if (::rename(from.constData(), to.constData()) != 0)
            FailWithErrno(path, "cannot be moved aside", errno);
        return aside;
    }
    Fail(path, QStringLiteral("has no free name to be moved aside to"));
}

} // namespace wavelux
