#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace wavelux {

// Interface lines of the scheduler's two buttons.
inline constexpr int SchedulerArmedLine = 37;
inline constexpr int AlarmIdleLine = 38;
inline constexpr int CountdownIdleLine = 39;
// Interface lines of the countdown actions, in action order.
inline constexpr int TimerActionFirstLine = 34;

inline constexpr int HourMaximum = 23;
inline constexpr int MinuteMaximum = 59;

// What the countdown does when it ends, by its index in the action list.
enum class TimerAction { StopPlayback = 0, CloseProgram = 1, Shutdown = 2 };
inline constexpr int TimerActionCount = 3;

// The number a time edit holds: empty counts 0, a value above `maximum` (also
// one too long for any integer) counts `maximum`. The edits take digits only.
int TimeEditValue(const QString& text, int maximum);

// The edit's text after a key release: empty becomes "00", a value above the
// maximum becomes the maximum; otherwise the text stays as typed.
QString TimeEditReleased(const QString& text, int maximum);

// The arrows: up wraps from the maximum to "00", down from 0 to the maximum;
// values below 10 get a leading "0".
QString TimeEditStepped(const QString& text, int maximum, bool up);

// The alarm and the countdown of the settings window: each off, enabled or
// armed, at most one of them enabled. Nothing of it is stored. Main thread.
class Scheduler {
public:
    enum class Phase { Off, Enabled, Armed };

    Phase Alarm() const { return alarm_; }
    Phase Countdown() const { return countdown_; }

    // Enabling one part turns the other off; disabling disarms.
    void SetAlarmEnabled(bool enabled);
    void SetCountdownEnabled(bool enabled);

    // The start buttons: arm with the edits' values, or disarm. Nothing
    // happens while the part is off; returns whether anything changed.
    bool ToggleAlarm(int hour, int minute);
    bool ToggleCountdown(int hours, int minutes);

    // The alarm tick: fires once when `now` shows the alarm's hour and minute,
    // whatever the date; the alarm is then off. Returns whether it fired.
    bool AlarmTick(const QDateTime& now);

    // The countdown tick: lowers the count; the tick after it reached 0 ends
    // the countdown (then off) and gives the action chosen at that moment.
    std::optional<TimerAction> CountdownTick();

    int AlarmHour = 0;
    int AlarmMinute = 0;
    int TimerCountdown = 0;
    int TimerActionIndex = 0;

private:
    Phase alarm_ = Phase::Off;
    Phase countdown_ = Phase::Off;
};

} // namespace wavelux
