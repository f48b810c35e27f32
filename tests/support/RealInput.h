#pragma once

// Drives a control as a person does: the mouse and the keys go to the
// control's top-level window at the control's place, so the window's
// hit-testing and every event filter on the way run as for real input.
// Only for tests that link Qt Widgets and Qt Test.
#include "WaitBounds.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <limits>
#include <optional>

namespace wavelux::test {

// Waits until every event posted so far is handled: the repaints, queued
// calls and deferred deletes that input or a change caused. A marker posted
// behind them at the lowest priority arrives last.
inline bool PostedEventsHandled() {
    static const auto kMarker = QEvent::Type(QEvent::registerEventType());
    class Marker : public QObject {
    public:
        bool arrived = false;

    protected:
        bool event(QEvent* event) override {
            if (event->type() != kMarker)
                return QObject::event(event);
            arrived = true;
            return true;
        }
    } marker;
    QCoreApplication::postEvent(&marker, new QEvent(kMarker), std::numeric_limits<int>::min());
    return QTest::qWaitFor([&marker] { return marker.arrived; }, bound::kWindowMs);
}

// What `outcome` says of input just given, once the events it posted are
// handled and it says `expected` or the bound has passed: a row that expects
// nothing to change is read at once, one that expects a change gets its time.
template <typename Outcome> QString OutcomeOf(Outcome outcome, const QString& expected) {
    if (PostedEventsHandled())
        (void)QTest::qWaitFor([&] { return outcome() == expected; }, bound::kWindowMs);
    return outcome();
}

// The top-level window of `control`, which must be shown.
inline QWindow* WindowOf(const QWidget* control) {
    return control->window()->windowHandle();
}

// `at` (the control's coordinates; its centre when not given) in its window.
inline QPoint WindowPoint(const QWidget* control, std::optional<QPoint> at = std::nullopt) {
    return control->mapTo(control->window(), at.value_or(control->rect().center()));
}

inline void Click(const QWidget* control, std::optional<QPoint> at = std::nullopt,
                  Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(WindowOf(control), button, modifiers, WindowPoint(control, at));
}

inline void RightClick(const QWidget* control, std::optional<QPoint> at = std::nullopt) {
    Click(control, at, Qt::RightButton);
}

inline void DoubleClick(const QWidget* control, std::optional<QPoint> at = std::nullopt) {
    QTest::mouseDClick(WindowOf(control), Qt::LeftButton, {}, WindowPoint(control, at));
}

inline void Press(const QWidget* control, std::optional<QPoint> at = std::nullopt,
                  Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(WindowOf(control), button, {}, WindowPoint(control, at));
}

inline void Release(const QWidget* control, std::optional<QPoint> at = std::nullopt,
                    Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(WindowOf(control), button, {}, WindowPoint(control, at));
}

// A move with whatever buttons are held, to `at` in the control.
inline void MoveTo(const QWidget* control, std::optional<QPoint> at = std::nullopt) {
    QTest::mouseMove(WindowOf(control), WindowPoint(control, at));
}

// A turn of the wheel by `notches` (negative: towards the user, scrolling
// down) over `at` in the control, sent to its window like the mouse above.
inline void Wheel(const QWidget* control, int notches, std::optional<QPoint> at = std::nullopt) {
    QWindow* window = WindowOf(control);
    const QPoint point = WindowPoint(control, at);
    QWheelEvent event(point, window->mapToGlobal(point), QPoint(), QPoint(0, notches * 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &event);
}

// Press on the control, a move by `by` in steps, release there: a drag well
// past the platform's drag distance.
inline void Drag(const QWidget* control, QPoint by, std::optional<QPoint> from = std::nullopt) {
    const QPoint start = from.value_or(control->rect().center());
    Press(control, start);
    constexpr int kSteps = 4;
    for (int step = 1; step <= kSteps; ++step)
        MoveTo(control, start + by * step / kSteps);
    Release(control, start + by);
}

// A drag on `control` by `by` on the screen, in small steps, for a window
// that follows the pointer: each step is mapped from the screen anew.
inline void DragFollowing(const QWidget* control, QPoint by,
                          std::optional<QPoint> from = std::nullopt) {
    QWindow* window = WindowOf(control);
    const QPoint start = control->mapToGlobal(from.value_or(control->rect().center()));
    const auto inWindow = [control](QPoint global) {
        return control->window()->mapFromGlobal(global);
    };
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(start));
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(window, inWindow(start + by * step / kSteps));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(start + by));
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

// Typing into the window of `control`: the keys go to its focus widget.
inline void Type(const QWidget* control, const QString& text) {
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, WindowOf(control), Qt::Key_unknown, QString(letter),
                            Qt::NoModifier);
}

inline void Key(const QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(WindowOf(control), key, modifiers);
}

} // namespace wavelux::test
