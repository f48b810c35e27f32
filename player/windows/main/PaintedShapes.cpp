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

GradientRect::GradientRect(QWidget* parent, std::initializer_list<Stop> stops, QColor rightStroke)
    : QWidget(parent)
    , stops_(stops)
    , rightStroke_(rightStroke) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GradientRect::paintEvent(QPaintEvent* event) {
    PaintFromPicture(*this, picture_, event->region(),
                     [this](QPainter& painter) { PaintFade(painter); });
}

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
