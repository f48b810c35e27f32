#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace wavelux {

// The main window's body: rounded corners, a thin stroke, a vertical gradient.
// Drawn once per size; a repaint beneath a moving part copies its pixels.
class MainBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintBody(QPainter& painter) const;

    QImage picture_;
};

// A rectangle filled with a horizontal gradient, optionally stroked on its
// right side; the title bar uses two to fade the marquee's ends. Drawn once
// per size, as the marquee moves beneath it on every step.
class GradientRect : public QWidget {
public:
    struct Stop {
        qreal at;
        QColor color;
    };
    GradientRect(QWidget* parent, std::initializer_list<Stop> stops, QColor rightStroke = {});

    // Where it is fully opaque, in its own coordinates: what lies beneath
    // there cannot be seen.
    QRegion OpaqueArea();
    // Changes whenever the opaque area is taken anew.
    int OpaqueAreaVersion() const { return opaqueAreaVersion_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintFade(QPainter& painter) const;
    // Makes the picture and its opaque area when they are missing or stale.
    void Refresh();

    std::vector<Stop> stops_;
    QColor rightStroke_;
    QImage picture_;
    QRegion opaqueArea_;
    int opaqueAreaVersion_ = 0;
};

} // namespace wavelux
