#pragma once

#include "windows/popups/PopupWindow.h"

namespace wavelux {

// The popup of a catalogue row or of its favourite copy: play, stop, add to
// or remove from the favourites. Main thread only.
class Tmenuchan : public PopupWindow {
    Q_OBJECT
public:
    Tmenuchan();
    ~Tmenuchan() override;

    QPushButton* playit = nullptr;
    QPushButton* Stop = nullptr;
    QPushButton* AddIzbst = nullptr;

    // The catalogue row last right-clicked (a favourite copy stands for its
    // catalogue row, which is what every button acts on); -1 for none.
    qint32 CurrentChannel = -1;

    // The rows are gone (catalogue rebuild): the popup points at none.
    void ForgetRows() { CurrentChannel = -1; }

    void playitClick();
    void StopClick();
    void AddIzbstClick();

protected:
    void PreparePopUp() override;
};

} // namespace wavelux
