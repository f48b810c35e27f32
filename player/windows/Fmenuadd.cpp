#include "windows/Fmenuadd.h"

#include "windows/ApplyLanguage.h"
#include "windows/Forms.h"
#include "windows/SettingsBulk.h"

namespace wavelux {

TMenuadd::TMenuadd()
    : BorderlessWindow("Menuadd", nullptr, Qt::WindowStaysOnTopHint | Qt::Tool) {
    Forms::Menuadd = this;
    resize(240, 39);
    FormCreate();
}

// Created last at start: every window exists, so the texts can be applied to
// all of them before the main window's state is restored.
void TMenuadd::FormCreate() {
    ApplyLanguage(false);
    LoadMainState();
}

} // namespace wavelux
