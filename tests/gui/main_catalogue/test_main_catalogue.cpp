// The main window with a catalogue from a loopback host: the station list in
// its order, the filters, the search, the selection, the forced update and the
// language switch.
#include "CatalogueFixtures.h"
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "RealInput.h"
#include "WaitBounds.h"
#include "logic/InterfaceTexts.h"
#include "windows/ApplyLanguage.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;
using Kind = StationListModel::Kind;

namespace {

// The loopback server serves a separate archive for each language. Request counts on these paths
// show when the window downloaded again.
const char* kRuPath = "/player/listradio_zip/list_russian/list_ru.zip";
const char* kEnPath = "/player/listradio_zip/list_english/list_eng.zip";

// genre and country are ids into the catalogue's genre and country tables. featured is written as
// the text "true" or "false", and tip is the text the type filter compares.
StationFixture Station(const char* title, const char* genre, const char* country, bool featured,
                       const char* tip = "FM") {
    StationFixture station;
    station.title = QString::fromUtf8(title);
    station.genre_id = QString::fromLatin1(genre);
    station.country = QString::fromLatin1(country);
    station.featured = featured ? QStringLiteral("true") : QStringLiteral("false");
    station.tip = QString::fromUtf8(tip);
    station.img.clear();
    return station;
}

// The zip is written to the same file in dir on every call, replacing the last one, and its bytes
// are returned for the server to serve.
QByteArray Archive(const QTemporaryDir& dir, const CatalogueFixture& catalogue) {
    return ZippedCatalogue(dir.filePath(QStringLiteral("catalogue.zip")), catalogue, "1234567");
}

} // namespace

// Test functions run in declaration order over one window and one server, so state carries over.
// Each test resets the filters it set, and the request counts add up: 1 at start, 2 after the
// forced update, 3 after the language round trip.
class MainCatalogueTest : public QObject {
    Q_OBJECT

public:
    explicit MainCatalogueTest(LoopbackHttpServer& server)
        : server(server) {}

private:
    LoopbackHttpServer& server;
    QTemporaryDir work;
    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;

    // The names the station list shows, headers as "#".
    QStringList Shown() const {
        QStringList names;
        for (const auto& entry : main->channelRows->Entries()) {
            // entry.index is a position in c_channels, not a row number.
            if (entry.kind == Kind::Channel)
                names << main->c_channels[size_t(entry.index)].data.name;
            else if (entry.kind == Kind::RecommendedHeader || entry.kind == Kind::AllStationsHeader)
                names << QStringLiteral("#");
        }
        return names;
    }

    bool WaitForBuild() {
        return QTest::qWaitFor([this] { return main->CatalogueThreadHandle == 0; },
                               bound::kRequestMs);
    }

    // The match is exact and case-sensitive, so "Apple" and "apple" are different rows. It returns
    // -1 when no station row has the name.
    int RowOf(const QString& name) const {
        const auto& entries = main->channelRows->Entries();
        for (size_t row = 0; row < entries.size(); ++row)
            if (entries[row].kind == Kind::Channel &&
                main->c_channels[size_t(entries[row].index)].data.name == name)
                return int(row);
        return -1;
    }

    void ClickRow(const QString& name) {
        // For -1 the model index is invalid, and the click lands wherever that rect puts it.
        const QModelIndex index = main->channelRows->index(RowOf(name));
        main->lChannel->scrollTo(index);
        const QRect rect = main->lChannel->visualRect(index);
        QTest::mouseClick(main->lChannel->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 60, rect.center().y()));
    }

private slots:
    void initTestCase() {
        CatalogueFixture catalogue;
        catalogue.genres = {{"1", "Pop"}, {"2", "Rock"}};
        catalogue.countries = {{"1", "Россия"}, {"2", "Germany"}};
        // The table covers eight stations: two featured, mixed cases, Cyrillic е/ё/ж, a title with
        // a leading blank, and one tip "Internet " with a trailing blank.
        catalogue.channels = {
            Station("rock fm", "2", "1", false),
            Station("Жара", "1", "1", true),
            Station("Ёлка", "1", "2", false),
            Station("Classic Rock", "2", "2", true),
            Station(" Space first", "1", "1", false),
            Station("Apple", "1", "1", false, "Internet "),
            Station("apple", "1", "2", false),
            Station("Ель", "2", "1", false),
        };
        server.setBody(kRuPath, Archive(work, catalogue));
        CatalogueFixture english;
        english.channels = {Station("English One", "1", "1", false)};
        server.setBody(kEnPath, Archive(work, english));

        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->show();
        QVERIFY(WaitForBuild());
        // The start must have requested the Russian archive exactly once.
        QVERIFY(QTest::qWaitFor([this] { return !main->Timer3.isActive(); }, bound::kRequestMs));
        QCOMPARE(server.requestCount(kRuPath), 1);
    }

    void listInAlphabetOrderWithHeaders() {
        // Featured first; е before ё before ж; Latin after Cyrillic; "Apple"
        // and "apple" keep catalogue order; a leading blank is never listed.
        QCOMPARE(Shown(), (QStringList{"#", "Жара", "Classic Rock", "#", "Ель", "Ёлка", "Apple",
                                       "apple", "rock fm"}));
        // The count is the "all" entry plus the two genres.
        QCOMPARE(main->cbZhanr->count(), 3);
        // Filter entries in alphabet order too: Cyrillic before Latin.
        QCOMPARE(main->cbCountry->itemText(1), QStringLiteral("Россия"));
        QCOMPARE(main->cbCountry->itemText(2), QStringLiteral("Germany"));
    }

    void searchAndFilters() {
        main->obSerch->click();
        QVERIFY(main->panSerch->isVisible());
        QTest::keyClicks(main->Edit1, QStringLiteral("ROCK"));
        // The search ignores case, so "ROCK" finds both "rock fm" and "Classic Rock".
        QCOMPARE(Shown(), (QStringList{"Classic Rock", "rock fm"}));

        // Choosing a genre lists without the search, mixed, without headers.
        main->cbZhanr->setCurrentIndex(2);
        // setCurrentIndex alone does not filter; DoClickfilters applies the choice. Index 2 is
        // Rock, whose id is 2, giving "Ель", "Classic Rock" and "rock fm".
        main->DoClickfilters(main->cbZhanr, 2);
        QCOMPARE(main->GenreFilterId, 2);
        QCOMPARE(Shown(), (QStringList{"Ель", "Classic Rock", "rock fm"}));
        // Releasing a key in the box applies both again.
        QTest::keyClick(main->Edit1, Qt::Key_End);
        // Releasing End in the box brings back the "ROCK" text, which leaves two rows.
        QCOMPARE(Shown(), (QStringList{"Classic Rock", "rock fm"}));

        // A look at another entry without a click shows the one chosen last.
        main->cbZhanr->setCurrentIndex(1);
        main->cbZhanrClosePopup(main->cbZhanr);
        QCOMPARE(main->cbZhanr->currentIndex(), 2);

        main->cbZhanr->setCurrentIndex(0);
        // Everything is reset for the following tests: the genre is set back to "all", and the
        // text is cleared with a key press that refilters. The panel is then closed.
        main->DoClickfilters(main->cbZhanr, 0);
        main->Edit1->clear();
        QTest::keyClick(main->Edit1, Qt::Key_Backspace);
        main->obSerch->click();
        QVERIFY(!main->panSerch->isVisible());
    }

    void typeFilterComparesTheWholeText() {
        main->cbType->setCurrentIndex(1); // "Интернет" in Russian: no station has it
        main->DoClickfilters(main->cbType, 1);
        // Apple's tip is "Internet " with a trailing blank, and the whole text must match, so no
        // station passes.
        QCOMPARE(Shown(), QStringList{});
        main->cbType->setCurrentIndex(2); // "FM"
        main->DoClickfilters(main->cbType, 2);
        // Seven stations are "FM", and " Space first" is never listed, which leaves six. A filter
        // lists no headers.
        QCOMPARE(Shown().size(), 6);
        main->cbType->setCurrentIndex(0);
        main->DoClickfilters(main->cbType, 0);
    }

    void selectionMovesAndIsDroppedWithTheRows() {
        ClickRow(QStringLiteral("Ёлка"));
        const int first = main->SelectedChannel;
        QVERIFY(first >= 0);
        QVERIFY(main->c_channels[size_t(first)].styleselected);
        ClickRow(QStringLiteral("Жара"));
        QVERIFY(!main->c_channels[size_t(first)].styleselected);
        QCOMPARE(main->c_channels[size_t(main->SelectedChannel)].data.name, QStringLiteral("Жара"));

        Click(main->obUpdate);
        // The forced update drops the selection at once, before the rebuild ends.
        QCOMPARE(main->SelectedChannel, -1);
        QVERIFY(WaitForBuild());
        QCOMPARE(server.requestCount(kRuPath), 2);
        QCOMPARE(main->obUpdate->property("tag").toInt(), 0);
        // The same archive is served again, so the rebuild gives the same nine entries as at
        // start.
        QCOMPARE(Shown().size(), 9);
    }

    void languageSwitchDownloadsTheOtherArchive() {
        SetLanguageCode(QStringLiteral("en"));
        ApplyLanguage(true);
        QVERIFY(WaitForBuild());
        QCOMPARE(server.requestCount(kEnPath), 1);
        // The English archive is kept in the app's folder as ENWX.zip.
        QVERIFY(QFile::exists(main->Pathapp + QStringLiteral("ENWX.zip")));
        // Its one station is not featured, so both headers come out with only the station after
        // them.
        QCOMPARE(Shown(), (QStringList{"#", "#", "English One"}));
        QCOMPARE(main->cbZhanr->itemText(0), QStringLiteral("All Genres "));
        SetLanguageCode(QStringLiteral("ru"));
        ApplyLanguage(true);
        QVERIFY(WaitForBuild());
        // A language switch asks the host even when the archive is already on disk.
        QCOMPARE(server.requestCount(kRuPath), 3); // even though RUWX.zip exists
    }

    void hugeTextIsPaintedQuickly_data() {
        QTest::addColumn<bool>("inName");
        QTest::newRow("9 MB station name") << true;
        QTest::newRow("9 MB genre text") << false;
    }
    void hugeTextIsPaintedQuickly() {
        QFETCH(bool, inName);
        // The text is 9,000,005 characters: "Huge " plus nine million x's.
        const QString huge = QStringLiteral("Huge ") + QString(9 * 1000 * 1000, u'x');
        CatalogueFixture catalogue;
        StationFixture station = Station("Huge", "1", "1", true);
        (inName ? station.title : station.genre_sait) = huge;
        catalogue.channels = {station, Station("Small", "1", "1", true)};
        server.setBody(kRuPath, Archive(work, catalogue));
        Click(main->obUpdate);
        QVERIFY(WaitForBuild());
        const QModelIndex row = main->channelRows->index(RowOf(inName ? huge : "Huge"));
        QVERIFY(row.isValid());
        main->lChannel->scrollTo(row);
        // The row has to be inside the viewport, or the repaint would not paint it.
        QVERIFY(main->lChannel->viewport()->rect().intersects(main->lChannel->visualRect(row)));
        // Laying the whole text out took seconds a paint.
        QElapsedTimer paint;
        paint.start();
        // repaint paints at once, so the timer measures just this paint.
        main->lChannel->viewport()->repaint();
        QVERIFY2(paint.elapsed() < 500, qPrintable(QString::number(paint.elapsed())));
    }

    // The windows go first, while the server and the work folder are still there.
    void cleanupTestCase() { windows.reset(); }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    QApplication app(argc, argv);
    // The style book is installed before any window is made, so the windows are built with it.
    InstallStyleBook(app);
    LoopbackHttpServer server;
    // Settings point the catalogue at the loopback server. If they cannot be written, the run ends
    // with 1 before any test.
    if (!UseSettings(home.path(), CatalogueSettings(server.baseUrl())))
        return 1;
    MainCatalogueTest test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_catalogue.moc"
