/*
 * Answers whether a compositing manager runs by asking the X server who owns the screen's
 * _NET_WM_CM_S<n> selection.
 */
#include "platform/Compositing.h"

#include "platform/X11Display.h"

#include <QByteArray>

namespace wavelux {

bool DesktopComposites() {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return true;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(X11ScreenNumber());
    const xcb_atom_t atom = X11Atom(name);
    if (atom == XCB_ATOM_NONE)
        return true;
    // A missing reply counts as composited, the same as no X connection.
    const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom), nullptr));
    return !owner || owner->owner != XCB_NONE;
}

} // namespace wavelux
