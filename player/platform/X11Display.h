#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace wavelux {

// The X connection of the running application and its screen, for the few
// questions that Qt does not answer (who composites, where the pointer is).
// Null and 0 off X. Main thread.
xcb_connection_t* X11Connection();
xcb_window_t X11RootWindow();
// The atom of `name`, XCB_ATOM_NONE when it cannot be had.
xcb_atom_t X11Atom(QByteArrayView name);
// The screen of the X display name ":0.1" is 1; without one it is 0.
int X11ScreenNumber();

// A reply (or error) that xcb hands over to be freed with free().
struct XcbFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace wavelux
