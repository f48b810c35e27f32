/*
 * Keeps a widget's drawing in an image made for the screen's pixel ratio; RefreshPicture redraws
 * it only when PictureFits rejects it, and DrawPictureParts then copies just the parts a repaint
 * asks for.
 */
#include "windows/common/Pictures.h"

#include <QPainter>
#include <QWidget>

namespace wavelux {

QImage NewPicture(const QSize& size, qreal ratio, const QColor& fill) {
    // The image holds physical pixels: 100 by 20 at a ratio of 1.5 becomes 150 by 30.
    QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(fill);
    return picture;
}

bool PictureFits(const QImage& picture, const QSize& size, qreal ratio) {
    return !picture.isNull() && picture.devicePixelRatio() == ratio &&
           picture.size() == (QSizeF(size) * ratio).toSize();
}

void DrawPictureParts(QPainter& painter, const QImage& picture, const QRegion& region,
                      const QPoint& origin) {
    const qreal ratio = picture.devicePixelRatio();
    const QRect covered(origin, (QSizeF(picture.size()) / ratio).toSize());
    // Each rectangle of the region inside the picture's area is read from the matching physical
    // pixels: with origin (10,0) and ratio 2, an area at (30,5) of 20 by 10 reads from (40,10), 40
    // by 20.
    for (const QRect& area : region& covered)
        painter.drawImage(
            area.topLeft(), picture,
            QRectF(QPointF(area.topLeft() - origin) * ratio, QSizeF(area.size()) * ratio));
}

bool RefreshPicture(const QWidget& widget, QImage& picture,
                    const std::function<void(QPainter&)>& draw) {
    const qreal ratio = widget.devicePixelRatioF();
    // A fitting picture is kept, so changed contents show only once the caller resets the picture
    // to a null image.
    if (PictureFits(picture, widget.size(), ratio))
        return false;
    picture = NewPicture(widget.size(), ratio, Qt::transparent);
    QPainter painter(&picture);
    draw(painter);
    return true;
}

void PaintFromPicture(QWidget& widget, QImage& picture, const QRegion& region,
                      const std::function<void(QPainter&)>& draw) {
    RefreshPicture(widget, picture, draw);
    QPainter painter(&widget);
    DrawPictureParts(painter, picture, region);
}

} // namespace wavelux
