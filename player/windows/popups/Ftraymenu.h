#pragma once

#include "windows/popups/PopupWindow.h"

class QPushButton;

namespace wavelux {

// The popup of the notification-area icon: expand the main window again, or
// close the program. Whenever it hides by itself it saves the window state.
// Main thread only.
class TTraymenu : public PopupWindow {
    Q_OBJECT
public:
    TTraymenu();

    QPushButton* razvernut = nullptr;
    QPushButton* Button2 = nullptr;

    void razvernutClick();
    void Button2Click();
    // Interface lines 55 and 56.
    void SetTexts();

protected:
    // Its bottom-right corner at the cursor, kept on the screen under the cursor.
    QPoint PopupPosition(QPoint cursor) const override;
    void AutoHidden() override;
};

} // namespace wavelux
