/*
 * PopUp places the popup, shows and activates it, then starts listening for desktop presses and
 * the 1 ms timer. Timer1Timer clears PopupActive once the foreground was held and then lost, once
 * the popup is no longer visible, or after 500 ms without the foreground. A press outside the
 * frame also clears it. On the tick after that, the popup is hidden, listening stops, AutoHidden
 * runs and the timer stops. The background look depends on the opacity and on compositing, and is
 * checked again at each show.
 */
#include "windows/popups/PopupWindow.h"

#include "platform/Compositing.h"
#include "platform/DesktopPresses.h"
#include "windows/common/StyleBook.h"

#include <QCursor>
#include <QFrame>
#include <QPushButton>

namespace wavelux {

PopupWindow::PopupWindow(const char* formName, QSize size, bool stayOnTop)
    : BorderlessWindow(formName, nullptr,
                       Qt::Tool | (stayOnTop ? Qt::WindowStaysOnTopHint : Qt::WindowFlags())) {
    resize(size);
    Rectangle1 = new QFrame(this);
    // Where no window manager runs, a press off the popup moves no foreground.
    connect(&desktopPresses_, &DesktopPresses::Pressed, this, [this](QPoint at) {
        // This only clears the flag; the timer's next tick does the hiding.
        if (!frameGeometry().contains(at))
            PopupActive = false;
    });
    Timer1.setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &PopupWindow::Timer1Timer);
}

QPoint PopupWindow::PopupPosition(QPoint cursor) const {
    return cursor + QPoint(3, 3);
}

void PopupWindow::PopUp() {
    move(PopupPosition(QCursor::pos()));
    PreparePopUp();
    show();
    raise();
    activateWindow();
    PopupActive = true;
    // Reset at every opening, so a foreground held during an earlier opening does not count now.
    hadForeground_ = false;
    desktopPresses_.Listen(true);
    sinceOpened_.start();
    Timer1.start();
}

void PopupWindow::ClosePopup() {
    // Once the popup is hidden, the next tick clears PopupActive and the tick after that stops the
    // timer.
    hide();
}

bool PopupWindow::HoldsForeground() const {
    return isVisible() && isActiveWindow();
}

void PopupWindow::Timer1Timer() {
    if (!PopupActive) {
        hide();
        desktopPresses_.Listen(false);
        AutoHidden();
        Timer1.stop();
        return;
    }
    if (HoldsForeground()) {
        hadForeground_ = true;
        return;
    }
    // Example: a popup that never receives the foreground loses PopupActive on the first tick 500
    // ms after PopUp.
    if (hadForeground_ || !isVisible() || sinceOpened_.elapsed() >= kForegroundGraceMs)
        PopupActive = false;
}

void PopupWindow::SetBackground(QRect geometry, double opacity) {
    Place(Rectangle1, "Rectangle1", geometry);
    backgroundOpacity_ = opacity;
    SetLook(Rectangle1, BackgroundLook(true));
    Rectangle1->lower();
}

const char* PopupWindow::BackgroundLook(bool composited) const {
    // 0.9 gives the popupBack9 looks and 0.8 the popupBack8 looks.
    if (backgroundOpacity_ > 0.85)
        return composited ? "popupBack9" : "popupBack9Opaque";
    return composited ? "popupBack8" : "popupBack8Opaque";
}

// Where nothing composites the desktop the X server shows a translucent
// window over black: the background is then drawn in the colour it has over
// the player. Asked at every opening, since a compositing manager may have
// started or ended meanwhile.
void PopupWindow::showEvent(QShowEvent* event) {
    const QLatin1String look(BackgroundLook(DesktopComposites()));
    // SetLook is called only when the look actually changes.
    if (Rectangle1->property("look").toString() != look)
        SetLook(Rectangle1, look.data());
    BorderlessWindow::showEvent(event);
}

QPushButton* PopupWindow::AddButton(const char* name, QRect geometry, const char* look,
                                    int textSize) {
    QPushButton* button = MakeButton(this, name, geometry, nullptr);
    // The popupText property carries the text size, which the look uses.
    button->setProperty("popupText", textSize);
    button->setIconSize(QSize(14, 14));
    SetLook(button, look);
    return button;
}

void PopupWindow::AddSeparator(int x, int y, int length) {
    auto* line = new QFrame(this);
    line->setGeometry(x, y, length, 1);
    SetLook(line, "popupLine");
}

} // namespace wavelux
