/*
 * Sets the timing and look of the hints, then gives each main-window button in the table its hint
 * text, looked up by its language line.
 */
#include "windows/popups/ApplyHints.h"

#include "logic/InterfaceTexts.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/popups/HintPopups.h"

#include <QPushButton>

namespace wavelux {

namespace {

// Holds a button as a pointer to a TMain member, so the table needs no window instance, along with
// the language line of its hint.
struct HintedButton {
    QPushButton* TMain::*button;
    int line;
};

const HintedButton kHintedButtons[] = {
    {&TMain::obClose, 68},       {&TMain::obMin, 69},       {&TMain::obMinimiz, 70},
    {&TMain::obSocseti, 71},     {&TMain::obZakr, 72},      {&TMain::obUpdate, 73},
    {&TMain::obSerch, 74},       {&TMain::obTimer, 75},     {&TMain::obDir, 76},
    {&TMain::obCfg, 77},         {&TMain::obPlayPause, 78}, {&TMain::obStop, 79},
    {&TMain::obRecon, 80},       {&TMain::obFavorites, 81}, {&TMain::addmychannel, 82},
    {&TMain::editmychannel, 83}, {&TMain::delchan, 84},     {&TMain::hitqulity, 105},
};

} // namespace

void ApplyHints() {
    // Windows made without the program's entry (tests) still find the popup.
    HintPopupsInitialization();
    SetHintStyle(1000, 2000, true, 0xFFE2E2E2, 0xFF4B4B4B, 0.9, 5, 5);
    TMain& main = *Forms::Main;
    // Each button is reached through its member pointer on the current main window.
    for (const HintedButton& hinted : kHintedButtons)
        SetHint(main.*hinted.button, GetLangLine(hinted.line));
}

} // namespace wavelux
