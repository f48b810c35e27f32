/*
 * Holds the alarm and countdown state machines (Off, Enabled, Armed) and the rules for the hour
 * and minute edits. The settings window enables a part, arms it with the edit values through a
 * Toggle call, and then calls AlarmTick and CountdownTick; enabling one part forces the other off.
 * The edit helpers read digits only, clamp values to the maximum and wrap the arrow steps.
 */
#include "logic/scheduler/Scheduler.h"

#include <algorithm>

namespace wavelux {

namespace {

QString TwoDigits(int value) {
    return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

bool AllDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

int TimeEditValue(const QString& text, int maximum) {
    if (text.isEmpty() || !AllDigits(text))
        return 0;
    bool ok = false;
    // With maximum 59, "007" gives 7 and "75" gives 59.
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value > maximum)
        return maximum; // more digits than any number holds is above it too
    return int(value);
}

QString TimeEditReleased(const QString& text, int maximum) {
    if (text.isEmpty())
        return QStringLiteral("00");
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (AllDigits(text) && (!ok || value > maximum))
        return QString::number(maximum);
    // Text with a non-digit, or text within range such as "5", comes back unchanged and unpadded.
    return text;
}

QString TimeEditStepped(const QString& text, int maximum, bool up) {
    const int value = TimeEditValue(text, maximum);
    // With maximum 23, "23" up gives "00", "0" down gives "23" and "5" down gives "04".
    if (up)
        return TwoDigits(value >= maximum ? 0 : value + 1);
    return TwoDigits(value == 0 ? maximum : value - 1);
}

void Scheduler::SetAlarmEnabled(bool enabled) {
    if (enabled) {
        countdown_ = Phase::Off;
        // An alarm that is already armed stays armed; only Off moves to Enabled.
        if (alarm_ == Phase::Off)
            alarm_ = Phase::Enabled;
    } else {
        alarm_ = Phase::Off;
    }
}

void Scheduler::SetCountdownEnabled(bool enabled) {
    if (enabled) {
        alarm_ = Phase::Off;
        if (countdown_ == Phase::Off)
            countdown_ = Phase::Enabled;
    } else {
        countdown_ = Phase::Off;
    }
}

bool Scheduler::ToggleAlarm(int hour, int minute) {
    switch (alarm_) {
    case Phase::Off:
        return false;
    case Phase::Enabled:
        AlarmHour = std::clamp(hour, 0, HourMaximum);
        AlarmMinute = std::clamp(minute, 0, MinuteMaximum);
        alarm_ = Phase::Armed;
        return true;
    case Phase::Armed:
        alarm_ = Phase::Enabled;
        return true;
    }
    return false;
}

bool Scheduler::ToggleCountdown(int hours, int minutes) {
    switch (countdown_) {
    case Phase::Off:
        return false;
    case Phase::Enabled:
        // One hour and 30 minutes gives 5400 ticks before the count reaches 0.
        TimerCountdown =
            3600 * std::clamp(hours, 0, HourMaximum) + 60 * std::clamp(minutes, 0, MinuteMaximum);
        countdown_ = Phase::Armed;
        return true;
    case Phase::Armed:
        countdown_ = Phase::Enabled;
        return true;
    }
    return false;
}

bool Scheduler::AlarmTick(const QDateTime& now) {
    if (alarm_ != Phase::Armed)
        return false;
    const QTime time = now.time();
    if (time.hour() != AlarmHour || time.minute() != AlarmMinute)
        return false;
    // Turning the alarm off here keeps later ticks within the same minute from firing it again.
    alarm_ = Phase::Off;
    return true;
}

std::optional<TimerAction> Scheduler::CountdownTick() {
    if (countdown_ != Phase::Armed)
        return std::nullopt;
    if (TimerCountdown > 0) {
        --TimerCountdown;
        return std::nullopt;
    }
    countdown_ = Phase::Off;
    // A count of 2 fires on the third tick. The index is clamped, so 5 gives Shutdown.
    return TimerAction(std::clamp(TimerActionIndex, 0, TimerActionCount - 1));
}

} // namespace wavelux
