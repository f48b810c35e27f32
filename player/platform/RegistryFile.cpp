/*
 * Keeps the settings key as a registry-export file and caches its parsed form in snapshot_, keyed
 * by a stat stamp of the path. Each public call goes through Current, which reads and parses again
 * only when the stamp differs, so changes made by other programs show on the next call. Write
 * builds the full entry list, and Save replaces the file, moving an unreadable one aside first,
 * then records the new snapshot.
 */
#include "platform/RegistryFile.h"

#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelux {
namespace {

// A real settings file holds some forty short values, a few kilobytes; this
// leaves room for anything an editor could export for one key, and keeps a
// stray huge file from being held and parsed.
constexpr qint64 MaxSettingsBytes = 16LL * 1024 * 1024;

[[noreturn]] void Fail(const QString& what, const QString& path, const QString& reason) {
    throw SettingsStoreError(QStringLiteral("%1 %2: %3").arg(what, path, reason).toStdString());
}

// 2 s and 5 ns give 2000000005.
qint64 Nanoseconds(const struct timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

template <> SettingsStore& DefaultInstance<SettingsStore>() {
    static RegistryFile file;
    return file;
}

QString RegistryFile::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Wavelux/wavelux.reg");
}

RegistryFile::RegistryFile(QString path)
    : path_(std::move(path)) {}

// Missing and unreadable files both count as no key.
bool RegistryFile::KeyExists() const {
    return Current().state == State::Read;
}

std::optional<RegValue> RegistryFile::Read(const QString& name) const {
    const Snapshot& now = Current();
    return now.state == State::Read ? FindEntry(now.entries, name) : std::nullopt;
}

void RegistryFile::Write(const QString& name, const RegValue& value) {
    const Snapshot& now = Current();
    // Writing over a missing or unreadable file starts from an empty list, so the new file holds
    // only this value.
    QList<RegEntry> entries = now.state == State::Read ? now.entries : QList<RegEntry>();
    SetEntry(entries, name, value);
    Save(entries);
}

void RegistryFile::DeleteKey() {
    const State state = Current().state;
    // Dropped before deleting, so the next call looks at the path again even if deleting throws.
    snapshot_.reset();
    if (state == State::Missing)
        return;
    try {
        // What could not be read is kept, never deleted.
        if (state == State::Unreadable)
            keptAside_ = MoveUserFileAside(path_, QLatin1String(UnreadableSuffix));
        else if (::unlink(QFile::encodeName(path_).constData()) != 0 && errno != ENOENT)
            Fail(QStringLiteral("cannot delete"), path_,
                 QString::fromLocal8Bit(std::strerror(errno)));
    } catch (const UserFileError& e) {
        throw SettingsStoreError(e.what());
    }
}

void RegistryFile::CreateKey() {
    // Writes a file with the header and key line but no values. A readable key is left as it is.
    if (Current().state != State::Read)
        Save({});
}

RegistryFile::Stamp RegistryFile::TakeStamp() const {
    const QByteArray native = QFile::encodeName(path_);
    Stamp stamp;
    struct stat info {};
    // lstat sees a symbolic link itself, so swapping the link is noticed even when its target
    // looks the same.
    if (::lstat(native.constData(), &info) != 0)
        stamp.linkError = errno;
    stamp.linkInode = stamp.linkError ? 0 : info.st_ino;
    info = {};
    // On failure the other fields stay zero and the error number alone tells this state apart.
    if (::stat(native.constData(), &info) != 0) {
        stamp.error = errno;
        return stamp;
    }
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.mode = info.st_mode;
    stamp.modifiedNs = Nanoseconds(info.st_mtim);
    stamp.changedNs = Nanoseconds(info.st_ctim);
    return stamp;
}

const RegistryFile::Snapshot& RegistryFile::Current() const {
    const Stamp stamp = TakeStamp();
    // Reused only when device, inode, size, mode and both nanosecond times match, along with the
    // link's inode and both errors.
    if (snapshot_ && snapshot_->stamp == stamp)
        return *snapshot_;
    Snapshot fresh;
    fresh.stamp = stamp;
    try {
        // No bytes leaves the state Missing. Text that ParseRegistryText does not recognise, or a
        // UserFileError, counts as Unreadable.
        if (const auto bytes = ReadUserFile(path_, MaxSettingsBytes)) {
            bool recognised = false;
            fresh.entries = ParseRegistryText(*bytes, &recognised);
            fresh.state = recognised ? State::Read : State::Unreadable;
        }
    } catch (const UserFileError&) {
        fresh.state = State::Unreadable;
    }
    snapshot_ = std::move(fresh);
    return *snapshot_;
}

void RegistryFile::Save(const QList<RegEntry>& entries) {
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        Fail(QStringLiteral("cannot create the folder of"), path_, QStringLiteral("mkpath failed"));
    // The state is needed before the snapshot is dropped, to know whether the file must be moved
    // aside.
    const bool unreadable = Current().state == State::Unreadable;
    // Dropped before writing, so a throw leaves no stale snapshot and the next call reads the
    // disk.
    snapshot_.reset();
    try {
        if (unreadable)
            keptAside_ = MoveUserFileAside(path_, QLatin1String(UnreadableSuffix));
        ReplaceUserFile(path_, SerializeRegistryText(entries));
    } catch (const UserFileError& e) {
        throw SettingsStoreError(e.what());
    }
    // The stamp is taken after the replace, so the next Current matches it and does not parse this
    // write again.
    snapshot_ = Snapshot{TakeStamp(), State::Read, entries};
}

} // namespace wavelux
