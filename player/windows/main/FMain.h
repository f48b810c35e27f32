#pragma once

#include "logic/Activchannel.h"
#include "logic/catalogue/CatalogueRecords.h"
#include "logic/catalogue/XmlDocument.h"
#include "logic/engine/StreamEqualizer.h"
#include "logic/engine/multimedia.h"
#include "logic/playerbar/Spectrum.h"
#include "logic/recording/RecordNames.h"
#include "logic/userstations/UserStationEdits.h"
#include "platform/AppPaths.h"
#include "windows/common/BorderlessWindow.h"
#include "windows/common/FilterCombo.h"
#include "windows/main/StationRows.h"
#include "windows/settings/ChoiceItems.h"

#include <QFuture>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QSlider;

namespace wavelux {

class ControlServer;

class LogoWorker;
class NetworkClient;
class StationList;
class StationListModel;
class GradientRect;
class MainBackground;
class SpectrumBars;
class TitleStrip;
class StationListBox;
class ScreenPresence;
class TInfomy;

// The player cannot run (no sound); its message has been shown.
class FatalStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Codes of the engine's status message.
enum class PlayerStatus {
    FailedTry = 1,
    Buffering = 2,
    NewTitle = 3,
    Dropped = 4, // the stream ended; it is opened again
    GivenUp = 5, // it kept dropping and is stopped
};

// The main window, the spine of the player: its control tree, its start-up
// set-up and what its window procedure receives. Main thread only.
class TMain : public BorderlessWindow, public EngineHost {
    Q_OBJECT
public:
    // `control` carries the control messages of other programs (may be null in
    // tests); it is connected at the set-up step that installs the procedure.
    explicit TMain(ControlServer* control = nullptr);
    ~TMain() override;

    // Title bar.
    QWidget* bgTop = nullptr;
    QPushButton* obClose = nullptr;
    QPushButton* obMin = nullptr;
    QPushButton* obMinimiz = nullptr;
    QPushButton* obZakr = nullptr;
    QPushButton* obSocseti = nullptr;
    QPushButton* obCfg = nullptr;
    QPushButton* obDir = nullptr;
    QPushButton* obTimer = nullptr;
    QPushButton* obSerch = nullptr;
    QPushButton* obUpdate = nullptr;
    // Player bar.
    QWidget* barpanel = nullptr;
    QPushButton* obPlayPause = nullptr;
    QPushButton* obStop = nullptr;
    QPushButton* obRecon = nullptr;
    QWidget* bgtitlebar = nullptr;
    TitleStrip* Titles = nullptr; // the marquee's two texts, "Title" and "Title2"
    GradientRect* Rectangle1 = nullptr;
    GradientRect* Rectangle2 = nullptr;
    QPushButton* youtube = nullptr;
    QLabel* recmig = nullptr;
    QPushButton* obFavorites = nullptr;
    QPushButton* obRec = nullptr;
    QLabel* Logo = nullptr;
    QLabel* bgEqual = nullptr;
    QProgressBar* volslide = nullptr;
    QLabel* tringl = nullptr;
    QPushButton* obvol = nullptr;
    QPushButton* obvoloff = nullptr;
    FilterCombo* cbQuality = nullptr;
    QSlider* volbar = nullptr;
    QWidget* angle = nullptr;
    SpectrumBars* Image1 = nullptr;
    QPushButton* hitqulity = nullptr;
    // Filters, search, lists.
    QWidget* panFilters = nullptr;
    FilterCombo* cbZhanr = nullptr;
    FilterCombo* cbCountry = nullptr;
    FilterCombo* cbType = nullptr;
    QWidget* Image2 = nullptr;
    QWidget* panChannel = nullptr;
    StationListBox* lChannel = nullptr;
    QWidget* panSerch = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QWidget* panIzb = nullptr;
    StationListBox* lIzbChannel = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* addmychannel = nullptr;
    QPushButton* editmychannel = nullptr;
    QPushButton* delchan = nullptr;

    QTimer Timer1; // spectrum
    QTimer Timer2; // title marquee
    QTimer Timer3; // start-up completion
    QTimer Timer4; // news refresh

    // Data folders.
    QString Pathapp, Pathmusic, PathLogo, PathEq, PathMyLogo;

    // Program-wide state of the main window's unit.
    int CatalogueThreadHandle = 0;
    bool TitleRelayout = false;
    int CurrentQuality = 1;
    int TypeFilterId = 0;
    int GenreFilterId = 0;
    int CountryFilterId = 0;
    Activchannel ActiveChannel;
    bool CompactMode = false;
    int FullHeight = 0;
    // Whether the user stations are in place (the start-up completion waits).
    bool UserStationsReady = false;

    // Catalogue rows and items, each array owning its rows.
    std::vector<FChannels> c_channels;
    std::vector<FChannels> c_channelsizb;
    std::vector<MyChannels> c_mychannels;
    std::vector<FilterRecord> c_countrys;
    std::vector<FilterRecord> c_genres;
    XmlDocument XML; // the catalogue document
    std::unique_ptr<NetworkClient> IdH;
    StationListModel* channelRows = nullptr;  // what lChannel shows
    StationListModel* favoriteRows = nullptr; // what lIzbChannel shows
    bool NewsShown = false;

    // Filter state: the indexes chosen last in each filter list.
    int GenreItemIndex = 0;
    int CountryItemIndex = 0;
    int TypeItemIndex = 0;
    // Highlighted rows, as indexes into their arrays; -1 for none.
    int SelectedChannel = -1;
    int SelectedFavChannel = -1;
    int SelectedMyChannel = -1;
    bool FavoriteBoxClicked = false;

    // Texts of the fixed list entries (their shown text equals their name).
    QString RecommendedHeaderText, AllStationsHeaderText, FavoritesHeaderText, NewsItemText;

    void FormCreate();

    // Catalogue: download, build, lists and filters.
    void LoadXml();
    void StartCatalogueBuild();
    // What the build worker hands over: the records, the rows made of them and
    // the station list's composition.
    struct BuiltCatalogue;
    void CompleteCatalogueBuild(quint64 serial, BuiltCatalogue built);
    void FreeMyMemory();
    void obUpdateClick();
    void Createitemchannel();
    void addfilters();
    void FilterChannels(const QString& search);
    void FilterIzb(const QString& search);
    void DoClickfilters(FilterCombo* list, int index);
    void cbZhanrClosePopup(FilterCombo* list);
    void obSerchClick();
    void DoClick(int row);
    void DoClick2(int row);
    void DoClickizb(int row);
    // Playback.
    PlaybackEngine& Engine() const { return *engine_; }
    StreamEqualizer& Equalizer() const { return *equalizer_; }
    void InitPlayerState();
    void playchan(qint32 id, int quality); // FChannels.playchan on catalogue row `id`
    void playmychan(qint32 id);            // MyChannels.playchan on user station `id`
    void pausechan();
    void setact(qint32 id, const QString& classnames);
    void setactivchannel();
    void unsetactivchannel();
    void StopRecording();
    void obPlayPauseClick();
    void obStopClick();
    void ShowStopped();
    void volbarClick();
    void DoDblClick(const StationListBox* list, int row);
    void DoDblClickizb(int row);

    // What the engine asks of the windows.
    std::optional<std::string> ProxyText() override;
    int BufferSeconds() override;
    float Volume() override;
    void StartRecording() override;
    void ApplyEqualizer(AudioHandle stream) override;
    void TrackChanged() override;

    // User stations.
    void LoadMyChannelsAsync();
    void addmychannelClick();
    void editmychannelClick();
    void delchanClick();
    // The add/edit dialog's request; an empty answer when it was carried out.
    QString SubmitMyChannel(const AddEditRequest& request);
    AppPaths Paths() const;

    // Favourites.
    void LoadIzb(const std::vector<StationRecord>& records);
    void AddIzb(qint32 id, bool writefiles);
    void DelIzb(qint32 id, bool writefiles);
    void myMouseDown(Qt::MouseButton button);
    void DoIzbClick(int row);
    void DoIzbClick2(int row);
    void obFavoritesClick();
    // The favourite copy of catalogue row `id`, or -1.
    int FavoriteCopyOf(qint32 id) const;
    // The row of `listRow` in `list` when it is exactly of class `rowClass`
    // (a catalogue row or favourite copy for FChannels), else -1: the index
    // into that row's array.
    int FindItemParent(const StationListBox* list, int listRow, RowClass rowClass) const;
    void initmy();
    void Timer3Timer();
    void obCloseClick();
    // Ends the program as its close button does, the state kept once: every
    // way the player ends on purpose comes here (the tray popup's close, the
    // control channel's quit, the countdown, a signal to end).
    void EndProgram();
    void obZakrClick();
    void FormDestroy();

    // What the window procedure acts on.
    void OnControlMessage(qint64 lParam);
    void OnPlayerStatus(PlayerStatus code, qint64 value, const QString& text);
    void RestoreFromTray();
    void CentreOnScreen();

signals:
    // The texts of the fixed rows (headers, news) changed.
    void FixedTextsChanged();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildTitleBar();
    void BuildPlayerBar();
    void BuildListsArea();
    void LayOutTitles();
    void Image2MouseDown(QMouseEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

    void ConnectLists();
    void UnselectFavoritesPanel();
    void ConnectPlayback();
    void ConnectUserStations();
    void ShowMyChannels();
    void EnableUserStationButtons();
    void DeleteMyChannel(qint32 id);
    void MarkPlaying(bool active);
    bool ActiveIsCatalogueRow() const;
    bool ActiveIsUserStation() const;
    void ToggleFavorite(int id);
    void RemoveFavoriteCopy(qint32 id, quint64 serial);
    void ShowChannelEntries(const std::vector<int>& composition);
    void StartLogos();
    void ApplyLogo(quint64 serial, qint32 id, const QImage& picture);
    void CopyFavoritePictures(quint64 serial);

    std::unique_ptr<PlaybackEngine> engine_;
    std::unique_ptr<StreamEqualizer> equalizer_;
    MainBackground* bg_ = nullptr;
    quint64 catalogueSerial_ = 0;
    bool updatePending_ = false;
    QFuture<void> buildWorker_;
    QFuture<void> myChannelsWorker_;
    std::unique_ptr<StationList> composer_;
    LogoWorker* logos_ = nullptr;
    QImage defaultLogo_;
    std::unique_ptr<TInfomy> infomy_;
    bool resizing_ = false;
    int resizeStartY_ = 0;
    int resizeStartHeight_ = 0;
    ControlServer* control_ = nullptr;
    bool destroyed_ = false;
    bool stateKept_ = false;

    // Player bar.
public:
    float VolumeBeforeMute = 0; // slider value saved by the last mute
    void obvolClick(QPushButton* sender);
    void DoQualityClick(int index);
    void cbQualityClosePopup();
    void youtubeClick();
    void Timer1Timer();
    void DrawSpectrum();
    void Timer2Timer();
    void FormKeyDown(QKeyEvent* event);
    // Also receives the settings window's key releases.
    void FormKeyUp(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void ConnectPlayerBar();
    void SetStreamVolume();
    // Starts or stops the spectrum, the marquee and the playing markers.
    void ShowDrawing(bool onScreen);
    ScreenPresence* presence_ = nullptr;
    // End of the player bar.

    // Popups.
    // ---- Popups and recording (FMainPopups.cpp, FMainRecording.cpp) ----
public:
    // Right-button releases: a catalogue row or favourite copy of `list`, a
    // user-station row, the title area, the logo.
    void chanMouseup(const StationListBox* list, int row, Qt::MouseButton button);
    void myMouseup(int row, Qt::MouseButton button);
    void TitleMouseUp(Qt::MouseButton button);
    void LogoMouseUp(Qt::MouseButton button);

    // "" not recording, "recob" the whole stream, "slice" one file per track.
    QString RecordMode;
    int RecordCounter = 0; // of generated recording names, for both modes
    void obReconClick();
    void obRecClick();
    void obDirClick();
    void StartStreamRecording();
    void StartTrackRecording();

private:
    void ConnectPopups();
    void ConnectRecording();
    void ShowRecording(bool recording);
    void StartEncoder(const QString& name);
    // At each blink: a recording whose encoder ended by itself or whose file
    // is gone ends as if stop-recording were pressed.
    void CheckRecording();
    bool RecordingEncoderEnded();
    void EndFailedRecording(const QString& reason);
    QTimer recBlink_;                 // the recording dot
    AudioHandle recordingStream_ = 0; // the stream and encoder of the file being written
    AudioHandle recordingEncoder_ = 0;
    std::optional<RecordingFile> recordingFile_;
    // ---- end of popups and recording ----

    // Window modes, tray, news.
    // ---- Window modes, tray, small windows, news (FMainWindowModes.cpp, FMainNews.cpp) ----
public:
    void obMinClick();
    void obMinimizClick();
    void obSocsetiClick();
    void obCfgClick();
    void obTimerClick();
    // The info button of a station row or favourite copy of `list`.
    void DoInfoClick(const StationListBox* list, int row);

    // The news entry shown or last read, and what its row shows besides its
    // text (NewsItemText).
    std::shared_ptr<struct NewsItems> NewsItem;
    QString NewsDescText;
    QImage NewsPicture;
    bool NewsLinkVisible = false;
    QString NewsLinkText;
    qint32 CurrentNewsId = -1;
    void LoadNews();
    void Timer4Timer();
    void LinckNews();
    void CloseNews();
    // The link caption and the texts of the current language.
    void ApplyNewsLanguage();

private:
    void ConnectWindowModes();
    void ConnectNews();
    // ---- end of window modes, tray, news ----
};

} // namespace wavelux
