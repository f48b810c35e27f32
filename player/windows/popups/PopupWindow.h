#pragma once

#include "platform/DesktopPresses.h"
#include "windows/common/BorderlessWindow.h"

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>

class QFrame;
class QPushButton;

namespace wavelux {

// A context popup: a borderless window on a white rounded background that
// opens at the mouse cursor, takes the foreground and hides by itself once
// another window has taken it or a button is pressed anywhere off it. Its 1 ms timer notices the
// loss on one tick and hides the popup on the next, then stops. Shown and hidden again and again,
// never destroyed before exit. Main thread only.
//
// A popup gives its size and flags, builds its buttons with AddButton and
// AddSeparator, and may override where it opens (PopupPosition), what it
// does before it shows (PreparePopUp) and what follows an auto-hide
// (AutoHidden).
class PopupWindow : public BorderlessWindow {
    Q_OBJECT
public:
    // `stayOnTop`: above other windows while shown.
    PopupWindow(const char* formName, QSize size, bool stayOnTop);

    QFrame* Rectangle1 = nullptr; // the background
    QTimer Timer1;                // auto-hide, 1 ms while open or just closed
    bool PopupActive = false;     // open and still the foreground window

    // Opens the popup (again, when it is open) where PopupPosition puts it.
    void PopUp();
    // A button's close: hides the popup; the timer stops two ticks later.
    void ClosePopup();
    // The auto-hide tick.
    void Timer1Timer();

    // Whether the popup holds the system's foreground.
    bool HoldsForeground() const;

protected:
    // Top-left corner for a cursor at `cursor`: the cursor + 3 in x and y,
    // not moved back inside the screen.
    virtual QPoint PopupPosition(QPoint cursor) const;
    virtual void PreparePopUp() {}
    // The auto-hide has just hidden the popup; its timer still runs.
    virtual void AutoHidden() {}

    // The background at `geometry`, white, with `opacity` (0.8 or 0.9).
    void SetBackground(QRect geometry, double opacity);
    // A left-aligned button with text of `textSize` pixels: 15 light grey, 16 dim grey.
    QPushButton* AddButton(const char* name, QRect geometry, const char* look, int textSize);
    // A grey separator line `length` pixels long at `x`, `y`.
    void AddSeparator(int x, int y, int length);

    void showEvent(QShowEvent* event) override;

private:
    // A window manager gives the foreground a moment after showing; one that
    // never gives it counts as refused after this long.
    static constexpr int kForegroundGraceMs = 500;

    // The background's look, translucent or drawn as it shows over the player.
    const char* BackgroundLook(bool composited) const;

    bool hadForeground_ = false;
    DesktopPresses desktopPresses_;
    QElapsedTimer sinceOpened_;
    double backgroundOpacity_ = 0.8;
};

} // namespace wavelux
