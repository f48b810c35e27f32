// The context popups over a real main window with a catalogue from a loopback
// host and one user station: where they open, their texts in both languages,
// the auto-hide, and what their buttons do.
#include "CatalogueFixtures.h"
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "WaitBounds.h"
#include "logic/InterfaceTexts.h"
#include "platform/UrlOpener.h"
#include "windows/ApplyLanguage.h"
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

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;
using Kind = StationListModel::Kind;

namespace {

// initTestCase hands the loopback server the zipped three-station catalogue under this path, so a
// request for it gets those bytes.
const char* kRuPath = "/player/listradio_zip/list_russian/list_ru.zip";

StationFixture Station(const char* title) {
    StationFixture station;
    station.title = QString::fromUtf8(title);
    station.img.clear();
    // Nothing listens there: a play only opens and fails quietly.
    station.url_med = QStringLiteral("http://127.0.0.1:9/%1").arg(station.title);
    return station;
}

// Zips the catalogue into catalogue.zip inside the test's temporary folder and returns the
// archive's bytes for the server to serve.
QByteArray Archive(const QTemporaryDir& dir, const CatalogueFixture& catalogue) {
    return ZippedCatalogue(dir.filePath(QStringLiteral("catalogue.zip")), catalogue, "1234567");
}

// Collects the buttons' texts in the order given, so one QCOMPARE against a QStringList checks
// both the wording and the order of a popup's buttons.
QStringList Texts(std::initializer_list<QPushButton*> buttons) {
    QStringList texts;
    for (const QPushButton* button : buttons)
        texts << button->text();
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and all tests share one main
// window, so state carries from one test to the next. textsInBothLanguages sets the language back
// to "ru" because the later tests compare Russian texts. rowPopupTogglesTheFavouriteWithItsFile
// clears Gamma's izb again before it ends.
class PopupsTest : public QObject {
    Q_OBJECT

public:
    explicit PopupsTest(LoopbackHttpServer& server)
        : server(server) {}

private:
    // Owned by main(), which creates it before the test object and keeps it alive until qExec
    // returns.
    LoopbackHttpServer& server;
    // Holds catalogue.zip and lives as long as the test object.
    QTemporaryDir work;
    // Owns the player's windows; cleanupTestCase destroys them before it removes useOpener.
    std::unique_ptr<PlayerWindows> windows;
    // Points into windows and is valid only between initTestCase and cleanupTestCase.
    TMain* main = nullptr;
    // Gathers the addresses the player asks to open; the title popup test clears and reads opened.
    RecordingUrlOpener opener;
    // Created before the windows and destroyed after them. While it lives, the player's URL opens
    // land in opener, which the search checks depend on.
    std::unique_ptr<ScopedInstance<UrlOpener>> useOpener;

    // A list can mix kinds of rows, so a station's row is asked of the list's row model by kind
    // and index rather than taken to be the index itself.
    int RowOf(const StationListBox* list, Kind kind, int index) const {
        return list->Rows()->RowOf(kind, index);
    }
    // Searches c_channels by name from the start and returns the first match's index, or -1 when
    // no station has that name.
    int CatalogueId(const QString& name) const {
        for (size_t id = 0; id < main->c_channels.size(); ++id)
            if (main->c_channels[id].data.name == name)
                return int(id);
        return -1;
    }
    // A right click on a row's background with the cursor at `cursor`.
    void RightClickRow(StationListBox* list, int row, QPoint cursor) {
        // QVERIFY returns from this helper only, so the calling test goes on after a failure here.
        QVERIFY(row >= 0);
        const QModelIndex index = list->Rows()->index(row);
        // Scrolling first keeps visualRect inside the viewport, so the click lands on the row even
        // when the row was scrolled out of view.
        list->scrollTo(index);
        const QRect rect = list->visualRect(index);
        // The popups open beside the global cursor, not beside the click point, so the cursor is
        // placed first. A cursor at (400,300) gives a popup at (403,303).
        QCursor::setPos(cursor);
        // The click lands 60 pixels in from the row's left edge, at its vertical middle.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {},
                          QPoint(rect.left() + 60, rect.center().y()));
    }
    // Works like RightClickRow for a plain widget: the cursor is placed first, then the click
    // lands at (5,5) inside the widget.
    void RightClick(QWidget* widget, QPoint cursor) {
        QCursor::setPos(cursor);
        QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(5, 5));
    }
    // Hides the four popups and also stops their Timer1 and clears PopupActive, so no popup and no
    // tick from one test reaches the next. init calls it before every test.
    void CloseAll() {
        for (PopupWindow* popup : std::initializer_list<PopupWindow*>{
                 Forms::menuchan, Forms::Menumy, Forms::Menuadd, Forms::Menutitle}) {
            popup->Timer1.stop();
            popup->PopupActive = false;
            popup->hide();
        }
    }
    // Starts the named catalogue station at the player's current quality and checks that it became
    // the active one.
    void Play(const QString& name) {
        main->playchan(CatalogueId(name), main->CurrentQuality);
        QCOMPARE(main->ActiveChannel.id, CatalogueId(name));
    }

private slots:
    // The catalogue is served and the opener installed before the windows exist. The test then
    // waits for the catalogue load to end (CatalogueThreadHandle back to 0) and for the user
    // stations. The three catalogue stations and the one user station written by main() must all
    // be loaded.
    void initTestCase() {
        CatalogueFixture catalogue;
        catalogue.channels = {Station("Alpha"), Station("Beta"), Station("Gamma")};
        server.setBody(kRuPath, Archive(work, catalogue));
        useOpener = std::make_unique<ScopedInstance<UrlOpener>>(opener);
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->move(100, 100);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main, bound::kWindowMs));
        QVERIFY(QTest::qWaitFor([this] { return main->CatalogueThreadHandle == 0; },
                                bound::kRequestMs));
        QVERIFY(QTest::qWaitFor([this] { return main->UserStationsReady; }, bound::kFileMs));
        QCOMPARE(main->c_channels.size(), size_t(3));
        QCOMPARE(main->c_mychannels.size(), size_t(1));
    }

    // Runs before every test function and before every data row.
    void init() { CloseAll(); }

    // One row per button, named "popup.button": the popup's size, whether it stays on top, the
    // button's geometry and its look.
    void layouts_data() {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("look");
        auto row = [](const char* popup, QSize size, bool onTop, const char* button, QRect geometry,
                      const char* look) {
            QTest::addRow("%s.%s", popup, button)
                << QString::fromLatin1(popup) << size << onTop << QString::fromLatin1(button)
                << geometry << QString::fromLatin1(look);
        };
        row("menuchan", {190, 115}, true, "playit", {10, 6, 164, 27}, "playStyle1");
        row("menuchan", {190, 115}, true, "Stop", {10, 42, 164, 26}, "StopStyle1");
        row("menuchan", {190, 115}, true, "AddIzbst", {10, 79, 164, 26}, "AddIzbstStyle1");
        row("Menumy", {180, 154}, true, "play", {10, 6, 164, 26}, "playStyle1");
        row("Menumy", {180, 154}, true, "Stop", {10, 43, 164, 26}, "StopStyle1");
        row("Menumy", {180, 154}, true, "Button1", {10, 81, 164, 26}, "editmyStyle1");
        row("Menumy", {180, 154}, true, "Delizbst", {10, 119, 164, 26}, "DelizbstStyle1");
        row("Menuadd", {240, 39}, true, "AddIzbst", {3, 5, 228, 26}, "AddIzbstStyle1");
        // Menutitle is the only popup expected without the stay-on-top flag.
        row("Menutitle", {227, 118}, false, "bCopy", {10, 6, 195, 27}, "CopyclypStyle");
        row("Menutitle", {227, 118}, false, "bserchinet", {10, 42, 195, 26}, "serchinetStyle");
        row("Menutitle", {227, 118}, false, "bserchyou", {10, 79, 195, 26}, "serchinyoutubeStyle");
    }
    // Finds the popup among the top-level widgets by object name; the last match wins. It then
    // checks the window flags, the button's place, and that the button's appearance comes from the
    // look property through the style book rather than from a style sheet.
    void layouts() {
        QFETCH(QString, popup);
        QFETCH(QSize, size);
        QFETCH(bool, onTop);
        QFETCH(QString, button);
        QFETCH(QRect, geometry);
        QFETCH(QString, look);
        QWidget* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == popup)
                window = top;
        QVERIFY(window);
        QCOMPARE(window->size(), size);
        QCOMPARE(bool(window->windowFlags() & Qt::WindowStaysOnTopHint), onTop);
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
        auto* widget = window->findChild<QPushButton*>(button);
        QVERIFY(widget);
        if (popup != QLatin1String("Menuadd")) // its width follows the station
            QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->property("look").toString(), look);
        QVERIFY(widget->styleSheet().isEmpty());
        QVERIFY(!widget->icon().isNull()); // the look's icon came from the style book
        // Every popup is taken to be a PopupWindow, and its Timer1 ticks every millisecond.
        QCOMPARE(static_cast<PopupWindow*>(window)->Timer1.interval(), 1);
    }

    // The English texts keep their trailing spaces, and the exact comparison checks them.
    void textsInBothLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("rowPopup");
        QTest::addColumn<QStringList>("userPopup");
        QTest::addColumn<QStringList>("titlePopup");
        QTest::newRow("en") << "en" << QStringList{"Play ", "Stop ", "Liked "}
                            << QStringList{"Play ", "Stop ", "Edit ", "Delete"}
                            << QStringList{"Copy", "Search the Web", "Search in Youtube"};
        QTest::newRow("ru") << "ru" << QStringList{"Играть", "Стоп", "В избранное"}
                            << QStringList{"Играть", "Стоп", "Редактировать", "Удалить"}
                            << QStringList{"Скопировать", "Искать в интернете", "Искать в Youtube"};
    }
    void textsInBothLanguages() {
        QFETCH(QString, language);
        QFETCH(QStringList, rowPopup);
        QFETCH(QStringList, userPopup);
        QFETCH(QStringList, titlePopup);
        // The language code is set first; ApplyLanguage(false) then applies it to the windows.
        SetLanguageCode(language);
        ApplyLanguage(false);
        const Tmenuchan& chan = *Forms::menuchan;
        const TMenumy& my = *Forms::Menumy;
        const TMenutitle& title = *Forms::Menutitle;
        QCOMPARE(Texts({chan.playit, chan.Stop, chan.AddIzbst}), rowPopup);
        QCOMPARE(Texts({my.play, my.Stop, my.Button1, my.Delizbst}), userPopup);
        QCOMPARE(Texts({title.bCopy, title.bserchinet, title.bserchyou}), titlePopup);
        // Menuadd's button shows the same text as menuchan's last button, in both languages.
        QCOMPARE(Forms::Menuadd->AddIzbst->text(), rowPopup.last());
        // Later tests compare Russian texts, so "ru" is restored whichever row ran.
        SetLanguageCode(QStringLiteral("ru"));
        ApplyLanguage(false);
    }

    // The popup opens 3 pixels right of and below the cursor and remembers the catalogue id. The
    // row is selected before the popup opens. A middle click on the same row opens nothing.
    void rowPopupOpensAtTheCursorOnTheSelectedRow() {
        const int beta = CatalogueId(QStringLiteral("Beta"));
        RightClickRow(main->lChannel, RowOf(main->lChannel, Kind::Channel, beta), {400, 300});
        Tmenuchan& popup = *Forms::menuchan;
        QVERIFY(popup.isVisible());
        QCOMPARE(popup.pos(), QPoint(403, 303));
        QCOMPARE(popup.CurrentChannel, beta);
        QCOMPARE(main->SelectedChannel, beta); // highlighted before the popup opened
        QVERIFY(main->c_channels[size_t(beta)].styleselected);
        QCOMPARE(popup.AddIzbst->text(), QStringLiteral("В избранное"));
        QVERIFY(popup.PopupActive && popup.Timer1.isActive());
        // Other buttons open nothing.
        CloseAll();
        QCursor::setPos(600, 300);
        const QRect rect = main->lChannel->visualRect(
            main->channelRows->index(RowOf(main->lChannel, Kind::Channel, beta)));
        QTest::mouseClick(main->lChannel->viewport(), Qt::MiddleButton, {},
                          QPoint(rect.left() + 60, rect.center().y()));
        QVERIFY(!popup.isVisible());
    }

    // AddIzbst adds one line to izbrannoe.txt in Pathapp and sets izb. A second right click shows
    // the remove text. From the favourites panel the same menuchan popup opens on the favourite
    // copy, with CurrentChannel still the catalogue id, and removing empties the file again.
    void rowPopupTogglesTheFavouriteWithItsFile() {
        const int gamma = CatalogueId(QStringLiteral("Gamma"));
        const QString file = main->Pathapp + QStringLiteral("izbrannoe.txt");
        RightClickRow(main->lChannel, RowOf(main->lChannel, Kind::Channel, gamma), {300, 300});
        Tmenuchan& popup = *Forms::menuchan;
        popup.AddIzbst->click();
        QVERIFY(!popup.isVisible()); // a button closes at once
        QVERIFY(main->c_channels[size_t(gamma)].izb);
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // One stored entry is one newline-terminated line.
        QCOMPARE(stored.readAll().count('\n'), 1);
        // Closed here so the later open reads the file from its start after the removal.
        stored.close();
        // Ticked now: the same popup offers the remove text, also from the
        // favourite copy in the favourites panel.
        RightClickRow(main->lChannel, RowOf(main->lChannel, Kind::Channel, gamma), {300, 300});
        QCOMPARE(popup.AddIzbst->text(), QStringLiteral("Убрать из избранного"));
        CloseAll();
        // Shows the favourites panel; the test's last line toggles it back.
        main->obFavoritesClick();
        // The index of Gamma's copy in the favourites panel; it becomes -1 once the copy has gone.
        const int copy = main->FavoriteCopyOf(gamma);
        RightClickRow(main->lIzbChannel, RowOf(main->lIzbChannel, Kind::Favorite, copy),
                      {320, 310});
        QVERIFY(popup.isVisible());
        QCOMPARE(popup.pos(), QPoint(323, 313));
        QCOMPARE(popup.CurrentChannel, gamma);
        // The selection follows the copy's index in the panel, not the catalogue id.
        QCOMPARE(main->SelectedFavChannel, copy);
        QCOMPARE(popup.AddIzbst->text(), QStringLiteral("Убрать из избранного"));
        popup.AddIzbst->click();
        QVERIFY(!main->c_channels[size_t(gamma)].izb);
        // The copy leaves the panel later, so the check polls.
        QTRY_COMPARE_WITH_TIMEOUT(main->FavoriteCopyOf(gamma), -1, bound::kWindowMs);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll().count('\n'), 0);
        main->obFavoritesClick();
    }

    // Plays Alpha from the popup, then stops it from a second popup on the same row. Playing
    // checks obPlayPause; stopping unchecks it and clears the station's active flag.
    void rowPopupPlaysAndStops() {
        const int alpha = CatalogueId(QStringLiteral("Alpha"));
        RightClickRow(main->lChannel, RowOf(main->lChannel, Kind::Channel, alpha), {300, 300});
        Tmenuchan& popup = *Forms::menuchan;
        popup.playit->click();
        QVERIFY(!popup.isVisible());
        QVERIFY(main->ActiveChannel.ischannel());
        QCOMPARE(main->ActiveChannel.id, alpha);
        QVERIFY(main->obPlayPause->isChecked());
        RightClickRow(main->lChannel, RowOf(main->lChannel, Kind::Channel, alpha), {300, 300});
        popup.Stop->click();
        QVERIFY(!main->obPlayPause->isChecked());
        QVERIFY(!main->c_channels[size_t(alpha)].active);
        // The player window has the keyboard again, not a button that would take Space.
        QCOMPARE(main->focusWidget(), static_cast<QWidget*>(main));
    }

    // The user station's row lives in lIzbChannel as kind MyChannel. Menumy opens there at the
    // cursor plus (3,3), then plays and stops the station. After ForgetRows, its delete and play
    // clicks change nothing: the count stays 1 and nothing plays.
    void userStationPopup() {
        RightClickRow(main->lIzbChannel, RowOf(main->lIzbChannel, Kind::MyChannel, 0), {250, 260});
        TMenumy& popup = *Forms::Menumy;
        QVERIFY(popup.isVisible());
        QCOMPARE(popup.pos(), QPoint(253, 263));
        QCOMPARE(popup.CurrentMyChannel, 0);
        QCOMPARE(main->SelectedMyChannel, 0);
        popup.play->click();
        QVERIFY(!popup.isVisible());
        QVERIFY(main->ActiveChannel.ismychannel());
        QCOMPARE(main->ActiveChannel.id, 0);
        RightClickRow(main->lIzbChannel, RowOf(main->lIzbChannel, Kind::MyChannel, 0), {250, 260});
        popup.Stop->click();
        QVERIFY(!main->obPlayPause->isChecked());
        // Once its row has gone, a late click acts on nothing.
        RightClickRow(main->lIzbChannel, RowOf(main->lIzbChannel, Kind::MyChannel, 0), {250, 260});
        // Drops the popup's row, so the clicks that follow find no station.
        popup.ForgetRows();
        popup.Delizbst->click();
        QCOMPARE(main->c_mychannels.size(), size_t(1));
        popup.play->click();
        QVERIFY(!main->obPlayPause->isChecked());
    }

    // Runs the close-on-foreground check for all four popups, not only Menutitle.
    void closesWhenAnotherWindowTakesTheForeground() { Tmenutitle_closes(); }

    // The popup's timer is driven by hand here. A tick while the popup is in front keeps
    // PopupActive. A button hides the popup at once but leaves PopupActive set. The first tick
    // after that clears PopupActive and keeps the timer running; the second tick stops the timer.
    void twoTickRule() {
        TMenutitle& popup = *Forms::Menutitle;
        RightClick(main->bgtitlebar, {200, 200});
        QVERIFY(QTest::qWaitForWindowActive(&popup, bound::kWindowMs));
        // No event loop runs between the calls below, so the 1 ms timer never fires on its own;
        // only the Timer1Timer calls act.
        popup.Timer1.stop(); // driven by hand from here
        popup.Timer1Timer();
        QVERIFY(popup.PopupActive); // still in front
        popup.bCopy->click();       // a button hides it at once
        QVERIFY(!popup.isVisible());
        QVERIFY(popup.PopupActive);
        // Starting the timer again lets the check see what each tick does to isActive.
        popup.Timer1.start();
        popup.Timer1.stop();
        popup.Timer1.start();
        popup.Timer1Timer(); // first tick: not in front any more
        QVERIFY(!popup.PopupActive);
        QVERIFY(popup.Timer1.isActive());
        popup.Timer1Timer(); // second tick: closed, the timer stops
        QVERIFY(!popup.Timer1.isActive());
        QVERIFY(!popup.isVisible());
    }

    // Titles, bgtitlebar, angle and Rectangle2 all open Menutitle. Each right click moves the
    // already open popup to the new cursor plus (3,3).
    void reopeningMovesToTheCursor() {
        TMenutitle& popup = *Forms::Menutitle;
        RightClick(main->Titles, {200, 200});
        QCOMPARE(popup.pos(), QPoint(203, 203));
        // Near the screen's edge it is not moved back.
        const QRect screen = popup.screen()->geometry();
        // A cursor at bottomRight-(10,10) puts the 227 by 118 popup at bottomRight-(7,7), so most
        // of it lies past the screen's edge, and that is the expected place.
        RightClick(main->angle, screen.bottomRight() - QPoint(10, 10));
        QVERIFY(popup.isVisible());
        QCOMPARE(popup.pos(), screen.bottomRight() - QPoint(7, 7));
    }

    // The query is the title percent-encoded: a space becomes %20, & becomes %26, + becomes %2B, %
    // becomes %25, and each UTF-8 byte of a Cyrillic letter becomes a %XX pair.
    void titlePopupCopiesAndSearches_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");
        QTest::newRow("plain") << "Artist - Song"
                               << "Artist%20-%20Song";
        QTest::newRow("ampersand, plus") << "Tom & Jerry + 2"
                                         << "Tom%20%26%20Jerry%20%2B%202";
        QTest::newRow("cyrillic") << "Жара"
                                  << "%D0%96%D0%B0%D1%80%D0%B0";
        QTest::newRow("status text") << "buffering - 40%"
                                     << "buffering%20-%2040%25";
    }
    // Copy puts the title set with SetText(TitleStrip::First, ...) on the clipboard. Web search
    // opens the web_search base from main()'s settings, with /search?q= and the encoded title;
    // decoded and with "q=" cut off, the query gives back the title. For the video search only the
    // prefix is checked.
    void titlePopupCopiesAndSearches() {
        QFETCH(QString, title);
        QFETCH(QString, query);
        main->Titles->SetText(TitleStrip::First, title);
        TMenutitle& popup = *Forms::Menutitle;
        RightClick(main->Titles, {150, 150});
        QVERIFY(popup.isVisible());
        popup.bCopy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), title);
        QVERIFY(!popup.isVisible());
        // Cleared so that opened holds just this row's two addresses.
        opener.opened.clear();
        RightClick(main->bgtitlebar, {150, 150});
        popup.bserchinet->click();
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened[0].toString(QUrl::FullyEncoded),
                 QStringLiteral("http://search.test/search?q=") + query);
        QCOMPARE(opener.opened[0].query(QUrl::FullyDecoded).mid(2), title);
        RightClick(main->Rectangle2, {150, 150});
        popup.bserchyou->click();
        QCOMPARE(opener.opened.size(), 2);
        QVERIFY(opener.opened[1]
                    .toString(QUrl::FullyEncoded)
                    .startsWith(QStringLiteral("http://video.test/results?search_query=")));
        QVERIFY(!popup.isVisible());
    }

    // The logo popup acts on the playing station. Nothing opens while a user station plays, or on
    // a left click. With Beta playing, the popup toggles Beta's izb, and its width follows the
    // text, with the frame 10 pixels wider than the button: 158 and 168 for the add text, 228 and
    // 238 for the remove text.
    void logoPopupFollowsThePlayingStation() {
        TMenuadd& popup = *Forms::Menuadd;
        // A user station plays: nothing opens.
        main->playmychan(0);
        RightClick(main->Logo, {260, 120});
        QVERIFY(!popup.isVisible());
        const int beta = CatalogueId(QStringLiteral("Beta"));
        Play(QStringLiteral("Beta"));
        QTest::mouseClick(main->Logo, Qt::LeftButton);
        QVERIFY(!popup.isVisible());
        RightClick(main->Logo, {260, 120});
        QVERIFY(popup.isVisible());
        QCOMPARE(popup.pos(), QPoint(263, 123));
        QCOMPARE(popup.AddIzbst->text(), QStringLiteral("В избранное"));
        QCOMPARE(popup.AddIzbst->width(), 158);
        QCOMPARE(popup.Rectangle1->width(), 168);
        popup.AddIzbst->click();
        QVERIFY(main->c_channels[size_t(beta)].izb);
        QVERIFY(!popup.isVisible());
        RightClick(main->Logo, {260, 120});
        QCOMPARE(popup.AddIzbst->text(), QStringLiteral("Убрать из избранного"));
        QCOMPARE(popup.AddIzbst->width(), 228);
        QCOMPARE(popup.Rectangle1->width(), 238);
        popup.AddIzbst->click();
        QVERIFY(!main->c_channels[size_t(beta)].izb);
        // The playing station changed meanwhile: the click does nothing.
        RightClick(main->Logo, {260, 120});
        main->playmychan(0);
        popup.AddIzbst->click();
        QVERIFY(!main->c_channels[size_t(beta)].izb);
        // Stops playback, so the test that follows starts with nothing playing.
        main->obStopClick();
    }

    // obUpdateClick clears the menuchan popup's CurrentChannel at once, before the rebuild
    // finishes. After the rebuild, playit finds no row and nothing plays.
    void catalogueRebuildForgetsTheRow() {
        const int alpha = CatalogueId(QStringLiteral("Alpha"));
        RightClickRow(main->lChannel, RowOf(main->lChannel, Kind::Channel, alpha), {300, 300});
        QCOMPARE(Forms::menuchan->CurrentChannel, alpha);
        CloseAll();
        // Checks that the earlier catalogue load has ended before starting another.
        QCOMPARE(main->CatalogueThreadHandle, 0);
        main->obUpdateClick();
        QCOMPARE(Forms::menuchan->CurrentChannel, -1);
        QVERIFY(QTest::qWaitFor([this] { return main->CatalogueThreadHandle == 0; },
                                bound::kRequestMs));
        Forms::menuchan->playit->click();
        QVERIFY(!main->obPlayPause->isChecked());
    }

    // The windows are destroyed before the opener scope, so none of them outlives the recording
    // opener.
    void cleanupTestCase() {
        windows.reset();
        useOpener.reset();
    }

private:
    // For each popup: open it, wait until it is active with PopupActive set and its timer running,
    // then activate another window. The popup must hide itself, clear PopupActive and stop its
    // timer. The other window is destroyed at the end of each pass.
    void Tmenutitle_closes() {
        for (PopupWindow* popup : std::initializer_list<PopupWindow*>{
                 Forms::menuchan, Forms::Menumy, Forms::Menuadd, Forms::Menutitle}) {
            popup->PopUp();
            QVERIFY(QTest::qWaitForWindowActive(popup, bound::kWindowMs));
            QTRY_VERIFY_WITH_TIMEOUT(popup->PopupActive && popup->Timer1.isActive(),
                                     bound::kWindowMs);
            // Another window of the desktop takes the foreground.
            QWidget other;
            // Placed away from where the popups open.
            other.setGeometry(700, 500, 120, 80);
            other.show();
            other.activateWindow();
            QTRY_VERIFY2_WITH_TIMEOUT(!popup->isVisible(), qPrintable(popup->objectName()),
                                      bound::kWindowMs);
            QVERIFY(!popup->PopupActive);
            QTRY_VERIFY_WITH_TIMEOUT(!popup->Timer1.isActive(), bound::kWindowMs);
        }
    }
};

// The private user home and its one user station are prepared before QApplication exists, and the
// style book is installed before any window. The settings join the loopback catalogue's address
// with the two search bases that titlePopupCopiesAndSearches expects. If either setup step fails,
// the program returns 1 before any test runs.
int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    if (!WriteOneUserStation(home.path()))
        return 1;
    QApplication app(argc, argv);
    InstallStyleBook(app);
    LoopbackHttpServer server;
    if (!UseSettings(home.path(), CatalogueSettings(server.baseUrl()) +
                                      "[links]\nweb_search=http://search.test\n"
                                      "video_search=http://video.test\n"))
        return 1;
    PopupsTest test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "test_popups.moc"
