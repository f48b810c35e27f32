// Every text the windows show is whole, in Russian and in English, with the
// system's own fonts: each window and popup is opened as a person opens it
// (mouse and keys through its window, the tray icon with the X server's
// pointer), and every label, button, tab, box, prompt and list entry it shows
// must fit its control: the text's advance in the control's font within the
// room the control leaves it after the style sheet's border and padding, an
// icon or an indicator; a wrapped label's lines within its height; a list
// entry painted by its delegate as it is with room to spare. One row per
// language and window state. With WAVELUX_SCREENSHOTS naming a folder, the
// Russian settings window, row popup and share strip are saved there.
#include "DemoPlayer.h"
#include "TextRoom.h"
#include "TrayHost.h"
#include "WaitBounds.h"
#include "XInput.h"
#include "logic/InterfaceTexts.h"
#include "platform/UrlOpener.h"
#include "windows/ApplyLanguage.h"
#include "windows/main/TitleStrip.h"
#include "windows/popups/Ftraymenu.h"
#include "windows/popups/HintPopups.h"
#include "windows/settings/ChooserBox.h"
#include "windows/settings/FBudChan.h"
#include "windows/settings/FConfig.h"
#include "windows/small/FAddEdit.h"
#include "windows/small/FHotKeys.h"
#include "windows/small/FInfomy.h"
#include "windows/small/FSocsety.h"

#include <QCursor>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <functional>

using namespace wavelux;
using namespace wavelux::test;
using Kind = StationListModel::Kind;

// One test row is one language and one window state, run by textsFit. init calls CloseEverything
// before every row, so each opener starts from the main window alone, search closed, favourites
// off and Jazz Lounge not a favourite. main and config are set in initTestCase and are null until
// then.
class TextsWholeTest : public QObject {
    Q_OBJECT

public:
    explicit TextsWholeTest(DemoPlayer& player)
        : player(player) {}

private:
    // Held by reference, so the DemoPlayer has to outlive this object.
    DemoPlayer& player;
    TMain* main = nullptr;
    TConfig* config = nullptr;
    RecordingUrlOpener opener;
    // Made in initTestCase and reset in cleanupTestCase, so the scoped instance over opener spans
    // the whole test case.
    std::unique_ptr<ScopedInstance<UrlOpener>> useOpener;
    // The tray host is started by the first tray popup row that finds it not running, and it stays
    // up for later rows until cleanupTestCase stops it.
    QProcess trayer;

    // What a row opens: it fills in the windows that the state shows.
    using Opener = std::function<void(QList<QWidget*>&)>;
    // name is both part of the row's tag and the key textsFit matches on, so it has to be unique
    // within States or two openers would run in one row.
    struct State {
        const char* name;
        Opener open;
    };

    // Controls that show the user's data (a folder, a station's name or
    // description, the title marquee, the station rows): any length, by design.
    QList<const QWidget*> DataControls() const {
        return {config->lPath, config->lactioncommand, Forms::Infomy->lname,
                main->Titles,  main->lChannel,         main->lIzbChannel};
    }
    // A grab is taken only when all three hold: the variable names a folder, the language is "ru"
    // and state is one of the three keys. For example, "en: share strip" saves nothing.
    void SaveScreenshot(const QString& language, const QString& state,
                        const QList<QWidget*>& shown) const {
        const QString folder = qEnvironmentVariable("WAVELUX_SCREENSHOTS");
        const QMap<QString, QString> names{
            {QStringLiteral("settings general"), QStringLiteral("settings-window.png")},
            {QStringLiteral("row popup, favourite"), QStringLiteral("row-popup.png")},
            {QStringLiteral("share strip"), QStringLiteral("share-strip.png")}};
        if (folder.isEmpty() || language != QLatin1String("ru") || !names.contains(state))
            return;
        // The popup over the main window, the strip on its top edge.
        QRect area = shown.front()->frameGeometry();
        // adjusted moves the frame's bottom up by the window's height less 120. The strip is
        // therefore kept with the main window's top 120 pixels plus its frame: a window 600 high
        // loses 480 from the bottom.
        if (state == QLatin1String("share strip"))
            area |= main->frameGeometry().adjusted(0, 0, 0, 120 - main->height());
        else if (shown.front() != config)
            area |= main->frameGeometry();
        // Events still posted by the opening steps are handled first, so the grab shows what they
        // queued.
        QVERIFY(PostedEventsHandled());
        // grabWindow(0) takes the whole screen, and the union rectangle is cut from it. A failed
        // save fails the row.
        QVERIFY(main->screen()->grabWindow(0).copy(area).save(folder + QLatin1Char('/') +
                                                              names.value(state)));
    }
    void UseLanguage(const QString& language) {
        // Rows run all of "ru" and then all of "en", so the catalogue is rebuilt at most twice in
        // the run.
        if (LanguageCode() == language)
            return;
        // As the settings window's language list does it.
        SetLanguageCode(language);
        ApplyLanguage(true);
        // The switch rebuilds the catalogue on a thread. The row goes on only once the handle is
        // back to 0 and the list again holds the six demo stations, the count initTestCase also
        // waits for in the alarm chooser.
        QVERIFY(QTest::qWaitFor([this] { return main->CatalogueThreadHandle == 0; },
                                bound::kRequestMs));
        QTRY_COMPARE_WITH_TIMEOUT(main->c_channels.size(), size_t(6), bound::kWindowMs);
    }
    void CloseEverything() {
        // Order matters: popups close first. A main window hidden by the tray row must then be
        // back and exposed before its own children can be reset.
        DemoPlayer::ClosePopups();
        if (main->isHidden()) { // after the tray popup's row
            main->RestoreFromTray();
            QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), bound::kWindowMs);
            QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
        }
        for (QComboBox* combo : main->findChildren<QComboBox*>())
            combo->hidePopup();
        for (QComboBox* combo : config->findChildren<QComboBox*>())
            combo->hidePopup();
        Forms::Budilnikchan->Close();
        Forms::Infomy->hide();
        Forms::AddEdit->hide();
        Forms::HotKeys->hide();
        // The share strip and the search panel are toggled by their buttons, so these are clicked
        // only when shown; a click while hidden would open them.
        if (Forms::Socsety->isVisible())
            Click(main->obSocseti);
        config->hide();
        // The settings window was hidden directly, so these buttons are unchecked by hand.
        // OpenSettings then starts from an unchecked obCfg whose click shows config.
        main->obCfg->setChecked(false);
        main->obTimer->setChecked(false);
        if (main->panSerch->isVisible())
            Click(main->obSerch);
        player.ShowFavourites(false);
        main->activateWindow();
        (void)QTest::qWaitForWindowActive(main, bound::kWindowMs);
    }
    // The settings window by the main window's button, on the page of `tab`.
    void OpenSettings(QAbstractButton* tab) {
        // Each step waits for its result: the window visible and exposed, then the tab button
        // checked, so the page is the one asked for.
        Click(main->obCfg);
        QTRY_VERIFY_WITH_TIMEOUT(config->isVisible(), bound::kWindowMs);
        QVERIFY(QTest::qWaitForWindowExposed(config, bound::kWindowMs));
        Click(tab);
        QTRY_VERIFY_WITH_TIMEOUT(tab->isChecked(), bound::kWindowMs);
    }
    void OpenList(QComboBox* combo, QList<QWidget*>& shown) {
        Click(combo);
        QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), bound::kWindowMs);
        // The popup view lives in its own top-level window, and that window is the one whose texts
        // are checked and whose exposure is awaited.
        shown = {combo->view()->window()};
    }
    void RightClickRow(StationListBox* list, int row) {
        // A negative row fails here rather than clicking beside the list.
        QVERIFY(row >= 0);
        QCursor::setPos(main->mapToGlobal(QPoint(120, 200)));
        RightClick(list->viewport(), ListRowPoint(list, row));
    }
    // Waits for `window`, opened by the row's input, and names it.
    static void Await(QWidget* window, QList<QWidget*>& shown) {
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), bound::kWindowMs);
        shown = {window};
    }
    // The tray popup, by a right click on the icon of a tray host; nothing
    // where no tray host runs.
    void OpenTrayPopup(QList<QWidget*>& shown) {
        // Returning here leaves shown empty, which textsFit turns into a skip for the tray row
        // only.
        if (!HaveTrayHost())
            return;
        if (trayer.state() != QProcess::Running &&
            (!StartTrayHost(trayer) ||
             !QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); },
                              bound::kProcessMs)))
            return;
        // The icon is looked for only after the window is minimised to the tray. CloseEverything
        // restores the window for the next row.
        Click(main->obMin);
        QTRY_VERIFY_WITH_TIMEOUT(main->isHidden(), bound::kWindowMs);
        QTRY_VERIFY_WITH_TIMEOUT(TrayIconInPanel(), bound::kWindowMs);
        // The click goes through the X server's pointer, moved to the panel's centre, with "click
        // 3" as the right button.
        QVERIFY(XDo({XMoveTo(TrayPanelCentre()), QStringLiteral("click 3")}));
        Await(Forms::Traymenu, shown);
    }

    // Called both by textsFit_data and by every textsFit row, so the lambdas capture jazz by value
    // and rely only on members set in initTestCase.
    QList<State> States() {
        const int jazz = player.Id(QStringLiteral("Jazz Lounge"));
        return {
            {"main window",
             [this](auto& shown) {
                 shown = {main};
             }},
            {"search box",
             [this](auto& shown) {
                 Click(main->obSerch);
                 shown = {main};
             }},
            {"favourites search box",
             [this](auto& shown) {
                 player.ShowFavourites(true);
                 Click(main->obSerch);
                 shown = {main};
             }},
            {"genre list",
             [this](auto& shown) {
                 OpenList(main->cbZhanr, shown);
             }},
            {"country list",
             [this](auto& shown) {
                 OpenList(main->cbCountry, shown);
             }},
            {"type list",
             [this](auto& shown) {
                 OpenList(main->cbType, shown);
             }},
            {"quality list",
             [this](auto& shown) {
                 OpenList(main->cbQuality, shown);
             }},
            {"settings general",
             [this](auto& shown) {
                 OpenSettings(config->bOsnovCfg);
                 shown = {config};
             }},
            {"preset list",
             [this](auto& shown) {
                 OpenSettings(config->bOsnovCfg);
                 OpenList(config->cbSettinggsequal, shown);
             }},
            {"language list",
             [this](auto& shown) {
                 OpenSettings(config->bOsnovCfg);
                 OpenList(config->cbLanguage, shown);
             }},
            {"settings scheduler",
             [this](auto& shown) {
                 OpenSettings(config->bPalnerCfg);
                 shown = {config};
             }},
            {"action list",
             [this](auto& shown) {
                 OpenSettings(config->bPalnerCfg);
                 OpenList(config->cbtaction, shown);
             }},
            {"alarm station chooser",
             [this](auto& shown) {
                 OpenSettings(config->bPalnerCfg);
                 Click(config->cbbchannel);
                 Await(Forms::Budilnikchan, shown);
             }},
            {"settings about",
             [this](auto& shown) {
                 OpenSettings(config->bAboutusCfg);
                 shown = {config};
             }},
            {"add dialog",
             [this](auto& shown) {
                 player.ShowFavourites(true);
                 Click(main->addmychannel);
                 Await(Forms::AddEdit, shown);
             }},
            {"edit dialog",
             [this](auto& shown) {
                 player.ShowFavourites(true);
                 StationListBox* list = main->lIzbChannel;
                 // The first user station in the favourites list is selected first, so the edit
                 // button has a station to edit.
                 Click(list->viewport(), ListRowPoint(list, ListRowOf(list, Kind::MyChannel, 0)));
                 Click(main->editmychannel);
                 Await(Forms::AddEdit, shown);
             }},
            {"share strip",
             [this](auto& shown) {
                 Click(main->obSocseti);
                 Await(Forms::Socsety, shown);
             }},
            {"hot keys",
             [this](auto& shown) {
                 Key(main, Qt::Key_F1);
                 Await(Forms::HotKeys, shown);
             }},
            {"description",
             [this, jazz](auto& shown) {
                 StationListBox* list = main->lChannel;
                 Click(list->viewport(),
                       ListRowPoint(list, ListRowOf(list, Kind::Channel, jazz), true));
                 Await(Forms::Infomy, shown);
             }},
            {"row popup",
             [this, jazz](auto& shown) {
                 RightClickRow(main->lChannel, ListRowOf(main->lChannel, Kind::Channel, jazz));
                 Await(Forms::menuchan, shown);
             }},
            {"row popup, favourite",
             [this, jazz](auto& shown) {
                 // Only rows like this one set the favourite; init clears it again before the next
                 // row.
                 player.SetFavourite(jazz, true);
                 RightClickRow(main->lChannel, ListRowOf(main->lChannel, Kind::Channel, jazz));
                 Await(Forms::menuchan, shown);
             }},
            {"user-station popup",
             [this](auto& shown) {
                 player.ShowFavourites(true);
                 RightClickRow(main->lIzbChannel, ListRowOf(main->lIzbChannel, Kind::MyChannel, 0));
                 Await(Forms::Menumy, shown);
             }},
            {"title popup",
             [this](auto& shown) {
                 RightClick(main->Titles);
                 Await(Forms::Menutitle, shown);
             }},
            {"logo popup",
             [this, jazz](auto& shown) {
                 // The logo shows the playing station, so Jazz Lounge is played before the logo
                 // popup is opened.
                 main->playchan(jazz, main->CurrentQuality); // set-up: the logo's station
                 RightClick(main->Logo);
                 Await(Forms::Menuadd, shown);
             }},
            {"logo popup, favourite",
             [this, jazz](auto& shown) {
                 player.SetFavourite(jazz, true);
                 main->playchan(jazz, main->CurrentQuality);
                 RightClick(main->Logo);
                 Await(Forms::Menuadd, shown);
             }},
            {"hint",
             [this](auto& shown) {
                 // Hovering the settings button shows the hint rectangle, which is the only window
                 // checked in this row.
                 MoveTo(main->obCfg);
                 QTRY_VERIFY_WITH_TIMEOUT(HintRect()->isVisible(), bound::kWindowMs);
                 shown = {HintRect()};
             }},
            // The main window hides to the tray and is back for the next row.
            {"tray popup",
             [this](auto& shown) {
                 OpenTrayPopup(shown);
             }},
        };
    }

private slots:
    void initTestCase() {
        // The tray clicks, the pointer moves and the screen grab all go through the X server, so
        // any other platform skips the whole case.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server");
        // The opener is installed before the player starts, so any URL opened from then on goes to
        // the recorder.
        useOpener = std::make_unique<ScopedInstance<UrlOpener>>(opener);
        player.Start();
        main = &player.Main();
        config = Forms::Config;
        // Six entries in the alarm chooser mean the demo catalogue has been loaded into the
        // windows.
        QTRY_COMPARE_WITH_TIMEOUT(Forms::Budilnikchan->ListBox1->count(), 6, bound::kWindowMs);
    }

    void init() {
        CloseEverything();
        // Undoes what the favourite rows set, so "row popup" and "logo popup" always see Jazz
        // Lounge as not a favourite.
        player.SetFavourite(player.Id(QStringLiteral("Jazz Lounge")), false);
    }

    void textsFit_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("state");
        // Rows are tagged like "ru: main window": every state in Russian first, then every state
        // in English.
        for (const char* language : {"ru", "en"})
            for (const State& state : States())
                QTest::addRow("%s: %s", language, state.name)
                    << QString::fromLatin1(language) << QString::fromLatin1(state.name);
    }
    void textsFit() {
        QFETCH(QString, language);
        QFETCH(QString, state);
        UseLanguage(language);
        // A QVERIFY inside a helper returns only from that helper, so the row checks for a failure
        // itself before going on.
        if (QTest::currentTestFailed())
            return;
        QList<QWidget*> shown;
        // A linear search by name; the lambda of the matching State fills shown.
        for (const State& each : States())
            if (state == QLatin1String(each.name))
                each.open(shown);
        if (QTest::currentTestFailed())
            return;
        // Only the tray row may come back empty, and only when no tray host runs; any other empty
        // result fails.
        if (shown.isEmpty() && state == QLatin1String("tray popup"))
            QSKIP("no tray host");
        QVERIFY(!shown.isEmpty());
        QStringList cuts;
        for (QWidget* window : shown) {
            QVERIFY(QTest::qWaitForWindowExposed(window, bound::kWindowMs));
            // Cut texts from every shown window are gathered first, so one failure message lists
            // all of them, joined with "; ".
            for (const CutText& cut : CutTextsIn(window, DataControls()))
                cuts << Describe(cut);
        }
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QStringLiteral("; "))));
        // A grab is taken only when the row passed the check above.
        SaveScreenshot(language, state, shown);
    }

    void cleanupTestCase() {
        // Teardown runs in reverse of set-up: the player stops, then the tray host, and the URL
        // opener is dropped last.
        player.Stop();
        StopTrayHost(trayer);
        useOpener.reset();
    }
};

int main(int argc, char** argv) {
    return RunDemoPlayerTest<TextsWholeTest>(argc, argv);
}

#include "test_texts_whole.moc"
