#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace wavelux {

// What a picture file may cost before it is decoded.
struct PictureBounds {
    qint64 maxBytes = 0;  // the file
    qint64 maxPixels = 0; // width times height by its header; 0: the toolkit's own limit alone
    QSize fitInto;        // a larger picture is scaled down to fit as it is decoded
};

// The picture in a user file (a logo): read as every user file is, so only a
// regular file within `bounds.maxBytes` is ever opened, then decoded from
// memory, so that no decoder opens the path itself. The format is told by the
// bytes, not by the name. An empty image when the file is missing, is no
// regular file, is larger than the bounds or holds no picture. Any thread.
QImage ReadUserPicture(const QString& path, const PictureBounds& bounds);

} // namespace wavelux
