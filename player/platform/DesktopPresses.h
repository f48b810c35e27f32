#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace wavelux {

// Tells of mouse presses on the bare desktop while it listens. Where no window
// manager runs, such a press reaches no window and moves no foreground; the X
// server reports it only to a program that selected presses on its root
// window, which only one program may do and a window manager does. So it
// listens only while asked to, and never where a window manager has them.
// Main thread.
class DesktopPresses : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit DesktopPresses(QObject* parent = nullptr);
    ~DesktopPresses() override;

    // On: presses on the desktop are reported from now on, where they can be;
    // off: the desktop's presses are given back.
    void Listen(bool on);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void Pressed();

private:
    bool listening_ = false;
};

} // namespace wavelux
