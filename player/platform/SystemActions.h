#pragma once

#include "platform/ProcessWide.h"

#include <QStringList>

namespace wavelux {

// Actions on the computer itself. Main thread.
class SystemActions {
public:
    virtual ~SystemActions() = default;
    // Starts the shutdown; returns whether it could be started.
    virtual bool Shutdown() = 0;
};

// Runs the configured shutdown command, program and arguments as a vector,
// detached, never through a shell. An empty command does nothing.
class ProcessSystemActions : public SystemActions {
public:
    // The command of the configuration.
    ProcessSystemActions();
    explicit ProcessSystemActions(QStringList shutdownCommand);
    bool Shutdown() override;

private:
    QStringList shutdownCommand_;
};

// For tests: counts what would have been done.
class RecordingSystemActions : public SystemActions {
public:
    int shutdowns = 0;
    bool Shutdown() override {
        ++shutdowns;
        return true;
    }
};

template <> SystemActions& DefaultInstance<SystemActions>();
inline SystemActions& CurrentSystemActions() {
    return Current<SystemActions>();
}

} // namespace wavelux
