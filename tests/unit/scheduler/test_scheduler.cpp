// The alarm and the countdown as the settings window drives them: the time
// edit rules, the phases, and the ticks under a clock that the test moves.
#include "logic/scheduler/Scheduler.h"
#include "platform/Clock.h"

#include <QTest>

using namespace wavelux;
using Phase = Scheduler::Phase;

namespace {

// Every test uses day 4 or 5 of the same month, so no run crosses a month boundary.
QDateTime At(int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

// Ticks once a second from the clock's time for `seconds`, advancing it;
// returns the clock times at which the alarm fired.
QList<QDateTime> RunAlarm(Scheduler& planner, ManualClock& clock, qint64 seconds) {
    QList<QDateTime> fired;
    for (qint64 i = 0; i < seconds; ++i) {
        // The clock moves before each tick, so the first tick already sees the start time plus one
        // second.
        clock.AdvanceSeconds(1);
        if (planner.AlarmTick(clock.Now()))
            fired.append(clock.Now());
    }
    return fired;
}

} // namespace

class SchedulerTest : public QObject {
    Q_OBJECT

private slots:
    void released_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("shown");
        // An empty edit shows "00", a value above the maximum shows the maximum, and otherwise the
        // typed text stays as it is, leading zeros included; a number too long to parse counts as
        // above the maximum.
        QTest::newRow("emptied") << "" << 59 << "00";
        QTest::newRow("above the minute") << "75" << 59 << "59";
        QTest::newRow("above the hour") << "24" << 23 << "23";
        QTest::newRow("the maximum itself") << "23" << 23 << "23";
        QTest::newRow("one digit stays") << "7" << 23 << "7";
        QTest::newRow("leading zeros stay") << "007" << 59 << "007";
        QTest::newRow("too long for a number") << "99999999999999999999999" << 59 << "59";
    }

    void released() {
        QFETCH(QString, typed);
        QFETCH(int, maximum);
        QFETCH(QString, shown);
        QCOMPARE(TimeEditReleased(typed, maximum), shown);
    }

    void stepped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("shown");
        // Stepping wraps within 0..maximum and always shows two digits; an empty edit counts as 0.
        QTest::newRow("hour up wraps") << "23" << 23 << true << "00";
        QTest::newRow("hour down wraps") << "00" << 23 << false << "23";
        QTest::newRow("minute up wraps") << "59" << 59 << true << "00";
        QTest::newRow("minute down wraps") << "0" << 59 << false << "59";
        QTest::newRow("leading zero") << "6" << 23 << true << "07";
        QTest::newRow("ten has none") << "09" << 59 << true << "10";
        QTest::newRow("down to nine") << "10" << 59 << false << "09";
        QTest::newRow("empty counts zero") << "" << 59 << true << "01";
    }

    void stepped() {
        QFETCH(QString, text);
        QFETCH(int, maximum);
        QFETCH(bool, up);
        QFETCH(QString, shown);
        QCOMPARE(TimeEditStepped(text, maximum, up), shown);
    }

    void editValues() {
        QCOMPARE(TimeEditValue(QStringLiteral("07"), 23), 7);
        QCOMPARE(TimeEditValue(QString(), 23), 0);
        QCOMPARE(TimeEditValue(QStringLiteral("75"), 59), 59);
        QCOMPARE(TimeEditValue(QStringLiteral("123456789012345678901234"), 23), 23);
    }

    // Ticking one box turns the other Off. Toggling an unticked box returns false and changes
    // nothing, and ticking an armed alarm again leaves it armed.
    void boxesExcludeEachOther() {
        Scheduler planner;
        QCOMPARE(planner.Alarm(), Phase::Off);
        QVERIFY(!planner.ToggleAlarm(7, 0)); // unticked: nothing happens
        QCOMPARE(planner.Alarm(), Phase::Off);

        planner.SetCountdownEnabled(true);
        QVERIFY(planner.ToggleCountdown(0, 5));
        QCOMPARE(planner.Countdown(), Phase::Armed);
        planner.SetAlarmEnabled(true);
        QCOMPARE(planner.Alarm(), Phase::Enabled); // enabled, not armed
        QCOMPARE(planner.Countdown(), Phase::Off);
        QVERIFY(!planner.CountdownTick());

        QVERIFY(planner.ToggleAlarm(7, 5));
        planner.SetAlarmEnabled(true); // ticked again: stays armed
        QCOMPARE(planner.Alarm(), Phase::Armed);
        planner.SetCountdownEnabled(true);
        QCOMPARE(planner.Alarm(), Phase::Off);
        QCOMPARE(planner.Countdown(), Phase::Enabled);
        planner.SetCountdownEnabled(false);
        QCOMPARE(planner.Countdown(), Phase::Off);
    }

    void alarmFiresOnceAtItsMinute_data() {
        QTest::addColumn<QDateTime>("armedAt");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QDateTime>("fires");
        // Armed at 12:30:40 for 12:30, the alarm fires on the first tick at 12:30:41 rather than
        // the next day; armed at 23:59:59 for 0:00, it fires on the first tick at midnight.
        QTest::newRow("later today") << At(4, 6, 58, 30) << 7 << 5 << At(4, 7, 5, 0);
        QTest::newRow("the next morning") << At(4, 23, 0) << 7 << 0 << At(5, 7, 0, 0);
        QTest::newRow("this very minute") << At(4, 12, 30, 40) << 12 << 30 << At(4, 12, 30, 41);
        QTest::newRow("midnight") << At(4, 23, 59, 59) << 0 << 0 << At(5, 0, 0, 0);
    }

    void alarmFiresOnceAtItsMinute() {
        QFETCH(QDateTime, armedAt);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QDateTime, fires);
        ManualClock clock(armedAt);
        Scheduler planner;
        planner.SetAlarmEnabled(true);
        QVERIFY(planner.ToggleAlarm(hour, minute));
        // Two whole days of ticks: it fires once, and is off afterwards.
        const QList<QDateTime> fired = RunAlarm(planner, clock, 2 * 86400);
        QCOMPARE(fired, QList<QDateTime>{fires});
        QCOMPARE(planner.Alarm(), Phase::Off);
    }

    void disarmedAlarmStaysQuiet() {
        ManualClock clock(At(4, 6, 59));
        Scheduler planner;
        planner.SetAlarmEnabled(true);
        QVERIFY(planner.ToggleAlarm(7, 0));
        // A second press disarms, leaving the alarm Enabled, and 120 seconds across 7:00 pass
        // without firing.
        QVERIFY(planner.ToggleAlarm(7, 0)); // pressed again: disarmed
        QCOMPARE(planner.Alarm(), Phase::Enabled);
        QVERIFY(RunAlarm(planner, clock, 120).isEmpty());
    }

    void arrowsMoveAnArmedAlarm() {
        ManualClock clock(At(4, 8, 0));
        Scheduler planner;
        planner.SetAlarmEnabled(true);
        QVERIFY(planner.ToggleAlarm(9, 0));
        // The tick reads AlarmHour and AlarmMinute as they stand, so a time moved after arming
        // fires at 8:02, within the ten minutes run.
        planner.AlarmHour = 8; // what the hour arrow does
        planner.AlarmMinute = 2;
        const QList<QDateTime> fired = RunAlarm(planner, clock, 600);
        QCOMPARE(fired, QList<QDateTime>{At(4, 8, 2)});
    }

    void countdownActsAfterNPlusOneTicks_data() {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("ticks");
        // N minutes act on tick N*60 + 1: 00:00 acts on the first tick, and edits of 99:75 count
        // as 23:59, giving 86340 + 1.
        QTest::newRow("00:00") << 0 << 0 << 1;
        QTest::newRow("00:01") << 0 << 1 << 61;
        QTest::newRow("01:30") << 1 << 30 << 5401;
        QTest::newRow("23:59") << 23 << 59 << 86341;
        QTest::newRow("edits beyond the range") << 99 << 75 << 86341;
    }

    void countdownActsAfterNPlusOneTicks() {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, ticks);
        Scheduler planner;
        planner.SetCountdownEnabled(true);
        QVERIFY(planner.ToggleCountdown(hours, minutes));
        int tick = 0;
        std::optional<TimerAction> action;
        // The bound ends the loop if no action ever comes.
        while (!action && tick < 100000) {
            ++tick;
            action = planner.CountdownTick();
        }
        QCOMPARE(tick, ticks);
        // With TimerActionIndex untouched the action is StopPlayback.
        QCOMPARE(*action, TimerAction::StopPlayback);
        QCOMPARE(planner.Countdown(), Phase::Off);
        QVERIFY(!planner.CountdownTick());
    }

    void actionIsReadWhenTheCountEnds() {
        Scheduler planner;
        planner.SetCountdownEnabled(true);
        QVERIFY(planner.ToggleCountdown(0, 1));
        for (int i = 0; i < 30; ++i)
            QVERIFY(!planner.CountdownTick());
        // Index 2, set after 30 ticks, still decides the action: TimerActionIndex is read when the
        // count ends, not when it is armed.
        planner.TimerActionIndex = 2;
        std::optional<TimerAction> action;
        for (int i = 0; i < 31 && !action; ++i)
            action = planner.CountdownTick();
        QCOMPARE(action, std::optional<TimerAction>(TimerAction::Shutdown));
    }

    void armingAgainStartsFromTheEdits() {
        Scheduler planner;
        planner.SetCountdownEnabled(true);
        QVERIFY(planner.ToggleCountdown(0, 1));
        for (int i = 0; i < 50; ++i)
            planner.CountdownTick();
        QVERIFY(planner.ToggleCountdown(0, 1)); // disarm
        QCOMPARE(planner.Countdown(), Phase::Enabled);
        QVERIFY(!planner.CountdownTick());
        QVERIFY(planner.ToggleCountdown(0, 2));
        // Re-arming starts again from the edits, here 2 minutes as 120 seconds, and does not
        // resume the count left from the 50 earlier ticks.
        QCOMPARE(planner.TimerCountdown, 120);
    }
};

QTEST_GUILESS_MAIN(SchedulerTest)
#include "test_scheduler.moc"
