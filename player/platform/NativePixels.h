#pragma once

#include <QPoint>
#include <QRect>
#include <span>
#include <vector>

namespace wavelux {

// Positions as the X server counts them (device pixels of the whole desktop)
// and as Qt counts them (device-independent pixels), each point converted
// through the screen that holds it, as Qt converts its own: a screen keeps
// its native top-left corner as its logical one and scales what lies inside
// it by its own device pixel ratio. Off every screen, the nearest one counts.
struct ScreenScale {
    QRect geometry; // in Qt's pixels
    qreal ratio = 1;
};

QPoint ToNativePixels(QPoint logical, std::span<const ScreenScale> screens);
QPoint FromNativePixels(QPoint native, std::span<const ScreenScale> screens);

// The same through the application's screens. Main thread.
std::vector<ScreenScale> ApplicationScreens();
QPoint ToNativePixels(QPoint logical);
QPoint FromNativePixels(QPoint native);

} // namespace wavelux
