#pragma once

#include <QPoint>

class QWindow;

namespace wavelux {

// Hands a drag of `window` to the X window manager as one that began at
// `pressedAt` (on the screen, in Qt's pixels): the manager then moves the window by
// the pointer's whole way since the press, so the grabbed point stays under
// the pointer even though the drag was recognised only some pixels later.
// Qt's own request names the pointer's place at the time of the call instead.
// False off X or where the manager does not take such requests. Main thread,
// while the left button is held.
bool StartWindowManagerMove(QWindow& window, QPoint pressedAt);

} // namespace wavelux
