#pragma once

#include "windows/popups/PopupWindow.h"

namespace wavelux {

// The popup of the station logo: adds the playing catalogue station to the
// favourites or removes it. The last window created at start. Main thread only.
class TMenuadd : public PopupWindow {
    Q_OBJECT
public:
    TMenuadd();
    ~TMenuadd() override;

    QPushButton* AddIzbst = nullptr;

    void FormCreate();
    void AddIzbstClick();
};

} // namespace wavelux
