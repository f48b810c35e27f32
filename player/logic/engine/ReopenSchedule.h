#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <optional>

namespace wavelux {

// When a station whose stream dropped is opened again: after a pause that
// grows with each reopening of the last minute, and at most three times a
// minute, so that a station that keeps dropping is not asked for without end.
class ReopenSchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::array<std::chrono::milliseconds, 3> kPauses{
        std::chrono::seconds(1), std::chrono::seconds(4), std::chrono::seconds(15)};
    static constexpr std::chrono::seconds kWindow{60};

    // The pause before the next reopening, counted as made at `now`; none when
    // the last minute has had its reopenings.
    std::optional<std::chrono::milliseconds> Next(Clock::time_point now);
    // A new station, or one the user stopped: its drops start afresh.
    void Reset() { reopenings_.clear(); }

private:
    std::deque<Clock::time_point> reopenings_;
};

} // namespace wavelux
