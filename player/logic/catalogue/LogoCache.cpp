/*
 * Tracks the byte total of a logo cache folder and which of its files no current job names. The
 * constructor sizes every regular file without following links and lists the unused ones newest
 * first. Room gives how much one more logo may take under both the per-run share and the folder
 * bound, counting unused files as removable. Store creates the file, then MakeRoom removes unused
 * files from the oldest end until the total is back within the bound.
 */
#include "logic/catalogue/LogoCache.h"

#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unordered_set>

namespace wavelux {

namespace {

bool LinkStat(const QString& path, struct stat& st) {
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

LogoCache::LogoCache(QString folder, const std::vector<QString>& namesInUse, LogoCacheLimits limits)
    : folder_(std::move(folder))
    , limits_(limits) {
    const std::unordered_set<QString> used(namesInUse.begin(), namesInUse.end());
    struct Found {
        Unused file;
        qint64 modified;
    };
    std::vector<Found> unused;
    const QDir dir(folder_);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st {};
        // Only regular files are counted; links and folders neither add to the total nor are ever
        // removed.
        if (!LinkStat(Path(name), st) || !S_ISREG(st.st_mode))
            continue;
        total_ += qint64(st.st_size);
        if (!used.contains(name))
            unused.push_back({{name, qint64(st.st_size)}, qint64(st.st_mtime)});
    }
    // Sorted newest first, so back() is the oldest file and MakeRoom removes the oldest files
    // first.
    std::sort(unused.begin(), unused.end(),
              [](const Found& a, const Found& b) { return a.modified > b.modified; });
    for (Found& f : unused) {
        unusedBytes_ += f.file.size;
        unused_.push_back(std::move(f.file));
    }
}

LogoCache::Entry LogoCache::Look(const QString& name) const {
    struct stat st {};
    if (!LinkStat(Path(name), st))
        return errno == ENOENT ? Entry::Missing : Entry::Unusable;
    // A link is followed here only: a link to a regular file counts as a picture, while a broken
    // link is unusable.
    if (S_ISLNK(st.st_mode) && ::stat(QFile::encodeName(Path(name)).constData(), &st) != 0)
        return Entry::Unusable;
    return S_ISREG(st.st_mode) ? Entry::Picture : Entry::Unusable;
}

qint64 LogoCache::Room() const {
    const qint64 share = limits_.perRunBytes - added_;
    // Example: with a bound of 10 MiB, 9.5 MiB stored and 3 MiB of it unused, the folder allows
    // 3.5 MiB. With a share of 5 MiB and 2 MiB already added, Room is 3 MiB.
    const qint64 folder = limits_.totalBytes - total_ + unusedBytes_;
    return std::max<qint64>(0, std::min(share, folder));
}

void LogoCache::MakeRoom() {
    while (total_ > limits_.totalBytes && !unused_.empty()) {
        const Unused oldest = unused_.back();
        unused_.pop_back();
        unusedBytes_ -= oldest.size;
        // A file that cannot be removed leaves the unused list and its byte count, but its size
        // stays in the total.
        if (QFile::remove(Path(oldest.name)))
            total_ -= oldest.size;
    }
}

bool LogoCache::Store(const QString& name, const QByteArray& body) {
    const qint64 bytes = body.size();
    if (bytes > Room())
        return false;
    try {
        CreateUserFile(Path(name), body);
    } catch (const UserFileError&) {
        return false;
    }
    total_ += bytes;
    // added_ counts only bytes stored by this cache object, which is what the per-run share is
    // measured against.
    added_ += bytes;
    // Old files give way only to a logo that stands. One that cannot be
    // removed leaves the folder over its bound by this logo at most: Room()
    // no longer counts it.
    MakeRoom();
    return true;
}

} // namespace wavelux
