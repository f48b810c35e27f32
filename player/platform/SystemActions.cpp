/*
 * Supplies the process-wide system actions, by default a ProcessSystemActions built from the
 * configured shutdown command.
 */
#include "platform/SystemActions.h"

#include "platform/Configuration.h"

#include <QProcess>

namespace wavelux {

template <> SystemActions& DefaultInstance<SystemActions>() {
    static ProcessSystemActions actions;
    return actions;
}

ProcessSystemActions::ProcessSystemActions()
    : ProcessSystemActions(Configuration::Current().ShutdownCommand()) {}

ProcessSystemActions::ProcessSystemActions(QStringList shutdownCommand)
    : shutdownCommand_(std::move(shutdownCommand)) {}

bool ProcessSystemActions::Shutdown() {
    if (shutdownCommand_.isEmpty())
        return false;
    // The first element is the program and the rest are its arguments; false when the process
    // cannot be started.
    return QProcess::startDetached(shutdownCommand_.first(), shutdownCommand_.mid(1));
}

} // namespace wavelux
