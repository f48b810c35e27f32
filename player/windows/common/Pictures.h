#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <functional>

class QPainter;
class QWidget;

namespace wavelux {

// Pictures that widgets keep of their own drawing, so that a repaint copies
// pixels instead of drawing them again. Sizes are in device-independent pixels.

// A blank picture of `size` for a screen of `ratio`, filled with `fill`.
QImage NewPicture(const QSize& size, qreal ratio, const QColor& fill);
// Whether `picture` was made for `size` on a screen of `ratio`.
bool PictureFits(const QImage& picture, const QSize& size, qreal ratio);
// Copies the parts of `picture`, laid out with its corner at `origin`, that
// lie in `region`.
void DrawPictureParts(QPainter& painter, const QImage& picture, const QRegion& region,
                      const QPoint& origin = QPoint());
// Makes `picture` for `widget` with `draw`, on transparent, when it is
// missing or was made for another size or screen; true when it was made.
bool RefreshPicture(const QWidget& widget, QImage& picture,
                    const std::function<void(QPainter&)>& draw);
// Paints `region` of `widget` from `picture`, refreshed first.
void PaintFromPicture(QWidget& widget, QImage& picture, const QRegion& region,
                      const std::function<void(QPainter&)>& draw);

} // namespace wavelux
