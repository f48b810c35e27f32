/*
 * Forgets reopenings older than a minute, then takes the next pause by how many remain.
 */
#include "logic/engine/ReopenSchedule.h"

namespace wavelux {

std::optional<std::chrono::milliseconds> ReopenSchedule::Next(Clock::time_point now) {
    while (!reopenings_.empty() && now - reopenings_.front() >= kWindow)
        reopenings_.pop_front();
    // A fourth reopening within 60 seconds gets none.
    if (reopenings_.size() >= kPauses.size())
        return std::nullopt;
    const std::chrono::milliseconds pause = kPauses[reopenings_.size()];
    reopenings_.push_back(now);
    return pause;
}

} // namespace wavelux
