#include "windows/PlayerWindows.h"

#include "logic/SettingsValues.h"
#include "platform/EndingSignals.h"
#include "windows/main/FMain.h"
#include "windows/popups/FMenuchan.h"
#include "windows/popups/FMenumy.h"
#include "windows/popups/FMenutitle.h"
#include "windows/popups/Fmenuadd.h"
#include "windows/popups/Ftraymenu.h"
#include "windows/settings/FBudChan.h"
#include "windows/settings/FConfig.h"
#include "windows/small/FAddEdit.h"
#include "windows/small/FHotKeys.h"
#include "windows/small/FSocsety.h"

#include <QKeyEvent>

namespace wavelux {

namespace {

// Before any window, timer or worker exists: the proxy password's key may have
// to come from the Secret Service, and waiting for it runs the event loop.
std::unique_ptr<TMain> PrepareThenMakeMain(ControlServer* control) {
    PrepareProtectedString(QStringLiteral("onpass"));
    return std::make_unique<TMain>(control);
}

} // namespace

PlayerWindows::PlayerWindows(ControlServer* control)
    : main_(PrepareThenMakeMain(control))
    , config_(std::make_unique<TConfig>())
    , addEdit_(std::make_unique<TAddEdit>())
    , socsety_(std::make_unique<TSocsety>())
    , budilnikchan_(std::make_unique<TBudilnikchan>())
    , traymenu_(std::make_unique<TTraymenu>())
    , menuchan_(std::make_unique<Tmenuchan>())
    , menumy_(std::make_unique<TMenumy>())
    , menutitle_(std::make_unique<TMenutitle>())
    , hotKeys_(std::make_unique<THotKeys>())
    , menuadd_(std::make_unique<TMenuadd>())
    , endingSignals_(std::make_unique<EndingSignals>()) {
    // What the settings window and the dialog act on in the main window.
    TMain* main = main_.get();
    config_->Equalizer = &main->Equalizer();
    QObject::connect(config_.get(), &TConfig::PlayAlarmStation, main,
                     [main](int row) { main->playchan(row, main->CurrentQuality); });
    QObject::connect(config_.get(), &TConfig::StopPlayback, main, &TMain::obStopClick);
    QObject::connect(config_.get(), &TConfig::KeyUp, main, &TMain::FormKeyUp);
    QObject::connect(config_.get(), &TConfig::KeyDown, main, &TMain::FormKeyDown);
    addEdit_->SetSubmitHandler(
        [main](const AddEditRequest& request) { return main->SubmitMyChannel(request); });
    // A logout, a closed terminal or Ctrl+C ends the player as its close button does.
    QObject::connect(endingSignals_.get(), &EndingSignals::Arrived, main, &TMain::EndProgram);
}

PlayerWindows::~PlayerWindows() {
    endingSignals_.reset();
    menuadd_.reset();
    hotKeys_.reset();
    menutitle_.reset();
    menumy_.reset();
    menuchan_.reset();
    traymenu_.reset();
    budilnikchan_.reset();
    socsety_.reset();
    addEdit_.reset();
    config_.reset();
    main_.reset();
}

} // namespace wavelux
