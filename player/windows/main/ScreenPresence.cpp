/*
 * Tracks whether a top-level window can be seen and reports only the changes. A filter on the
 * widget catches show, hide and state changes. Once a native window exists, the same filter is put
 * on it too, because exposure events reach only the native window. Each caught event reruns Check,
 * which calls `changed` only when the answer turns. The stored answer starts false, so the first
 * visible state is reported as true.
 */
#include "windows/main/ScreenPresence.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace wavelux {

ScreenPresence::ScreenPresence(QWidget& window, std::function<void(bool)> changed)
    : QObject(&window)
    , window_(window)
    , changed_(std::move(changed)) {
    window_.installEventFilter(this);
}

// One filter serves both the widget and its native window. Comparing with watchedHandle_ keeps the
// filter from being installed twice, yet still catches a native window that is created anew.
// Events are never consumed.
bool ScreenPresence::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        // The native window exists once the widget is shown; its exposure
        // changes reach only it.
        if (QWindow* handle = window_.windowHandle(); handle && handle != watchedHandle_) {
            watchedHandle_ = handle;
            handle->installEventFilter(this);
        }
        Check();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The window counts as on screen only if it is visible, not minimised, has a native window, and
// that window is exposed; any one failing gives false.
void ScreenPresence::Check() {
    const QWindow* handle = window_.windowHandle();
    const bool onScreen =
        window_.isVisible() && !window_.isMinimized() && handle && handle->isExposed();
    if (onScreen == onScreen_)
        return;
    onScreen_ = onScreen;
    changed_(onScreen);
}

} // namespace wavelux
