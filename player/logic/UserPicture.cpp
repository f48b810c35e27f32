/*
 * Reads a user picture into memory through the bounded user-file reader, then decodes it there
 * with a reader that tells the format from the bytes. Before any pixels are decoded, it checks the
 * size from the picture's header against the pixel and box bounds.
 */
#include "logic/UserPicture.h"

#include "platform/UserFile.h"

#include <QBuffer>
#include <QImageReader>

namespace wavelux {

QImage ReadUserPicture(const QString& path, const PictureBounds& bounds) {
    QByteArray bytes;
    try {
        // An empty result and a thrown UserFileError both end in an empty image, so the caller
        // only needs to check for a null picture.
        const auto read = ReadUserFile(path, bounds.maxBytes);
        if (!read)
            return {};
        bytes = *read;
    } catch (const UserFileError&) {
        return {};
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (bounds.maxPixels > 0 || bounds.fitInto.isValid()) {
        // The header size is read only when a bound needs it. A picture whose header gives no size
        // is refused rather than decoded blind.
        const QSize size = reader.size();
        if (!size.isValid())
            return {};
        if (bounds.maxPixels > 0 && qint64(size.width()) * size.height() > bounds.maxPixels)
            return {};
        // Only a larger picture is scaled, keeping its aspect ratio: with a 128x128 box, 512x256
        // decodes as 128x64, while 100x50 stays as it is.
        if (bounds.fitInto.isValid() &&
            (size.width() > bounds.fitInto.width() || size.height() > bounds.fitInto.height()))
            reader.setScaledSize(size.scaled(bounds.fitInto, Qt::KeepAspectRatio));
    }
    return reader.read();
}

} // namespace wavelux
