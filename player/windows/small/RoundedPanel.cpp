/*
 * Paints the panel from its Look. The outline is either a full rounded rectangle or a tab open at
 * the bottom. It is filled with a top-to-bottom gradient, then stroked with a 1-pixel pen when the
 * border colour is valid. look_ is set only by the constructor, so every paint uses the Look given
 * there.
 */
#include "windows/small/RoundedPanel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace wavelux {

RoundedPanel::RoundedPanel(QWidget* parent, const char* name, const Look& look)
    : QWidget(parent)
    , look_(look) {
    setObjectName(QString::fromLatin1(name));
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look_.opacity);
    // The half-pixel inset puts a 1-pixel stroke on whole pixels; with the bottom open, the body
    // reaches the widget's lower edge.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, look_.strokeBottom ? -0.5 : 0);
    const double r = look_.radius;
    QPainterPath outline;
    if (look_.roundBottom) {
        outline.addRoundedRect(body, r, r);
    } else {
        // Open at the bottom: the tab that stands on another window.
        outline.moveTo(body.bottomLeft());
        outline.lineTo(body.left(), body.top() + r);
        // Arcs from 180 to 90 degrees in the top-left 2r square; the top-right arc then runs from
        // 90 to 0.
        outline.arcTo(QRectF(body.left(), body.top(), 2 * r, 2 * r), 180, -90);
        outline.lineTo(body.right() - r, body.top());
        outline.arcTo(QRectF(body.right() - 2 * r, body.top(), 2 * r, 2 * r), 90, -90);
        outline.lineTo(body.bottomRight());
    }
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, look_.top);
    fill.setColorAt(1, look_.bottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(outline);
    if (look_.border.isValid()) {
        painter.setPen(QPen(look_.border, 1));
        painter.setBrush(Qt::NoBrush);
        if (look_.strokeBottom)
            outline.closeSubpath();
        painter.drawPath(outline);
    }
}

} // namespace wavelux
