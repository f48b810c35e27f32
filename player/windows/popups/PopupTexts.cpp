/*
 * Puts interface lines on the context popups' buttons from a table of step, button getter and line
 * number. Each getter reads the popup's global pointer when it is called, so ApplyPopupTexts skips
 * a popup that does not exist yet.
 */
#include "windows/popups/PopupTexts.h"

#include "logic/InterfaceTexts.h"
#include "windows/Forms.h"
#include "windows/popups/FMenuchan.h"
#include "windows/popups/FMenumy.h"
#include "windows/popups/FMenutitle.h"
#include "windows/popups/Fmenuadd.h"

#include <QPushButton>

namespace wavelux {

namespace {

struct PopupText {
    int step;
    QPushButton* (*button)();
    int line;
};

// One instantiation per popup type, button member and global pointer gives each table row a plain
// function pointer. The result is null while the popup is not created.
template <class Popup, QPushButton* Popup::*Button, Popup** Window> QPushButton* ButtonOf() {
    return *Window ? (*Window)->*Button : nullptr;
}

const PopupText kTexts[] = {
    {2, ButtonOf<Tmenuchan, &Tmenuchan::AddIzbst, &Forms::menuchan>, 1},
    {2, ButtonOf<TMenuadd, &TMenuadd::AddIzbst, &Forms::Menuadd>, 1},
    {14, ButtonOf<Tmenuchan, &Tmenuchan::playit, &Forms::menuchan>, 57},
    {14, ButtonOf<TMenumy, &TMenumy::play, &Forms::Menumy>, 57},
    {14, ButtonOf<Tmenuchan, &Tmenuchan::Stop, &Forms::menuchan>, 58},
    {14, ButtonOf<TMenumy, &TMenumy::Stop, &Forms::Menumy>, 58},
    {14, ButtonOf<TMenumy, &TMenumy::Button1, &Forms::Menumy>, 59},
    {14, ButtonOf<TMenumy, &TMenumy::Delizbst, &Forms::Menumy>, 60},
    {17, ButtonOf<TMenutitle, &TMenutitle::bCopy, &Forms::Menutitle>, 87},
    {17, ButtonOf<TMenutitle, &TMenutitle::bserchinet, &Forms::Menutitle>, 88},
    {17, ButtonOf<TMenutitle, &TMenutitle::bserchyou, &Forms::Menutitle>, 89},
};

} // namespace

// Several rows may share one step; a step no row names changes nothing.
void ApplyPopupTexts(int step) {
    for (const PopupText& text : kTexts)
        if (text.step == step)
            if (QPushButton* button = text.button())
                button->setText(GetLangLine(text.line));
}

} // namespace wavelux
