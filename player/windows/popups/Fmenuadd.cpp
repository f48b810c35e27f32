#include "windows/popups/Fmenuadd.h"

#include "windows/ApplyLanguage.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/settings/SettingsBulk.h"

#include <QPushButton>

namespace wavelux {

TMenuadd::TMenuadd()
    : PopupWindow("Menuadd", {240, 39}, true) {
    Forms::Menuadd = this;
    SetBackground({1, 2, 238, 35}, 0.8);
    AddIzbst = AddButton("AddIzbst", {3, 5, 228, 26}, "AddIzbstStyle1", 16);
    connect(AddIzbst, &QPushButton::clicked, this, &TMenuadd::AddIzbstClick);
    FormCreate();
}

TMenuadd::~TMenuadd() {
    if (Forms::Menuadd == this)
        Forms::Menuadd = nullptr;
}

// Created last at start: every window exists, so the texts can be applied to
// all of them before the main window's state is restored.
void TMenuadd::FormCreate() {
    ApplyLanguage(false);
    LoadMainState();
}

void TMenuadd::AddIzbstClick() {
    TMain& main = *Forms::Main;
    const qint32 id = main.ActiveChannel.id;
    // The playing station may have changed while the popup was open.
    if (!main.ActiveChannel.ischannel() || id < 0 || size_t(id) >= main.c_channels.size())
        return;
    if (main.c_channels[size_t(id)].data.izbcheck)
        main.DelIzb(id, true);
    else
        main.AddIzb(id, true);
    ClosePopup();
}

} // namespace wavelux
