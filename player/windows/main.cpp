// The player's entry: one player per user session, then the windows in their
// order, then the event loop.
#include "platform/ControlChannel.h"
#include "platform/SingleInstance.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/popups/HintPopups.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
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

// The windows' frames are small (a few bars, a strip of text): sent over the
// X connection they cost less than through shared memory, where painting an
// area again first waits for the server to have read it.
void SendFramesOverTheConnection() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

int PlayerMain(int argc, char** argv) {
    PreferXcb();
    SendFramesOverTheConnection();
    SingleInstance instance;
    const SingleInstance::State state = instance.Acquire();
    if (state == SingleInstance::State::AnotherRuns) {
        // Hand over to the running player, which comes back from the tray.
        QCoreApplication app(argc, argv);
        if (HandOverControlMessage(instance.SocketPath(), 2))
            return 0;
        // A player runs, but this start cannot bring it back: say so, and
        // end as a failed start, not as a hand-over.
        qCritical().noquote() << "Wavelux: a player runs already, but it does not answer at"
                              << instance.SocketPath();
        return 1;
    }
    if (state == SingleInstance::State::Unguarded)
        qWarning().noquote() << "Wavelux: no single-instance lock can be had; a second start "
                                "will not find this player";

    QApplication app(argc, argv);
    // The shared hint popup exists before any window; it is a widget, so it
    // follows the application object.
    HintPopupsInitialization();
    QApplication::setApplicationName(QStringLiteral("Wavelux"));
    QApplication::setQuitOnLastWindowClosed(false);
    InstallStyleBook(app);
    ControlServer control;
    if (QString why; !instance.SocketPath().isEmpty() &&
                     !control.Listen(instance.SocketPath(), instance.HoldsLock(), &why))
        qWarning().noquote() << "Wavelux: a second start cannot reach this player:" << why;

    std::unique_ptr<PlayerWindows> windows;
    try {
        windows = std::make_unique<PlayerWindows>(&control);
    } catch (const FatalStartError&) {
        return 1;
    }
    windows->main().show();

    QApplication::exec();
    return 0;
}

} // namespace

} // namespace wavelux

int main(int argc, char** argv) {
    return wavelux::PlayerMain(argc, argv);
}
