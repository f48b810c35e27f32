// The Scheduler page of the settings window: the alarm and the countdown.
// Their state lives in Planner; the check boxes, the buttons' tags and texts
// and the two ticks show it.
#include "logic/InterfaceTexts.h"
#include "logic/LogError.h"
#include "platform/Clock.h"
#include "platform/SystemActions.h"
#include "windows/Forms.h"
#include "windows/common/FilterCombo.h"
#include "windows/main/FMain.h"
#include "windows/settings/ChoiceItems.h"
#include "windows/settings/ChooserBox.h"
#include "windows/settings/FBudChan.h"
#include "windows/settings/FConfig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace wavelux {

namespace {

using Phase = Scheduler::Phase;

// Maps each of the four time edits to its upper limit; any other edit gets -1, which TimeEditKeyUp
// takes as "not a time edit".
int MaximumOf(const TConfig& config, const QLineEdit* edit) {
    if (edit == config.lbHour || edit == config.ltHour)
        return HourMaximum;
    if (edit == config.lbMinutes || edit == config.ltMinutes)
        return MinuteMaximum;
    return -1;
}

// The text is read through TimeEditValue with the limit that belongs to this edit.
int ValueOf(const TConfig& config, const QLineEdit* edit) {
    return TimeEditValue(edit->text(), MaximumOf(config, edit));
}

// The arrow pair of `edit`: up when `sender` is the pair's up button.
int Step(const TConfig& config, QLineEdit* edit, bool up) {
    // The stepped text is written back first, so the returned value is read from what the edit now
    // shows.
    edit->setText(TimeEditStepped(edit->text(), MaximumOf(config, edit), up));
    return ValueOf(config, edit);
}

// A start button and its tick show whether their part is armed.
void ShowArmed(QPushButton* button, QTimer& tick, Phase phase, int idleLine) {
    const bool armed = phase == Phase::Armed;
    // The tag is 1 while armed and 0 otherwise.
    button->setProperty("tag", armed ? 1 : 0);
    button->setText(GetLangLine(armed ? SchedulerArmedLine : idleLine));
    // Starting an active QTimer would restart its interval, so a running tick is left alone.
    if (!armed)
        tick.stop();
    else if (!tick.isActive())
        tick.start();
}

} // namespace

void TConfig::ConnectScheduler() {
    // Each up/down pair shares one handler, and the lambda passes the clicked button so the
    // handler can compare it with the pair's up button.
    connect(bbupH, &QPushButton::clicked, this, [this] { bbupHClick(bbupH); });
    connect(bbdownH, &QPushButton::clicked, this, [this] { bbupHClick(bbdownH); });
    connect(bbupM, &QPushButton::clicked, this, [this] { bbupMClick(bbupM); });
    connect(bbdownM, &QPushButton::clicked, this, [this] { bbupMClick(bbdownM); });
    connect(tbupH, &QPushButton::clicked, this, [this] { tbupHClick(tbupH); });
    connect(tbdownH, &QPushButton::clicked, this, [this] { tbupHClick(tbdownH); });
    connect(tbupM, &QPushButton::clicked, this, [this] { tbupMClick(tbupM); });
    connect(tbdownM, &QPushButton::clicked, this, [this] { tbupMClick(tbdownM); });
    connect(bbstart, &QPushButton::clicked, this, &TConfig::bbstartClick);
    connect(tbStart, &QPushButton::clicked, this, &TConfig::tbStartClick);
    connect(chBud, &QCheckBox::toggled, this, &TConfig::chBudChange);
    connect(chTim, &QCheckBox::toggled, this, &TConfig::chTimChange);
    connect(&Timer1, &QTimer::timeout, this, &TConfig::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TConfig::Timer2Timer);
    connect(cbtaction, &QComboBox::activated, this, &TConfig::DoClickTimerAction);
    // Closing the popup puts back the stored index, so only an activated entry lasts.
    connect(cbtaction, &FilterCombo::ClosePopup, this, &TConfig::cbtactionClosePopup);
    connect(cbbchannel, &ChooserBox::Clicked, this, &TConfig::cbbchannelClick);
}

void TConfig::addtimeAction() {
    Guarded("добавление действий будильника", [this] {
        // Entries are added in id order, so a row's index equals its id when the list starts
        // empty; DoClickTimerAction relies on this by storing the index.
        for (int id = 0; id < TimerActionCount; ++id)
            AddChoice(cbtaction, id, GetLangLine(TimerActionFirstLine + id));
        cbtaction->setCurrentIndex(0);
    });
}

void TConfig::TimeEditKeyUp(QLineEdit* edit) {
    const int maximum = MaximumOf(*this, edit);
    // Returns early for edits outside the four time edits.
    if (maximum < 0)
        return;
    const QString text = TimeEditReleased(edit->text(), maximum);
    // Setting text moves the cursor and sends a change, so this happens only when the text
    // differs.
    if (text != edit->text())
        edit->setText(text);
}

void TConfig::bbupHClick(QAbstractButton* sender) {
    // Alarm steps go straight into Planner; countdown steps stay in their edits until tbStartClick
    // reads them.
    Planner.AlarmHour = Step(*this, lbHour, sender == bbupH);
}

void TConfig::bbupMClick(QAbstractButton* sender) {
    Planner.AlarmMinute = Step(*this, lbMinutes, sender == bbupM);
}

void TConfig::tbupHClick(QAbstractButton* sender) {
    Step(*this, ltHour, sender == tbupH);
}

void TConfig::tbupMClick(QAbstractButton* sender) {
    Step(*this, ltMinutes, sender == tbupM);
}

void TConfig::chBudChange() {
    Planner.SetAlarmEnabled(chBud->isChecked());
    // Planner decides the new state, and ReflectScheduler then brings the boxes, buttons and ticks
    // into line with it.
    ReflectScheduler();
}

void TConfig::chTimChange() {
    Planner.SetCountdownEnabled(chTim->isChecked());
    ReflectScheduler();
}

void TConfig::bbstartClick() {
    // The edits' current values are passed in, and the page is redrawn only when Planner reports a
    // change.
    if (Planner.ToggleAlarm(ValueOf(*this, lbHour), ValueOf(*this, lbMinutes)))
        ReflectScheduler();
}

void TConfig::tbStartClick() {
    if (Planner.ToggleCountdown(ValueOf(*this, ltHour), ValueOf(*this, ltMinutes)))
        ReflectScheduler();
}

void TConfig::ReflectScheduler() {
    // Unticking a box runs its own change handling, which finds the state
    // already in place.
    chBud->setChecked(Planner.Alarm() != Phase::Off);
    chTim->setChecked(Planner.Countdown() != Phase::Off);
    ShowArmed(bbstart, Timer1, Planner.Alarm(), AlarmIdleLine);
    ShowArmed(tbStart, Timer2, Planner.Countdown(), CountdownIdleLine);
}

void TConfig::Timer1Timer() {
    // AlarmTick is true only when the alarm goes off at this time.
    if (!Planner.AlarmTick(CurrentClock().Now()))
        return;
    ReflectScheduler();
    // Row -1, with no main window or no channels, sends no station.
    if (const int row = AlarmStationRow(); row >= 0)
        emit PlayAlarmStation(row);
}

void TConfig::Timer2Timer() {
    // An action comes back only when the countdown ends. The page is redrawn before the action
    // runs, because the action may close the program or shut the system down.
    if (const std::optional<TimerAction> action = Planner.CountdownTick()) {
        ReflectScheduler();
        RunTimerAction(*action);
    }
}

void TConfig::RunTimerAction(TimerAction action) {
    switch (action) {
    case TimerAction::StopPlayback:
        emit StopPlayback();
        break;
    case TimerAction::CloseProgram:
        Forms::Main->EndProgram();
        break;
    case TimerAction::Shutdown:
        CurrentSystemActions().Shutdown();
        break;
    }
}

void TConfig::DoClickTimerAction() {
    Planner.TimerActionIndex = cbtaction->currentIndex();
}

void TConfig::cbtactionClosePopup() {
    cbtaction->setCurrentIndex(Planner.TimerActionIndex);
}

void TConfig::cbbchannelClick() {
    TBudilnikchan* chooser = Forms::Budilnikchan;
    // Without a chooser window the click does nothing; otherwise it toggles the chooser's
    // visibility.
    if (!chooser)
        return;
    if (chooser->isVisible())
        chooser->Close();
    else
        chooser->popup();
}

int TConfig::AlarmStationRow() const {
    if (!Forms::Main || Forms::Main->c_channels.empty())
        return -1;
    const std::vector<FChannels>& rows = Forms::Main->c_channels;
    // The first row matching both name and med wins. Row 0 is used when no station was chosen or
    // none matches.
    if (AlarmStationChosen)
        for (size_t row = 0; row < rows.size(); ++row)
            if (rows[row].data.name == AlarmStationName && rows[row].data.med == AlarmStationMed)
                return int(row);
    return 0;
}

} // namespace wavelux
