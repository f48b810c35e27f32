// Catalogue download and opening against primary and fallback servers on loopback.
#include "CatalogueFixtures.h"
#include "LoopbackHttpServer.h"
#include "logic/catalogue/BuildCatalogue.h"
#include "logic/catalogue/LoadXml.h"
#include "logic/catalogue/XmlReaders.h"
#include "net/HttpClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// The same password builds the fixture archives and goes into every context, so archives made with
// any other password fail to open.
const QByteArray kPassword = "1234567";
// One archive path per language on both hosts; languageSwitch shows which one a language code
// picks.
const QByteArray kRuPath = "/player/listradio_zip/list_russian/list_ru.zip";
const QByteArray kEnPath = "/player/listradio_zip/list_english/list_eng.zip";
// A fixed clock. All stored and expected dates are derived from it, for example kNow.addDays(7)
// for a saved refresh date.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

// Returns an empty array when the file is missing, so comparisons against fixture bytes fail
// instead of throwing.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A catalogue with one station per title and a single genre and country. Titles are distinct per
// fixture, so the names reveal which archive was opened.
CatalogueFixture Named(const QStringList& titles) {
    CatalogueFixture c;
    for (const QString& t : titles) {
        StationFixture s;
        s.title = t;
        c.channels.append(s);
    }
    c.genres = {{"1", "Pop"}};
    c.countries = {{"1", "Here"}};
    return c;
}

// Builds the catalogue from the document and returns its station names in order, which is what a
// test compares.
QStringList Titles(const XmlDocument& doc) {
    QStringList titles;
    for (const StationRecord& r : BuildCatalogueThread(doc).channels)
        titles << r.name;
    return titles;
}

} // namespace

class TestLoadXml : public QObject {
    Q_OBJECT

    QTemporaryDir fixtures;
    // Built once in initTestCase and shared by every test and data row.
    QByteArray primaryZip, fallbackZip, wrongPasswordZip, twoEntryZip, notCatalogueZip, englishZip;

    // Writes the archive into the fixture folder and returns its bytes. If it cannot be made, the
    // whole run is aborted, since every later test depends on it.
    QByteArray Zip(const char* name, const QList<QPair<QString, QByteArray>>& entries,
                   const QByteArray& password = kPassword, ZipKind kind = ZipKind::Traditional) {
        const QString path = fixtures.filePath(QLatin1String(name));
        if (!MakeZip(path, entries, password, kind))
            qFatal("cannot make %s", name);
        return ReadFile(path);
    }

    // One start of the player: its data folder, store and servers.
    struct Run {
        // Each Run has its own data folder and its own two servers, so downloads and kept archives
        // never carry over between tests.
        QTemporaryDir dir;
        LoopbackHttpServer primary, fallback;
        HttpClient client;
        std::optional<QDateTime> update; // the store's "update"
        int saves = 0;
        QDateTime now = kNow;

        // The context reads and writes this Run's fields through the lambdas, so the Run must
        // outlive every LoadXml call made with the context.
        LoadXmlContext context(const QString& language = QStringLiteral("ru")) {
            LoadXmlContext c;
            // pathapp ends in a slash; archive names are appended to it.
            c.pathapp = dir.path() + u'/';
            c.languageCode = language;
            c.source = {primary.baseUrl(), fallback.baseUrl(), kPassword};
            c.client = &client;
            // A missing stored value reads as the current time, which counts as due (the "missing"
            // row of refreshDate).
            c.update.read = [this] {
                return update.value_or(now);
            };
            // Counts saves, so tests can tell "no date written" apart from "the same date written
            // again".
            c.update.save = [this](const QDateTime& t) {
                update = t;
                ++saves;
            };
            c.now = [this] {
                return now;
            };
            return c;
        }
        QString archive(const char* name = "RUWX.zip") const {
            return dir.filePath(QLatin1String(name));
        }
        // Places an archive as if an earlier start had downloaded it. The open result is not
        // checked.
        void keep(const QByteArray& bytes, const char* name = "RUWX.zip") {
            QFile f(archive(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
        // Counts requests for the path on both hosts together.
        int downloads(const QByteArray& path = kRuPath) const {
            return primary.requestCount(path) + fallback.requestCount(path);
        }
        // Only *.part files at the top of the data folder; these are what a download stages before
        // replacing the archive.
        QStringList leftovers() const {
            return QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files);
        }
    };

private slots:
    void initTestCase() {
        QVERIFY(fixtures.isValid());
        // Primary uses traditional encryption and the fallback uses AES-256, so both kinds must
        // open with the same password.
        primaryZip =
            Zip("p.zip", {{"list.xml", CatalogueXml(Named({"Primary One", "Primary Two"}))}});
        fallbackZip = Zip("f.zip", {{"list.xml", CatalogueXml(Named({"Fallback"}))}}, kPassword,
                          ZipKind::Aes256);
        wrongPasswordZip = Zip("w.zip", {{"list.xml", CatalogueXml(Named({"Wrong"}))}}, "7654321");
        twoEntryZip = Zip("t.zip", {{"first.xml", CatalogueXml(Named({"First Entry"}))},
                                    {"second.xml", CatalogueXml(Named({"Second Entry"}))}});
        // Valid XML, but not a catalogue.
        notCatalogueZip =
            Zip("n.zip", {{"list.xml", "<?xml version=\"1.0\"?><news><id>1</id></news>"}});
        englishZip = Zip("e.zip", {{"list.xml", CatalogueXml(Named({"English"}))}});
    }

    void firstStartDownloadsOnceThenByDate() {
        Run run;
        run.primary.setBody(kRuPath, primaryZip);
        XmlDocument doc;
        int tag = 0;
        // Tag 0 with no kept archive and no stored date: the first download happens.
        LoadXmlResult r = LoadXml(run.context(), tag, doc);
        QVERIFY(r.downloaded && r.opened);
        QCOMPARE(run.downloads(), 1);
        QCOMPARE(run.saves, 0); // a first download writes no date
        QCOMPARE(ReadFile(run.archive()), primaryZip);
        QCOMPARE(Titles(doc), QStringList({"Primary One", "Primary Two"}));
        // The first request to the primary carries these exact headers.
        const RecordedRequest request = run.primary.requests().at(0);
        QCOMPARE(request.headers.value("user-agent"),
                 QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(request.headers.value("accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));

        // Next start: "update" is missing, so a download is due at once.
        r = LoadXml(run.context(), tag, doc);
        QVERIFY(r.downloaded);
        QCOMPARE(run.downloads(), 2);
        // A scheduled download stores a date seven days after now.
        QCOMPARE(run.update, kNow.addDays(7));

        // And the start after that waits for the date.
        r = LoadXml(run.context(), tag, doc);
        // The stored date is now seven days ahead, so the kept archive is opened without a
        // request.
        QVERIFY(!r.downloaded && r.opened);
        QCOMPARE(run.downloads(), 2);
    }

    // Due is decided by day, not by time. Today at 18:00 and today at 01:00 are both due; tomorrow
    // at 00:00:01 is not. An invalid date is due.
    void refreshDate_data() {
        QTest::addColumn<std::optional<QDateTime>>("stored");
        QTest::addColumn<bool>("due");
        QTest::newRow("missing") << std::optional<QDateTime>() << true;
        QTest::newRow("three days ago") << std::optional(kNow.addDays(-3)) << true;
        QTest::newRow("today, later in the day") << std::optional(kNow.addSecs(8 * 3600)) << true;
        QTest::newRow("today, earlier") << std::optional(kNow.addSecs(-9 * 3600)) << true;
        QTest::newRow("tomorrow, early")
            << std::optional(QDateTime(kNow.date().addDays(1), QTime(0, 0, 1))) << false;
        QTest::newRow("in seven days") << std::optional(kNow.addDays(7)) << false;
        QTest::newRow("unreadable") << std::optional(QDateTime()) << true;
    }

    void refreshDate() {
        QFETCH(std::optional<QDateTime>, stored);
        QFETCH(bool, due);
        Run run;
        // The kept archive holds "Fallback", so that title shows nothing was downloaded.
        run.keep(fallbackZip);
        run.update = stored;
        run.primary.setBody(kRuPath, primaryZip);
        XmlDocument doc;
        int tag = 0;
        const LoadXmlResult r = LoadXml(run.context(), tag, doc);
        QCOMPARE(r.downloaded, due);
        QCOMPARE(run.downloads(), due ? 1 : 0);
        QCOMPARE(run.saves, due ? 1 : 0);
        if (due)
            QCOMPARE(run.update, kNow.addDays(7));
        QCOMPARE(Titles(doc),
                 due ? QStringList({"Primary One", "Primary Two"}) : QStringList({"Fallback"}));
    }

    void fallbackHost_data() {
        QTest::addColumn<ScriptedResponse>("primary");
        ScriptedResponse r;
        r.status = 500;
        r.body = "server error";
        QTest::newRow("500") << r;
        r.status = 404;
        QTest::newRow("404") << r;
        r = {};
        r.body = primaryZip;
        // The connection closes halfway through the archive.
        r.closeAfterBytes = primaryZip.size() / 2;
        QTest::newRow("broken transfer") << r;
        r = {};
        r.body = wrongPasswordZip;
        QTest::newRow("other password") << r;
        r.body = notCatalogueZip;
        QTest::newRow("no catalogue inside") << r;
        // A body that does not open as an archive.
        r.body = "PK\x03\x04 not really";
        QTest::newRow("damaged archive") << r;
    }

    // In every row the primary fails once and the fallback is asked exactly once.
    void fallbackHost() {
        QFETCH(ScriptedResponse, primary);
        Run run;
        run.primary.setResponse(kRuPath, primary);
        run.fallback.setBody(kRuPath, fallbackZip);
        XmlDocument doc;
        int tag = 0;
        QVERIFY(LoadXml(run.context(), tag, doc).downloaded);
        QCOMPARE(run.primary.requestCount(kRuPath), 1);
        QCOMPARE(run.fallback.requestCount(kRuPath), 1);
        // The kept archive is exactly the fallback's bytes; nothing of the primary's partial body
        // is mixed in.
        QCOMPARE(ReadFile(run.archive()), fallbackZip); // nothing of the first host's bytes
        QCOMPARE(Titles(doc), QStringList({"Fallback"}));
        QVERIFY(run.leftovers().isEmpty());
    }

    void deadPrimaryHost() {
        Run run;
        run.fallback.setBody(kRuPath, fallbackZip);
        LoadXmlContext c = run.context();
        // Loopback port 1 has no server in this test, so the connection to the primary fails
        // outright.
        c.source.primaryHost = QStringLiteral("http://127.0.0.1:1");
        XmlDocument doc;
        int tag = 0;
        QVERIFY(LoadXml(c, tag, doc).downloaded);
        QCOMPARE(Titles(doc), QStringList({"Fallback"}));
    }

    void stalledPrimaryIsDroppedAfterFifteenSeconds() {
        Run run;
        ScriptedResponse stall;
        stall.body = primaryZip;
        // 100 bytes arrive and then nothing for 120 s. The run must end between 14 s and 60 s by
        // dropping the primary and fetching from the fallback.
        stall.stallAfterBytes = 100;
        stall.stallMs = 120000;
        run.primary.setResponse(kRuPath, stall);
        run.fallback.setBody(kRuPath, fallbackZip);
        XmlDocument doc;
        int tag = 0;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(LoadXml(run.context(), tag, doc).downloaded);
        QVERIFY(timer.elapsed() >= 14000 && timer.elapsed() < 60000);
        QCOMPARE(ReadFile(run.archive()), fallbackZip);
    }

    // Hosts that answer but never finish: each counts as failed within the
    // host's bound, the fallback is asked and the download goes on.
    void hostileHostGivesWayToTheFallback_data() {
        // The endless chunked 500 fails on its status within 5 s. One byte every 10 s ends at the
        // stall bound, 14 to 30 s. A steady 2000 B/s never stalls, so only an overall limit, 29 to
        // 32 s, ends it.
        QTest::addColumn<ScriptedResponse>("primary");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        ScriptedResponse r;
        r.status = 500;
        r.body = QByteArray(16 * 1024, 'e');
        r.chunked = true;
        r.endless = true;
        QTest::newRow("endless chunked 500") << r << 0 << 5000;
        r = {};
        r.body = QByteArray(1000, 'd');
        r.chunked = true;
        r.dripIntervalMs = 10000;
        QTest::newRow("one byte every 10 s") << r << 14000 << 30000;
        r = {};
        r.body = QByteArray(4096, 's');
        r.endless = true;
        r.bytesPerSecond = 2000; // steady, never a stall, never an end
        QTest::newRow("steady body without end") << r << 29000 << 32000;
    }

    void hostileHostGivesWayToTheFallback() {
        QFETCH(ScriptedResponse, primary);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        Run run;
        run.primary.setResponse(kRuPath, primary);
        run.fallback.setBody(kRuPath, fallbackZip);
        XmlDocument doc;
        int tag = 0;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(LoadXml(run.context(), tag, doc).downloaded);
        const qint64 elapsed = timer.elapsed();
        // Logs the time taken, so the bounds can be checked against real runs.
        qInfo() << "fallback done after" << elapsed << "ms";
        QVERIFY2(elapsed >= minMs && elapsed < maxMs, qPrintable(QString::number(elapsed)));
        QCOMPARE(run.fallback.requestCount(kRuPath), 1);
        QCOMPARE(Titles(doc), QStringList({"Fallback"}));
        QVERIFY(run.leftovers().isEmpty());
    }

    void staleStagedDownloadsAreRemoved() {
        Run run;
        // Archive name plus a random part plus ".part" is removed. A bare "notes.part", and a name
        // with ".part" in the middle, both stay.
        const QStringList stale = {"RUWX.zip.aB3dE9.part", "ENWX.zip.Qq1234.part"};
        const QStringList kept = {"RUWX.zip", "notes.part", "RUWX.zip.part.txt"};
        for (const QStringList& names : {stale, kept})
            for (const QString& name : names) {
                QFile f(run.dir.filePath(name));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("x");
            }
        // Every stale name is removed, so the call returns an empty list.
        QCOMPARE(RemoveStaleCatalogueDownloads(run.dir.path() + u'/'), QStringList());
        for (const QString& name : stale)
            QVERIFY2(!QFile::exists(run.dir.filePath(name)), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFile::exists(run.dir.filePath(name)), qPrintable(name));
    }

    void forcedDownloadFailingKeepsEverything() {
        Run run;
        run.keep(primaryZip);
        ScriptedResponse broken;
        broken.body = fallbackZip;
        // The announced length is 1000 more than is sent, so the transfer ends short.
        broken.contentLength = fallbackZip.size() + 1000; // announced more than sent
        run.primary.setResponse(kRuPath, broken);
        run.fallback.setBody(kRuPath, "down", 503);
        // The earlier document has a root but no channels. After the failure it must still be that
        // document, not a newly opened one.
        XmlDocument doc = XmlDocument::Parse("<previous/>");
        int tag = 1;
        // Tag 1 forces a download. If both hosts fail, the call throws instead of falling back to
        // the kept archive.
        QVERIFY_THROWS_EXCEPTION(CatalogueDownloadError, LoadXml(run.context(), tag, doc));
        QCOMPARE(tag, 1); // the next load downloads again
        QCOMPARE(ReadFile(run.archive()), primaryZip);
        QCOMPARE(run.saves, 0);
        QVERIFY(doc.root() && XmlItemCount(doc, "channels") == 0); // not opened
        QVERIFY(run.leftovers().isEmpty());
    }

    void scheduledDownloadFailingOpensKeptArchive_data() {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<int>("status");
        QTest::newRow("both hosts 500") << QByteArray("error") << 500;
        QTest::newRow("both hosts serve another password") << wrongPasswordZip << 200;
    }

    void scheduledDownloadFailingOpensKeptArchive() {
        QFETCH(QByteArray, served);
        QFETCH(int, status);
        Run run;
        run.keep(primaryZip);
        // A date one day back makes the download due without forcing it.
        const QDateTime stored = kNow.addDays(-1);
        run.update = stored;
        run.primary.setBody(kRuPath, served, status);
        run.fallback.setBody(kRuPath, served, status);
        XmlDocument doc;
        int tag = 0;
        const LoadXmlResult r = LoadXml(run.context(), tag, doc);
        // When a scheduled download fails, the kept archive is still opened, and the stored date
        // is left as it was.
        QVERIFY(!r.downloaded && r.opened);
        QCOMPARE(run.downloads(), 2);
        QCOMPARE(run.update, stored); // so the next start tries again
        QCOMPARE(run.saves, 0);
        QCOMPARE(ReadFile(run.archive()), primaryZip);
        QCOMPARE(Titles(doc), QStringList({"Primary One", "Primary Two"}));
    }

    void noArchiveAndBothHostsDown_data() {
        QTest::addColumn<int>("tag");
        QTest::newRow("first start") << 0;
        QTest::newRow("update button") << 1;
    }

    void noArchiveAndBothHostsDown() {
        QFETCH(int, tag);
        Run run;
        run.primary.setBody(kRuPath, "no", 500);
        LoadXmlContext c = run.context();
        // An empty fallback setting leaves only the primary, which answers 500.
        c.source.fallbackHost.clear(); // a missing setting fails like a dead host
        XmlDocument doc;
        const int before = tag;
        // With no kept archive, both tag values throw, and the tag is left unchanged.
        QVERIFY_THROWS_EXCEPTION(CatalogueDownloadError, LoadXml(c, tag, doc));
        QCOMPARE(tag, before);
        QVERIFY(!QFile::exists(run.archive()));
        QVERIFY(doc.isEmpty());
    }

    void wrongPasswordAtFirstStart() {
        Run run;
        run.primary.setBody(kRuPath, wrongPasswordZip);
        run.fallback.setBody(kRuPath, wrongPasswordZip);
        XmlDocument doc;
        int tag = 0;
        const LoadXmlResult r = LoadXml(run.context(), tag, doc);
        // A wrong password at first start does not throw. It keeps no archive and leaves the
        // document empty.
        QVERIFY(!r.downloaded && !r.opened);
        QVERIFY(doc.isEmpty());
        QVERIFY(!QFile::exists(run.archive()));
        QVERIFY(BuildCatalogueThread(doc).channels.empty());
        QVERIFY(run.leftovers().isEmpty());
    }

    void failedReloadKeepsPreviousDocument() {
        Run run;
        // The damaged archive is not due for a refresh (three days ahead), so only opening is
        // tried, and it fails.
        run.keep("damaged");
        run.update = kNow.addDays(3);
        XmlDocument doc = XmlDocument::Parse(CatalogueXml(Named({"Before"})));
        int tag = 0;
        QVERIFY(!LoadXml(run.context(), tag, doc).opened);
        QCOMPARE(Titles(doc), QStringList({"Before"}));
    }

    void twoEntryArchiveUsesTheFirst() {
        Run run;
        run.primary.setBody(kRuPath, twoEntryZip);
        XmlDocument doc;
        int tag = 0;
        LoadXml(run.context(), tag, doc);
        QCOMPARE(Titles(doc), QStringList({"First Entry"}));
        // Opening the kept copy gives the same.
        run.update = kNow.addDays(1);
        XmlDocument again;
        QVERIFY(LoadXml(run.context(), tag, again).opened);
        QCOMPARE(Titles(again), QStringList({"First Entry"}));
    }

    void languageSwitch() {
        Run run;
        run.primary.setBody(kEnPath, englishZip);
        run.primary.setBody(kRuPath, primaryZip);
        XmlDocument doc;
        int tag = 0;
        // Language "en" fetches the English path and keeps it as ENWX.zip.
        LoadXml(run.context("en"), tag, doc);
        QCOMPARE(run.primary.requestCount(kEnPath), 1);
        QCOMPARE(run.primary.requestCount(kRuPath), 0);
        QCOMPARE(ReadFile(run.archive("ENWX.zip")), englishZip);
        QCOMPARE(Titles(doc), QStringList({"English"}));

        // The language change runs the update button: RUWX.zip is fetched even if kept.
        run.keep(fallbackZip, "RUWX.zip");
        run.update = kNow.addDays(5);
        // Tag 1 forces a download even though the date is five days ahead and an archive is kept.
        // A successful load resets the tag to 0.
        tag = 1;
        QVERIFY(LoadXml(run.context("ru"), tag, doc).downloaded);
        QCOMPARE(tag, 0);
        QCOMPARE(run.primary.requestCount(kRuPath), 1);
        QCOMPARE(ReadFile(run.archive("RUWX.zip")), primaryZip);
        QCOMPARE(ReadFile(run.archive("ENWX.zip")), englishZip);
        QCOMPARE(run.saves, 0); // a forced download leaves the date
        QCOMPARE(Titles(doc), QStringList({"Primary One", "Primary Two"}));

        // Any code other than "ru" means the English archive.
        QCOMPARE(CatalogueArchivePath("/d/", "de"), QStringLiteral("/d/ENWX.zip"));
        // Upper-case "RU" gets the English path: only the exact code "ru" picks Russian.
        QCOMPARE(CatalogueServerPath("RU"), QString::fromLatin1(kEnPath));
    }
};

// A core application without a GUI gives the event loop that the loopback servers and client need.
QTEST_GUILESS_MAIN(TestLoadXml)
#include "test_load_xml.moc"
