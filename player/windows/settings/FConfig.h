#pragma once

#include "logic/equalizer/EqualizerBands.h"
#include "logic/equalizer/EqualizerPresets.h"
#include "logic/scheduler/Scheduler.h"
#include "windows/common/BorderlessWindow.h"

#include <QByteArray>
#include <QTimer>
#include <array>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wavelux {

class ChooserBox;
class FilterCombo;
class TrackBar;

// The settings window: created second at start, never destroyed; the options
// live in its controls for the whole run. Its pages: General, Scheduler and
// About. Main thread only.
class TConfig : public BorderlessWindow {
    Q_OBJECT
public:
    TConfig();
    ~TConfig() override;

    // Body and title bar.
    QFrame* bgCfg = nullptr;
    QWidget* TopBarCfg = nullptr;
    QPushButton* bClose = nullptr;
    QLabel* smalLogoWx = nullptr;
    QLabel* ltopTitle = nullptr;
    QRadioButton* bOsnovCfg = nullptr;
    QRadioButton* bPalnerCfg = nullptr;
    QRadioButton* bAboutusCfg = nullptr;
    QButtonGroup* mygroup = nullptr;
    QWidget* panOsnovnoe = nullptr;
    QWidget* panPalner = nullptr;
    QWidget* panAboutus = nullptr;
    QTimer Timer1; // alarm tick
    QTimer Timer2; // countdown tick

    // General page.
    QCheckBox* cbEqual = nullptr;
    FilterCombo* cbSettinggsequal = nullptr;
    std::array<TrackBar*, EqualizerBandCount> eq{}; // eq1 .. eq10
    QLabel* lBuffer = nullptr;
    QLabel* lbuffsec = nullptr;
    QLabel* lsec = nullptr;
    TrackBar* bufbar = nullptr;
    QLabel* ldir = nullptr;
    QLabel* lPath = nullptr;
    QPushButton* bselectdir = nullptr;
    QFrame* bgosnovline = nullptr;
    QCheckBox* chUpdate = nullptr;
    QCheckBox* SliceT = nullptr;
    QCheckBox* chRememberchannel = nullptr;
    QCheckBox* chRememberfilters = nullptr;
    QLabel* lLanguage = nullptr;
    FilterCombo* cbLanguage = nullptr;
    QCheckBox* chProxy = nullptr;
    QLineEdit* eIpAddres = nullptr;
    QLineEdit* ePort = nullptr;
    QLineEdit* eLogin = nullptr;
    QLineEdit* ePass = nullptr;
    QPushButton* bApply = nullptr;

    // Scheduler page.
    QCheckBox* chBud = nullptr;
    QFrame* Rectangle1 = nullptr;
    QLineEdit* lbHour = nullptr;
    QLineEdit* lbMinutes = nullptr;
    QLabel* lbdots = nullptr;
    QPushButton* bbupH = nullptr;
    QPushButton* bbdownH = nullptr;
    QPushButton* bbupM = nullptr;
    QPushButton* bbdownM = nullptr;
    QLabel* lpradio = nullptr;
    ChooserBox* cbbchannel = nullptr;
    QLabel* lactioncommand = nullptr;
    QPushButton* bbstart = nullptr;
    QCheckBox* chTim = nullptr;
    QFrame* Rectangle2 = nullptr;
    QLineEdit* ltHour = nullptr;
    QLineEdit* ltMinutes = nullptr;
    QLabel* ltdots = nullptr;
    QPushButton* tbupH = nullptr;
    QPushButton* tbdownH = nullptr;
    QPushButton* tbupM = nullptr;
    QPushButton* tbdownM = nullptr;
    QLabel* ltAction = nullptr;
    FilterCombo* cbtaction = nullptr;
    QPushButton* tbStart = nullptr;

    // About page.
    QLabel* bigLogoWx = nullptr;
    QLabel* lAboutusTitle = nullptr;
    QFrame* bgfoncreate = nullptr;
    QLabel* lVersion = nullptr;
    QPushButton* bCreate = nullptr;
    QLabel* lyouradio = nullptr;
    QPushButton* bHelp = nullptr;
    QFrame* bgline = nullptr;
    QPushButton* bWxsite = nullptr;
    QLabel* lOpisanie = nullptr;
    QPushButton* bIos = nullptr;
    QPushButton* bAndroid = nullptr;
    QLabel* lwisoc = nullptr;
    QPushButton* bVk = nullptr;
    QPushButton* bFaceBook = nullptr;
    QPushButton* bTwiter = nullptr;

    // Equaliser: the presets and the one chosen last.
    std::vector<MyEqual> EqualizerItems;
    int EqualizerIndex = 0;
    // The stored proxy password could not be read and ePass has not been
    // edited since: saving leaves the stored data alone.
    bool KeepStoredPass = false;
    // What the equaliser controls act on; the playback engine sets it. Without
    // one they change only the controls.
    EqualizerTarget* Equalizer = nullptr;
    // The network buffer chosen with bufbar, read at each opening.
    int BufferSeconds = 5;
    // The language entry chosen last.
    int LanguageIndex = 0;

    // Scheduler state; AlarmChannelId is the alarm station's row in the
    // catalogue, kept by its name and medium address across rebuilds.
    Scheduler Planner;
    int AlarmChannelId = 0;
    QString AlarmStationName;
    QByteArray AlarmStationMed;
    bool AlarmStationChosen = false;

    void FormCreate();
    void addequal();
    void addLang();
    void addtimeAction();

    // Pages.
    void setOsnov();
    void setPlaner();
    void setAboutus();

    // Save and close.
    void bApplyClick();
    void bCloseClick();

    // General page handlers.
    void DoClickLang();
    void cbLanguageClosePopup();
    void bufbarChange();
    void chProxyChange();
    // Recording (FConfigRecording.cpp).
    void SliceTChange();
    void bselectdirClick();

    // Equaliser.
    void DoClickEqual();
    void cbSettinggsequalClosePopup();
    void Loadequal(const QString& filename);
    void eq1Change(int band);
    void cbEqualChange();
    // The slider gains, and the equaliser put on a new stream when it is on.
    EqualizerGains SliderGains() const;
    void ApplyEqualizer();

    // About page.
    void OpenLink(QAbstractButton* button);

    // Scheduler.
    void bbupHClick(QAbstractButton* sender);
    void bbupMClick(QAbstractButton* sender);
    void tbupHClick(QAbstractButton* sender);
    void tbupMClick(QAbstractButton* sender);
    void TimeEditKeyUp(QLineEdit* edit);
    void bbstartClick();
    void tbStartClick();
    void chBudChange();
    void chTimChange();
    void Timer1Timer();
    void Timer2Timer();
    void DoClickTimerAction();
    void cbtactionClosePopup();
    void cbbchannelClick();
    // The catalogue row the alarm plays: the chosen station by its name and
    // medium address, else the first row; -1 when the catalogue is empty.
    int AlarmStationRow() const;

signals:
    // A key released while this window has the keyboard, for the main
    // window's hot keys. Releases in a text box leave out the plain space and
    // "v", which are typed text there.
    void KeyUp(QKeyEvent* event);
    // A key pressed while this window has the keyboard and no control took
    // it, for the main window's volume keys.
    void KeyDown(QKeyEvent* event);
    // The alarm fired: play this catalogue row at the current quality.
    void PlayAlarmStation(int row);
    // The countdown ended with "stop playback": the main window's stop button.
    void StopPlayback();
    // The proxy box changed: the stream option follows it.
    void ProxyChange(bool on);

public:
    // The first showing places the window in the middle of the screen
    // before the window manager maps it.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildGeneralPage();
    void BuildSchedulerPage();
    void BuildAboutPage();
    void ConnectControls();
    void ConnectScheduler();
    void ConnectRecording();
    void WatchKeys(QWidget* widget);
    void ShowPage(QRadioButton* tab, QWidget* page);
    void ReflectScheduler();
    void RunTimerAction(TimerAction action);

    bool shownBefore_ = false;
};

// Puts the interface texts on the settings window: one call per step of
// ApplyLanguage that concerns it (7, 8, 9, 10, 12 and 15).
void ApplyConfigTexts(TConfig& config, int step);

} // namespace wavelux
