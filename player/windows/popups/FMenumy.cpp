#include "windows/popups/FMenumy.h"

#include "windows/Forms.h"
#include "windows/main/FMain.h"

#include <QPushButton>

namespace wavelux {

TMenumy::TMenumy()
    : PopupWindow("Menumy", {180, 154}, true) {
    Forms::Menumy = this;
    SetBackground({-1, 1, 182, 151}, 0.8);
    play = AddButton("play", {10, 6, 164, 26}, "playStyle1", 16);
    Stop = AddButton("Stop", {10, 43, 164, 26}, "StopStyle1", 16);
    Button1 = AddButton("Button1", {10, 81, 164, 26}, "editmyStyle1", 16);
    Delizbst = AddButton("Delizbst", {10, 119, 164, 26}, "DelizbstStyle1", 16);
    for (int y : {36, 74, 113})
        AddSeparator(10, y, 161);
    connect(play, &QPushButton::clicked, this, &TMenumy::playClick);
    connect(Stop, &QPushButton::clicked, this, &TMenumy::StopClick);
    connect(Button1, &QPushButton::clicked, this, &TMenumy::Button1Click);
    connect(Delizbst, &QPushButton::clicked, this, &TMenumy::DelizbstClick);
}

TMenumy::~TMenumy() {
    if (Forms::Menumy == this)
        Forms::Menumy = nullptr;
}

void TMenumy::playClick() {
    // playmychan passes over an index that names no station.
    if (CurrentMyChannel >= 0)
        Forms::Main->playmychan(CurrentMyChannel);
    ClosePopup();
}

void TMenumy::StopClick() {
    Forms::Main->obStopClick();
    // As the station popup does: the keyboard goes to the player window.
    Forms::Main->activateWindow();
    Forms::Main->setFocus(Qt::PopupFocusReason);
    ClosePopup();
}

// Edit and delete act on the selected station, which the right click made the
// popup's; once that row has gone they do nothing.
void TMenumy::Button1Click() {
    if (CurrentMyChannel >= 0)
        Forms::Main->editmychannelClick();
    ClosePopup();
}

void TMenumy::DelizbstClick() {
    if (CurrentMyChannel >= 0)
        Forms::Main->delchanClick();
    ClosePopup();
}

} // namespace wavelux
