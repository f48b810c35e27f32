/*
 * Maps user-station logo file names to paths in the logo folder, and reads, writes, deletes and
 * names those files. MyLogoPath is the gate: the reader, writer and deleter all go through it and
 * do nothing, or throw, when it gives an empty path. CleanLogoBaseName and ChooseLogoFileName
 * build names that pass it, leaving room for a suffix and extension. LoadMyLogo and MyLogoSet fall
 * back to DefaultMyLogo when a station's own file gives no picture, and the set caches each
 * decode.
 */
#include "logic/userstations/MyLogos.h"

#include "logic/UserPicture.h"
#include "platform/UserFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

namespace wavelux {

namespace {

bool IsForbidden(QChar c) {
    return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control;
}

// The longest prefix of `text` within `bytes` UTF-8 bytes, never halving a pair.
QString CutToBytes(const QString& text, int bytes) {
    qsizetype end = 0;
    int used = 0;
    while (end < text.size()) {
        // A high surrogate and the unit after it are measured together, so the cut never lands
        // inside a pair.
        const qsizetype step = text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const int size = int(text.mid(end, step).toUtf8().size());
        // With 4 bytes allowed, "ab€" stops after "ab": a and b use 2, and € would need 3 more.
        if (used + size > bytes)
            break;
        used += size;
        end += step;
    }
    return text.left(end);
}

} // namespace

QString MyLogoPath(const QString& pathMyLogo, const QString& fileName) {
    const bool plain = !fileName.isEmpty() && fileName != u"." && fileName != u".." &&
                       std::none_of(fileName.begin(), fileName.end(), IsForbidden) &&
                       fileName.toUtf8().size() <= MaxFileNameBytes;
    return plain ? pathMyLogo + fileName : QString();
}

QString CleanLogoBaseName(const QString& name, int reserveBytes) {
    QString base;
    for (QChar c : name)
        if (!IsForbidden(c))
            base += c;
    base = CutToBytes(base, MaxFileNameBytes - reserveBytes);
    // A name made only of slashes or control characters ends empty here and becomes "logo".
    if (base.isEmpty() || base == u"." || base == u"..")
        return QStringLiteral("logo");
    return base;
}

QString ChooseLogoFileName(const QString& name, const std::vector<MyChannelRecord>& stations,
                           qint32 ownId) {
    const auto taken = [&](const QString& file) {
        // The shared default counts as taken, so no station's picture ever overwrites it.
        if (file == QLatin1String(DefaultMyLogo))
            return true;
        return std::any_of(stations.begin(), stations.end(), [&](const MyChannelRecord& s) {
            // The station's own id is skipped, so an edit may keep the file name it already has.
            return s.id != ownId && s.img == file;
        });
    };
    const QString extension = QStringLiteral(".jpg");
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? QString() : QStringLiteral("_%1").arg(n);
        // The suffix and extension are reserved first: "_2.jpg" takes 6 bytes, leaving 249 for the
        // base.
        const int reserve = int((suffix + extension).toUtf8().size());
        const QString file = CleanLogoBaseName(name, reserve) + suffix + extension;
        if (!taken(file))
            return file;
    }
}

void WriteMyLogo(const QString& pathMyLogo, const QString& fileName, const QImage& picture) {
    const QString path = MyLogoPath(pathMyLogo, fileName);
    if (path.isEmpty())
        throw std::runtime_error("not a plain logo file name");
    if (picture.isNull())
        throw std::runtime_error("no picture to write");
    QImage flat(picture.size(), QImage::Format_RGB32);
    // JPEG holds no alpha, so transparent parts are drawn over white rather than left to the
    // encoder.
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, picture);
    QBuffer jpeg;
    // Encoding into memory first means a failed encode throws before any file on disk changes.
    jpeg.open(QIODevice::WriteOnly);
    QImageWriter writer(&jpeg, "jpeg");
    if (!writer.write(flat))
        throw std::runtime_error(writer.errorString().toStdString());
    ReplaceUserFile(path, jpeg.data());
}

QImage ReadMyLogo(const QString& pathMyLogo, const QString& fileName) {
    const QString path = MyLogoPath(pathMyLogo, fileName);
    return path.isEmpty() ? QImage() : ReadUserPicture(path, {MaxMyLogoBytes, 0, {}});
}

bool DeleteMyLogo(const QString& pathMyLogo, const QString& fileName) {
    // Refused before the path check, so deleting one station never removes the picture that every
    // default row shares.
    if (fileName == QLatin1String(DefaultMyLogo))
        return false;
    const QString path = MyLogoPath(pathMyLogo, fileName);
    return !path.isEmpty() && QFile::remove(path);
}

QImage LoadMyLogo(const QString& pathMyLogo, const QString& fileName) {
    QImage own = ReadMyLogo(pathMyLogo, fileName);
    return own.isNull() ? ReadMyLogo(pathMyLogo, QString::fromLatin1(DefaultMyLogo)) : own;
}

MyLogoSet::MyLogoSet(QString pathMyLogo)
    : pathMyLogo_(std::move(pathMyLogo)) {}

QImage MyLogoSet::Picture(const QString& fileName) {
    const QImage own = Decoded(fileName);
    return own.isNull() ? Decoded(QString::fromLatin1(DefaultMyLogo)) : own;
}

QImage MyLogoSet::Decoded(const QString& fileName) {
    auto picture = pictures_.find(fileName);
    // A null image is cached too, so a missing or unreadable file is tried only once per set.
    if (picture == pictures_.end())
        picture = pictures_.insert(fileName, ReadMyLogo(pathMyLogo_, fileName));
    return *picture;
}

} // namespace wavelux
