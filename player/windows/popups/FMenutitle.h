#pragma once

#include "windows/popups/PopupWindow.h"

namespace wavelux {

// The popup of the track title: copy it, search the web or the video site
// for it. Not kept above other windows. Main thread only.
class TMenutitle : public PopupWindow {
    Q_OBJECT
public:
    TMenutitle();
    ~TMenutitle() override;

    QPushButton* bCopy = nullptr;
    QPushButton* bserchinet = nullptr;
    QPushButton* bserchyou = nullptr;

    void bCopyClick();
    void bserchinetClick();
    void bserchyouClick();
};

} // namespace wavelux
