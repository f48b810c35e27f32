#pragma once

#include <QPoint>
#include <optional>

namespace wavelux {

// Where the pointer is on the screen (in Qt's pixels) and whether a mouse
// button is held, as the X server sees it: also over windows of other
// programs and over the bare desktop, which send this program nothing. None
// off X. Main thread; one round trip to the server.
struct PointerState {
    QPoint at;
    bool buttonHeld = false;
};

std::optional<PointerState> QueryPointer();

} // namespace wavelux
