// The catalogue document, its readers and the build of detached records.
#include "CatalogueFixtures.h"
#include "logic/catalogue/BuildCatalogue.h"
#include "logic/catalogue/XmlReaders.h"

#include <QTest>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// A station fixture with only the title set; every other field keeps its fixture default.
StationFixture Station(const QString& title) {
    StationFixture s;
    s.title = title;
    return s;
}

// Writes the fixture as catalogue XML in the given encoding, parses it and builds the records, so
// each test goes through the whole path.
CatalogueRecords Build(const CatalogueFixture& c, const QByteArray& encoding = "UTF-8") {
    return BuildCatalogueThread(XmlDocument::Parse(CatalogueXml(c, encoding)));
}

} // namespace

class TestCatalogueXml : public QObject {
    Q_OBJECT

private slots:
    // The station under test is second, so its id of 1 shows the id follows its place in the list.
    // Digit texts become ints, the title's &, < and > survive escaping, the trailing blank in tip
    // is kept, and the three addresses keep their written case.
    void stationFieldsInOrder() {
        CatalogueFixture c;
        StationFixture s;
        s.title = QStringLiteral("Rock & Roll <FM>");
        s.country = QStringLiteral("7");
        s.genre_id = QStringLiteral("-3");
        s.desc = QStringLiteral("D");
        s.img = QStringLiteral("https://logo.test/x.png");
        s.genre_sait = QStringLiteral("Rock");
        s.tip = QStringLiteral("FM ");
        s.featured = QStringLiteral("true");
        s.url_hi = QStringLiteral("http://h.test/1");
        s.url_low = QStringLiteral("http://l.test/2");
        s.url_med = QStringLiteral("HTTP://m.test/3");
        c.channels = {Station(QStringLiteral("first")), s};
        const CatalogueRecords r = Build(c);
        QCOMPARE(r.channels.size(), size_t(2));
        const StationRecord& x = r.channels[1];
        QCOMPARE(x.id, 1);
        QCOMPARE(x.country, 7);
        QCOMPARE(x.genre, -3);
        QCOMPARE(x.name, s.title);
        QCOMPARE(x.desc, QStringLiteral("D"));
        QCOMPARE(x.image, s.img);
        QCOMPARE(x.genre_sait, QStringLiteral("Rock"));
        QVERIFY(x.country_site.isEmpty());
        QCOMPARE(x.tip, QStringLiteral("FM "));
        QCOMPARE(x.featured, QStringLiteral("true"));
        QCOMPARE(x.hi, QByteArray("http://h.test/1"));
        QCOMPARE(x.low, QByteArray("http://l.test/2"));
        QCOMPARE(x.med, QByteArray("HTTP://m.test/3"));
        QVERIFY(!x.izbcheck && !x.Selection);
    }

    // The fixture writes 8-bit bytes under a windows-1251 declaration. The check below shows no
    // UTF-8 copy of the name is present, so the right text can only come from honouring the
    // declaration.
    void windows1251Declared() {
        CatalogueFixture c;
        c.channels = {Station(QStringLiteral("Ёлка Радио"))};
        c.genres = {{QStringLiteral("1"), QStringLiteral("Поп")},
                    {QStringLiteral("2"), QStringLiteral("Рок")}};
        const QByteArray bytes = CatalogueXml(c, "windows-1251");
        QVERIFY(!bytes.contains(QStringLiteral("Ёлка").toUtf8())); // really 8-bit
        const CatalogueRecords r = BuildCatalogueThread(XmlDocument::Parse(bytes));
        QCOMPARE(r.channels.at(0).name, QStringLiteral("Ёлка Радио"));
        QCOMPARE(r.genres.at(1).name, QStringLiteral("Рок"));
    }

    // Each of these must make Parse throw a runtime_error rather than give a partial tree.
    void malformedDocumentsThrow_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unclosed") << QByteArray("<a><channels></a>");
        QTest::newRow("text only") << QByteArray("hello");
        QTest::newRow("two roots") << QByteArray("<a/><b/>");
        QTest::newRow("bad encoding name")
            << QByteArray("<?xml version=\"1.0\" encoding=\"nope-9\"?><a/>");
        QTest::newRow("invalid utf-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xff\xfe</a>");
    }

    void malformedDocumentsThrow() {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, XmlDocument::Parse(bytes));
    }

    void noNetworkNoEntityExpansion() {
        // An external entity is expected to expand to nothing, so a&x;b reads ab.
        const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM "
                                    "\"file:///etc/hostname\">]><r><name>a&x;b</name></r>";
        const XmlDocument doc = XmlDocument::Parse(external);
        QCOMPARE(XmlRootStr(doc, "name"), QStringLiteral("ab"));

        // An internal entity is dropped too, markup and all. name reads abc, only reads empty, and
        // the root keeps exactly its two children with no extra element.
        const XmlDocument internal =
            XmlDocument::Parse("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"XYZ<i>q</i>\">]>"
                               "<r><name>a&e;b&e;c</name><only>&e;</only></r>");
        QCOMPARE(XmlRootStr(internal, "name"), QStringLiteral("abc"));
        QCOMPARE(XmlRootStr(internal, "only"), QString());
        QCOMPARE(internal.children(internal.root()).size(), size_t(2));

        // Each of l1 to l9 repeats the one before ten times, so l9 would grow to 10^9 copies of
        // lol. The test accepts a short value or a thrown runtime_error, but never the expansion.
        QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY l0 \"lol\">";
        for (int i = 1; i < 10; ++i)
            laughs += QStringLiteral(
                          "<!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;\">")
                          .arg(i)
                          .arg(i - 1)
                          .toLatin1();
        laughs += "]><r><name>&l9;</name></r>";
        try {
            const XmlDocument bomb = XmlDocument::Parse(laughs);
            QVERIFY(XmlRootStr(bomb, "name").size() < 100);
        } catch (const std::runtime_error&) {
            // refusing the document is as good
        }
    }

    // Pretty-printed lists carry blank text between entries; those are no entries.
    // Any other child node is one, whatever its name, and ends the list when its
    // integer fields cannot be read.
    void entriesAreChildNodesWithoutBlankText() {
        // countries holds c, x, a comment and c, which makes four entries once blank text is
        // skipped. genres holds g, stray text and g.
        const QByteArray xml =
            "<r>\n <countries>\n  <c><id>1</id><name>A</name></c>\n  "
            "<x><id>2</id><name>B</name></x>"
            "\n  <!-- note -->\n  <c><id>3</id><name>C</name></c>\n </countries>\n"
            " <genres><g><id>5</id><name>G</name></g>stray<g><id>6</id></g></genres></r>";
        const XmlDocument doc = XmlDocument::Parse(xml);
        // The count includes the comment, and index 1 is the x element, so entry names do not
        // matter.
        QCOMPARE(XmlItemCount(doc, "countries"), 4);
        QCOMPARE(XmlItemStr(doc, "countries", 1, "name"), QStringLiteral("B"));
        const CatalogueRecords r = BuildCatalogueThread(doc);
        QCOMPARE(r.countrys.size(), size_t(2)); // the comment ends the list
        QCOMPARE(r.genres.size(), size_t(1));   // so does the stray text
        QCOMPARE(r.genres[0].id, 5);
    }

    // What the tree keeps grows with the content, not the blanks: a stretch of
    // blanks in a value keeps its first XmlDocument::kKeptBlanks.
    void longBlankStretchesInAValueAreShortened_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("inside") << QByteArray("a") << QByteArray("b");
        QTest::newRow("leading") << QByteArray() << QByteArray("b");
        QTest::newRow("trailing") << QByteArray("a") << QByteArray();
    }
    void longBlankStretchesInAValueAreShortened() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QByteArray blanks(100000, ' ');
        // A stretch of 100000 spaces in the title is expected to shrink to kKeptBlanks spaces. The
        // id's leading blanks are trimmed, and it still reads 7.
        const XmlDocument doc = XmlDocument::Parse("<news><title>" + before + blanks + after +
                                                   "</title><id>" + blanks + "7</id></news>");
        QCOMPARE(XmlRootStr(doc, "title"),
                 QString::fromLatin1(before + QByteArray(XmlDocument::kKeptBlanks, ' ') + after));
        QCOMPARE(XmlRootInt(doc, "id"), 7);
    }

    void nodesAroundTheDocumentElement() {
        // The declaration, comments and processing instruction around the root are allowed. id is
        // trimmed to 12, and the title joins text, CDATA, an &amp; reference and numeric reference
        // 1025, which is Ё.
        const XmlDocument doc =
            XmlDocument::Parse("<?xml version=\"1.0\"?>\n<!-- before --><?pi x?>\n<news><id> 12 "
                               "</id><title>a<![CDATA[<b>]]>&amp;"
                               "&#1025;</title></news>\n<!-- after -->");
        QCOMPARE(XmlRootInt(doc, "id"), 12);
        QCOMPARE(XmlRootStr(doc, "title"), QStringLiteral("a<b>&Ё"));
    }

    void readersEqualAWalkFromTheRoot() {
        // There are 50 generated channels, so valid indexes run from 0 to 49.
        CatalogueFixture c = GeneratedCatalogue(50);
        const XmlDocument doc = XmlDocument::Parse(CatalogueXml(c));
        // Same index twice and out of order: cached access must not drift.
        for (int i : {49, 0, 17, 17, 3}) {
            QCOMPARE(XmlItemStr(doc, "channels", i, "title"), c.channels[i].title);
            QCOMPARE(XmlItemInt(doc, "channels", i, "genre_id"), c.channels[i].genre_id.toInt());
        }
        // Indexes past either end, a list that does not exist and an int read of title text all
        // throw, while a field missing from an entry reads empty.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, XmlItemStr(doc, "channels", 50, "title"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, XmlItemStr(doc, "channels", -1, "title"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, XmlItemStr(doc, "nolist", 0, "title"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, XmlItemInt(doc, "channels", 0, "title"));
        QCOMPARE(XmlItemStr(doc, "channels", 0, "nofield"), QString());
    }

    void readersWithoutDocumentThrow() {
        // A default-constructed document holds no tree. Counting gives 0, but every value read
        // throws, and building gives empty lists.
        const XmlDocument empty;
        QCOMPARE(XmlItemCount(empty, "channels"), 0);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, XmlItemStr(empty, "channels", 0, "title"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, XmlRootStr(empty, "id"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, XmlRootInt(empty, "id"));
        const CatalogueRecords r = BuildCatalogueThread(empty);
        QVERIFY(r.channels.empty() && r.countrys.empty() && r.genres.empty());
    }

    // Valid texts are whole decimal ints within 32-bit range, with blanks allowed around them. One
    // past the maximum, letters, a decimal point or nothing must throw.
    void integers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "42" << true << 42;
        QTest::newRow("negative") << "-7" << true << -7;
        QTest::newRow("blanks around") << " 5\n" << true << 5;
        QTest::newRow("max") << "2147483647" << true << 2147483647;
        QTest::newRow("overflow") << "2147483648" << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("trailing letters") << "12a" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("decimal") << "1.5" << false << 0;
    }

    void integers() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        // toHtmlEscaped keeps each test text from being read as markup.
        const XmlDocument doc = XmlDocument::Parse(
            QStringLiteral("<n><id>%1</id><name>x</name></n>").arg(text.toHtmlEscaped()).toUtf8());
        if (valid)
            QCOMPARE(XmlRootInt(doc, "id"), value);
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, XmlRootInt(doc, "id"));
        // A failed int read leaves other fields readable, and a missing field reads empty.
        QCOMPARE(XmlRootStr(doc, "name"), QStringLiteral("x"));
        QCOMPARE(XmlRootStr(doc, "missing"), QString());
    }

    void badIntegerEndsOnlyItsList() {
        CatalogueFixture c;
        // The third country's id abc ends countries after two entries, dropping D behind it.
        // Genres stay whole, and the third channel's empty genre_id ends channels after two.
        c.countries = {{"1", "A"}, {"2", "B"}, {"abc", "C"}, {"4", "D"}};
        c.genres = {{"1", "G1"}, {"2", "G2"}};
        c.channels = {Station("a"), Station("b"), Station("c")};
        c.channels[2].genre_id = QString();
        const CatalogueRecords r = Build(c);
        QCOMPARE(r.countrys.size(), size_t(2));
        QCOMPARE(r.countrys[1].name, QStringLiteral("B"));
        QCOMPARE(r.genres.size(), size_t(2));
        QCOMPARE(r.channels.size(), size_t(2));
    }

    void missingAndEmptyLists() {
        CatalogueFixture c;
        c.genres = {{"1", "G"}};
        const CatalogueRecords r = Build(c);
        QVERIFY(r.channels.empty());
        QCOMPARE(r.genres.size(), size_t(1));
        // A root without any of the lists builds empty records instead of throwing.
        const CatalogueRecords none =
            BuildCatalogueThread(XmlDocument::Parse("<other><x/></other>"));
        QVERIFY(none.channels.empty() && none.countrys.empty() && none.genres.empty());
    }

    void missingDescReadsEmpty() {
        CatalogueFixture c;
        c.channels = {Station("a")};
        // Leaving desc and featured out of the element keeps the station, and both fields read
        // empty.
        c.channels[0].omit = {QStringLiteral("desc"), QStringLiteral("featured")};
        const CatalogueRecords r = Build(c);
        QCOMPARE(r.channels.size(), size_t(1));
        QVERIFY(r.channels[0].desc.isEmpty());
        QVERIFY(r.channels[0].featured.isEmpty());
    }

    // Only http or https addresses with a host are kept, whatever the case of the scheme; any
    // other text is expected to become empty.
    void addresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("kept");
        QTest::newRow("http") << "http://s.test/a" << true;
        QTest::newRow("https upper") << "HTTPS://s.test/a" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://s.test/a" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("relative") << "/a/b.png" << false;
        QTest::newRow("no host") << "http:///x" << false;
        QTest::newRow("scheme only") << "http://" << false;
        QTest::newRow("empty") << "" << false;
    }

    void addresses() {
        QFETCH(QString, address);
        QFETCH(bool, kept);
        CatalogueFixture c;
        StationFixture s = Station("a");
        // One address goes into the image and all three stream fields, so a single row checks them
        // all: the image as a QString and the streams as UTF-8 bytes.
        s.img = s.url_hi = s.url_low = s.url_med = address;
        c.channels = {s};
        const StationRecord r = Build(c).channels.at(0);
        QCOMPARE(r.image, kept ? address : QString());
        const QByteArray bytes = kept ? address.toUtf8() : QByteArray();
        QCOMPARE(r.hi, bytes);
        QCOMPARE(r.low, bytes);
        QCOMPARE(r.med, bytes);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueXml)
#include "test_catalogue_xml.moc"
