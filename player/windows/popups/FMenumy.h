#pragma once

#include "windows/popups/PopupWindow.h"

namespace wavelux {

// The popup of a user station row: play, stop, edit, delete. Main thread only.
class TMenumy : public PopupWindow {
    Q_OBJECT
public:
    TMenumy();
    ~TMenumy() override;

    QPushButton* play = nullptr;
    QPushButton* Stop = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Delizbst = nullptr;

    // The user station last right-clicked, an index into TMain::c_mychannels;
    // -1 for none.
    qint32 CurrentMyChannel = -1;

    // The user stations were renumbered or removed: the popup points at none.
    void ForgetRows() { CurrentMyChannel = -1; }

    void playClick();
    void StopClick();
    void Button1Click();
    void DelizbstClick();
};

} // namespace wavelux
