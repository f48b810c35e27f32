// Where the keyboard goes, driven through the X server as a person does
// (xdotool: real pointer, real keys, openbox deciding which window has them),
// over a main window with a catalogue whose stations play from the ICY test
// server. One table: what the person does first, the hot key pressed after it,
// and what must follow. Then the equaliser's wheel and stay-on-top.
#include "AudioTestConfig.h"
#include "DemoPlayer.h"
#include "IcyServer.h"
#include "TrayHost.h"
#include "WaitBounds.h"
#include "XInput.h"
#include "audio/AudioLibrary.h"
#include "logic/SettingsValues.h"
#include "logic/engine/multimedia.h"
#include "logic/equalizer/EqualizerBands.h"
#include "windows/main/TitleStrip.h"
#include "windows/popups/Ftraymenu.h"
#include "windows/settings/FConfig.h"
#include "windows/settings/TrackBar.h"
#include "windows/small/FAddEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <csignal>
#include <functional>
#include <unistd.h>

using namespace wavelux;
using namespace wavelux::test;
using Kind = StationListModel::Kind;

namespace {

// One row of the hotKeysAfter table. Its name is both the data-row tag and the switch for Outcome,
// which picks what to report from words in the name ("popup", "proxy", "alarm", "add dialog", a
// closing ": v"), so renaming a row changes what it checks.
struct KeyRow {
    const char* name;
    // Runs inside the test slot; a failing QVERIFY in it returns only from the lambda, which is
    // why hotKeysAfter checks currentTestFailed afterwards.
    std::function<void()> before; // what the person does first
    // Handed whole to a single XKey call; several key names are separated by spaces, as in "space
    // v".
    const char* keys;             // then presses these
    // The exact string Outcome must come to return within bound::kWindowMs.
    const char* expected;
};

} // namespace

// Drives the one player started in initTestCase through real X input; each slot first calls Reset
// so that rows do not depend on one another, and the raw window pointers are re-read from the
// player after every Start.
class RealKeyboardTest : public QObject {
    Q_OBJECT

public:
    // The player is held by reference and must outlive the test; main() keeps both on its stack.
    explicit RealKeyboardTest(DemoPlayer& player)
        : player(player) {}

private:
    DemoPlayer& player;
    // Null until initTestCase; every helper dereferences it, so none may run before that slot.
    TMain* main = nullptr;
    TConfig* config = nullptr;
    // The tray host process: started only by StartTray, reused while running, ended in
    // cleanupTestCase.
    QProcess trayer;

    // The audio library's state for the engine's current stream handle; the QTRY waits poll it
    // until a stream is Playing or Paused.
    ActiveState Stream() const {
        return main->Engine().Audio().ChannelIsActive(main->Engine().StreamHandle());
    }
    // Worded to match the table's expected strings; it reports the button's checked state, not the
    // stream.
    QString PlayPause() const {
        return main->obPlayPause->isChecked() ? QStringLiteral("play/pause pressed")
                                              : QStringLiteral("play/pause released");
    }
    // Reset treats obvol visible as muted and obvoloff visible as sound on, so this reads the mute
    // state from which of the two shows.
    QString Mute() const {
        return main->obvol->isVisible() ? QStringLiteral("muted") : QStringLiteral("sounding");
    }
    // With the three catalogue stations all ending in "FM", a search for "FM" keeps all of them:
    // search "FM", 3 rows.
    QString Search() const {
        return QStringLiteral("search \"%1\", %2 rows")
            .arg(main->Edit1->text())
            .arg(main->lChannel->Rows()->rowCount());
    }

    // The point of the index-th row of that kind in the list, used with list->viewport() as the
    // click target.
    QPoint RowPoint(StationListBox* list, Kind kind, int index) const {
        return ListRowPoint(list, ListRowOf(list, kind, index));
    }
    // A place on `page` where no control lies.
    static QPoint EmptyPlace(QWidget* page) {
        // Scans from 8 px above the bottom upwards, left to right in 7 px steps, and returns the
        // first spot with no child control, so a click there lands on the page itself.
        for (int y = page->height() - 8; y > 0; y -= 7)
            for (int x = 8; x < page->width(); x += 7)
                if (!page->childAt(x, y))
                    return {x, y};
        // If every probe hits a control, this is the null point (0, 0).
        return {};
    }

    void ShowMainInFront() {
        // Raising and activating alone may not move the keyboard; the real click on the top strip
        // lets the window manager hand focus to the main window.
        main->raise();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main, bound::kWindowMs));
        QVERIFY(XClick(main->bgTop, QPoint(120, 10)));
    }
    void SearchFor(const QString& text) {
        QVERIFY(XClick(main->obSerch));
        QTRY_VERIFY_WITH_TIMEOUT(main->Edit1->isVisible(), bound::kWindowMs);
        QVERIFY(XClick(main->Edit1));
        QVERIFY(XType(text));
        // Waits until the whole text has arrived so that the hot keys pressed afterwards cannot
        // land in the middle of the typing.
        QTRY_COMPARE_WITH_TIMEOUT(main->Edit1->text(), text, bound::kWindowMs);
    }
    // A station of the catalogue, or the user station, playing from the server.
    void PlayFromRowPopup(bool userStation) {
        StationListBox* list = userStation ? main->lIzbChannel : main->lChannel;
        // The user station sits in the favourites panel, so the view is switched only when the
        // wanted list is hidden.
        if (!list->isVisible())
            main->obFavoritesClick();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), bound::kWindowMs);
        const QPoint row = RowPoint(list, userStation ? Kind::MyChannel : Kind::Channel, 0);
        // Pointer move and double click go in one xdotool call, so both clicks land on the same
        // spot and count as one double click that starts the station.
        QVERIFY(
            XDo({XMoveTo(XPoint(list->viewport(), row)), QStringLiteral("click --repeat 2 1")}));
        QTRY_COMPARE_WITH_TIMEOUT(Stream(), ActiveState::Playing, bound::kOpeningMs);
        PopupWindow* popup = userStation ? static_cast<PopupWindow*>(Forms::Menumy)
                                         : static_cast<PopupWindow*>(Forms::menuchan);
        QPushButton* stop = userStation ? Forms::Menumy->Stop : Forms::menuchan->Stop;
        // Button 3 is the right button, which opens the row's popup.
        QVERIFY(XClick(list->viewport(), row, 3));
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), bound::kWindowMs);
        QVERIFY(XClick(stop));
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), bound::kWindowMs);
        // After the popup's Stop, the play/pause button starts the stream again, so the row's
        // space key then has to pause it.
        QVERIFY(XClick(main->obPlayPause));
        QTRY_COMPARE_WITH_TIMEOUT(Stream(), ActiveState::Playing, bound::kOpeningMs);
    }
    void OpenSettings() {
        QVERIFY(XKey(QStringLiteral("ctrl+p")));
        QTRY_VERIFY_WITH_TIMEOUT(config->isVisible(), bound::kWindowMs);
        QVERIFY(QTest::qWaitForWindowActive(config, bound::kWindowMs));
    }

    // The screen shows `window` in its middle: a patch of the X server's
    // picture there is what the window paints.
    static bool ShowsItsMiddle(QWidget* window) {
        // A 60 by 16 patch centred in the window.
        const QRect patch(window->rect().center() - QPoint(30, 8), QSize(60, 16));
        const QPoint onScreen = XPlace(window) + patch.topLeft();
        const QImage screen = XShownAt(QRect(onScreen, patch.size()));
        const QImage own = window->grab(patch).toImage().convertToFormat(QImage::Format_RGB32);
        // A null screen image means nothing was read from the X server; otherwise the pixels must
        // match exactly, so any window covering the middle makes this false.
        return !screen.isNull() && screen == own;
    }

    bool StartTray() {
        // False when there is no tray host program or it fails to start; then the Qt tray must
        // appear within the window bound.
        if (!HaveTrayHost())
            return false;
        if (trayer.state() != QProcess::Running && !StartTrayHost(trayer))
            return false;
        return QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); },
                               bound::kWindowMs);
    }

    // Ends the player by `ending`, as its user or the session would.
    void End(const QString& ending) {
        // "close button", anything starting with "tray", or a signal name; any other string ends
        // in SIGINT.
        if (ending == QLatin1String("close button")) {
            QVERIFY(XClick(main->obClose));
        } else if (ending.startsWith(QLatin1String("tray"))) {
            QVERIFY(XClick(main->obMin));
            QTRY_VERIFY_WITH_TIMEOUT(main->isHidden(), bound::kWindowMs);
            QTRY_VERIFY_WITH_TIMEOUT(TrayIconInPanel(), bound::kWindowMs);
            // Right click on the tray icon opens the tray popup, whose second button ends the
            // player.
            QVERIFY(XDo({XMoveTo(TrayPanelCentre()), QStringLiteral("click 3")}));
            QTRY_VERIFY_WITH_TIMEOUT(Forms::Traymenu->isVisible(), bound::kWindowMs);
            QVERIFY(XClick(Forms::Traymenu->Button2));
        } else {
            const int number = ending == QLatin1String("SIGTERM")  ? SIGTERM
                               : ending == QLatin1String("SIGHUP") ? SIGHUP
                                                                   : SIGINT;
            // The signal goes to this test process, which also hosts the player; the slot then
            // expects the main window to go rather than the process to end.
            QCOMPARE(::kill(::getpid(), number), 0);
        }
    }

    // Built anew on each call because the lambdas capture this; the data slot uses only names and
    // count and the test slot takes a row by index, so the order must be the same in both calls.
    std::vector<KeyRow> Rows() {
        return {
            {"search box hidden by its button: space",
             [this] {
                 SearchFor(QStringLiteral("FM"));
                 QVERIFY(XClick(main->obSerch));
             },
             "space", "play/pause pressed, search \"FM\", 3 rows"},
            {"search box hidden by its button: v",
             [this] {
                 SearchFor(QStringLiteral("FM"));
                 QVERIFY(XClick(main->obSerch));
             },
             "v", "muted, search \"FM\", 3 rows"},
            {"search box hidden by the favourites button: space",
             [this] {
                 SearchFor(QStringLiteral("FM"));
                 QVERIFY(XClick(main->obFavorites));
             },
             "space", "play/pause pressed, search \"FM\", 3 rows"},
            {"search box hidden by Ctrl+F: space",
             [this] {
                 SearchFor(QStringLiteral("FM"));
                 QVERIFY(XKey(QStringLiteral("ctrl+f")));
                 QTRY_VERIFY_WITH_TIMEOUT(main->panIzb->isVisible(), bound::kWindowMs);
             },
             "space", "play/pause pressed, search \"FM\", 3 rows"},
            {"search box hidden by compact mode: space",
             [this] {
                 SearchFor(QStringLiteral("FM"));
                 QVERIFY(XClick(main->obMinimiz));
                 QTRY_VERIFY_WITH_TIMEOUT(main->CompactMode, bound::kWindowMs);
             },
             "space", "play/pause pressed, search \"FM\", 3 rows"},
            {"search button, then typing",
             [this] {
                 QVERIFY(XClick(main->obSerch));
                 QTRY_VERIFY_WITH_TIMEOUT(main->Edit1->isVisible(), bound::kWindowMs);
             },
             "B e t a", "play/pause released, search \"Beta\", 1 rows"},
            {"search typed, then a click on a row: space",
             [this] {
                 SearchFor(QStringLiteral("FM"));
                 QVERIFY(XClick(main->lChannel->viewport(),
                                RowPoint(main->lChannel, Kind::Channel, 1)));
             },
             "space", "play/pause pressed, search \"FM\", 3 rows"},
            {"station popup's stop, then play: space", [this] { PlayFromRowPopup(false); }, "space",
             "paused"},
            {"user station popup's stop, then play: space", [this] { PlayFromRowPopup(true); },
             "space", "paused"},
            {"settings reopened after typing the proxy password: space and v",
             [this] {
                 OpenSettings();
                 QVERIFY(XClick(config->bOsnovCfg));
                 // Set directly rather than clicked, so only the password box receives real input.
                 config->chProxy->setChecked(true);
                 QVERIFY(XClick(config->ePass));
                 QVERIFY(XType(QStringLiteral("secret7")));
                 QTRY_COMPARE_WITH_TIMEOUT(config->ePass->text().size(), 7, bound::kWindowMs);
                 QVERIFY(XClick(config->bApply));
                 QTRY_VERIFY_WITH_TIMEOUT(!config->isVisible(), bound::kWindowMs);
                 OpenSettings();
                 QVERIFY(XClick(config->panOsnovnoe, EmptyPlace(config->panOsnovnoe)));
             },
             "space v", "play/pause pressed, muted, password of 7"},
            {"settings reopened after typing an alarm minute: space",
             [this] {
                 OpenSettings();
                 QVERIFY(XClick(config->bPalnerCfg));
                 QVERIFY(XClick(config->lbMinutes));
                 // Ctrl+A selects the minute and 5 replaces it; settings are closed without Apply
                 // and reopened, and the row expects the 5 to still be there.
                 QVERIFY(XKey(QStringLiteral("ctrl+a 5")));
                 QVERIFY(XClick(config->bClose));
                 QTRY_VERIFY_WITH_TIMEOUT(!config->isVisible(), bound::kWindowMs);
                 OpenSettings();
             },
             "space", "play/pause pressed, minute \"5\""},
            {"add dialog reopened after the address box: typing",
             [this] {
                 if (!main->lIzbChannel->isVisible())
                     main->obFavoritesClick();
                 // The address box takes focus before Cancel; after reopening, typing must go to
                 // the name box and leave the address empty.
                 QVERIFY(XClick(main->addmychannel));
                 QTRY_VERIFY_WITH_TIMEOUT(Forms::AddEdit->isVisible(), bound::kWindowMs);
                 QVERIFY(XClick(Forms::AddEdit->eUrl));
                 QVERIFY(XClick(Forms::AddEdit->bCancel));
                 QTRY_VERIFY_WITH_TIMEOUT(!Forms::AddEdit->isVisible(), bound::kWindowMs);
                 QVERIFY(XClick(main->addmychannel));
                 QTRY_VERIFY_WITH_TIMEOUT(Forms::AddEdit->isVisible(), bound::kWindowMs);
                 QVERIFY(QTest::qWaitForWindowActive(Forms::AddEdit, bound::kWindowMs));
             },
             "J a z z", "name \"Jazz\", address \"\""},
        };
    }

    // The "popup" test comes first and also catches the user station row; the proxy row is caught
    // by "proxy" although its name ends in "space and v"; search rows fall to the last line.
    QString Outcome(const KeyRow& row) const {
        const QByteArray name(row.name);
        // Any state other than Paused or Playing is reported as "stopped and freed".
        if (name.contains("popup"))
            return Stream() == ActiveState::Paused    ? QStringLiteral("paused")
                   : Stream() == ActiveState::Playing ? QStringLiteral("still playing")
                                                      : QStringLiteral("stopped and freed");
        if (name.contains("proxy"))
            return PlayPause() + ", " + Mute() +
                   QStringLiteral(", password of %1").arg(config->ePass->text().size());
        if (name.contains("alarm"))
            return PlayPause() + QStringLiteral(", minute \"%1\"").arg(config->lbMinutes->text());
        if (name.contains("add dialog"))
            return QStringLiteral("name \"%1\", address \"%2\"")
                .arg(Forms::AddEdit->eName->text(), Forms::AddEdit->eUrl->text());
        // Only a name ending in ": v" reports the mute state; all other search rows report
        // play/pause.
        return (name.endsWith(": v") ? Mute() : PlayPause()) + ", " + Search();
    }

    // Each row starts from the catalogue view, nothing playing, sound on,
    // no search, no other window.
    void Reset() {
        // A row that failed may have left the player in the tray.
        if (main->isHidden())
            main->RestoreFromTray();
        // Every other player window that a row can leave open is hidden first.
        for (QWidget* window :
             {static_cast<QWidget*>(config), static_cast<QWidget*>(Forms::AddEdit),
              static_cast<QWidget*>(Forms::menuchan), static_cast<QWidget*>(Forms::Menumy)})
            window->hide();
        main->obCfg->setChecked(false);
        main->obTimer->setChecked(false);
        // Compact mode, favourites and search are switched through their click handlers, and only
        // when on, because those handlers toggle.
        if (main->CompactMode)
            main->obMinimizClick();
        if (main->panIzb->isVisible())
            main->obFavoritesClick();
        if (main->panSerch->isVisible())
            main->obSerchClick();
        main->Edit1->clear();
        main->FilterChannels(QString());
        // Stops playback, releases play/pause and brings the volume back to 60 with the unmuted
        // indicator showing.
        main->obStopClick();
        main->obPlayPause->setChecked(false);
        main->volbar->setValue(60);
        main->obvol->hide();
        main->obvoloff->show();
        // Settings fields go back to their defaults so that the proxy and alarm rows start from an
        // empty password and minute "00".
        config->chProxy->setChecked(false);
        config->ePass->clear();
        config->lbMinutes->setText(QStringLiteral("00"));
    }

private slots:
    void initTestCase() {
        // Without the X server and its window manager, every slot of this test is skipped.
        if (!OnXServer())
            QSKIP("needs the X server and its window manager");
        player.Start();
        main = &player.Main();
        config = Forms::Config;
    }

    void hotKeysAfter_data() {
        QTest::addColumn<int>("index");
        const std::vector<KeyRow> rows = Rows();
        // One data row per table entry, keyed by its index so the test slot can rebuild the
        // lambda.
        for (size_t index = 0; index < rows.size(); ++index)
            QTest::newRow(rows[index].name) << int(index);
    }
    void hotKeysAfter() {
        QFETCH(int, index);
        const KeyRow row = Rows()[size_t(index)];
        Reset();
        ShowMainInFront();
        row.before();
        // A failure inside `before` has already been recorded; pressing the keys on top of it
        // would only add noise.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(XKey(QString::fromLatin1(row.keys)));
        // The outcome is polled, since the keys reach the player through the X server some time
        // after XKey returns.
        QTRY_COMPARE_WITH_TIMEOUT(Outcome(row), QString::fromUtf8(row.expected), bound::kWindowMs);
    }

    // The wheel moves an equaliser band's knob the way it turns: up raises it.
    void equaliserWheel_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("expected");
        // X buttons 4 and 5 are the wheel's up and down.
        QTest::newRow("wheel up") << 4 << "raised";
        QTest::newRow("wheel down") << 5 << "lowered";
    }
    void equaliserWheel() {
        QFETCH(int, button);
        QFETCH(QString, expected);
        Reset();
        OpenSettings();
        QVERIFY(XClick(config->bOsnovCfg));
        TrackBar* band = config->eq[4];
        // Starting from flat, any movement shows up as a value above or below EqualizerSliderFlat.
        band->SetValue(EqualizerSliderFlat);
        QVERIFY(XClick(band, std::nullopt, button));
        // The top of the slider is the loudest setting: its value falls as it rises.
        const double value = band->Value();
        // For example, wheel up must leave the value below EqualizerSliderFlat, which reads as
        // "raised".
        QCOMPARE(value < EqualizerSliderFlat   ? QStringLiteral("raised")
                 : value > EqualizerSliderFlat ? QStringLiteral("lowered")
                                               : QStringLiteral("unchanged"),
                 expected);
    }

    // With stay-on-top on, the player's own windows open over it: the settings
    // window by its hot key, the title popup by a right click on the title.
    // What the screen shows in the window's middle is the window itself.
    void windowsOverAPlayerOnTop_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("settings window") << "settings window";
        QTest::newRow("title popup") << "title popup";
    }
    void windowsOverAPlayerOnTop() {
        QFETCH(QString, window);
        Reset();
        ShowMainInFront();
        // obZakr toggles stay-on-top; both Qt's flag and the window manager's _NET_WM_STATE_ABOVE
        // are awaited before any window is opened over the player.
        QVERIFY(XClick(main->obZakr));
        QTRY_VERIFY_WITH_TIMEOUT(main->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                                 bound::kWindowMs);
        QTRY_VERIFY_WITH_TIMEOUT(XWmState(main).contains("_NET_WM_STATE_ABOVE"), bound::kWindowMs);
        QWidget* over = config;
        if (window == QLatin1String("settings window")) {
            // Placed so that the settings window overlaps the player; if it opened beneath, its
            // middle would show the player instead.
            config->move(main->pos() + QPoint(40, 120));
            OpenSettings();
        } else {
            over = Forms::Menutitle;
            // Right click at (100, 9) on the title strip opens the title popup.
            QVERIFY(XClick(main->Titles, QPoint(100, 9), 3));
            QTRY_VERIFY_WITH_TIMEOUT(over->isVisible(), bound::kWindowMs);
        }
        // The result is kept and checked only after stay-on-top is switched off again, so a
        // failure cannot leave the player on top for the slots that follow.
        const bool above =
            QTest::qWaitFor([over] { return ShowsItsMiddle(over); }, bound::kWindowMs);
        DemoPlayer::ClosePopups();
        QVERIFY(XClick(main->obZakr)); // off again for the rows after
        QTRY_VERIFY_WITH_TIMEOUT(!main->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                                 bound::kWindowMs);
        QVERIFY2(above, qPrintable(window + QStringLiteral(" opened beneath the player")));
    }

    // Every way the player ends on purpose keeps what its close button keeps:
    // the station played last plays again at the next start.
    void endingKeepsTheLastStation_data() {
        QTest::addColumn<QString>("ending");
        for (const char* ending :
             {"close button", "tray popup's Close", "SIGTERM", "SIGHUP", "SIGINT"})
            QTest::newRow(ending) << QString::fromLatin1(ending);
    }
    void endingKeepsTheLastStation() {
        QFETCH(QString, ending);
        // Tray rows need a running tray host and are skipped without one.
        if (ending.startsWith(QLatin1String("tray")) && !StartTray())
            QSKIP("no tray host");
        Reset();
        ShowMainInFront();
        // Set-up: the last station stored is the first one, and kept.
        const int first = player.Id(QStringLiteral("Alpha FM"));
        const int last = player.Id(QStringLiteral("Beta FM"));
        config->chRememberchannel->setChecked(true);
        // The stored last station is set to the first one so that a kept value can only come from
        // the station played now.
        RegWriteBool(QStringLiteral("onrememberchan"), true);
        RegWriteInteger(QStringLiteral("acch"), first);
        RegWriteString(QStringLiteral("wxcha"), QStringLiteral("FChannels"));
        const QPoint row = RowPoint(main->lChannel, Kind::Channel, last);
        QVERIFY(XDo({XMoveTo(XPoint(main->lChannel->viewport(), row)),
                     QStringLiteral("click --repeat 2 1")}));
        QTRY_COMPARE_WITH_TIMEOUT(Stream(), ActiveState::Playing, bound::kOpeningMs);
        // Beta FM must be the active station before the player ends.
        QCOMPARE(main->ActiveChannel.id, last);

        End(ending);
        // If End failed, the player may still be running, so the rest is skipped.
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), bound::kWindowMs);
        // Ending must have written Beta FM's id as the last station.
        QCOMPARE(RegReadInteger(QStringLiteral("acch"), -1), last);

        // A fresh start replaces the windows, so the main and settings pointers are read again
        // before use.
        player.Stop();
        player.Start();
        main = &player.Main();
        config = Forms::Config;
        // With remember-station on, the new start must begin playing Beta FM by itself.
        QTRY_COMPARE_WITH_TIMEOUT(Stream(), ActiveState::Playing, bound::kOpeningMs);
        QCOMPARE(main->ActiveChannel.id, last);
        // Switched off again so later starts do not begin playing on their own.
        config->chRememberchannel->setChecked(false);
        RegWriteBool(QStringLiteral("onrememberchan"), false);
    }

    void cleanupTestCase() {
        player.Stop();
        // Called even when no tray host was ever started.
        StopTrayHost(trayer);
    }
};

// Every station, the user's own one too, plays from the ICY test server.
int main(int argc, char** argv) {
    // The private home holds settings and data for this run only and is removed when main returns.
    QTemporaryDir home;
    UsePrivateUser(home.path());
    QApplication app(argc, argv);
    // Keeps the application running while its windows are hidden, as in the tray and ending rows.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallStyleBook(app);
    const QJsonObject sounds{{"tone", Sound("mp3", 440, 8)}};
    const QJsonObject routes{{"/live", Stream("tone", "audio/mpeg", {{"icy_br", 128}})}};
    IcyServer streams(Config(sounds, routes), IcyServerScript());
    // A failed test server or file setup makes main return 1 before any slot runs.
    if (!streams.ok())
        return 1;
    CatalogueFixture catalogue;
    for (const char* name : {"Alpha FM", "Beta FM", "Gamma FM"}) {
        StationFixture station;
        station.title = QString::fromLatin1(name);
        station.img.clear();
        // All three catalogue stations, at every quality, play the same /live stream of the ICY
        // test server.
        station.url_hi = station.url_med = station.url_low = streams.url("/live");
        catalogue.channels << station;
    }
    // The user's own station also points at /live, so the user station popup row plays from the
    // same server.
    if (!WriteTestFile(PrivateDataFolder(home.path()) + QStringLiteral("mychanel.txt"),
                       "Mine|" + streams.url("/live").toUtf8() + "~def.jpg\r\n"))
        return 1;
    LoopbackHttpServer catalogueHost;
    if (!UseSettings(home.path(), CatalogueSettings(catalogueHost.baseUrl())))
        return 1;
    DemoPlayer player(catalogueHost, catalogue);
    RealKeyboardTest test(player);
    return QTest::qExec(&test, argc, argv);
}

#include "test_real_keyboard.moc"
