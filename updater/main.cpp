// The update program: one window that offers the new player version.
#include "FUpdater.h"
#include "PlayerHandshake.h"
#include "UpdaterAutomation.h"
#include "UpdaterLock.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <curl/curl.h>

namespace wavelux {
namespace {

int UpdaterMain(int argc, char** argv) {
    // Before anything else: a second updater ends here, having touched no file.
    const UpdaterLock lock(PlayerRuntimeFolder());
    // Any state but Held ends the run with code 1 before curl or Qt is started.
    if (lock.state() != UpdaterLock::State::Held) {
        std::fprintf(stderr, "Updater: %s\n",
                     lock.state() == UpdaterLock::State::AnotherRuns
                         ? "an update is already running"
                         : "no runtime folder to guard the update in");
        return 1;
    }
    // curl's global setup runs once before the window is built, and its cleanup runs only after
    // the event loop ends.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QApplication app(argc, argv);
    // Closing the window does not quit; quitting is left to EndRequested.
    QApplication::setQuitOnLastWindowClosed(false);
    TUpdate window(QApplication::arguments().mid(1), UpdaterPlace::ForThisProgram());
    // Queued, so quit is handled by the event loop after the emitting code returns.
    QObject::connect(&window, &TUpdate::EndRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Centers the window on its screen's available area.
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    // A zero-delay timer runs the click once the event loop starts.
    if (UpdaterAutomated())
        QTimer::singleShot(0, &window, &TUpdate::CloseandterClick);
    const int code = QApplication::exec();
    curl_global_cleanup();
    return code;
}

} // namespace
} // namespace wavelux

int main(int argc, char** argv) {
    return wavelux::UpdaterMain(argc, argv);
}
