#pragma once

namespace wavelux {

// Whether a compositing manager draws the desktop, so that translucent
// windows show what lies behind them. On X that is whoever owns the screen's
// _NET_WM_CM_S<n> selection; other platforms always composite. Main thread.
bool DesktopComposites();

} // namespace wavelux
