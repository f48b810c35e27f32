// The station rows, the four context popups and the alarm-station chooser
// driven with real mouse input through their windows, over a main window with
// a catalogue from a loopback host and one user station. One table per window:
// the control, the input, and what must follow.
#include "CatalogueFixtures.h"
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "RealInput.h"
#include "WaitBounds.h"
#include "platform/UrlOpener.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/PaintedShapes.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"
#include "windows/main/TitleStrip.h"
#include "windows/popups/FMenuchan.h"
#include "windows/popups/FMenumy.h"
#include "windows/popups/FMenutitle.h"
#include "windows/popups/Fmenuadd.h"
#include "windows/settings/ChooserBox.h"
#include "windows/settings/FBudChan.h"
#include "windows/settings/FConfig.h"
#include "windows/small/FAddEdit.h"
#include "windows/small/FInfomy.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;
using Kind = StationListModel::Kind;
using Element = StationRowDelegate::Element;

namespace {

const char* kRuPath = "/player/listradio_zip/list_russian/list_ru.zip";

// Builds a catalogue entry whose description is the title plus " all day", which the description
// rows later expect to find in the info window's name label; the image is left empty.
StationFixture Station(const char* title) {
    StationFixture station;
    station.title = QString::fromUtf8(title);
    station.desc = station.title + QStringLiteral(" all day");
    station.img.clear();
    // Nothing listens there: a play only opens and fails quietly.
    station.url_med = QStringLiteral("http://127.0.0.1:9/%1").arg(station.title);
    return station;
}

} // namespace

// One main window, its popups and the chooser are shared by every data row. `init` resets the
// selection, playback and open windows before each row. Favourite state is set per row and cleared
// again at its end. The user station is deleted for good by the last popup row.
class RealInputListsTest : public QObject {
    Q_OBJECT

public:
    // The server is owned by `main` and only referenced here, so it must outlive the test object.
    explicit RealInputListsTest(LoopbackHttpServer& server)
        : server(server) {}

private:
    LoopbackHttpServer& server;
    // Holds the zipped catalogue file written in `initTestCase`; the directory is removed with the
    // test object.
    QTemporaryDir work;
    // Owns every window; `main` points into it and stays valid until `cleanupTestCase` resets it.
    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;
    // Collects the URLs that the search buttons hand over; the search rows read `opened` to check
    // what would have been opened.
    RecordingUrlOpener opener;
    // Built over `opener` in `initTestCase` before the windows exist, and released only after they
    // are destroyed.
    std::unique_ptr<ScopedInstance<UrlOpener>> useOpener;

    // Linear search over the catalogue by name; gives -1 for any name not in it, such as "header"
    // or "Mine".
    int Id(const QString& name) const {
        for (size_t id = 0; id < main->c_channels.size(); ++id)
            if (main->c_channels[id].data.name == name)
                return int(id);
        return -1;
    }
    // Any name other than "lIzbChannel" selects the catalogue list, so the table's list column
    // needs no other spelling.
    StationListBox* List(const QString& name) const {
        return name == QLatin1String("lIzbChannel") ? main->lIzbChannel : main->lChannel;
    }
    // The list row of a station by name ("Mine" is the user station, "header"
    // the list's first fixed row).
    int RowOf(StationListBox* list, const QString& station) const {
        // The first matching row wins. "header" matches the first row that is not a station of any
        // kind. "Mine" matches the user station at index 0. Any other name matches a catalogue row
        // by its catalogue index, or a favourites row by the index of its favourite copy.
        const auto& entries = list->Rows()->Entries();
        for (size_t row = 0; row < entries.size(); ++row) {
            const auto& entry = entries[row];
            if (station == QLatin1String("header")
                    ? entry.kind != Kind::Channel && entry.kind != Kind::Favorite &&
                          entry.kind != Kind::MyChannel
                : station == QLatin1String("Mine")
                    ? entry.kind == Kind::MyChannel && entry.index == 0
                : entry.kind == Kind::Channel
                    ? entry.index == Id(station)
                    : entry.kind == Kind::Favorite &&
                          entry.index == main->FavoriteCopyOf(Id(station)))
                return int(row);
        }
        // No match, for example after the user station is deleted, gives -1. The station tests
        // check for that with QVERIFY, and the deletion row expects it.
        return -1;
    }
    // Where an element of a row is, in the list's viewport.
    QPoint ElementPoint(StationListBox* list, int row, const QString& element) const {
        // Scrolls first so that `visualRect` lies inside the viewport and the click lands on the
        // row.
        const QModelIndex index = list->Rows()->index(row);
        list->scrollTo(index);
        const QRect rect = list->visualRect(index);
        if (element == QLatin1String("izb"))
            return StationRowDelegate::IzbRect(rect).center();
        if (element == QLatin1String("info"))
            return StationRowDelegate::InfoRect(rect).center();
        // Any element other than "izb" or "info" is the background: 60 pixels in from the row's
        // left edge, at its vertical middle.
        return {rect.left() + 60, rect.center().y()};
    }
    // Turns the table's input text into a real mouse action on `control` at `at`; a middle click
    // is a plain click with the middle button, and any other text fails the current row.
    void Input(QWidget* control, QPoint at, const QString& input) {
        if (input == QLatin1String("click"))
            Click(control, at);
        else if (input == QLatin1String("double click"))
            DoubleClick(control, at);
        else if (input == QLatin1String("right click"))
            RightClick(control, at);
        else if (input == QLatin1String("middle click"))
            Click(control, at, Qt::MiddleButton);
        else
            QFAIL("unknown input");
    }
    // Does nothing when the catalogue entry already has the wanted favourite flag. Otherwise it
    // adds or removes the favourite, then waits until the presence of a favourite copy agrees with
    // the flag.
    void SetFavourite(int id, bool favourite) {
        if (main->c_channels[size_t(id)].izb == favourite)
            return;
        if (favourite)
            main->AddIzb(id, true);
        else
            main->DelIzb(id, true);
        // A removed copy goes once the event loop has run.
        QTRY_COMPARE_WITH_TIMEOUT(main->FavoriteCopyOf(id) >= 0, favourite, bound::kWindowMs);
    }
    // Toggles the favourites panel only when its visibility differs from the list wanted. For
    // example, with the panel hidden and `lIzbChannel` asked for, one `obFavoritesClick` shows it;
    // asking for it again does nothing.
    void ShowPanelOf(StationListBox* list) {
        if (main->panIzb->isVisible() != (list == main->lIzbChannel))
            main->obFavoritesClick();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), bound::kWindowMs);
    }
    // Nothing selected, playing or open.
    void Reset() {
        for (PopupWindow* popup : std::initializer_list<PopupWindow*>{
                 Forms::menuchan, Forms::Menumy, Forms::Menuadd, Forms::Menutitle}) {
            popup->Timer1.stop();
            popup->PopupActive = false;
            popup->hide();
        }
        Forms::Infomy->hide();
        Forms::AddEdit->hide();
        Forms::Budilnikchan->Close();
        main->obStopClick();
        main->ActiveChannel = {};
        for (FChannels& row : main->c_channels)
            row.styleselected = false;
        for (FChannels& row : main->c_channelsizb)
            row.styleselected = false;
        for (MyChannels& row : main->c_mychannels)
            row.styleselected = false;
        main->SelectedChannel = main->SelectedFavChannel = main->SelectedMyChannel = -1;
        // The rows do not need the main window in front; a popup takes it anyway.
        main->activateWindow();
        (void)QTest::qWaitForWindowActive(main, bound::kWindowMs);
    }
    // Looks only at the row popup, the user-station popup and the info window; the logo and title
    // popups are not part of this check.
    bool NothingOpen() const {
        return !Forms::menuchan->isVisible() && !Forms::Menumy->isVisible() &&
               !Forms::Infomy->isVisible();
    }

private slots:
    // Serves a three-station catalogue at `kRuPath`, installs the recording opener, then builds
    // and shows the windows. It waits for the catalogue thread handle to clear and for the user
    // stations to load. Finally it requires three catalogue stations, one user station and three
    // entries in the alarm chooser.
    void initTestCase() {
        CatalogueFixture catalogue;
        catalogue.channels = {Station("Alpha"), Station("Beta"), Station("Gamma")};
        // The zip is written into `work`, and its bytes become the server's reply at the catalogue
        // path.
        server.setBody(kRuPath, ZippedCatalogue(work.filePath(QStringLiteral("catalogue.zip")),
                                                catalogue, "1234567"));
        useOpener = std::make_unique<ScopedInstance<UrlOpener>>(opener);
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->move(100, 60);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main, bound::kWindowMs));
        QVERIFY(QTest::qWaitFor([this] { return main->CatalogueThreadHandle == 0; },
                                bound::kRequestMs));
        QVERIFY(QTest::qWaitFor([this] { return main->UserStationsReady; }, bound::kFileMs));
        QCOMPARE(main->c_channels.size(), size_t(3));
        QCOMPARE(main->c_mychannels.size(), size_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(Forms::Budilnikchan->ListBox1->count(), 3, bound::kWindowMs);
    }

    // Every data row of every test starts from the same state, whatever the previous row left open
    // or selected.
    void init() { Reset(); }

    // Station rows: the catalogue list and the favourites panel.
    void stationRows_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("favourite"); // Beta's box before
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("outcome");
        auto row = [](const char* list, const char* station, bool favourite, const char* element,
                      const char* input, const char* outcome) {
            // Row names join list, station, element and input; the outcome is left out, so these
            // four must stay unique per row.
            QTest::addRow("%s %s %s %s", list, station, element, input)
                << QString::fromLatin1(list) << QString::fromLatin1(station) << favourite
                << QString::fromLatin1(element) << QString::fromLatin1(input)
                << QString::fromLatin1(outcome);
        };
        row("lChannel", "Beta", false, "background", "click", "selected");
        row("lChannel", "Beta", false, "background", "double click", "plays");
        row("lChannel", "Beta", false, "background", "right click", "row popup");
        row("lChannel", "Beta", false, "background", "middle click", "nothing");
        row("lChannel", "Beta", false, "izb", "click", "favourite on");
        row("lChannel", "Beta", true, "izb", "click", "favourite off");
        row("lChannel", "Beta", false, "izb", "right click", "nothing");
        row("lChannel", "Beta", false, "info", "click", "description");
        // The header rows expect no selection, playback, popup or favourite change from clicks on
        // the list's fixed first row.
        row("lChannel", "header", false, "background", "click", "nothing");
        row("lChannel", "header", false, "background", "double click", "nothing");
        row("lIzbChannel", "Beta", true, "background", "click", "selected");
        row("lIzbChannel", "Beta", true, "background", "double click", "plays");
        row("lIzbChannel", "Beta", true, "background", "right click", "row popup");
        row("lIzbChannel", "Beta", true, "izb", "click", "favourite off");
        row("lIzbChannel", "Beta", true, "info", "click", "description");
        row("lIzbChannel", "Mine", false, "background", "click", "selected");
        row("lIzbChannel", "Mine", false, "izb", "click", "selected"); // no box of its own
        row("lIzbChannel", "Mine", false, "background", "double click", "plays");
        row("lIzbChannel", "Mine", false, "background", "right click", "user popup");
    }
    // Sets Beta's favourite flag, shows the wanted list and finds the row. It moves the pointer to
    // one fixed point in the main window, then sends the input at the element's point in the
    // viewport and checks the outcome named by the row.
    void stationRows() {
        QFETCH(QString, list);
        QFETCH(QString, station);
        QFETCH(bool, favourite);
        QFETCH(QString, element);
        QFETCH(QString, input);
        QFETCH(QString, outcome);
        const int beta = Id(QStringLiteral("Beta"));
        SetFavourite(beta, favourite);
        StationListBox* box = List(list);
        ShowPanelOf(box);
        const int row = RowOf(box, station);
        QVERIFY(row >= 0);
        const bool mine = station == QLatin1String("Mine");
        // For the user station the index is 0 in the user-station array; for the header, `Id`
        // gives -1.
        const int id = mine ? 0 : Id(station);
        QCursor::setPos(main->mapToGlobal(QPoint(200, 200)));
        Input(box->viewport(), ElementPoint(box, row, element), input);

        // Each list is checked with its own selection index. For example, a header row in the
        // catalogue list leaves `SelectedChannel` at -1, which equals `Id` of "header", so
        // `selectedHere` is true there; the "nothing" branch allows that.
        const bool selectedHere = mine ? main->SelectedMyChannel == 0
                                  : box == main->lChannel
                                      ? main->SelectedChannel == id
                                      : main->SelectedFavChannel == main->FavoriteCopyOf(id);
        if (outcome == QLatin1String("selected")) {
            QVERIFY(selectedHere);
            // In the favourites panel, the selected favourite index is used directly to reach its
            // row in `c_channelsizb`.
            QVERIFY(mine ? main->c_mychannels[0].styleselected
                    : box == main->lChannel
                        ? main->c_channels[size_t(id)].styleselected
                        : main->c_channelsizb[size_t(main->SelectedFavChannel)].styleselected);
            QVERIFY(NothingOpen());
        } else if (outcome == QLatin1String("plays")) {
            QCOMPARE(main->ActiveChannel.id, id);
            QVERIFY(mine ? main->ActiveChannel.ismychannel() : main->ActiveChannel.ischannel());
            QVERIFY(main->obPlayPause->isChecked());
        } else if (outcome == QLatin1String("row popup")) {
            QTRY_VERIFY_WITH_TIMEOUT(Forms::menuchan->isVisible(), bound::kWindowMs);
            QCOMPARE(Forms::menuchan->CurrentChannel, id);
            QVERIFY(selectedHere);
        } else if (outcome == QLatin1String("user popup")) {
            QTRY_VERIFY_WITH_TIMEOUT(Forms::Menumy->isVisible(), bound::kWindowMs);
            QCOMPARE(Forms::Menumy->CurrentMyChannel, 0);
            QVERIFY(selectedHere);
        } else if (outcome.startsWith(QLatin1String("favourite"))) {
            // Both the catalogue entry's flag and the existence of a favourite copy must match the
            // outcome's ending, "on" or "off".
            const bool on = outcome.endsWith(QLatin1String("on"));
            QCOMPARE(main->c_channels[size_t(id)].izb, on);
            QCOMPARE(main->FavoriteCopyOf(id) >= 0, on);
            QVERIFY(NothingOpen());
        } else if (outcome == QLatin1String("description")) {
            QVERIFY(Forms::Infomy->isVisible());
            QCOMPARE(Forms::Infomy->lname->text(), station + QStringLiteral(" all day"));
        } else {
            // The last branch accepts only the literal "nothing", so a misspelled outcome fails
            // here instead of passing unchecked.
            QCOMPARE(outcome, QStringLiteral("nothing"));
            QVERIFY(NothingOpen());
            QVERIFY(!selectedHere || station == QLatin1String("header"));
            QCOMPARE(main->SelectedChannel, -1);
            QCOMPARE(main->ActiveChannel.id, -1);
            QCOMPARE(main->c_channels[size_t(beta)].izb, favourite);
        }
        // Leaves Beta out of the favourites, so the next row's favourite column starts from a
        // known state.
        SetFavourite(beta, false);
    }

    // The context popups: opened with a right click on their control, then
    // a left click on one of their buttons.
    void popups_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("outcome");
        auto row = [](const char* opener, const char* button, const char* outcome) {
            QTest::addRow("%s %s", opener, button)
                << QString::fromLatin1(opener) << QString::fromLatin1(button)
                << QString::fromLatin1(outcome);
        };
        row("row", "playit", "plays Beta");
        row("row", "Stop", "stopped");
        row("row", "AddIzbst", "Beta favourite on");
        row("favourite row", "AddIzbst", "Beta favourite off");
        row("favourite row", "playit", "plays Beta");
        row("logo", "AddIzbst", "Beta favourite on");
        row("title", "bCopy", "title copied");
        row("title", "bserchinet", "web search");
        row("title", "bserchyou", "video search");
        row("user row", "play", "plays Mine");
        row("user row", "Stop", "stopped");
        row("user row", "Button1", "editor of Mine");
        row("user row", "Delizbst", "Mine deleted"); // last: the station is gone after it
    }
    // Opens the popup named by the row with a real right click. It waits until the popup is shown
    // and exposed, then gives the button a real left click. It requires the popup to close before
    // checking the outcome.
    void popups() {
        QFETCH(QString, opener);
        QFETCH(QString, button);
        QFETCH(QString, outcome);
        const int beta = Id(QStringLiteral("Beta"));
        // Beta is a favourite only when the favourites row is the opener, so its copy exists in
        // the panel for that row.
        SetFavourite(beta, opener == QLatin1String("favourite row"));
        PopupWindow* popup = nullptr;
        QCursor::setPos(main->mapToGlobal(QPoint(150, 150)));
        if (opener == QLatin1String("row") || opener == QLatin1String("favourite row") ||
            opener == QLatin1String("user row")) {
            StationListBox* list =
                opener == QLatin1String("row") ? main->lChannel : main->lIzbChannel;
            ShowPanelOf(list);
            const int row =
                RowOf(list, opener == QLatin1String("user row") ? QStringLiteral("Mine")
                                                                : QStringLiteral("Beta"));
            QVERIFY(row >= 0);
            RightClick(list->viewport(), ElementPoint(list, row, QStringLiteral("background")));
            popup = opener == QLatin1String("user row") ? static_cast<PopupWindow*>(Forms::Menumy)
                                                        : Forms::menuchan;
        } else if (opener == QLatin1String("logo")) {
            main->playchan(beta, main->CurrentQuality); // set-up: the logo's station
            RightClick(main->Logo);
            popup = Forms::Menuadd;
        } else {
            RightClick(main->Titles);
            popup = Forms::Menutitle;
        }
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), bound::kWindowMs);
        QVERIFY(QTest::qWaitForWindowExposed(popup, bound::kWindowMs));
        // The play is started after the popup opens, and the popup stays open while Alpha plays.
        if (opener != QLatin1String("logo") && opener != QLatin1String("title")) {
            // A station plays first, so that a stop has something to stop.
            if (outcome == QLatin1String("stopped"))
                main->playchan(Id(QStringLiteral("Alpha")), main->CurrentQuality);
        }
        // Cleared just before the button click, so a count of one means the click itself opened
        // exactly one URL.
        this->opener.opened.clear();
        // The title is set after the popup is shown but before the click, so the copy and search
        // buttons read this text.
        main->Titles->SetText(TitleStrip::First, QStringLiteral("Artist - Song"));
        // A missing object name gives null here, and the QVERIFY fails the row before any click.
        auto* control = popup->findChild<QPushButton*>(button);
        QVERIFY(control);
        Click(control);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), bound::kWindowMs);

        if (outcome.startsWith(QLatin1String("plays"))) {
            const bool mine = outcome.endsWith(QLatin1String("Mine"));
            QCOMPARE(main->ActiveChannel.id, mine ? 0 : beta);
            QVERIFY(mine ? main->ActiveChannel.ismychannel() : main->ActiveChannel.ischannel());
            QVERIFY(main->obPlayPause->isChecked());
        } else if (outcome == QLatin1String("stopped")) {
            // A stop must uncheck the play button and leave no catalogue row marked active.
            QVERIFY(!main->obPlayPause->isChecked());
            for (const FChannels& row : main->c_channels)
                QVERIFY(!row.active);
        } else if (outcome.startsWith(QLatin1String("Beta favourite"))) {
            const bool on = outcome.endsWith(QLatin1String("on"));
            QCOMPARE(main->c_channels[size_t(beta)].izb, on);
            QCOMPARE(main->FavoriteCopyOf(beta) >= 0, on);
        } else if (outcome == QLatin1String("title copied")) {
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Artist - Song"));
        } else if (outcome == QLatin1String("web search") ||
                   outcome == QLatin1String("video search")) {
            // The hosts come from the `[links]` settings written in `main`; the title text goes
            // into the query with spaces encoded as %20.
            QCOMPARE(this->opener.opened.size(), 1);
            QCOMPARE(
                this->opener.opened[0].toString(QUrl::FullyEncoded),
                outcome == QLatin1String("web search")
                    ? QStringLiteral("http://search.test/search?q=Artist%20-%20Song")
                    : QStringLiteral("http://video.test/results?search_query=Artist%20-%20Song"));
        } else if (outcome == QLatin1String("editor of Mine")) {
            // The editor must be filled from the user station written before start-up, and its add
            // button must carry a tag of 1.
            QTRY_VERIFY_WITH_TIMEOUT(Forms::AddEdit->isVisible(), bound::kWindowMs);
            QCOMPARE(Forms::AddEdit->eName->text(), QStringLiteral("Mine"));
            QCOMPARE(Forms::AddEdit->eUrl->text(), QStringLiteral("http://127.0.0.1:9/mine"));
            QCOMPARE(Forms::AddEdit->bAdd->property("tag").toInt(), 1);
        } else {
            // The last branch accepts only the deletion outcome; afterwards the user-station array
            // is empty and the favourites list has no row for it.
            QCOMPARE(outcome, QStringLiteral("Mine deleted"));
            QVERIFY(main->c_mychannels.empty());
            QCOMPARE(RowOf(main->lIzbChannel, QStringLiteral("Mine")), -1);
        }
        SetFavourite(beta, false);
    }

    // The alarm-station chooser under the settings window's station box.
    void chooser_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("cbbchannel click") << "cbbchannel"
                                          << "click"
                                          << "opens";
        QTest::newRow("Gamma click") << "Gamma"
                                     << "click"
                                     << "Gamma chosen";
        QTest::newRow("Alpha click") << "Alpha"
                                     << "click"
                                     << "Alpha chosen";
        QTest::newRow("Beta right click") << "Beta"
                                          << "right click"
                                          << "stays open";
    }
    // Shows and activates the settings window and switches to the scheduler page. It records the
    // action label, then either clicks the station box itself or opens the chooser and sends the
    // input to one of its entries by its exact text.
    void chooser() {
        QFETCH(QString, control);
        QFETCH(QString, input);
        QFETCH(QString, outcome);
        TConfig& config = *Forms::Config;
        TBudilnikchan& chooser = *Forms::Budilnikchan;
        config.show();
        QVERIFY(QTest::qWaitForWindowExposed(&config, bound::kWindowMs));
        config.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&config, bound::kWindowMs));
        // The scheduler page holds the station box.
        Click(config.bPalnerCfg);
        QTRY_VERIFY_WITH_TIMEOUT(config.cbbchannel->isVisible(), bound::kWindowMs);
        const QString before = config.lactioncommand->text();
        // This row only checks that a real click on the box opens the chooser, then closes both
        // windows and ends.
        if (control == QLatin1String("cbbchannel")) {
            Click(config.cbbchannel);
            QTRY_VERIFY_WITH_TIMEOUT(chooser.isVisible(), bound::kWindowMs);
            chooser.Close();
            config.hide();
            return;
        }
        // The chooser is opened by calling the click handler directly, so this part does not
        // depend on the box row above.
        config.cbbchannelClick(); // set-up: the chooser open
        QVERIFY(QTest::qWaitForWindowActive(&chooser, bound::kWindowMs));
        const QList<QListWidgetItem*> items =
            chooser.ListBox1->findItems(control, Qt::MatchExactly);
        // Exactly one entry must carry the station's name; `visualItemRect` then gives the point
        // to click.
        QCOMPARE(items.size(), 1);
        const QRect place = chooser.ListBox1->visualItemRect(items[0]);
        Input(chooser.ListBox1->viewport(), place.center(), input);
        if (outcome == QLatin1String("stays open")) {
            // A right click must leave the chooser open and the label as it was before; nothing
            // marks that, so a fixed pause stands in for a wait condition.
            QTest::qWait(50); // it stays open: nothing to wait for but a while
            QVERIFY(chooser.isVisible());
            QCOMPARE(config.lactioncommand->text(), before);
        } else {
            // Checked at once, with no wait, so the chooser must already be hidden when the
            // click's handling returns. The label, alarm channel id and chosen flag must then name
            // the clicked station.
            QVERIFY(!chooser.isVisible());
            QCOMPARE(config.lactioncommand->text(), control);
            QCOMPARE(config.AlarmChannelId, Id(control));
            QVERIFY(config.AlarmStationChosen);
        }
        chooser.Close();
        config.hide();
    }

    // The windows are destroyed before the opener scope is released, matching the reverse of the
    // order in `initTestCase`.
    void cleanupTestCase() {
        windows.reset();
        useOpener.reset();
    }
};

// Sets up a temporary user home holding one user station before the application exists. It creates
// the style book and the loopback server, then writes settings pointing the catalogue at the
// server and the search links at the test hosts. Any set-up failure exits with 1 before a test
// runs.
int main(int argc, char** argv) {
    QTemporaryDir home;
    UsePrivateUser(home.path());
    if (!WriteOneUserStation(home.path()))
        return 1;
    QApplication app(argc, argv);
    InstallStyleBook(app);
    LoopbackHttpServer server;
    if (!UseSettings(home.path(), CatalogueSettings(server.baseUrl()) +
                                      "[links]\nweb_search=http://search.test\n"
                                      "video_search=http://video.test\n"))
        return 1;
    RealInputListsTest test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "test_real_input_lists.moc"
