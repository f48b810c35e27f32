// Alphabet order, filters, search and the favourites panel.
#include "logic/lists/SortAlphabet.h"
#include "logic/lists/StationList.h"

#include <QTest>

using namespace wavelux;

namespace {

using Rows = std::vector<int>;
// R and A stand in the expected row lists for the two header rows, so one vector can mix header
// rows with catalogue ids.
constexpr int R = RecommendedHeaderRow;
constexpr int A = AllStationsHeaderRow;

// featured is stored as the text "true" or "false", not as a bool; the defaults put a station in
// genre 1, country 1 and type "FM".
StationRecord Station(int id, const QString& name, bool featured = false, int genre = 1,
                      int country = 1, const QString& tip = QStringLiteral("FM")) {
    StationRecord s;
    s.id = id;
    s.name = name;
    s.featured = featured ? QStringLiteral("true") : QStringLiteral("false");
    s.genre = genre;
    s.country = country;
    s.tip = tip;
    return s;
}

// A small catalogue whose ids are its array positions.
std::vector<StationRecord> Catalogue() {
    // Each name tests one sort or search case: Ё against е, upper and lower case twins, a leading
    // blank, a quote, an accented Latin letter, a leading digit, an empty name, a Greek letter and
    // the hard sign. Station 3's type has a trailing blank.
    return {
        Station(0, "rock fm", false, 2, 10, "FM"),
        Station(1, "Ёлка", true, 1, 20, "Wavelux"),
        Station(2, "ель", false, 1, 10, "FM"),
        Station(3, "жара", false, 2, 20, "FM "),
        Station(4, "Classic Rock", true, 2, 10, "FM"),
        Station(5, " space first", true, 2, 10, "FM"),
        Station(6, "\"quoted\"", false, 2, 10, "FM"),
        Station(7, "Élan", false, 2, 10, "FM"),
        Station(8, "Apple", false, 1, 10, "FM"),
        Station(9, "apple", false, 1, 10, "FM"),
        Station(10, "9 wave", false, 1, 20, "FM"),
        Station(11, "", false, 1, 10, "FM"),
        Station(12, "Ωmega", false, 1, 10, "FM"),
        Station(13, "Ab", false, 1, 10, "FM"),
        Station(14, "Aa", false, 1, 10, "FM"),
        Station(15, "ъ hard sign", false, 1, 10, "FM"),
    };
}

} // namespace

class TestStationLists : public QObject {
    Q_OBJECT

private slots:
    void alphabet() {
        // SortKey is the alphabet index of the first character, case folded: "ёж" takes ё's index,
        // and "Zed" takes z's. Digits fill the last ten places, 0 at 56 and 9 at 65. An empty name
        // or an unlisted first character gives -1, and so do a leading blank, ъ, ы and ь.
        QCOMPARE(SortAlphabet.size(), 66);
        QCOMPARE(SortKey(u"ёж"), SortAlphabet.indexOf(u'ё'));
        QVERIFY(SortKey(u"Ё") > SortKey(u"е") && SortKey(u"Ё") < SortKey(u"ж"));
        QCOMPARE(SortKey(u"Zed"), SortAlphabet.indexOf(u'z'));
        QCOMPARE(SortKey(u"0"), 56);
        QCOMPARE(SortKey(u"9"), 65);
        for (QStringView unlisted :
             {u"", u" a", u"\"a", u"(a", u"Élan", u"ъ", u"ы", u"ь", u"Ω", u"_"})
            QCOMPARE(SortKey(unlisted), -1);
    }

    void compositions_data() {
        QTest::addColumn<ChannelFilter>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<Rows>("rows");
        auto filter = [](auto change) {
            ChannelFilter f;
            change(f);
            return f;
        };
        // Unfiltered, the recommended header comes first, then the featured 1 (ё) and 4 (c),
        // Cyrillic before Latin. The all-stations header follows, then 2, 3, the four a-names, 0
        // and the digit name 10. Ties such as 8, 9, 13 and 14 keep their array order. Every
        // station whose key is -1 is left out, featured 5 as well.
        QTest::newRow("no filter, no search")
            << ChannelFilter{} << QString() << Rows{R, 1, 4, A, 2, 3, 8, 9, 13, 14, 0, 10};
        // Search is a case-insensitive substring match. Station 4 contains "a" and is featured, so
        // it leads. 7 "Élan" and 5 " space first" also contain "a" but are dropped for their -1
        // key. Ёлка's а is Cyrillic, so it does not match.
        QTest::newRow("search without filter: featured first, no headers")
            << ChannelFilter{} << "A" << Rows{4, 8, 9, 13, 14, 10};
        QTest::newRow("ROCK finds both") << ChannelFilter{} << "ROCK" << Rows{4, 0};
        // Only station 5 contains "space", and its leading blank gives it key -1.
        QTest::newRow("search for an unlisted name finds nothing")
            << ChannelFilter{} << "space" << Rows{};
        // Genre 2 leaves 0, 3 and 4 after the -1 keys are dropped. They are ordered by key alone
        // (ж, c, r), so featured 4 is not pulled forward.
        QTest::newRow("genre mixes featured, no headers") << filter([](ChannelFilter& f) {
            f.genreOn = true;
            f.genreId = 2;
        }) << QString() << Rows{3, 4, 0};
        QTest::newRow("genre and ROCK") << filter([](ChannelFilter& f) {
            f.genreOn = true;
            f.genreId = 2;
        }) << "ROCK" << Rows{4, 0};
        // Country 20 gives ё, ж and then the digit name, with featured 1 sorted in among the
        // others.
        QTest::newRow("country") << filter([](ChannelFilter& f) {
            f.countryOn = true;
            f.countryId = 20;
        }) << QString() << Rows{1, 3, 10};
        // The type is compared as whole text, so "FM " matches only station 3, whose type carries
        // the same trailing blank.
        QTest::newRow("type text compared whole, trailing blank") << filter([](ChannelFilter& f) {
            f.typeOn = true;
            f.typeText = "FM ";
        }) << QString() << Rows{3};
        QTest::newRow("type FM") << filter([](ChannelFilter& f) {
            f.typeOn = true;
            f.typeText = "FM";
        }) << "rock" << Rows{4, 0};
        // The filters combine with AND. Genre 1, country 10 and "FM" also match 11, 12 and 15, but
        // their keys are -1.
        QTest::newRow("all three") << filter([](ChannelFilter& f) {
            f.genreOn = f.countryOn = f.typeOn = true;
            f.genreId = 1;
            f.countryId = 10;
            f.typeText = "FM";
        }) << QString() << Rows{2, 8, 9, 13, 14};
        // With genreOn false, genreId 99 has no effect, and the result equals a plain search for
        // "apple".
        QTest::newRow("filter id set but filter off is ignored")
            << filter([](ChannelFilter& f) { f.genreId = 99; }) << "apple" << Rows{8, 9};
    }

    void compositions() {
        QFETCH(ChannelFilter, filter);
        QFETCH(QString, search);
        QFETCH(Rows, rows);
        const StationList list(Catalogue());
        QCOMPARE(list.FilterChannels(filter, search), rows);
    }

    void firstBuildEqualsUnfilteredList() {
        const StationList list(Catalogue());
        // The first build has to give exactly the unfiltered composition: default filter and empty
        // search.
        QCOMPARE(list.Createitemchannel(), list.FilterChannels({}, {}));
    }

    void emptyCatalogueShowsBothHeaders() {
        const StationList list({});
        // Both headers appear even when there is no station to put under them.
        QCOMPARE(list.Createitemchannel(), (Rows{R, A}));
    }

    void favouritesPanelKeepsArrayOrder() {
        const std::vector<QString> favs{"Zeta", " odd", "alpha"};
        const std::vector<QString> mine{"My Rock", "other"};
        // The favourites panel does no sorting and no key check. With an empty search every index
        // stays in array order, " odd" included. With "O", only names containing o in either case
        // match: " odd", "My Rock" and "other".
        const FavouritesPanel all = FilterIzb(favs, mine, {});
        QCOMPARE(all.favourites, (Rows{0, 1, 2}));
        QCOMPARE(all.myChannels, (Rows{0, 1}));
        const FavouritesPanel some = FilterIzb(favs, mine, "O");
        QCOMPARE(some.favourites, (Rows{1}));
        QCOMPARE(some.myChannels, (Rows{0, 1}));
    }

    void filterEntries() {
        const std::vector<FilterRecord> one{{5, "Pop"}};
        // A single record gives no entries at all. With several, the order is by SortKey, Cyrillic
        // first: Блюз, джаз, ambient, Rock. "(none)" is dropped for its unlisted first character.
        QVERIFY(FilterEntryOrder(one).empty());
        const std::vector<FilterRecord> many{
            {1, "Rock"}, {2, "джаз"}, {3, "ambient"}, {4, "(none)"}, {5, "Блюз"}};
        QCOMPARE(FilterEntryOrder(many), (Rows{4, 1, 2, 0}));
    }
};

QTEST_GUILESS_MAIN(TestStationLists)
#include "test_station_lists.moc"
