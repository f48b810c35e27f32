/*
 * Converts points between Qt's logical pixels and X's native pixels. It picks the screen that
 * holds the point, or the nearest one, and scales the point's offset from that screen's top-left
 * corner by the screen's ratio. Logical points are looked up against each screen's own rectangle.
 * Native points are looked up against the same corner with the size scaled by the ratio.
 */
#include "platform/NativePixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace wavelux {

namespace {

// The screen's place in X's pixels.
QRect NativeGeometry(const ScreenScale& screen) {
    return QRect(screen.geometry.topLeft(), screen.geometry.size() * screen.ratio);
}

// How far `point` lies outside `area` (0 inside it).
int Distance(QPoint point, const QRect& area) {
    // A city-block distance. With area left 0, right 99 and x = 120, dx = max(-120, 0, 21) = 21.
    // Inside the span both outer terms are negative, so dx is 0.
    const int dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
    const int dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
    return dx + dy;
}

QRect LogicalGeometry(const ScreenScale& screen) {
    return screen.geometry;
}

// The screen whose `area` holds `point`, else the nearest; null without screens.
const ScreenScale* Holding(QPoint point, std::span<const ScreenScale> screens,
                           QRect (*area)(const ScreenScale&)) {
    const ScreenScale* nearest = nullptr;
    // The strict < keeps the first of equally near screens, so a point on a shared edge goes to
    // the earlier screen in the list.
    int best = std::numeric_limits<int>::max();
    for (const ScreenScale& screen : screens) {
        const int distance = Distance(point, area(screen));
        if (distance < best) {
            best = distance;
            nearest = &screen;
        }
    }
    return nearest;
}

} // namespace

QPoint ToNativePixels(QPoint logical, std::span<const ScreenScale> screens) {
    const ScreenScale* screen = Holding(logical, screens, LogicalGeometry);
    if (!screen)
        return logical;
    const QPoint origin = screen->geometry.topLeft();
    // On a screen at (1920, 0) with ratio 2, the logical point (2020, 50) has offset (100, 50) and
    // becomes (200, 100) + origin = (2120, 100).
    return (logical - origin) * screen->ratio + origin;
}

QPoint FromNativePixels(QPoint native, std::span<const ScreenScale> screens) {
    const ScreenScale* screen = Holding(native, screens, NativeGeometry);
    if (!screen)
        return native;
    const QPoint origin = screen->geometry.topLeft();
    // Dividing by the ratio rounds to whole pixels, so on a ratio-2 screen native offsets 201 and
    // 202 can both map back to the same logical point.
    return (native - origin) / screen->ratio + origin;
}

std::vector<ScreenScale> ApplicationScreens() {
    std::vector<ScreenScale> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->devicePixelRatio()});
    return screens;
}

QPoint ToNativePixels(QPoint logical) {
    return ToNativePixels(logical, ApplicationScreens());
}

QPoint FromNativePixels(QPoint native) {
    return FromNativePixels(native, ApplicationScreens());
}

} // namespace wavelux
