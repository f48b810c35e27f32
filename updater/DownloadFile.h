#pragma once

#include "UniqueFd.h"

#include <QString>
#include <span>

namespace wavelux {

// The private file of one download, beside the program: a name of its own
// ("WAVELUX.tmp.XXXXXX"), created with O_EXCL and mode 0600 by this process,
// which writes, checks and installs it through the one descriptor it holds.
// Main thread.
class DownloadFile {
public:
    // Creates the file in `folder`; an invalid object, and `why`, when it cannot.
    static DownloadFile Create(const QString& folder, QString* why);

    DownloadFile() = default;
    DownloadFile(DownloadFile&&) = default;
    DownloadFile& operator=(DownloadFile&&) = delete;
    // A download that was not installed goes with its object.
    ~DownloadFile() { Discard(); }

    bool valid() const { return bool(fd_); }
    int fd() const { return fd_.get(); }
    const QString& path() const { return path_; }
    // Once installed: a program this process holds open for writing cannot be started.
    void Close() { fd_.reset(); }
    // A failed download is removed at once, as far as it was written, so none
    // stays beside the program; only while its name is still the file this
    // object holds. Nothing happens once it is installed.
    void Discard();

private:
    UniqueFd fd_;
    QString path_;
};

// Removes what killed or failed updaters left in `folder`: WAVELUX.tmp,
// WAVELUX.tmp.* and WAVELUX.old (files and links, never folders). Only the
// one updater, the holder of the updater lock, may call it.
void RemoveDownloadLeftovers(const QString& folder);

// A file's bytes through a descriptor, mapped read-only for this object's life.
class MappedBytes {
public:
    explicit MappedBytes(int fd);
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    ~MappedBytes();

    bool ok() const { return ok_; } // false when the file could not be read
    std::span<const unsigned char> bytes() const { return {data_, size_}; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    bool ok_ = false;
};

} // namespace wavelux
