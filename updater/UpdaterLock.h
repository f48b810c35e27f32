#pragma once

#include "UniqueFd.h"

#include <QString>

namespace wavelux {

// One updater at a time: an exclusive lock on Updater.lock in the player's
// runtime folder, beside the player's own lock, held until this object (the
// process) goes. The descriptor is not inherited by the programs the updater
// starts. Main thread.
class UpdaterLock {
public:
    enum class State {
        Held,        // this process is the one updater
        AnotherRuns, // another updater holds the lock
        Unavailable, // no runtime folder, or the lock file cannot be opened
    };

    explicit UpdaterLock(const QString& runtimeFolder);
    State state() const { return state_; }

private:
    UniqueFd fd_;
    State state_ = State::Unavailable;
};

} // namespace wavelux
