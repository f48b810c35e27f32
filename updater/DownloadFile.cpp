/*
 * Creates a download's private file under a fresh name and later unlinks it, but only while that
 * name is still the held file. Also clears what earlier updaters left in the program folder, and
 * maps a file read-only through a descriptor. Create supplies the descriptor and path that a
 * download works through; Discard ends with the descriptor closed.
 */
#include "DownloadFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace wavelux {
namespace {

constexpr char DownloadPrefix[] = "WAVELUX.tmp";
constexpr char OldProgramName[] = "WAVELUX.old";

} // namespace

DownloadFile DownloadFile::Create(const QString& folder, QString* why) {
    DownloadFile file;
    QByteArray name = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(DownloadPrefix) +
                                        QStringLiteral(".XXXXXX"));
    // mkostemp: O_CREAT | O_EXCL under a fresh name, mode 0600.
    file.fd_ = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
    // Decoded after mkostemp, which rewrote the XXXXXX in name, so path_ holds the real name; on
    // failure it keeps the template, and why gets it with the errno text.
    file.path_ = QFile::decodeName(name);
    if (!file.fd_ && why)
        *why =
            QStringLiteral("%1: %2").arg(file.path_, QString::fromLocal8Bit(std::strerror(errno)));
    return file;
}

void DownloadFile::Discard() {
    if (!fd_)
        return;
    const QByteArray name = QFile::encodeName(path_);
    struct stat held {};
    struct stat named {};
    // Unlinks only when device and inode match, so a name already renamed away or taken by another
    // file stays; lstat compares a link at the name itself, not its target.
    if (::fstat(fd_.get(), &held) == 0 && ::lstat(name.constData(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(name.constData());
    fd_.reset();
}

void RemoveDownloadLeftovers(const QString& folder) {
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QLatin1String(DownloadPrefix), QLatin1String(DownloadPrefix) + ".*",
                       QLatin1String(OldProgramName)},
                      QDir::Files | QDir::System | QDir::Hidden | QDir::CaseSensitive);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info {};
        // lstat: a link is removed itself, never followed, and folders are skipped.
        if (::lstat(path.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
            ::unlink(path.constData());
    }
}

MappedBytes::MappedBytes(int fd) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    size_ = std::size_t(info.st_size);
    // An empty regular file counts as read, with no mapping and an empty span.
    if (size_ == 0) {
        ok_ = true;
        return;
    }
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        size_ = 0;
        return;
    }
    data_ = static_cast<const unsigned char*>(mapped);
    ok_ = true;
}

MappedBytes::~MappedBytes() {
    if (data_)
        ::munmap(const_cast<unsigned char*>(data_), size_);
}

} // namespace wavelux
