#pragma once

#include <cstdint>
#include <xcb/xcb.h>

namespace wavelux {

// The X connection of the running application and its screen, for the few
// questions that Qt does not answer (who composites, where the pointer is).
// Null and 0 off X. Main thread.
xcb_connection_t* X11Connection();
xcb_window_t X11RootWindow();
// The atom of `name`, XCB_ATOM_NONE when it cannot be had.
xcb_atom_t X11Atom(const char* name, int length);
// The screen of the X display name ":0.1" is 1; without one it is 0.
int X11ScreenNumber();

} // namespace wavelux
