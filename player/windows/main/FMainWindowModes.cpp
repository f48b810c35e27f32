// The main window's modes: tray, compact, share strip, settings pages; the
// description window of a station row.
#include "windows/Forms.h"
#include "windows/main/CompactMode.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/Tray.h"
#include "windows/popups/FMenutitle.h"
#include "windows/settings/FConfig.h"
#include "windows/small/FHotKeys.h"
#include "windows/small/FInfomy.h"
#include "windows/small/FSocsety.h"

#include <QPushButton>

namespace wavelux {

namespace {

constexpr int kCompactHeight = 99;
constexpr int kMinimumHeight = 400;
constexpr int kStripRoom = 31;

// Sets or clears stay-on-top on `window`; a shown window is shown again where
// it was, since the window system takes the change only on a new showing.
void SetStayOnTop(QWidget& window, bool onTop) {
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool shown = window.isVisible();
    const QRect place = window.geometry();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown) {
        window.setGeometry(place);
        window.show();
    }
}

// Shows one of the player's own windows over the main window, which may stay on top.
void ShowInFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

void CompactModeOn() {
    TMain& main = *Forms::Main;
    main.FullHeight = main.height();
    // The user's minimum; the program sets the bars' height directly.
    main.setMinimumHeight(kCompactHeight);
    main.resize(main.width(), kCompactHeight);
    main.obMinimiz->setProperty("tag", 1);
    for (QWidget* panel :
         {main.panChannel, main.panSerch, main.panIzb, main.panFilters, main.Image2})
        panel->hide();
    main.CompactMode = true;
}

void CompactModeOff() {
    TMain& main = *Forms::Main;
    main.Image2->show();
    if (main.obFavorites->property("tag").toInt() == 0) {
        main.panFilters->show();
        main.panChannel->show();
    } else {
        main.panIzb->show();
    }
    if (main.obSerch->isChecked())
        main.panSerch->show();
    main.setMinimumHeight(kMinimumHeight);
    main.resize(main.width(), main.FullHeight);
    main.obMinimiz->setProperty("tag", 0);
    main.CompactMode = false;
}

void TMain::ConnectWindowModes() {
    obMinimiz->setProperty("tag", 0);
    connect(obMin, &QPushButton::clicked, this, &TMain::obMinClick);
    connect(obMinimiz, &QPushButton::clicked, this, &TMain::obMinimizClick);
    connect(obSocseti, &QPushButton::clicked, this, &TMain::obSocsetiClick);
    connect(obCfg, &QPushButton::clicked, this, &TMain::obCfgClick);
    connect(obTimer, &QPushButton::clicked, this, &TMain::obTimerClick);
    for (StationListBox* list : {lChannel, lIzbChannel})
        connect(list, &StationListBox::InfoClicked, this,
                [this, list](int row) { DoInfoClick(list, row); });
    ConnectNews();
}

void TMain::obMinClick() {
    HideToTray();
}

void TMain::RestoreFromTray() {
    ::wavelux::RestoreFromTray();
}

void TMain::obMinimizClick() {
    if (obMinimiz->property("tag").toInt() == 0)
        CompactModeOn();
    else
        CompactModeOff();
}

void TMain::obSocsetiClick() {
    if (obSocseti->property("tag").toInt() == 0) {
        if (y() == 0)
            move(x(), kStripRoom);
        Forms::Socsety->FormShow();
        obSocseti->setProperty("tag", 1);
    } else {
        if (y() == kStripRoom)
            move(x(), 0);
        Forms::Socsety->close();
        obSocseti->setProperty("tag", 0);
    }
}

void TMain::obZakrClick() {
    const bool onTop = obZakr->property("tag").toInt() == 0;
    SetStayOnTop(*this, onTop);
    // The player's other windows that open over it keep to its layer, or
    // they would open beneath it: the title popup too, the one popup that is
    // not always on top.
    for (QWidget* window :
         {static_cast<QWidget*>(Forms::Config), static_cast<QWidget*>(Forms::Socsety),
          static_cast<QWidget*>(Forms::HotKeys), static_cast<QWidget*>(Forms::Menutitle)})
        if (window)
            SetStayOnTop(*window, onTop);
    show();
    obZakr->setProperty("tag", onTop ? 1 : 0);
}

void TMain::obCfgClick() {
    if (obCfg->isChecked()) {
        obTimer->setChecked(false);
        ShowInFront(*Forms::Config);
        Forms::Config->setOsnov();
    } else {
        Forms::Config->hide();
    }
}

void TMain::obTimerClick() {
    if (obTimer->isChecked()) {
        obCfg->setChecked(false);
        ShowInFront(*Forms::Config);
        Forms::Config->setPlaner();
    } else {
        Forms::Config->hide();
    }
}

void TMain::DoInfoClick(const StationListBox* list, int row) {
    const int index = FindItemParent(list, row, RowClass::FChannels);
    if (index < 0)
        return;
    const FChannels& station =
        list == lIzbChannel ? c_channelsizb[size_t(index)] : c_channels[size_t(index)];
    TInfomy& info = *Forms::Infomy;
    info.Fill(station.data.desc, station.picture);
    info.popup();
}

} // namespace wavelux
