#pragma once

// The player as a new user first sees it: the demo's catalogue (its genre and
// country names) from a loopback host in both languages, one user station,
// and where its rows lie in the lists. Main thread only.
#include "CatalogueFixtures.h"
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "RealInput.h"
#include "WaitBounds.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"
#include "windows/main/StationRowDelegate.h"
#include "windows/popups/FMenuchan.h"
#include "windows/popups/FMenumy.h"
#include "windows/popups/FMenutitle.h"
#include "windows/popups/Fmenuadd.h"
#include "windows/popups/Ftraymenu.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <utility>

namespace wavelux::test {

inline StationFixture DemoStation(const char* title, const char* genre, const char* country) {
    StationFixture station;
    station.title = QString::fromUtf8(title);
    station.genre_id = QString::fromLatin1(genre);
    station.country = QString::fromLatin1(country);
    station.desc = station.title + QStringLiteral(" all day");
    station.img.clear();
    // Nothing listens there: a play only opens and fails quietly.
    station.url_med = QStringLiteral("http://127.0.0.1:9/%1").arg(station.title);
    return station;
}

inline CatalogueFixture DemoCatalogue() {
    CatalogueFixture catalogue;
    catalogue.channels = {
        DemoStation("Ёлочка FM", "1", "1"),       DemoStation("Jazz Lounge", "2", "2"),
        DemoStation("Радио Рассвет", "1", "1"),   DemoStation("Deep Bass", "3", "2"),
        DemoStation("Classic Strings", "2", "3"), DemoStation("Океан волн", "3", "1")};
    catalogue.genres = {{"1", "Поп"}, {"2", "Джаз и классика"}, {"3", "Электроника"}};
    catalogue.countries = {{"1", "Россия"}, {"2", "США"}, {"3", "Австрия"}};
    return catalogue;
}

// The list row that shows entry `index` of `kind`, or -1.
inline int ListRowOf(const StationListBox* list, StationListModel::Kind kind, int index) {
    return list->Rows()->RowOf(kind, index);
}

// A point on row `row` of `list`, in its viewport: the row's background, or
// its info button.
inline QPoint ListRowPoint(StationListBox* list, int row, bool info = false) {
    const QModelIndex index = list->Rows()->index(row);
    list->scrollTo(index);
    const QRect rect = list->visualRect(index);
    return info ? StationRowDelegate::InfoRect(rect).center()
                : QPoint(rect.left() + 60, rect.center().y());
}

class DemoPlayer {
public:
    // The demo's catalogue unless the test gives one of its own.
    explicit DemoPlayer(LoopbackHttpServer& server, CatalogueFixture catalogue = DemoCatalogue())
        : server_(server)
        , catalogue_(std::move(catalogue)) {}

    // Serves the catalogue, makes the windows and shows the main window once
    // the catalogue and the one user station are in; fails the test otherwise.
    void Start() {
        const QByteArray archive =
            ZippedCatalogue(work_.filePath(QStringLiteral("catalogue.zip")), catalogue_, "1234567");
        server_.setBody("/player/listradio_zip/list_russian/list_ru.zip", archive);
        server_.setBody("/player/listradio_zip/list_english/list_eng.zip", archive);
        windows_ = std::make_unique<PlayerWindows>(nullptr);
        TMain* main = &windows_->main();
        main->move(100, 60);
        main->show();
        // Where no window manager runs, nothing else gives it the foreground.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main, bound::kWindowMs));
        QVERIFY(QTest::qWaitFor([main] { return main->CatalogueThreadHandle == 0; },
                                bound::kRequestMs));
        QVERIFY(QTest::qWaitFor([main] { return main->UserStationsReady; }, bound::kFileMs));
        QCOMPARE(main->c_channels.size(), size_t(catalogue_.channels.size()));
        QCOMPARE(main->c_mychannels.size(), size_t(1));
    }
    void Stop() { windows_.reset(); }

    TMain& Main() const { return windows_->main(); }
    int Id(const QString& name) const {
        for (size_t id = 0; id < Main().c_channels.size(); ++id)
            if (Main().c_channels[id].data.name == name)
                return int(id);
        return -1;
    }
    // Set-up: the catalogue station `id` a favourite or not.
    void SetFavourite(int id, bool favourite) {
        TMain& main = Main();
        if (main.c_channels[size_t(id)].izb == favourite)
            return;
        if (favourite)
            main.AddIzb(id, true);
        else
            main.DelIzb(id, true);
        // A removed copy goes once the event loop has run.
        QTRY_COMPARE_WITH_TIMEOUT(main.FavoriteCopyOf(id) >= 0, favourite, bound::kWindowMs);
    }
    // The favourites panel shown or hidden with its button.
    void ShowFavourites(bool shown) {
        TMain& main = Main();
        if (main.panIzb->isVisible() != shown)
            Click(main.obFavorites);
        QTRY_COMPARE_WITH_TIMEOUT(main.panIzb->isVisible(), shown, bound::kWindowMs);
    }
    static void ClosePopups() {
        for (PopupWindow* popup :
             std::initializer_list<PopupWindow*>{Forms::menuchan, Forms::Menumy, Forms::Menuadd,
                                                 Forms::Menutitle, Forms::Traymenu}) {
            popup->Timer1.stop();
            popup->PopupActive = false;
            popup->hide();
        }
    }

private:
    LoopbackHttpServer& server_;
    CatalogueFixture catalogue_;
    QTemporaryDir work_;
    std::unique_ptr<PlayerWindows> windows_;
};

// A test's main: a private user with one user station, the style book, and a
// loopback host that the settings name for the catalogue.
template <class Test> int RunDemoPlayerTest(int argc, char** argv) {
    QTemporaryDir home;
    UsePrivateUser(home.path());
    if (!WriteOneUserStation(home.path()))
        return 1;
    QApplication app(argc, argv);
    InstallStyleBook(app);
    LoopbackHttpServer server;
    if (!UseSettings(home.path(), CatalogueSettings(server.baseUrl())))
        return 1;
    DemoPlayer player(server);
    Test test(player);
    return QTest::qExec(&test, argc, argv);
}

} // namespace wavelux::test
