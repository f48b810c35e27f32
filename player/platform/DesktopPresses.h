#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QTimer>

namespace wavelux {

// Tells of the mouse presses that reach no window of this program where no
// window manager runs, while it listens: there a press on the bare desktop or
// on another program's window moves no foreground. A press on the bare desktop
// (the root window) is reported only to the one program that selected it,
// which a window manager does; so it listens only while asked to, and only
// where no window manager has them. A press on another program's window is
// reported to that program alone: while it listens, it looks at the pointer's
// buttons at a person's pace instead, which sees presses on this program's
// windows too. Main thread.
class DesktopPresses : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit DesktopPresses(QObject* parent = nullptr);
    ~DesktopPresses() override;

    // On: presses are reported from now on, where they can be; a button
    // already held counts only once it has been let go. Off: the desktop's
    // presses are given back.
    void Listen(bool on);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A button was pressed with the pointer at `at` (on the screen, in Qt's pixels).
    void Pressed(QPoint at);

private:
    // A click holds the button far longer than this, so a look at this pace
    // sees it; the server is spared a request at every tick of a fast timer.
    static constexpr int kPointerLookMs = 40;

    void SelectDesktopPresses(bool on);
    void LookAtPointer();

    bool listening_ = false;
    bool buttonReleased_ = false;
    QTimer pointerLook_;
};

} // namespace wavelux
