#include "windows/common/KeyboardReturn.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace wavelux {

void KeyboardReturn::Install() {
    static KeyboardReturn* installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new KeyboardReturn(qApp);
    qApp->installEventFilter(installed);
}

bool KeyboardReturn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto* hidden = static_cast<QWidget*>(watched);
    QWidget* window = hidden->window();
    if (hidden == window) {
        // Shown again, the window starts with the keyboard itself, not in a
        // box that was typed in last time.
        if (QWidget* focused = window->focusWidget(); focused && focused != window)
            window->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Qt would move the focus to the next control that takes it; where none
    // does, the hidden box would keep it, and every key.
    if (QWidget* focused = QApplication::focusWidget();
        focused && (focused == hidden || hidden->isAncestorOf(focused)))
        window->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace wavelux
