/*
 * Starts a window-manager move by sending an EWMH _NET_WM_MOVERESIZE client message to the root
 * window. StartWindowManagerMove first needs an X connection, a root window and a native window,
 * and needs the manager to list the atom in _NET_SUPPORTED. It then drops the pointer grab and
 * sends the press point in native pixels.
 */
#include "platform/WindowManagerMove.h"

#include "platform/NativePixels.h"
#include "platform/X11Display.h"

#include <QWindow>
#include <cstring>

namespace wavelux {

namespace {

constexpr uint32_t kMove = 8; // _NET_WM_MOVERESIZE_MOVE

// Whether the window manager lists `atom` among what it supports.
bool Supported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom) {
    const xcb_atom_t supported = X11Atom("_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE)
        return false;
    // Fetches at most 4096 32-bit items of _NET_SUPPORTED; anything past that is not searched.
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, and with format 32 each atom takes four, so 40 bytes give ten
    // atoms.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i)
        if (atoms[i] == atom)
            return true;
    return false;
}

} // namespace

bool StartWindowManagerMove(QWindow& window, QPoint pressedAt) {
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t root = X11RootWindow();
    if (!connection || !root || !window.handle())
        return false;
    const xcb_atom_t moveResize = X11Atom("_NET_WM_MOVERESIZE");
    if (moveResize == XCB_ATOM_NONE || !Supported(connection, root, moveResize))
        return false;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = moveResize;
    // The manager works in the screen's own pixels, not Qt's scaled ones, so the press point is
    // converted first.
    const QPoint at = ToNativePixels(pressedAt);
    message.data.data32[0] = uint32_t(at.x());
    message.data.data32[1] = uint32_t(at.y());
    message.data.data32[2] = kMove;
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = 1; // from a normal application
    // The press's grab would keep the pointer from the manager.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    // Sent to the root with the substructure masks, where the manager listens for such requests.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    // True only means the request went out; the manager may still ignore it.
    return true;
}

} // namespace wavelux
