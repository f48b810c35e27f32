#include "platform/DesktopPresses.h"

#include "platform/NativePixels.h"
#include "platform/PointerState.h"
#include "platform/X11Display.h"

#include <QCoreApplication>

namespace wavelux {

namespace {

// This program's own selection of events on the root window.
uint32_t OwnRootEvents(xcb_connection_t* connection, xcb_window_t root) {
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, root), nullptr));
    return attributes ? attributes->your_event_mask : 0;
}

// Sets this program's selection; false when the server refuses it.
bool SelectRootEvents(xcb_connection_t* connection, xcb_window_t root, uint32_t events) {
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        connection,
        xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &events)));
    return !error;
}

} // namespace

DesktopPresses::DesktopPresses(QObject* parent)
    : QObject(parent) {
    pointerLook_.setInterval(kPointerLookMs);
    connect(&pointerLook_, &QTimer::timeout, this, &DesktopPresses::LookAtPointer);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

DesktopPresses::~DesktopPresses() {
    Listen(false);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void DesktopPresses::Listen(bool on) {
    if (on)
        buttonReleased_ = false;
    if (on != listening_)
        SelectDesktopPresses(on);
    if (!on || !listening_) {
        pointerLook_.stop();
        return;
    }
    if (!pointerLook_.isActive())
        pointerLook_.start();
    // A button that is up now counts as let go from the start, so a press
    // soon after is not missed.
    LookAtPointer();
}

void DesktopPresses::SelectDesktopPresses(bool on) {
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t root = X11RootWindow();
    if (!connection || !root)
        return;
    const uint32_t events = OwnRootEvents(connection, root);
    if (on)
        // Refused where a window manager has the desktop's presses: it then
        // moves the foreground itself.
        listening_ = SelectRootEvents(connection, root, events | XCB_EVENT_MASK_BUTTON_PRESS);
    else if (SelectRootEvents(connection, root, events & ~uint32_t(XCB_EVENT_MASK_BUTTON_PRESS)))
        listening_ = false;
}

void DesktopPresses::LookAtPointer() {
    const std::optional<PointerState> pointer = QueryPointer();
    if (!pointer)
        return;
    if (!pointer->buttonHeld) {
        buttonReleased_ = true;
    } else if (buttonReleased_) {
        buttonReleased_ = false;
        emit Pressed(pointer->at);
    }
}

bool DesktopPresses::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!listening_ || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_BUTTON_PRESS)
        return false;
    const auto* press = static_cast<const xcb_button_press_event_t*>(message);
    if (press->event != X11RootWindow())
        return false;
    // The pointer's next look must not tell of this press again.
    buttonReleased_ = false;
    emit Pressed(FromNativePixels(QPoint(press->root_x, press->root_y)));
    return true;
}

} // namespace wavelux
