/*
 * Gives access to Qt's X11 connection and to helpers built on it; each returns null, zero or
 * XCB_ATOM_NONE when the application is not on X.
 */
#include "platform/X11Display.h"

#include <QByteArray>
#include <QGuiApplication>

namespace wavelux {

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

int X11ScreenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // The screen number is what follows the dot after the last colon: ":1.2" gives 2, and ":1"
    // gives 0.
    const int dot = display.indexOf('.', colon + 1);
    return dot < 0 ? 0 : display.mid(dot + 1).toInt();
}

xcb_window_t X11RootWindow() {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return 0;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Stops at the last listed screen, so a screen number beyond the count falls back to the last
    // one.
    for (int n = X11ScreenNumber(); n > 0 && screen.rem > 1; --n)
        xcb_screen_next(&screen);
    return screen.rem > 0 ? screen.data->root : 0;
}

xcb_atom_t X11Atom(QByteArrayView name) {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return XCB_ATOM_NONE;
    // A blocking round trip on every call; with only_if_exists 0 the server creates the atom when
    // it is missing.
    const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data()), nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace wavelux
