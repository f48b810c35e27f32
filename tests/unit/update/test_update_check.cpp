// The version check against a scripted version service on loopback.
#include "DeadAddress.h"
#include "LoopbackHttpServer.h"
#include "logic/update/CheckProgramUpdate.h"
#include "net/HttpClient.h"

#include <QElapsedTimer>
#include <QTest>

using namespace wavelux;
using wavelux::test::DeadLoopbackAddress;
using wavelux::test::LoopbackHttpServer;
using wavelux::test::ScriptedResponse;

// Registers the outcome enum with the meta-type system so that it can serve as a QTest data
// column.
Q_DECLARE_METATYPE(wavelux::UpdateCheckOutcome)

namespace {

// The path that the version check requests, where each test scripts the service's answer.
constexpr char Path[] = "/player/statwinplayer/Version.php";

// calls lets a test tell "never started" from "started once", and the other fields keep the last
// program and arguments passed.
struct StartRecord {
    int calls = 0;
    QString program;
    QStringList arguments;
};

// The returned function writes into record by reference, so record must outlive it. Each call
// reports succeeds as the start result.
StartProcess Recorder(StartRecord& record, bool succeeds = true) {
    return [&record, succeeds](const QString& program, const QStringList& arguments) {
        ++record.calls;
        record.program = program;
        record.arguments = arguments;
        return succeeds;
    };
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    // Ensures that no proxy taken from the environment can steer the requests away from the
    // loopback server.
    void initTestCase() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }

    void trimsBlanksAndControls_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("plain") << QByteArray("Wavelux_4.0.4") << "Wavelux_4.0.4";
        QTest::newRow("line end") << QByteArray("Wavelux_4.0.4\r\n") << "Wavelux_4.0.4";
        QTest::newRow("blanks and tabs") << QByteArray(" \tWavelux_4.0.5 \t") << "Wavelux_4.0.5";
        // The explicit size of 14 keeps the leading NUL, which would otherwise end the C string at
        // once. The trailing DEL (0x7f) is trimmed as well.
        QTest::newRow("nul and bell") << QByteArray("\0\aWavelux_4.1\x7f", 14) << "Wavelux_4.1";
        // Only the ends are trimmed.
        QTest::newRow("inner blank kept") << QByteArray(" a b ") << "a b";
        QTest::newRow("only controls") << QByteArray("\r\n\t ") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void trimsBlanksAndControls() {
        QFETCH(QByteArray, body);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimVersionAnswer(body), trimmed);
    }

    void wellFormedTags_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("wellFormed");
        // A tag is the product name in any case, "_", then two or more dot-separated digit groups.
        // A blank, a line break, an HTML page or an empty string is refused.
        QTest::newRow("ours") << "Wavelux_4.0.4" << true;
        QTest::newRow("newer") << "Wavelux_4.0.5" << true;
        QTest::newRow("two parts") << "Wavelux_5.0" << true;
        QTest::newRow("long numbers") << "Wavelux_10.20.300.4000" << true;
        QTest::newRow("other case") << "WAVELUX_4.0.4" << true;
        QTest::newRow("no dot") << "Wavelux_4" << false;
        QTest::newRow("trailing dot") << "Wavelux_4.0." << false;
        QTest::newRow("empty part") << "Wavelux_4..0" << false;
        QTest::newRow("letters in version") << "Wavelux_4.0.4b" << false;
        QTest::newRow("no product") << "4.0.5" << false;
        QTest::newRow("other product") << "Player_4.0.5" << false;
        QTest::newRow("no underscore") << "Wavelux 4.0.5" << false;
        QTest::newRow("inner blank") << "Wavelux_4.0 .5" << false;
        QTest::newRow("line inside") << "Wavelux_4.0.5\nWavelux_4.0.6" << false;
        QTest::newRow("html") << "<html><body>Not Found</body></html>" << false;
        QTest::newRow("empty") << "" << false;
    }
    void wellFormedTags() {
        QFETCH(QString, tag);
        QFETCH(bool, wellFormed);
        QCOMPARE(IsWellFormedVersionTag(tag), wellFormed);
    }

    void decides_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("language");
        QTest::addColumn<UpdateCheckOutcome>("outcome");
        using O = UpdateCheckOutcome;
        // Only an exact match with "Wavelux_4.0.4" is Current. Any other well-formed tag starts
        // the updater, even an older one or one differing only in case.
        QTest::newRow("same tag") << 200 << QByteArray("Wavelux_4.0.4") << "ru" << O::Current;
        QTest::newRow("same tag, line end")
            << 200 << QByteArray("Wavelux_4.0.4\r\n") << "ru" << O::Current;
        QTest::newRow("same tag, blanks")
            << 200 << QByteArray("  Wavelux_4.0.4 \n") << "en" << O::Current;
        QTest::newRow("other tag, ru")
            << 200 << QByteArray("Wavelux_4.0.5") << "ru" << O::UpdaterStarted;
        QTest::newRow("other tag, en")
            << 200 << QByteArray("Wavelux_4.0.5\n") << "en" << O::UpdaterStarted;
        QTest::newRow("older tag")
            << 200 << QByteArray("Wavelux_4.0.3") << "en" << O::UpdaterStarted;
        QTest::newRow("tag in other case")
            << 200 << QByteArray("wavelux_4.0.4") << "ru" << O::UpdaterStarted;
        // A 204 or a 200 with an empty or ill-formed body gives Malformed. A 404 or 500 gives
        // RequestFailed even when the body holds a tag.
        QTest::newRow("204 no content") << 204 << QByteArray() << "ru" << O::Malformed;
        QTest::newRow("empty answer") << 200 << QByteArray() << "ru" << O::Malformed;
        QTest::newRow("error page with 200")
            << 200 << QByteArray("<html><body>Service down</body></html>") << "ru" << O::Malformed;
        QTest::newRow("404 page") << 404 << QByteArray("<html>Not Found</html>") << "ru"
                                  << O::RequestFailed;
        QTest::newRow("404 carrying a tag")
            << 404 << QByteArray("Wavelux_4.0.5") << "ru" << O::RequestFailed;
        QTest::newRow("500") << 500 << QByteArray("Wavelux_4.0.5") << "en" << O::RequestFailed;
    }
    void decides() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, language);
        QFETCH(UpdateCheckOutcome, outcome);
        LoopbackHttpServer server;
        server.setBody(Path, body, status);
        HttpClient client;
        StartRecord started;
        QCOMPARE(CheckProgramUpdate(client, server.baseUrl(), language, Recorder(started),
                                    QStringLiteral("/opt/wavelux/Updater")),
                 outcome);
        // Each check sends exactly one request.
        QCOMPARE(server.requestCount(Path), 1);
        const auto request = server.requests().value(0);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray(Path));
        // The request must carry these exact User-Agent and Accept values. Header names are looked
        // up in lower case.
        QCOMPARE(request.headers.value("user-agent"),
                 QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(request.headers.value("accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
        if (outcome == UpdateCheckOutcome::UpdaterStarted) {
            QCOMPARE(started.calls, 1);
            QCOMPARE(started.program, QStringLiteral("/opt/wavelux/Updater"));
            // The updater gets the language code as its only argument.
            QCOMPARE(started.arguments, QStringList{language});
        } else {
            QCOMPARE(started.calls, 0);
        }
    }

    void updaterBesideThePlayerByDefault() {
        // When no path is given, the updater is expected to be "Updater" in the player's own
        // folder.
        QCOMPARE(UpdaterProgramPath(), QCoreApplication::applicationDirPath() + "/Updater");
        LoopbackHttpServer server;
        server.setBody(Path, "Wavelux_4.0.5");
        HttpClient client;
        StartRecord started;
        QCOMPARE(CheckProgramUpdate(client, server.baseUrl(), "en", Recorder(started)),
                 UpdateCheckOutcome::UpdaterStarted);
        QCOMPARE(started.program, QCoreApplication::applicationDirPath() + "/Updater");
    }

    void updaterThatCannotStart() {
        LoopbackHttpServer server;
        server.setBody(Path, "Wavelux_4.0.5");
        HttpClient client;
        StartRecord started;
        // A starter that returns false gives UpdaterNotStarted after exactly one attempt.
        QCOMPARE(CheckProgramUpdate(client, server.baseUrl(), "ru", Recorder(started, false)),
                 UpdateCheckOutcome::UpdaterNotStarted);
        QCOMPARE(started.calls, 1);
    }

    void missingUpdaterIsNoFailureOfThePlayer() {
        // The real starter on a path that does not exist: refused, nothing thrown.
        LoopbackHttpServer server;
        server.setBody(Path, "Wavelux_4.0.5");
        HttpClient client;
        // StartDetachedProcess is the real starter, here given a path that does not exist.
        QCOMPARE(CheckProgramUpdate(client, server.baseUrl(), "ru", StartDetachedProcess,
                                    QStringLiteral("/nonexistent/wavelux/Updater")),
                 UpdateCheckOutcome::UpdaterNotStarted);
    }

    void unreachableServiceStartsNothing() {
        HttpClient client;
        StartRecord started;
        // A request that cannot connect gives RequestFailed and starts nothing.
        QCOMPARE(CheckProgramUpdate(client, DeadLoopbackAddress(), "ru", Recorder(started)),
                 UpdateCheckOutcome::RequestFailed);
        QCOMPARE(started.calls, 0);
    }

    void noHostStartsNothing() {
        HttpClient client;
        StartRecord started;
        // An empty base address gives NoHost before any request is made.
        QCOMPARE(CheckProgramUpdate(client, QString(), "ru", Recorder(started)),
                 UpdateCheckOutcome::NoHost);
        QCOMPARE(started.calls, 0);
    }

    void stallingServiceIsBounded_data() {
        QTest::addColumn<int>("stallAfterBytes");
        // -1 stalls before any byte of the body, and 4 stalls after the first four bytes.
        QTest::newRow("before the body") << -1;
        QTest::newRow("inside the body") << 4;
    }
    void stallingServiceIsBounded() {
        QFETCH(int, stallAfterBytes);
        LoopbackHttpServer server;
        ScriptedResponse script;
        script.body = "Wavelux_4.0.5";
        if (stallAfterBytes < 0)
            script.stallBeforeBodyMs = 30000;
        script.stallAfterBytes = stallAfterBytes;
        script.stallMs = 30000;
        server.setResponse(Path, script);
        HttpClient client;
        StartRecord started;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(CheckProgramUpdate(client, server.baseUrl(), "ru", Recorder(started)),
                 UpdateCheckOutcome::RequestFailed);
        // Allows 2 s over VersionRequestTimeoutMs for setup and scheduling. A check that waited
        // out the stall would take at least 30 s.
        QVERIFY2(clock.elapsed() < VersionRequestTimeoutMs + 2000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(started.calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
