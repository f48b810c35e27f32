// The player bar of the main window beyond play, pause and stop: mute, the
// quality list, the video search, the spectrum, the title marquee and the hot
// keys.
#include "audio/AudioLibrary.h"
#include "logic/LogError.h"
#include "logic/links/SearchAddress.h"
#include "logic/playerbar/LatinLetterKey.h"
#include "logic/playerbar/TitleMarquee.h"
#include "platform/Configuration.h"
#include "platform/UrlOpener.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/main/SpectrumBars.h"
#include "windows/main/StationListBox.h"
#include "windows/main/TitleStrip.h"
#include "windows/small/FHotKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace wavelux {

namespace {

constexpr int kVolumeStep = 5;

// The text box being typed in: one that has the keyboard and can be seen.
bool Typing() {
    const auto* box = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
    return box && box->isVisible();
}

bool CtrlLetter(const QKeyEvent& event, int letter) {
    return (event.modifiers() & Qt::ControlModifier) &&
           LatinLetterKey(event.key(), event.nativeScanCode()) == letter;
}

// A row of the key-release table: when `test` holds, `effect` runs. `typing`
// says that a text box has the keyboard, where blank and "v" are text.
struct HotKey {
    bool (*test)(const QKeyEvent& event, bool typing);
    void (*effect)(TMain& main);
};

const HotKey kHotKeys[] = {
    {[](const QKeyEvent& event, bool) { return event.key() == Qt::Key_F1; },
     [](TMain&) {
         if (QWidget* list = Forms::HotKeys) {
             list->show();
             list->raise();
         }
     }},
    {[](const QKeyEvent& event, bool typing) {
         return !typing && event.text() == QLatin1String(" ");
     },
     [](TMain& main) {
         main.obPlayPause->click();
     }},
    {[](const QKeyEvent& event, bool typing) {
         return !typing && event.text() == QLatin1String("v");
     },
     [](TMain& main) {
         main.obvolClick(main.obvoloff->isHidden() ? main.obvol : main.obvoloff);
     }},
    {[](const QKeyEvent& event, bool) { return CtrlLetter(event, Qt::Key_P); },
     [](TMain& main) {
         main.obCfg->click();
     }},
    {[](const QKeyEvent& event, bool) { return CtrlLetter(event, Qt::Key_R); },
     [](TMain& main) {
         (main.obRec->isHidden() ? main.obRecon : main.obRec)->click();
     }},
    {[](const QKeyEvent& event, bool) { return CtrlLetter(event, Qt::Key_F); },
     [](TMain& main) {
         main.obFavoritesClick();
     }},
};

// A text box keeps its key releases from the window, so they are taken here.
class TextBoxKeys : public QObject {
public:
    explicit TextBoxKeys(TMain& main)
        : QObject(&main)
        , main_(main) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease)
            main_.FormKeyUp(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    TMain& main_;
};

} // namespace

void TMain::ConnectPlayerBar() {
    // Any change of the slider, the mute's own included, means sound on.
    for (QPushButton* button : {obvol, obvoloff})
        connect(button, &QPushButton::clicked, this, [this, button] { obvolClick(button); });
    connect(cbQuality, &QComboBox::activated, this, &TMain::DoQualityClick);
    connect(cbQuality, &FilterCombo::ClosePopup, this, &TMain::cbQualityClosePopup);
    connect(youtube, &QPushButton::clicked, this, &TMain::youtubeClick);
    connect(&Timer1, &QTimer::timeout, this, &TMain::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TMain::Timer2Timer);
    auto* textBoxKeys = new TextBoxKeys(*this);
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->installEventFilter(textBoxKeys);
}

void TMain::SetStreamVolume() {
    engine_->Audio().ChannelSetAttribute(engine_->StreamHandle(), ChannelAttribute::Volume,
                                         Volume());
}

void TMain::obvolClick(QPushButton* sender) {
    if (sender == obvoloff) {
        VolumeBeforeMute = float(volbar->value());
        volbar->setValue(0);
        obvoloff->hide();
        obvol->show();
    } else if (sender == obvol) {
        volbar->setValue(int(VolumeBeforeMute));
        obvol->hide();
        obvoloff->show();
    } else {
        return;
    }
    SetStreamVolume();
}

void TMain::DoQualityClick(int index) {
    Guarded("выбор качества", [this, index] {
        CurrentQuality = ChoiceId(cbQuality, index);
        if (ActiveIsCatalogueRow() && obPlayPause->isChecked())
            playchan(ActiveChannel.id, CurrentQuality);
    });
}

void TMain::cbQualityClosePopup() {
    cbQuality->setCurrentIndex(CurrentQuality);
}

void TMain::youtubeClick() {
    const QString address =
        SearchAddress(Configuration::Current().Text(ConfigKey::LinkVideoSearch), "/results",
                      "search_query", Titles->Text(TitleStrip::First));
    if (!address.isEmpty())
        CurrentUrlOpener().OpenWebAddress(address);
}

void TMain::Timer1Timer() {
    if (engine_->Audio().ChannelIsActive(engine_->StreamHandle()) == ActiveState::Playing)
        DrawSpectrum();
}

void TMain::DrawSpectrum() {
    try {
        AudioLibrary& audio = engine_->Audio();
        const AudioHandle stream = engine_->StreamHandle();
        FftMagnitudes magnitudes{};
        audio.ChannelGetData(stream, magnitudes.data(), kDataFft256);
        SpectrumLevelArray levels = Image1->Levels();
        StepSpectrumLevels(levels, magnitudes, [&audio, stream] {
            return audio.ChannelIsActive(stream) == ActiveState::Playing;
        });
        Image1->SetLevels(levels);
    } catch (...) {
        // A frame that fails is left out; the next tick draws again.
    }
}

void TMain::Timer2Timer() {
    Titles->Step();
    // The playing marker turns at the marquee's pace (500/9 ms a frame): one
    // tick, one repaint of the window for both.
    for (StationListBox* list : {lChannel, lIzbChannel})
        list->AnimationStep();
}

void TMain::FormKeyDown(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Up     ? kVolumeStep
                     : event->key() == Qt::Key_Down ? -kVolumeStep
                                                    : 0;
    if (step == 0)
        return;
    volbar->setValue(volbar->value() + step);
    volslide->setValue(volbar->value());
    SetStreamVolume();
}

void TMain::FormKeyUp(QKeyEvent* event) {
    // A held key acts once, on its real release.
    if (event->isAutoRepeat())
        return;
    const bool typing = Typing();
    for (const HotKey& row : kHotKeys)
        if (row.test(*event, typing))
            row.effect(*this);
}

void TMain::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event);
    BorderlessWindow::keyPressEvent(event);
}

void TMain::keyReleaseEvent(QKeyEvent* event) {
    // Releases that come up from a text box were taken there already.
    if (!Typing())
        FormKeyUp(event);
    BorderlessWindow::keyReleaseEvent(event);
}

} // namespace wavelux
