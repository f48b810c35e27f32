/*
 * Carries out the install steps around the downloaded player. It checks the download's size,
 * signature and version, works out which version the installed program runs as, keeps the old
 * program under a hard link, renames the download over it, can put the backup back, and starts a
 * program detached. The checks read the file through a map of its own descriptor, and the install
 * renames it only while the path still names that descriptor's file. Failures return false and
 * write a readable reason into the optional `why`.
 */
#include "ReplaceExecutable.h"

#include "DownloadFile.h"
#include "SignatureTrailer.h"
#include "UpdaterAutomation.h"
#include "VersionTag.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelux {
namespace {

// Returns false every time, so callers can write `return Fail(...)`; `why` is written only when it
// is non-null.
bool Fail(QString* why, const QString& text) {
    if (why)
        *why = text;
    return false;
}

// Has to run right after the failing call, before anything else changes errno.
QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

std::span<const unsigned char> AsBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())};
}

} // namespace

bool CheckDownloadedFile(const DownloadFile& file, qint64 announced, const QByteArray& publisherKey,
                         const QString& runningTag, QString* why) {
    // Maps the open descriptor, so the checked bytes are those of the written file, whatever the
    // path names by now.
    const MappedBytes mapped(file.fd());
    if (!mapped.ok())
        return Fail(why, QStringLiteral("cannot read %1").arg(file.path()));
    const qint64 size = qint64(mapped.bytes().size());
    // A negative `announced` skips the size check; otherwise the sizes must match exactly, so 1000
    // received against 1024 announced fails.
    if (announced >= 0 && size != announced)
        return Fail(why,
                    QStringLiteral("%1 bytes received, %2 announced").arg(size).arg(announced));
    if (publisherKey.isEmpty())
        return Fail(why, QStringLiteral("no publisher key configured"));
    // Checked before verifying, so an unsigned file and a failed signature get different reasons.
    if (!HasSignatureTrailer(mapped.bytes()))
        return Fail(why, QStringLiteral("the file carries no signature"));
    const auto signedTag = VerifiedVersionTag(mapped.bytes(), AsBytes(publisherKey));
    if (!signedTag)
        return Fail(why, QStringLiteral("the signature does not verify"));
    // Must be strictly newer: an equal tag fails.
    if (CompareVersionTags(*signedTag, runningTag.toStdString()) <= 0)
        return Fail(why, QStringLiteral("%1 is not newer than %2")
                             .arg(QString::fromStdString(*signedTag), runningTag));
    return true;
}

QString RunningVersionTag(const QString& programPath, const QByteArray& publisherKey,
                          const QString& builtInTag) {
    QFile program(programPath);
    if (publisherKey.isEmpty() || !program.open(QIODevice::ReadOnly))
        return builtInTag;
    const MappedBytes mapped(program.handle());
    const auto signedTag =
        mapped.ok() ? VerifiedVersionTag(mapped.bytes(), AsBytes(publisherKey)) : std::nullopt;
    // The signed tag is used only when it verifies and is newer than `builtInTag`; a verified but
    // older trailer still gives `builtInTag`.
    if (signedTag && CompareVersionTags(*signedTag, builtInTag.toStdString()) > 0)
        return QString::fromStdString(*signedTag);
    return builtInTag;
}

bool KeepOldProgram(const QString& target, const QString& backup, QString* why) {
    const QByteArray from = QFile::encodeName(target);
    const QByteArray to = QFile::encodeName(backup);
    struct stat info {};
    // Only a missing target means there is nothing to keep. Any other lstat error goes on to link,
    // which reports it.
    if (::lstat(from.constData(), &info) != 0 && errno == ENOENT)
        return true;
    // link fails when `backup` already exists.
    if (::link(from.constData(), to.constData()) != 0)
        return Fail(why,
                    QStringLiteral("cannot keep %1 as %2: %3").arg(target, backup, SystemError()));
    return true;
}

bool PutBackOldProgram(const QString& backup, const QString& target) {
    return std::rename(QFile::encodeName(backup).constData(),
                       QFile::encodeName(target).constData()) == 0;
}

bool InstallDownload(DownloadFile& file, const QString& target, QString* why) {
    const QByteArray from = QFile::encodeName(file.path());
    const QByteArray to = QFile::encodeName(target);
    struct stat old {};
    mode_t mode = 0;
    // An existing target passes on all its mode bits, setuid and sticky included. Otherwise the
    // umask is read by setting it and restoring it: umask 022 gives 0755, and 077 gives 0700.
    if (::stat(to.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0755 & ~mask;
    }
    if (::fchmod(file.fd(), mode) != 0)
        return Fail(
            why,
            QStringLiteral("cannot set the permissions of %1: %2").arg(file.path(), SystemError()));
    // On disk before the name points at it, so a crash leaves old or new, never a hole.
    if (::fsync(file.fd()) != 0)
        return Fail(why, QStringLiteral("cannot flush %1: %2").arg(file.path(), SystemError()));
    // The name must still be the file this process wrote and checked.
    struct stat held {};
    struct stat named {};
    // Device and inode of the descriptor must equal those the path names now. lstat makes a
    // symlink put there fail too.
    if (::fstat(file.fd(), &held) != 0 || ::lstat(from.constData(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return Fail(why, QStringLiteral("%1 is no longer the downloaded file").arg(file.path()));
    if (std::rename(from.constData(), to.constData()) != 0)
        return Fail(why, QStringLiteral("cannot rename %1: %2").arg(file.path(), SystemError()));
    // Closed only on success; after a failure the descriptor stays open for the caller.
    file.Close();
    return true;
}

bool StartProgram(const QString& path) {
    QProcess process;
    process.setProgram(path);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing the switch keeps the started program out of test automation.
    environment.remove(QLatin1String(UpdaterAutomationVariable));
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

} // namespace wavelux
