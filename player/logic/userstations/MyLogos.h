#pragma once

#include "logic/userstations/MyChannelRecord.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

namespace wavelux {

// The user-station logos in PathMyLogo. Every path this code writes, reads or
// deletes is a plain file name directly in that folder; a name from the
// station file that is not one is never touched. Logos are read as every user
// file is: only a regular file within MaxMyLogoBytes is opened, and it is
// decoded from memory. Any thread unless noted.

inline constexpr auto DefaultMyLogo = "def.jpg";
inline constexpr int MaxFileNameBytes = 255;
// The dialog's JPEG of the largest picture the toolkit decodes (128 MB of
// pixels) takes 19 MiB even when the picture is noise.
inline constexpr qint64 MaxMyLogoBytes = 32LL * 1024 * 1024;

// `fileName` in `pathMyLogo` when it is a plain file name (not empty, no "/",
// "\" or control character, not "." or "..", at most 255 UTF-8 bytes), else
// an empty text.
QString MyLogoPath(const QString& pathMyLogo, const QString& fileName);

// A station name made fit for a file name: "/", "\" and control characters
// removed, cut so that base + `reserveBytes` stays within 255 bytes, and
// "logo" in place of an empty, "." or ".." result.
QString CleanLogoBaseName(const QString& name, int reserveBytes);

// The logo file name for a station named `name`: the cleaned name + ".jpg",
// with "_2", "_3" ... before ".jpg" while another station (any but
// `ownId`) holds that name, or it is the shared default.
QString ChooseLogoFileName(const QString& name, const std::vector<MyChannelRecord>& stations,
                           qint32 ownId);

// Writes `picture` as a JPEG file (transparency over white) replacing any file
// of that name. Throws std::runtime_error.
void WriteMyLogo(const QString& pathMyLogo, const QString& fileName, const QImage& picture);

// Deletes a station's own logo; the default and names that are not plain file
// names are left alone. Returns whether a file was deleted.
bool DeleteMyLogo(const QString& pathMyLogo, const QString& fileName);

// The picture of `fileName` itself, or an empty image.
QImage ReadMyLogo(const QString& pathMyLogo, const QString& fileName);

// The picture of a row: its own logo, else the default, else an empty image.
QImage LoadMyLogo(const QString& pathMyLogo, const QString& fileName);

// The pictures of many rows, as LoadMyLogo gives them, each file decoded once:
// every row without a logo of its own shares the one default picture. One
// thread at a time.
class MyLogoSet {
public:
    explicit MyLogoSet(QString pathMyLogo);
    QImage Picture(const QString& fileName);

private:
    QImage Decoded(const QString& fileName);

    QString pathMyLogo_;
    QHash<QString, QImage> pictures_; // by file name; empty where none could be read
};

} // namespace wavelux
