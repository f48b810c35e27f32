/*
 * Two widgets draw their shapes once into a cached picture and then repaint from it.
 * MainBackground passes PaintBody as the drawing callback to PaintFromPicture. GradientRect
 * rebuilds its picture through RefreshPicture. Each time a new picture is made, it also works out
 * which whole columns are fully opaque and bumps a version number, so callers can skip drawing
 * what lies beneath those columns.
 */
#include "windows/main/PaintedShapes.h"

#include "windows/common/Pictures.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace wavelux {

void MainBackground::paintEvent(QPaintEvent* event) {
    PaintFromPicture(*this, picture_, event->region(),
                     [this](QPainter& painter) { PaintBody(painter); });
}

// The half-pixel inset puts the 1-pixel stroke on pixel centres, so a 100-wide widget is stroked
// from 0.5 to 99.5. The fill runs top to bottom, from white to light grey.
void MainBackground::PaintBody(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    fill.setColorAt(1, QColor::fromRgba(0xFFE4E4E4));
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(0x967DC1CC), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(body, 5, 5);
}

// Mouse events pass through to the widgets beneath, so the shape never takes a click.
GradientRect::GradientRect(QWidget* parent, std::initializer_list<Stop> stops, QColor rightStroke)
    : QWidget(parent)
    , stops_(stops)
    , rightStroke_(rightStroke) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The picture is refreshed before drawing, so a resize repaints at the new size; only the parts in
// the event region are copied.
void GradientRect::paintEvent(QPaintEvent* event) {
    Refresh();
    QPainter painter(this);
    DrawPictureParts(painter, picture_, event->region());
}

QRegion GradientRect::OpaqueArea() {
    // Asked on every marquee step: the picture of the last paint serves
    // unless the size changed since (a new screen repaints it first).
    if (picture_.isNull() || picture_.deviceIndependentSize() != QSizeF(size()))
        Refresh();
    return opaqueArea_;
}

// When RefreshPicture reports no new picture, the old opaque area and version stay. Otherwise each
// logical column x covers `ratio` device pixels: at ratio 1.5, column 1 spans 1.5 to 3.0, which
// aligns to device pixels 1 and 2. A column counts only if every one of its pixels has alpha 255,
// and an empty span never counts. The version rises on every recompute, even when the area comes
// out the same.
void GradientRect::Refresh() {
    if (!RefreshPicture(*this, picture_, [this](QPainter& painter) { PaintFade(painter); }))
        return;
    // Whole columns only: the fade runs across, the stroke down.
    const qreal ratio = picture_.devicePixelRatio();
    ++opaqueAreaVersion_;
    opaqueArea_ = QRegion();
    for (int x = 0; x < width(); ++x) {
        const QRect device =
            QRectF(x * ratio, 0, ratio, picture_.height()).toAlignedRect() & picture_.rect();
        bool opaque = !device.isEmpty();
        for (int y = device.top(); opaque && y <= device.bottom(); ++y)
            for (int column = device.left(); opaque && column <= device.right(); ++column)
                opaque = qAlpha(picture_.pixel(column, y)) == 255;
        if (opaque)
            opaqueArea_ += QRect(x, 0, 1, height());
    }
}

// The gradient spans the full width, so each stop's `at` is a fraction of it. The optional stroke
// goes in the last column, from top to bottom.
void GradientRect::PaintFade(QPainter& painter) const {
    QLinearGradient fill(0, 0, width(), 0);
    for (const auto& stop : stops_)
        fill.setColorAt(stop.at, stop.color);
    painter.fillRect(rect(), fill);
    if (rightStroke_.isValid()) {
        painter.setPen(rightStroke_);
        painter.drawLine(width() - 1, 0, width() - 1, height());
    }
}

} // namespace wavelux
