/*
 * The player's main window: the constructor makes the HTTP client, the playback engine and its
 * equalizer, builds and connects the controls, sets the timers and then runs FormCreate, which may
 * end the start by throwing. Playback reports drive the title strip through OnPlayerStatus, a
 * second start's requests arrive through OnControlMessage, and Timer3 waits for the catalogue and
 * user stations before restoring the last channel. Closing saves the state once and quits; the
 * destructor ends the workers before the engine shuts down.
 */
#include "windows/main/FMain.h"

#include "logic/InterfaceTexts.h"
#include "logic/LogError.h"
#include "logic/SettingsValues.h"
#include "logic/catalogue/DownloadLogos.h"
#include "logic/catalogue/LoadXml.h"
#include "logic/lists/StationList.h"
#include "logic/update/CheckProgramUpdate.h"
#include "net/HttpClient.h"
#include "platform/AppPaths.h"
#include "platform/Configuration.h"
#include "platform/ControlChannel.h"
#include "windows/Forms.h"
#include "windows/main/PaintedShapes.h"
#include "windows/main/ScreenPresence.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"
#include "windows/main/TitleStrip.h"
#include "windows/popups/ApplyHints.h"
#include "windows/settings/FConfig.h"
#include "windows/settings/SettingsBulk.h"
#include "windows/small/FInfomy.h"
#include "windows/small/FSocsety.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace wavelux {

namespace {

using Kind = StationListModel::Kind;

constexpr int kClientWidth = 367;
constexpr int kMinimumHeight = 400;

} // namespace

TMain::TMain(ControlServer* control)
    : BorderlessWindow("Main")
    , control_(control) {
    // Other windows reach the main window through this global; the destructor clears it only while
    // it still points here.
    Forms::Main = this;
    setWindowTitle(QStringLiteral("WAVELUX"));
    setFixedWidth(kClientWidth);
    setMinimumHeight(kMinimumHeight);
    resize(kClientWidth, 577);
    IdH = std::make_unique<HttpClient>();
    // The engine reports back to this window through its EngineHost side, and the equalizer works
    // on that engine, so it is made after it.
    engine_ = std::make_unique<PlaybackEngine>(static_cast<EngineHost&>(*this));
    equalizer_ = std::make_unique<StreamEqualizer>(*engine_);
    BuildControls();
    // The window drags from its own background and its title bar only.
    MakeDragHandle(this);
    MakeDragHandle(bg_);
    ConnectLists();
    ConnectPlayback();
    ConnectPlayerBar();
    ConnectUserStations();
    MakeDragHandle(bgTop);
    // Image2 is the sizing grip; its mouse events are handled in eventFilter.
    Image2->installEventFilter(this);

    // Timer1 and Timer2 are started only by ShowDrawing; Timer3 is started by FormCreate after a
    // successful start and stops itself in Timer3Timer.
    Timer1.setInterval(50);
    Timer2.setInterval(55);
    Timer3.setInterval(500);
    Timer4.setInterval(900000);
    connect(&Timer3, &QTimer::timeout, this, &TMain::Timer3Timer);
    connect(obClose, &QPushButton::clicked, this, &TMain::obCloseClick);
    connect(obZakr, &QPushButton::clicked, this, &TMain::obZakrClick);
    // The drawing timers run only while the window can be seen.
    presence_ = new ScreenPresence(*this, [this](bool onScreen) { ShowDrawing(onScreen); });
    Timer4.start();

    // A FatalStartError thrown here leaves the constructor before ConnectPopups and
    // ConnectWindowModes; main then ends with 1.
    FormCreate();
    ConnectPopups();
    ConnectWindowModes();
}

TMain::~TMain() {
    // The window is hidden after this destructor, when nothing of TMain is left
    // to tell.
    delete presence_;
    presence_ = nullptr;
    // FormDestroy keeps its own destroyed_ flag, so a second call does nothing.
    FormDestroy();
    if (Forms::Main == this)
        Forms::Main = nullptr;
}

void TMain::FormCreate() {
    static const char* const place = "Создание главной формы";
    // A settings store that cannot be used leaves the player on its defaults;
    // the folders, the fixed items and every window are made all the same.
    Guarded(place, [] { CheckSettingsVersion(); });
    // Only when the guarded initmy run reports success are the audio, the update check, the
    // catalogue and Timer3 started.
    const bool prepared = Guarded(place, [this] { initmy(); });
    if (prepared) {
        // Without sound there is no player: the message is shown and the
        // program ends.
        if (const QString failure = engine_->InitAudio(); !failure.isEmpty()) {
            QMessageBox::critical(nullptr, QString(), failure);
            throw FatalStartError(failure.toStdString());
        }
        Guarded(place, [this] {
            if (control_)
                connect(control_, &ControlServer::ControlMessage, this, &TMain::OnControlMessage);
            SetLanguageCode(RegReadString(QStringLiteral("lang"), QStringLiteral("ru")));
            CheckProgramUpdate(*IdH, Configuration::Current().Text(ConfigKey::VersionHost),
                               LanguageCode());
            ApplyHints();
            InitPlayerState();
            LoadNews();
            LoadXml();
            StartCatalogueBuild();
            Timer3.start();
        });
    }
    // The user stations are loaded in every case.
    LoadMyChannelsAsync();
}

void TMain::initmy() {
    const AppPaths paths = AppPaths::ForUser();
    // Failures to seed or clean the data folders are logged and the start goes on.
    for (const QString& failure : SeedDataFolders(paths, InstalledShareDir()))
        LogError(QStringLiteral("папки данных"), failure);
    // A player killed during a catalogue download leaves its staged file.
    for (const QString& failure : RemoveStaleCatalogueDownloads(paths.Pathapp))
        LogError(QStringLiteral("папки данных"), failure);
    Pathapp = paths.Pathapp;
    Pathmusic = paths.Pathmusic;
    PathLogo = paths.PathLogo;
    PathEq = paths.PathEq;
    PathMyLogo = paths.PathMyLogo;

    static const char* const kQualityNames[] = {"Hi", "Med", "Low"};
    static const char* const kQualityIcons[] = {":/look/icons/quality-hi.svg",
                                                ":/look/icons/quality-med.svg",
                                                ":/look/icons/quality-low.svg"};
    Guarded("создание качества", [] {});
    Guarded("добавление качества в список", [this] {
        // The three qualities take ids 0 to 2 in the order of the name and icon tables; index 1,
        // Med, is preselected.
        for (int id = 0; id < 3; ++id)
            AddChoice(cbQuality, id, QString::fromLatin1(kQualityNames[id]),
                      QString::fromLatin1(kQualityIcons[id]));
        cbQuality->setCurrentIndex(1);
    });
    // The "all" choice of the genre, country and type filters carries id -1; the real types take 0
    // to 2.
    Guarded("создание жанра *все жанры* ", [this] { AddChoice(cbZhanr, -1, GetLangLine(3)); });
    Guarded("создание стран *Все страны*", [this] { AddChoice(cbCountry, -1, GetLangLine(4)); });
    Guarded("создание типов *Все типы*", [this] { AddChoice(cbType, -1, GetLangLine(5)); });
    Guarded("создание типов", [this] {
        AddChoice(cbType, 0, GetLangLine(6));
        AddChoice(cbType, 1, QStringLiteral("FM"));
        AddChoice(cbType, 2, QStringLiteral("Wavelux"));
    });
    TypeFilterId = 0;
    Guarded("создание итемов рекомендуем и все станции", [this] {
        RecommendedHeaderText = GetLangLine(7);
        AllStationsHeaderText = GetLangLine(8);
    });
    Guarded("создание формы инфо", [this] { infomy_ = std::make_unique<TInfomy>(); });
    Guarded("создание новостей",
            [this] { NewsItemText = QStringLiteral("Много новых радиостанций!"); });
}

void TMain::Timer3Timer() {
    // Timer3 fires every 500 ms and returns at once until the catalogue thread handle is cleared
    // and the user stations are ready; then this runs once and stops the timer.
    if (CatalogueThreadHandle != 0 || !UserStationsReady)
        return;
    FilterChannels(QString());
    // With remembering on, the last channel plays again and its row is selected, in the catalogue
    // list or the favourites, as the active channel is a catalogue row or a user station.
    if (Forms::Config->chRememberchannel->isChecked()) {
        if (ActiveIsCatalogueRow()) {
            playchan(ActiveChannel.id, CurrentQuality);
            DoClick(channelRows->RowOf(Kind::Channel, ActiveChannel.id));
        } else if (ActiveIsUserStation()) {
            playmychan(ActiveChannel.id);
            DoClickizb(favoriteRows->RowOf(Kind::MyChannel, ActiveChannel.id));
        }
    }
    if (Forms::Config->chRememberchannel->isChecked() &&
        RegReadBool(QStringLiteral("zakr"), false)) {
        // Restoring sets stay-on-top on, whatever the button showed before.
        obZakr->setChecked(true);
        obZakr->setProperty("tag", 0);
        obZakrClick();
    }
    Timer3.stop();
}

void TMain::OnControlMessage(qint64 lParam) {
    Guarded("проблема с обновлением", [this, lParam] {
        // A second start sends 2 through the control channel to bring this player back from the
        // tray; 1 ends the program.
        if (lParam == 1)
            EndProgram();
        else if (lParam == 2)
            RestoreFromTray();
    });
}

void TMain::OnPlayerStatus(PlayerStatus code, qint64 value, const QString& text) {
    // Exchanging the engine's atomic flag clears it and moves the request onto the window's own
    // flag, so one relayout at the end serves both.
    if (engine_->TitleRelayout.exchange(false))
        TitleRelayout = true;
    switch (code) {
    case PlayerStatus::FailedTry:
        Titles->SetText(TitleStrip::First, QStringLiteral("not playing"));
        break;
    case PlayerStatus::Buffering:
        Titles->SetText(TitleStrip::First, QStringLiteral("buffering - %1%").arg(value));
        Titles->SetText(TitleStrip::Second, Titles->Text(TitleStrip::First));
        break;
    case PlayerStatus::NewTitle:
        Titles->SetText(TitleStrip::First, text);
        Titles->SetText(TitleStrip::Second, text);
        TitleRelayout = true;
        break;
    case PlayerStatus::Dropped:
    case PlayerStatus::GivenUp:
        // Neither half of the marquee may go on showing what no longer plays.
        Titles->SetText(TitleStrip::First, QStringLiteral("not playing"));
        Titles->SetText(TitleStrip::Second, Titles->Text(TitleStrip::First));
        TitleRelayout = true;
        if (code == PlayerStatus::GivenUp) {
            StopRecording();
            ShowStopped();
        }
        break;
    }
    if (TitleRelayout)
        LayOutTitles();
}

void TMain::LayOutTitles() {
    Titles->LayOut();
    TitleRelayout = false;
}

void TMain::ShowDrawing(bool onScreen) {
    for (QTimer* timer : {&Timer1, &Timer2})
        onScreen ? timer->start() : timer->stop();
    for (StationListBox* list : {lChannel, lIzbChannel})
        list->SetAnimating(onScreen);
}

void TMain::CentreOnScreen() {
    // An available area centred at (960,540) and a 367 by 577 window give the corner (777,252);
    // with no primary screen the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TMain::obCloseClick() {
    EndProgram();
}

void TMain::EndProgram() {
    close();
}

void TMain::FormDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    // Workers end before what they read goes away; the engine's openings end
    // before the audio library is freed.
    if (logos_)
        logos_->stop();
    buildWorker_.waitForFinished();
    myChannelsWorker_.waitForFinished();
    engine_->Shutdown();
}

void TMain::moveEvent(QMoveEvent* event) {
    BorderlessWindow::moveEvent(event);
    // The share strip follows, shown or hidden, its body standing directly
    // above the main window's body.
    if (QWidget* strip = Forms::Socsety)
        strip->move(x() + 25, y() - strip->height());
}

void TMain::resizeEvent(QResizeEvent* event) {
    BorderlessWindow::resizeEvent(event);
    // The background starts 3 pixels in, spans 360 of the 367 width and leaves the lowest 5 pixels
    // uncovered.
    bg_->setGeometry(3, 0, 360, height() - 5);
}

// A close by the window manager ends the program too, and keeps the state
// as the close button does.
void TMain::closeEvent(QCloseEvent* event) {
    // stateKept_ lets the state be saved once, however many closes arrive.
    if (!stateKept_) {
        stateKept_ = true;
        SaveMainState();
    }
    event->accept();
    // The quit is explicit because the application is set not to quit when its last window closes.
    QApplication::quit();
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    // Each key release in either search box filters its own list again; returning false lets the
    // box still take the key.
    if (event->type() == QEvent::KeyRelease && (watched == Edit1 || watched == Edit2)) {
        if (watched == Edit1)
            FilterChannels(Edit1->text());
        else
            FilterIzb(Edit2->text());
        return false;
    }
    if (watched != Image2)
        return BorderlessWindow::eventFilter(watched, event);
    // Only mouse events are what they are taken for below.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        Image2MouseDown(mouse);
        return true;
    // Moves are consumed only while sizing by hand: started at height 577 with the mouse at y 800,
    // a move to 850 gives 627, and one to 600 gives 400, the minimum height, rather than 377.
    case QEvent::MouseMove:
        // Sizing by hand where no window manager does it.
        if (resizing_)
            resize(width(),
                   std::max(minimumHeight(),
                            resizeStartHeight_ + int(mouse->globalPosition().y()) - resizeStartY_));
        return resizing_;
    case QEvent::MouseButtonRelease:
        resizing_ = false;
        return false;
    default:
        return false;
    }
}

void TMain::Image2MouseDown(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Where the window system can size the window from its bottom edge it does so; the sizing in
    // eventFilter is only the fallback.
    if (QWindow* handle = windowHandle(); handle && handle->startSystemResize(Qt::BottomEdge))
        return;
    resizing_ = true;
    resizeStartY_ = int(event->globalPosition().y());
    resizeStartHeight_ = height();
}

} // namespace wavelux
