/*
 * Asks the X server for the pointer's position on the root window and its button mask, and
 * converts the position to Qt's pixels.
 */
#include "platform/PointerState.h"

#include "platform/NativePixels.h"
#include "platform/X11Display.h"

namespace wavelux {

std::optional<PointerState> QueryPointer() {
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t root = X11RootWindow();
    // Without an X connection or root window there is nothing to ask, so no state is reported.
    if (!connection || !root)
        return std::nullopt;
    const XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
    if (!reply)
        return std::nullopt;
    // Only buttons 1 to 3 count as held.
    constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    return PointerState{FromNativePixels(QPoint(reply->root_x, reply->root_y)),
                        (reply->mask & kButtons) != 0};
}

} // namespace wavelux
