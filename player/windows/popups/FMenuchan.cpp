/*
 * The catalogue-row popup. Its play and favourite buttons check CurrentChannel through ChannelRow,
 * so a stale or cleared index does nothing but close the popup. Stop acts on the player regardless
 * of the row.
 */
#include "windows/popups/FMenuchan.h"

#include "logic/InterfaceTexts.h"
#include "windows/FittedTexts.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"

#include <QPushButton>

namespace wavelux {

namespace {

// The catalogue row of `id` when it still exists.
FChannels* ChannelRow(qint32 id) {
    // Returns null when there is no main window, for the -1 that ForgetRows sets, or for an index
    // past the rebuilt catalogue.
    TMain* main = Forms::Main;
    if (!main || id < 0 || size_t(id) >= main->c_channels.size())
        return nullptr;
    return &main->c_channels[size_t(id)];
}

} // namespace

Tmenuchan::Tmenuchan()
    : PopupWindow("menuchan", {190, 115}, true) {
    // The destructor clears this global pointer only while it still names this popup.
    Forms::menuchan = this;
    SetBackground({2, 1, 185, 113}, 0.8);
    playit = AddButton("playit", {10, 6, 164, 27}, "playStyle1", 15);
    Stop = AddButton("Stop", {10, 42, 164, 26}, "StopStyle1", 15);
    AddIzbst = AddButton("AddIzbst", {10, 79, 164, 26}, "AddIzbstStyle1", 15);
    AddSeparator(12, 36, 165);
    AddSeparator(12, 74, 165);
    connect(playit, &QPushButton::clicked, this, &Tmenuchan::playitClick);
    connect(Stop, &QPushButton::clicked, this, &Tmenuchan::StopClick);
    connect(AddIzbst, &QPushButton::clicked, this, &Tmenuchan::AddIzbstClick);
}

Tmenuchan::~Tmenuchan() {
    if (Forms::menuchan == this)
        Forms::menuchan = nullptr;
}

void Tmenuchan::PreparePopUp() {
    if (const FChannels* row = ChannelRow(CurrentChannel))
        AddIzbst->setText(GetLangLine(row->izb ? 2 : 1));
    FitChangedTexts();
}

void Tmenuchan::playitClick() {
    if (ChannelRow(CurrentChannel))
        Forms::Main->playchan(CurrentChannel, Forms::Main->CurrentQuality);
    ClosePopup();
}

void Tmenuchan::StopClick() {
    TMain& main = *Forms::Main;
    main.obStopClick();
    // The play/pause button is unchecked to match the stopped player.
    main.obPlayPause->setChecked(false);
    // The keyboard goes back to the player window, not to the stop button:
    // a focused button takes Space as its own press, and Space is play/pause.
    main.activateWindow();
    main.setFocus(Qt::PopupFocusReason);
    ClosePopup();
}

void Tmenuchan::AddIzbstClick() {
    if (const FChannels* row = ChannelRow(CurrentChannel)) {
        if (row->izb)
            Forms::Main->DelIzb(CurrentChannel, true);
        else
            Forms::Main->AddIzb(CurrentChannel, true);
    }
    ClosePopup();
}

} // namespace wavelux
