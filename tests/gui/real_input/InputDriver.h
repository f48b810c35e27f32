#pragma once

// Real input for window tests: mouse and key events sent to a top-level
// window's QWindow at a control's place, so that hit-testing and every event
// filter run as they do for a person's mouse and keyboard.
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace wavelux::test {

// The window's place of `local` (default: the middle) in `control`.
inline QPoint PlaceOf(const QWidget* control, QPoint local = {-1, -1}) {
    if (local.x() < 0)
        local = control->rect().center();
    return control->mapTo(control->window(), local);
}

inline QWindow* WindowOf(const QWidget* control) {
    return control->window()->windowHandle();
}

inline void ClickOn(const QWidget* control, QPoint local = {-1, -1}) {
    QTest::mouseClick(WindowOf(control), Qt::LeftButton, {}, PlaceOf(control, local));
}

inline void DoubleClickOn(const QWidget* control, QPoint local = {-1, -1}) {
    QTest::mouseDClick(WindowOf(control), Qt::LeftButton, {}, PlaceOf(control, local));
}

// Presses on `control`, moves the pointer by `by` on the screen in small
// steps with the button held, and releases. The window may follow the
// pointer, so each step is mapped from the screen anew.
inline void DragOn(const QWidget* control, QPoint by, QPoint local = {-1, -1}) {
    QWidget* top = control->window();
    const QPoint start = top->mapToGlobal(PlaceOf(control, local));
    QTest::mousePress(WindowOf(control), Qt::LeftButton, {}, PlaceOf(control, local));
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        const QPoint at = start + by * step / kSteps;
        QTest::mouseMove(top->windowHandle(), top->mapFromGlobal(at));
    }
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, top->mapFromGlobal(start + by));
}

// A key held down: the first press, auto-repeated releases and presses as
// the X server sends them, and the real release.
inline void HoldKey(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                    const QString& text, int repeats) {
    QTest::simulateEvent(window, true, key, modifiers, text, false);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        QTest::simulateEvent(window, false, key, modifiers, text, true);
        QTest::simulateEvent(window, true, key, modifiers, text, true);
    }
    QTest::simulateEvent(window, false, key, modifiers, text, false);
}

} // namespace wavelux::test
