// Favourites and the user's own stations in the main window, kept in their
// files across restarts byte for byte: a favourites file with a byte-order
// mark and a Windows-1251 user-station file.
#include "CatalogueFixtures.h"
#include "LoopbackHttpServer.h"
#include "PanelProbe.h"
#include "PrivateUser.h"
#include "WaitBounds.h"
#include "logic/favorites/FavoriteKey.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;
using Kind = StationListModel::Kind;

namespace {

// The favourites file starts with these bytes, and every later comparison expects them still in
// front, so adding or removing a favourite must leave them in place.
const QByteArray kBom("\xEF\xBB\xBF");

} // namespace

class MainFavoritesTest : public QObject {
    Q_OBJECT

public:
    // Favorites() and UserStations() append a file name straight onto pathapp, so pathapp must
    // already end with a separator.
    MainFavoritesTest(LoopbackHttpServer& server, QString pathapp)
        : server(server)
        , pathapp(std::move(pathapp)) {}

private:
    LoopbackHttpServer& server;
    const QString pathapp;
    QTemporaryDir work;
    // Owns every player window; resetting it destroys the window main points to, so main is only
    // valid again after the next Start().
    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;

    QString Favorites() const { return pathapp + QStringLiteral("izbrannoe.txt"); }
    QString UserStations() const { return pathapp + QStringLiteral("mychanel.txt"); }

    // Each test slot needs the catalogue and the user-station file loaded first, so this waits up
    // to bound::kRequestMs until the catalogue thread handle is back to zero and UserStationsReady
    // is set. A failed QVERIFY here returns only from Start, not from the calling slot.
    void Start() {
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->show();
        QVERIFY(QTest::qWaitFor(
            [this] { return main->CatalogueThreadHandle == 0 && main->UserStationsReady; },
            bound::kRequestMs));
    }

    QStringList Panel() const { return PanelNames(*main); }
    // The panel and the lists mix several kinds of rows, so a row number is looked up from its
    // kind and the entry's index rather than counted.
    int RowOf(const StationListModel* rows, Kind kind, int index) const {
        return RowOfEntry(rows, kind, index);
    }

    // A press on the favourite box of a row, as the user makes it.
    void ClickBox(StationListBox* list, int row) {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        // The click lands in the middle of the favourite box inside the row's rectangle, after
        // scrollTo has made the row visible.
        const QPoint box = StationRowDelegate::IzbRect(list->visualRect(index)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
        QCoreApplication::processEvents(); // the copy goes after its event
    }

private slots:
    // Both files are written before Start(), so the first load reads them: the three catalogue
    // stations come from the loopback server, and Beta is marked as a favourite by its encoded key
    // line.
    void initTestCase() {
        CatalogueFixture catalogue;
        catalogue.channels = {MedStation("Alpha", "http://s/a/"), MedStation("Beta", "http://s/b/"),
                              MedStation("Gamma", "http://s/c/")};
        const QByteArray archive =
            ZippedCatalogue(work.filePath(QStringLiteral("c.zip")), catalogue, "1234567");
        // An empty archive means the zip could not be built, and nothing would be served.
        QVERIFY(!archive.isEmpty());
        server.setBody("/player/listradio_zip/list_russian/list_ru.zip", archive);
        // A favourites file with a byte-order mark and a line of an older
        // station; a user-station file in Windows-1251.
        WriteBytes(Favorites(), kBom + "unknown line\r\n" +
                                    EncodeFavoriteKey(QByteArray("http://s/b/")).toLatin1() +
                                    "\r\n");
        WriteBytes(UserStations(),
                   test::ToWindows1251(QStringLiteral(
                       "Моё радио|http://my/1~def.jpg\r\nВторое|http://my/2~def.jpg\r\n")));
        Start();
    }

    // The panel lists favourites first, marked with a star, then the user stations. The unknown
    // favourites line adds no row. The user station's address is read without its "~def.jpg" tail.
    void filesAreReadAtStart() {
        QCOMPARE(Panel(), (QStringList{"*Beta", "Моё радио", "Второе"}));
        QVERIFY(main->c_channels[1].izb);
        QCOMPARE(main->c_mychannels[1].data.url, QByteArray("http://my/2"));
    }

    // Ticking Gamma, catalogue index 2, must append exactly its key and CRLF to the file as it
    // was, so the mark, the unknown line and Beta's line are untouched.
    void boxesAddAndRemoveFavourites() {
        const QByteArray before = ReadBytes(Favorites());
        ClickBox(main->lChannel, RowOf(main->channelRows, Kind::Channel, 2)); // Gamma
        QCOMPARE(Panel(), (QStringList{"*Beta", "*Gamma", "Моё радио", "Второе"}));
        const QByteArray gammaKey = EncodeFavoriteKey(QByteArray("http://s/c/")).toLatin1();
        QCOMPARE(ReadBytes(Favorites()), before + gammaKey + "\r\n");

        // Unticking the copy in the panel removes the favourite and its line.
        ClickBox(main->lIzbChannel, RowOf(main->favoriteRows, Kind::Favorite, 0)); // Beta's copy
        QTRY_COMPARE_WITH_TIMEOUT(Panel(), (QStringList{"*Gamma", "Моё радио", "Второе"}),
                                  bound::kWindowMs);
        QVERIFY(!main->c_channels[1].izb);
        // Only Beta's line goes: the mark and the unknown line stay first and Gamma's line stays
        // last.
        QCOMPARE(ReadBytes(Favorites()), kBom + "unknown line\r\n" + gammaKey + "\r\n");
    }

    // An empty returned string means the submit was accepted. With no image, the new line gets the
    // same "~def.jpg" tail as the others and is written in Windows-1251. Deleting selection 0
    // removes the first user station, gives the rest ids from 0 up and clears the selection to -1.
    void userStationsAreAddedAndDeletedInTheirEncoding() {
        AddEditRequest request;
        request.entry = {QStringLiteral("Третье"), QStringLiteral("http://my/3"), QImage()};
        QCOMPARE(main->SubmitMyChannel(request), QString());
        QCOMPARE(ReadBytes(UserStations()),
                 test::ToWindows1251(QStringLiteral(
                     "Моё радио|http://my/1~def.jpg\r\nВторое|http://my/2~def.jpg\r\n"
                     "Третье|http://my/3~def.jpg\r\n")));
        main->SelectedMyChannel = 0;
        main->delchanClick();
        QCOMPARE(Panel(), (QStringList{"*Gamma", "Второе", "Третье"}));
        QCOMPARE(main->c_mychannels[1].data.id, 1); // renumbered
        QCOMPARE(main->SelectedMyChannel, -1);
        QCOMPARE(ReadBytes(UserStations()),
                 test::ToWindows1251(QStringLiteral(
                     "Второе|http://my/2~def.jpg\r\nТретье|http://my/3~def.jpg\r\n")));
    }

    // Destroying the windows and starting again rereads both files. The panel must look the same
    // and neither file may be rewritten while loading.
    void restartKeepsBoth() {
        const QByteArray favorites = ReadBytes(Favorites());
        const QByteArray stations = ReadBytes(UserStations());
        windows.reset();
        Start();
        QCOMPARE(Panel(), (QStringList{"*Gamma", "Второе", "Третье"}));
        QCOMPARE(ReadBytes(Favorites()), favorites);
        QCOMPARE(ReadBytes(UserStations()), stations);
    }

    void cleanupTestCase() { windows.reset(); }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    QApplication app(argc, argv);
    InstallStyleBook(app);
    LoopbackHttpServer server;
    // The settings point the catalogue at the loopback server. If they cannot be written, the run
    // ends with exit code 1 before any test slot.
    if (!UseSettings(home.path(), CatalogueSettings(server.baseUrl())))
        return 1;
    MainFavoritesTest test(server, PrivateDataFolder(home.path()));
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_favorites.moc"
