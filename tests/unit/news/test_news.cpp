// The news entry: read from its document, the texts and the link that the row
// shows for each language, and the two fetches against a loopback host.
#include "LoopbackHttpServer.h"
#include "logic/catalogue/XmlDocument.h"
#include "logic/news/NewsFetch.h"
#include "logic/news/NewsItems.h"
#include "net/HttpClient.h"

#include <QElapsedTimer>
#include <QTest>

using namespace wavelux;
using wavelux::test::LoopbackHttpServer;
using wavelux::test::ScriptedResponse;

namespace {

// Builds a news document that the cases change one field at a time; extra comes first and id sits
// between the English and Russian texts, so the reader must find children by name, not position.
struct NewsDoc {
    QByteArray id = "13";
    QByteArray linkRu = "http://news.example/ru";
    QByteArray linkEn = "https://news.example/en";
    QByteArray extra; // further children
    bool withId = true;
    // Only the declaration follows this field; the Russian texts are always written as UTF-8, so a
    // case naming another encoding must replace those bytes itself.
    QByteArray encoding = "UTF-8";

    QByteArray bytes() const {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<news>";
        xml += extra;
        xml += "<img>http://news.example/pic.png</img>";
        xml += "<title_news_en>New stations</title_news_en>";
        xml += "<text_news_en>Many &amp; more</text_news_en>";
        if (withId)
            xml += "<id>" + id + "</id>";
        xml += "<title_news_ru>" + QStringLiteral("Новые станции").toUtf8() + "</title_news_ru>";
        xml += "<text_news_ru>" + QStringLiteral("Много новых").toUtf8() + "</text_news_ru>";
        xml += "<link_ru>" + linkRu + "</link_ru><link_en>" + linkEn + "</link_en></news>";
        return xml;
    }
};

// Parse and read errors reach the caller.
NewsItems Read(const NewsDoc& doc) {
    return ReadNewsItems(XmlDocument::Parse(doc.bytes()));
}

} // namespace

class NewsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Clears proxy settings from the environment so that requests go straight to the loopback
        // server.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }

    void readsEveryFieldByNameInAnyOrder() {
        NewsDoc doc;
        // Unknown children come first; "id_extra" must not be taken for "id", so the id stays 13.
        doc.extra = "<other>x</other><id_extra>5</id_extra>";
        const NewsItems item = Read(doc);
        QCOMPARE(item.id, 13);
        QCOMPARE(item.name_ru, QStringLiteral("Новые станции"));
        QCOMPARE(item.desc_ru, QStringLiteral("Много новых"));
        QCOMPARE(item.name_en, QStringLiteral("New stations"));
        // The entity &amp; is decoded.
        QCOMPARE(item.desc_en, QStringLiteral("Many & more"));
        QCOMPARE(item.linck_ru, QStringLiteral("http://news.example/ru"));
        QCOMPARE(item.linck_en, QStringLiteral("https://news.example/en"));
        QCOMPARE(item.img, QStringLiteral("http://news.example/pic.png"));
    }

    void idMustBeAWholeNumber_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << QByteArray("12") << true << true << 12;
        QTest::newRow("negative") << QByteArray("-1") << true << true << -1;
        // Blanks around the number are allowed.
        QTest::newRow("blanks around") << QByteArray(" 7 ") << true << true << 7;
        QTest::newRow("largest") << QByteArray("2147483647") << true << true << 2147483647;
        // One past the largest int; it is refused rather than wrapped.
        QTest::newRow("too large") << QByteArray("2147483648") << true << false << 0;
        QTest::newRow("fraction") << QByteArray("1.5") << true << false << 0;
        QTest::newRow("word") << QByteArray("new") << true << false << 0;
        QTest::newRow("empty") << QByteArray("") << true << false << 0;
        // With withId false the id element is left out and the id column is unused.
        QTest::newRow("missing") << QByteArray() << false << false << 0;
    }

    void idMustBeAWholeNumber() {
        QFETCH(QByteArray, id);
        QFETCH(bool, present);
        QFETCH(bool, valid);
        QFETCH(int, expected);
        NewsDoc doc;
        doc.id = id;
        doc.withId = present;
        if (valid)
            QCOMPARE(Read(doc).id, expected);
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, Read(doc));
    }

    void windows1251Document() {
        NewsDoc doc;
        doc.encoding = "windows-1251";
        QByteArray bytes = doc.bytes();
        // The Russian title in one byte per letter.
        bytes.replace(QStringLiteral("Новые станции").toUtf8(),
                      QByteArray("\xCD\xEE\xE2\xFB\xE5 \xF1\xF2\xE0\xED\xF6\xE8\xE8"));
        // The description is replaced so that no UTF-8 Cyrillic bytes remain to be read as
        // Windows-1251.
        bytes.replace(QStringLiteral("Много новых").toUtf8(), QByteArray("x"));
        // The declared encoding decides decoding: the single-byte title comes back as the same
        // text as the UTF-8 one.
        QCOMPARE(ReadNewsItems(XmlDocument::Parse(bytes)).name_ru, QStringLiteral("Новые станции"));
    }

    void idRule() {
        // Equal ids are not new; a document id of 13 against a stored 12 is.
        QVERIFY(!IsNewNews(12, 12));
        QVERIFY(IsNewNews(13, 12));
        QVERIFY(!IsNewNews(-1, -1)); // nothing stored, a document id of -1
    }

    void textsByLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<QString>("title");
        QTest::newRow("ru") << "ru" << true << QStringLiteral("Новые станции");
        QTest::newRow("en") << "en" << true << QStringLiteral("New stations");
        // Codes match exactly: upper-case "RU" and an unknown "de" both give no texts.
        QTest::newRow("RU") << "RU" << false << QString();
        QTest::newRow("de") << "de" << false << QString();
    }

    void textsByLanguage() {
        QFETCH(QString, code);
        QFETCH(bool, changes);
        QFETCH(QString, title);
        const auto texts = NewsTextsFor(Read(NewsDoc()), code);
        QCOMPARE(texts.has_value(), changes);
        if (changes) {
            QCOMPARE(texts->title, title);
            // Russian takes the Russian description, English the English one.
            QCOMPARE(texts->desc,
                     code == "ru" ? QStringLiteral("Много новых") : QStringLiteral("Many & more"));
        }
    }

    void links_data() {
        QTest::addColumn<QByteArray>("ru");
        QTest::addColumn<QByteArray>("en");
        QTest::addColumn<bool>("area");
        QTest::addColumn<QString>("openRu");
        QTest::addColumn<QString>("openEn");
        QTest::addColumn<QString>("openOther");
        QTest::newRow("both") << QByteArray("http://r") << QByteArray("http://e") << true
                              << "http://r"
                              << "http://e"
                              << "http://e";
        // The word "no", in lower case only, means no link; with both sides "no" there is no link
        // area.
        QTest::newRow("both no") << QByteArray("no") << QByteArray("no") << false << ""
                                 << ""
                                 << "";
        // A language without a link gets an empty address, with no fall back to the other
        // language.
        QTest::newRow("ru no") << QByteArray("no") << QByteArray("http://e") << true << ""
                               << "http://e"
                               << "http://e";
        // Languages other than ru and en use the English link, empty here.
        QTest::newRow("en no") << QByteArray("http://r") << QByteArray("no") << true << "http://r"
                               << ""
                               << "";
        // "No" with a capital letter counts as an address and opens as such.
        QTest::newRow("No is a text") << QByteArray("No") << QByteArray("no") << true << "No"
                                      << ""
                                      << "";
    }

    void links() {
        QFETCH(QByteArray, ru);
        QFETCH(QByteArray, en);
        QFETCH(bool, area);
        QFETCH(QString, openRu);
        QFETCH(QString, openEn);
        QFETCH(QString, openOther);
        NewsDoc doc;
        doc.linkRu = ru;
        doc.linkEn = en;
        const NewsItems item = Read(doc);
        QCOMPARE(HasNewsLinkArea(item), area);
        QCOMPARE(NewsLinkFor(item, "ru"), openRu);
        QCOMPARE(NewsLinkFor(item, "en"), openEn);
        QCOMPARE(NewsLinkFor(item, "de"), openOther);
    }

    void fetchesDocumentAndPicture() {
        LoopbackHttpServer server;
        // The document is served at NewsPath under the base address, the picture at a path of its
        // own.
        server.setBody(NewsPath, NewsDoc().bytes());
        server.setBody("/pic.png", "PNGBYTES");
        HttpClient client;
        // FetchNewsDocument adds NewsPath to the host address, and the body comes back byte for
        // byte.
        const auto doc = FetchNewsDocument(client, server.baseUrl());
        QVERIFY(doc.has_value());
        QCOMPARE(*doc, NewsDoc().bytes());
        QCOMPARE(server.requests().value(0).method, QByteArray("GET"));
        // The picture is fetched by its full address.
        const auto picture = FetchNewsPicture(client, server.baseUrl() + "/pic.png");
        QVERIFY(picture.has_value());
        QCOMPARE(*picture, QByteArray("PNGBYTES"));
    }

    void failedFetchesGiveNothing_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("server error") << 500;
    }

    void failedFetchesGiveNothing() {
        QFETCH(int, status);
        LoopbackHttpServer server;
        // An error status yields nothing even though a body is sent.
        server.setBody(NewsPath, "oops", status);
        HttpClient client;
        QVERIFY(!FetchNewsDocument(client, server.baseUrl()).has_value());
        QVERIFY(!FetchNewsPicture(client, server.baseUrl() + "/missing.png").has_value());
        // An empty host yields nothing without a request: the server counts only the first fetch
        // of NewsPath.
        QVERIFY(!FetchNewsDocument(client, QString()).has_value());
        QCOMPARE(server.requestCount(NewsPath), 1);
    }

    void stalledHostIsLeftWithinTheBound() {
        LoopbackHttpServer server;
        ScriptedResponse stalled;
        stalled.body = NewsDoc().bytes();
        // The server waits 20 seconds before the body, far past the request timeout.
        stalled.stallBeforeBodyMs = 20000;
        server.setResponse(NewsPath, stalled);
        HttpClient client;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!FetchNewsDocument(client, server.baseUrl()).has_value());
        // The fetch must give up near NewsRequestTimeoutMs: under two seconds late and at most 200
        // ms early, so it waited for the timeout instead of failing at once.
        QVERIFY2(clock.elapsed() < NewsRequestTimeoutMs + 2000,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY(clock.elapsed() >= NewsRequestTimeoutMs - 200);
    }
};

QTEST_GUILESS_MAIN(NewsTest)
#include "test_news.moc"
