#pragma once

#include <QColor>
#include <QWidget>

namespace wavelux {

// A painted background of the small windows and popups: a rectangle with
// rounded corners, filled with one colour or a vertical gradient, stroked on
// the sides it names. Main thread only.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor top = Qt::white;
        QColor bottom = Qt::white; // the gradient's end; equal to top for a plain fill
        QColor border;             // none when invalid
        double radius = 5;
        bool roundBottom = true;  // false: only the top corners are rounded
        bool strokeBottom = true; // false: the bottom side is left open
        double opacity = 1;
    };

    RoundedPanel(QWidget* parent, const char* name, const Look& look);

    const Look& look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

} // namespace wavelux
