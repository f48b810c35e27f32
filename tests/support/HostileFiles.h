#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <sys/types.h>
#include <thread>

namespace wavelux::test {

// Files that fight back, for the tests of the user's own files.

// A named pipe at `path`, made in place of whatever was there. While it lives,
// a reader that opens it is let go at once (it reads an end), so nothing waits
// on it for good; Opened() tells whether anything ever did.
class GuardedPipe {
public:
    explicit GuardedPipe(QString path);
    ~GuardedPipe();
    GuardedPipe(const GuardedPipe&) = delete;
    GuardedPipe& operator=(const GuardedPipe&) = delete;

    bool valid() const { return valid_; }
    bool Opened() const { return opened_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    bool valid_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread watcher_;
};

// Makes `path` a link to a device that reads zeros and returns the device's
// path (empty on failure): /dev/zero, or as root a device node of the test's
// own in `scratchFolder`, so that a fault replacing the device replaces only
// that one.
QString MakeZeroDeviceLink(const QString& path, const QString& scratchFolder);

// What a test puts where a user file goes, by the name its table rows use:
// "pipe" (a GuardedPipe), "pipe link" (a link to a GuardedPipe in
// `scratchFolder`) or "device link" (MakeZeroDeviceLink, with its device in
// `scratchFolder`); for any other kind nothing, which the test then makes
// itself.
class PlantedFile {
public:
    PlantedFile(const QString& kind, const QString& path, const QString& scratchFolder);

    bool valid() const { return valid_; }
    // Nothing was done to it: the pipe never opened (and a link to it still
    // names it); the link still a link that names its device (at its own
    // place, or at `movedTo` where the product has moved it aside whole), and
    // the device still a device.
    bool Untouched(const QString& movedTo = QString()) const;

private:
    std::unique_ptr<GuardedPipe> pipe_;
    QString link_;
    QString device_;
    bool valid_ = true;
};

// What the link at `path` names, as written; empty when it is no link.
QString LinkTarget(const QString& path);

// The type and permission bits of `path` itself (a link is not followed); 0
// when nothing is there.
mode_t ModeOf(const QString& path);

} // namespace wavelux::test
