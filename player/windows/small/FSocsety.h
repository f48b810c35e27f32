#pragma once

#include "windows/common/BorderlessWindow.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;

namespace wavelux {

class RoundedPanel;

// The share strip: a tab of six share buttons standing on the main window's
// top edge; the main window keeps it there as it moves. Main thread only.
class TSocsety : public BorderlessWindow {
    Q_OBJECT
public:
    TSocsety();

    RoundedPanel* bg = nullptr;
    QPushButton* bFacebook = nullptr;
    QPushButton* bGoogle = nullptr;
    QPushButton* bVk = nullptr;
    QPushButton* bOdk = nullptr;
    QPushButton* bTwiter = nullptr;
    QPushButton* bMail = nullptr;
    QFrame* bgline = nullptr;
    QLabel* lTitle = nullptr;
    QPushButton* bClose = nullptr;

    // Opens the share page of the button's service.
    void ShareClick(QAbstractButton* button);
    void bCloseClick();
    // Interface line 42.
    void SetTexts();
    // Where the strip stands for the main window at `mainTopLeft`: its body
    // directly above the main window's body.
    QPoint PlaceFor(QPoint mainTopLeft) const;
    // Places the strip, sets its stacking and shows it: above all windows
    // while the main window is not kept on top, an ordinary window while it is.
    void FormShow();
};

} // namespace wavelux
