/*
 * Plants files that fight back where the product expects ordinary user files, and checks
 * afterwards that they were left alone. A GuardedPipe runs a watcher thread that keeps opening the
 * pipe's writing end without blocking; this succeeds only while some reader holds the pipe open,
 * so it both records that a reader came and, on closing, hands that reader an end of file.
 * PlantedFile picks a pipe, a pipe link or a zero-device link by kind, and Untouched later uses
 * LinkTarget and ModeOf to see whether each is still what it was.
 */
#include "HostileFiles.h"

#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace wavelux::test {

GuardedPipe::GuardedPipe(QString path)
    : path_(std::move(path)) {
    const QByteArray native = QFile::encodeName(path_);
    ::unlink(native.constData());
    valid_ = ::mkfifo(native.constData(), 0600) == 0;
    if (!valid_)
        return;
    // The thread captures this, so the destructor must set stop_ and join it before the members
    // go.
    watcher_ = std::thread([this, native] {
        while (!stop_) {
            // Opening the writing end succeeds only while a reader has it open,
            // and closing it again ends that reader's wait.
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                struct stat info {};
                if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
                    opened_ = true;
                ::close(fd);
            }
            // Polling every 5 ms bounds how long a reader can sit blocked on the pipe.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

GuardedPipe::~GuardedPipe() {
    stop_ = true;
    if (watcher_.joinable())
        watcher_.join();
}

QString MakeZeroDeviceLink(const QString& path, const QString& scratchFolder) {
    QString device = QStringLiteral("/dev/zero");
    if (::geteuid() == 0) {
        device = scratchFolder + QStringLiteral("/zero-device");
        const QByteArray node = QFile::encodeName(device);
        ::unlink(node.constData());
        if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
            return {};
    }
    const QByteArray link = QFile::encodeName(path);
    ::unlink(link.constData());
    if (::symlink(QFile::encodeName(device).constData(), link.constData()) != 0)
        return {};
    return device;
}

PlantedFile::PlantedFile(const QString& kind, const QString& path, const QString& scratchFolder) {
    if (kind == QLatin1String("pipe")) {
        pipe_ = std::make_unique<GuardedPipe>(path);
        // valid_ starts true, so a kind not named here counts as valid; with no pipe and no
        // device, Untouched then returns true.
        valid_ = pipe_->valid();
    } else if (kind == QLatin1String("pipe link")) {
        pipe_ = std::make_unique<GuardedPipe>(scratchFolder + QStringLiteral("/pipe"));
        link_ = path;
        const QByteArray link = QFile::encodeName(path);
        ::unlink(link.constData());
        valid_ = pipe_->valid() &&
                 ::symlink(QFile::encodeName(pipe_->path()).constData(), link.constData()) == 0;
    } else if (kind == QLatin1String("device link")) {
        link_ = path;
        device_ = MakeZeroDeviceLink(path, scratchFolder);
        valid_ = !device_.isEmpty();
    }
}

bool PlantedFile::Untouched(const QString& movedTo) const {
    // For a pipe link, the link must still name the pipe's path exactly as it was written.
    if (pipe_)
        return !pipe_->Opened() && (link_.isEmpty() || LinkTarget(link_) == pipe_->path());
    if (device_.isEmpty())
        return true;
    // Replaced through the link, the device would be a file; replaced in place,
    // the link would be a file or name something else.
    const QString link = movedTo.isEmpty() ? link_ : movedTo;
    // ModeOf does not follow links, so the link itself must still be a link; the device path is
    // checked separately to be a character device.
    return S_ISLNK(ModeOf(link)) && LinkTarget(link) == device_ && S_ISCHR(ModeOf(device_));
}

QString LinkTarget(const QString& path) {
    // readlink writes no terminator, so the length it returns sets the text's end; one byte is
    // held back, so a target of 4096 bytes or more comes back cut short.
    char target[4096];
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, int(length)));
}

mode_t ModeOf(const QString& path) {
    struct stat info {};
    // A failed lstat gives 0, for which every S_IS test is false.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

} // namespace wavelux::test
