// The player's entry: one player per user session, then the windows in their
// order, then the event loop.
#include "platform/ControlChannel.h"
#include "platform/SingleInstance.h"
#include "windows/FAddEdit.h"
#include "windows/FBudChan.h"
#include "windows/FConfig.h"
#include "windows/FHotKeys.h"
#include "windows/FMain.h"
#include "windows/FMenuchan.h"
#include "windows/FMenumy.h"
#include "windows/FMenutitle.h"
#include "windows/FSocsety.h"
#include "windows/Fmenuadd.h"
#include "windows/Ftraymenu.h"
#include "windows/StyleBook.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>

namespace wavelux {

namespace {

// Under Wayland the player runs through XWayland, where it can place its
// windows and keep them on top.
void PreferXcb() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// The windows, created in this order and destroyed in the reverse one.
struct PlayerWindows {
    std::unique_ptr<TMain> main;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TAddEdit> addEdit;
    std::unique_ptr<TSocsety> socsety;
    std::unique_ptr<TBudilnikchan> budilnikchan;
    std::unique_ptr<TTraymenu> traymenu;
    std::unique_ptr<Tmenuchan> menuchan;
    std::unique_ptr<TMenumy> menumy;
    std::unique_ptr<TMenutitle> menutitle;
    std::unique_ptr<THotKeys> hotKeys;
    std::unique_ptr<TMenuadd> menuadd;

    ~PlayerWindows() {
        menuadd.reset();
        hotKeys.reset();
        menutitle.reset();
        menumy.reset();
        menuchan.reset();
        traymenu.reset();
        budilnikchan.reset();
        socsety.reset();
        addEdit.reset();
        config.reset();
        main.reset();
    }
};

int PlayerMain(int argc, char** argv) {
    PreferXcb();
    SingleInstance instance;
    if (instance.Acquire() == SingleInstance::State::AnotherRuns) {
        // Hand over to the running player, which comes back from the tray.
        QCoreApplication app(argc, argv);
        SendControlMessage(instance.SocketPath(), 2);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wavelux"));
    QApplication::setQuitOnLastWindowClosed(false);
    InstallStyleBook(app);
    ControlServer control;
    if (!instance.SocketPath().isEmpty())
        control.Listen(instance.SocketPath(), instance.HoldsLock());

    PlayerWindows windows;
    windows.main = std::make_unique<TMain>(&control);
    windows.config = std::make_unique<TConfig>();
    windows.addEdit = std::make_unique<TAddEdit>();
    windows.socsety = std::make_unique<TSocsety>();
    windows.budilnikchan = std::make_unique<TBudilnikchan>();
    windows.traymenu = std::make_unique<TTraymenu>();
    windows.menuchan = std::make_unique<Tmenuchan>();
    windows.menumy = std::make_unique<TMenumy>();
    windows.menutitle = std::make_unique<TMenutitle>();
    windows.hotKeys = std::make_unique<THotKeys>();
    windows.menuadd = std::make_unique<TMenuadd>();
    windows.main->show();

    QApplication::exec();
    return 0;
}

} // namespace

} // namespace wavelux

int main(int argc, char** argv) {
    return wavelux::PlayerMain(argc, argv);
}
