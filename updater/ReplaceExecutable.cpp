#include "ReplaceExecutable.h"

#include "SignatureTrailer.h"
#include "UpdaterAutomation.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <unistd.h>

namespace wavelux {
namespace {

bool Fail(QString* why, const QString& text) {
    if (why)
        *why = text;
    return false;
}

std::span<const unsigned char> AsBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())};
}

} // namespace

bool CheckDownloadedFile(const QString& path, qint64 announced, const QByteArray& publisherKey,
                         QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(why, file.errorString());
    const qint64 size = file.size();
    if (announced >= 0 && size != announced)
        return Fail(why,
                    QStringLiteral("%1 bytes received, %2 announced").arg(size).arg(announced));
    if (publisherKey.isEmpty())
        return Fail(why, QStringLiteral("no publisher key configured"));
    if (size == 0)
        return Fail(why, QStringLiteral("empty file"));
    const uchar* mapped = file.map(0, size);
    if (!mapped)
        return Fail(why, file.errorString());
    const std::span<const unsigned char> bytes(mapped, size_t(size));
    if (!HasSignatureTrailer(bytes))
        return Fail(why, QStringLiteral("the file carries no signature"));
    if (!VerifySignedFile(bytes, AsBytes(publisherKey)))
        return Fail(why, QStringLiteral("the signature does not verify"));
    return true;
}

bool ReplaceExecutable(const QString& downloaded, const QString& target, QString* why) {
    constexpr auto DefaultPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther;
    const QFileInfo old(target);
    const QFileDevice::Permissions permissions =
        old.exists() ? QFile::permissions(target) : QFileDevice::Permissions(DefaultPermissions);
    if (!QFile::setPermissions(downloaded, permissions))
        return Fail(why, QStringLiteral("cannot set the permissions of %1").arg(downloaded));
    const QByteArray from = QFile::encodeName(downloaded);
    const QByteArray to = QFile::encodeName(target);
    // On disk before the name points at it, so a crash leaves old or new, never a hole.
    if (const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (std::rename(from.constData(), to.constData()) != 0)
        return Fail(why, QStringLiteral("cannot rename %1: %2")
                             .arg(downloaded, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

bool StartProgram(const QString& path) {
    QProcess process;
    process.setProgram(path);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QLatin1String(UpdaterAutomationVariable));
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

} // namespace wavelux
