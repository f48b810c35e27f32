#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace wavelux {

// Bounds of the logo folder. A real catalogue's logos are small pictures of a
// few kilobytes for a few thousand stations: 10 000 stations at 8 KiB take
// 80 MiB. One catalogue may add 128 MiB and the folder holds 256 MiB, so every
// logo of a real catalogue fits, beside those of the other language, while a
// catalogue host that serves large files can fill no more than that.
struct LogoCacheLimits {
    qint64 totalBytes = 256LL * 1024 * 1024;
    qint64 perRunBytes = 128LL * 1024 * 1024;
};

// The logo folder as one run of the logo worker sees it: what a cached name
// holds, and room for new files within the bounds. A new file is created only
// where nothing stands, at the moment it is put in place too, so nothing (a
// file, a link, a pipe, a device) is ever replaced or written through. It is
// not flushed to disk: a logo lost in a crash of the system can be fetched
// again. Only once it stands do files that the running catalogue does not
// name give it room, oldest first. Worker thread.
class LogoCache {
public:
    enum class Entry {
        Missing, // nothing of that name, not even a link
        Picture, // a regular file, directly or through a link
        Unusable // a folder, pipe, device, socket or dangling link: neither read nor replaced
    };

    LogoCache(QString folder, const std::vector<QString>& namesInUse, LogoCacheLimits limits);

    Entry Look(const QString& name) const;
    QString Path(const QString& name) const { return folder_ + name; }
    // The largest new file that can be stored now.
    qint64 Room() const;
    // Creates `name` with `body` when it fits and nothing stands there yet;
    // false when it does not fit, the name is taken or it cannot be written
    // (no file of its own is left then, and no old file has given way).
    bool Store(const QString& name, const QByteArray& body);

private:
    struct Unused {
        QString name;
        qint64 size = 0;
    };
    // Removes unused files, oldest first, until the folder is within its bound.
    void MakeRoom();

    QString folder_;
    LogoCacheLimits limits_;
    qint64 total_ = 0;           // bytes of the regular files in the folder
    qint64 added_ = 0;           // by this run
    std::vector<Unused> unused_; // oldest last, removed from the back
    qint64 unusedBytes_ = 0;
};

} // namespace wavelux
