// The main window and the playback engine: what the engine asks of the
// windows, the rows' play and pause, the playing marker, and the player bar's
// play/pause, stop and volume.
#include "audio/AudioLibrary.h"
#include "logic/LogError.h"
#include "logic/SettingsValues.h"
#include "logic/engine/NetworkOptions.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/main/PaintedShapes.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"
#include "windows/settings/FConfig.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace wavelux {

using Kind = StationListModel::Kind;

// Returns no value when the proxy box is unticked, or when BuildProxyString returns an empty text.
std::optional<std::string> TMain::ProxyText() {
    const TConfig& config = *Forms::Config;
    if (!config.chProxy->isChecked())
        return std::nullopt;
    const QByteArray text = BuildProxyString(config.eLogin->text(), config.ePass->text(),
                                             config.eIpAddres->text(), config.ePort->text());
    return text.isEmpty() ? std::nullopt : std::optional<std::string>(text.toStdString());
}

int TMain::BufferSeconds() {
    return Forms::Config->BufferSeconds;
}

// Maps the 0 to 100 slider onto 0.0 to 1.0; for example, 75 gives 0.75.
float TMain::Volume() {
    return float(volbar->value()) / 100.0f;
}

// The handle is not used; the settings window applies its own equalizer.
void TMain::ApplyEqualizer(AudioHandle) {
    Forms::Config->ApplyEqualizer();
}

void TMain::InitPlayerState() {
    Guarded("состояние плеера", [this] {
        // The saved id defaults to -1 and the class name to empty, which setact treats as nothing
        // playing. If a read fails, ActiveChannel stays as it was.
        ActiveChannel = {RegReadInteger(QStringLiteral("acch"), -1),
                         RegReadString(QStringLiteral("wxcha"), QString())};
    });
}

void TMain::playchan(qint32 id, int quality) {
    if (id < 0 || size_t(id) >= c_channels.size())
        return;
    const StationRecord& station = c_channels[size_t(id)].data;
    // A quality outside the three plays medium.
    const QByteArray& address = quality == 0   ? station.hi
                                : quality == 2 ? station.low
                                               : station.med;
    engine_->PlayUrl(address);
    // setact clears the old station's marker before it marks this one.
    setact(id, QStringLiteral("FChannels"));
    obPlayPause->setChecked(true);
    Logo->setPixmap(QPixmap::fromImage(c_channels[size_t(id)].picture));
}

// Out-of-range ids are ignored before the engine is touched.
void TMain::playmychan(qint32 id) {
    if (id < 0 || size_t(id) >= c_mychannels.size())
        return;
    // A paused stream resumes, whichever station it belongs to.
    if (engine_->Audio().ChannelIsActive(engine_->StreamHandle()) == ActiveState::Paused)
        engine_->Audio().ChannelPlay(engine_->StreamHandle(), false);
    else
        engine_->PlayUrl(c_mychannels[size_t(id)].data.url);
    setact(id, QStringLiteral("MyChannels"));
    obPlayPause->setChecked(true);
    Logo->setPixmap(QPixmap::fromImage(c_mychannels[size_t(id)].picture));
}

void TMain::pausechan() {
    // Recording stops and reopening ends before the stream pauses. A paused stream is later
    // resumed by obPlayPauseClick or playmychan.
    StopRecording();
    engine_->EndReopening();
    engine_->Audio().ChannelPause(engine_->StreamHandle());
    obPlayPause->setChecked(false);
    unsetactivchannel();
}

// The old marker is cleared only when a station was set, meaning its id is not -1 and its class
// name is not empty. For example, with catalogue row 3 playing, playmychan(1) turns off row 3 and
// then marks user station 1.
void TMain::setact(qint32 id, const QString& classnames) {
    if (ActiveChannel.id != -1 && !ActiveChannel.classnames.isEmpty())
        unsetactivchannel();
    ActiveChannel = {id, classnames};
    setactivchannel();
}

// A catalogue row's favourite copy is marked too, so both lists show the marker. The engine's
// station name changes only when marking on.
void TMain::MarkPlaying(bool active) {
    Guarded("отметка станции", [this, active] {
        const qint32 id = ActiveChannel.id;
        if (ActiveChannel.ischannel() && id >= 0 && size_t(id) < c_channels.size()) {
            if (active)
                engine_->CurrentStationName = c_channels[size_t(id)].data.name;
            c_channels[size_t(id)].active = active;
            channelRows->Refresh(Kind::Channel, id);
            if (const int copy = FavoriteCopyOf(id); copy >= 0) {
                c_channelsizb[size_t(copy)].active = active;
                favoriteRows->Refresh(Kind::Favorite, copy);
            }
        } else if (ActiveChannel.ismychannel() && id >= 0 && size_t(id) < c_mychannels.size()) {
            if (active)
                engine_->CurrentStationName = c_mychannels[size_t(id)].data.name;
            c_mychannels[size_t(id)].active = active;
            favoriteRows->Refresh(Kind::MyChannel, id);
        }
    });
}

void TMain::setactivchannel() {
    MarkPlaying(true);
}
void TMain::unsetactivchannel() {
    MarkPlaying(false);
}

// The range check makes a stale saved id, outside the current catalogue, count as no station.
bool TMain::ActiveIsCatalogueRow() const {
    return ActiveChannel.ischannel() && ActiveChannel.id >= 0 &&
           size_t(ActiveChannel.id) < c_channels.size();
}

bool TMain::ActiveIsUserStation() const {
    return ActiveChannel.ismychannel() && ActiveChannel.id >= 0 &&
           size_t(ActiveChannel.id) < c_mychannels.size();
}

void TMain::obPlayPauseClick() {
    AudioLibrary& audio = engine_->Audio();
    // A paused stream resumes whatever the button says. Otherwise the button's checked state, as
    // the click left it, picks play or pause.
    if (audio.ChannelIsActive(engine_->StreamHandle()) == ActiveState::Paused) {
        audio.ChannelPlay(engine_->StreamHandle(), false);
        return;
    }
    const bool pressed = obPlayPause->isChecked();
    if (ActiveIsCatalogueRow()) {
        if (pressed) {
            playchan(ActiveChannel.id, CurrentQuality);
        } else {
            StopRecording();
            pausechan();
        }
    } else if (ActiveIsUserStation()) {
        if (pressed) {
            playmychan(ActiveChannel.id);
        } else {
            StopRecording();
            pausechan();
        }
    }
}

void TMain::obStopClick() {
    Guarded("stop", [this] {
        StopRecording();
        engine_->StopStream();
        // The active station is kept, so play/pause can start it again.
        ShowStopped();
    });
}

// The station keeps its place for a later play; the bar shows nothing plays.
void TMain::ShowStopped() {
    unsetactivchannel();
    obPlayPause->setChecked(false);
}

// valueChanged fires at once, so when obvolClick mutes by setting 0, this runs first. obvolClick's
// own hide and show then leave the muted buttons in place.
void TMain::volbarClick() {
    volslide->setValue(volbar->value());
    obvol->hide(); // the sound counts as on
    obvoloff->show();
    SetStreamVolume();
}

void TMain::DoDblClick(const StationListBox* list, int row) {
    const int index = FindItemParent(list, row, RowClass::FChannels);
    if (index < 0)
        return;
    // A favourite copy plays its catalogue row.
    playchan(list == lChannel ? qint32(index) : c_channelsizb[size_t(index)].data.id,
             CurrentQuality);
}

void TMain::DoDblClickizb(int row) {
    const int index = FindItemParent(lIzbChannel, row, RowClass::MyChannels);
    if (index >= 0)
        playmychan(qint32(index));
}

void TMain::ConnectPlayback() {
    connect(engine_.get(), &PlaybackEngine::Status, this,
            [this](int code, qint64 value, const QString& text) {
                OnPlayerStatus(PlayerStatus(code), value, text);
            });
    connect(obPlayPause, &QPushButton::clicked, this, &TMain::obPlayPauseClick);
    connect(obStop, &QPushButton::clicked, this, &TMain::obStopClick);
    connect(volbar, &QSlider::valueChanged, this, &TMain::volbarClick);
    connect(lChannel, &StationListBox::BackgroundDoubleClicked, this,
            [this](int row) { DoDblClick(lChannel, row); });
    // The favourites list holds both copies and user stations: a catalogue copy is tried first,
    // and otherwise the row is played as a user station.
    connect(lIzbChannel, &StationListBox::BackgroundDoubleClicked, this, [this](int row) {
        if (FindItemParent(lIzbChannel, row, RowClass::FChannels) >= 0)
            DoDblClick(lIzbChannel, row);
        else
            DoDblClickizb(row);
    });
}

} // namespace wavelux
