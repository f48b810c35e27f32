/*
 * The title popup. Each button acts on the title strip's first text, which carries either the
 * title or a status text, and closes the popup afterwards.
 */
#include "windows/popups/FMenutitle.h"

#include "logic/links/SearchAddress.h"
#include "platform/Configuration.h"
#include "platform/UrlOpener.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/main/TitleStrip.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace wavelux {

TMenutitle::TMenutitle()
    : PopupWindow("Menutitle", {227, 118}, false) {
    Forms::Menutitle = this;
    SetBackground({1, 2, 224, 113}, 0.9);
    bCopy = AddButton("bCopy", {10, 6, 195, 27}, "CopyclypStyle", 15);
    bserchinet = AddButton("bserchinet", {10, 42, 195, 26}, "serchinetStyle", 15);
    bserchyou = AddButton("bserchyou", {10, 79, 195, 26}, "serchinyoutubeStyle", 15);
    AddSeparator(11, 36, 204);
    AddSeparator(11, 74, 204);
    connect(bCopy, &QPushButton::clicked, this, &TMenutitle::bCopyClick);
    connect(bserchinet, &QPushButton::clicked, this, &TMenutitle::bserchinetClick);
    connect(bserchyou, &QPushButton::clicked, this, &TMenutitle::bserchyouClick);
}

TMenutitle::~TMenutitle() {
    // The pointer is cleared only while it still names this popup, so a newer popup's registration
    // survives.
    if (Forms::Menutitle == this)
        Forms::Menutitle = nullptr;
}

void TMenutitle::bCopyClick() {
    // Copies whatever the first text shows at the moment of the click.
    QGuiApplication::clipboard()->setText(Forms::Main->Titles->Text(TitleStrip::First));
    ClosePopup();
}

void TMenutitle::bserchinetClick() {
    // A failure of the browser is of no concern here.
    CurrentUrlOpener().OpenWebAddress(
        SearchAddress(Configuration::Current().Text(ConfigKey::LinkWebSearch), "/search", "q",
                      Forms::Main->Titles->Text(TitleStrip::First)));
    ClosePopup();
}

void TMenutitle::bserchyouClick() {
    // The main window runs the video-site search itself.
    Forms::Main->youtubeClick();
    ClosePopup();
}

} // namespace wavelux
