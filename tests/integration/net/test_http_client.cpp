// The HTTP client against a scripted server on loopback.
#include "LoopbackHttpServer.h"
#include "net/HttpClient.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QTest>
#include <atomic>
#include <thread>

using namespace wavelux;
using wavelux::test::LoopbackHttpServer;
using wavelux::test::ScriptedResponse;

// Each test builds its own LoopbackHttpServer and HttpClient, so nothing carries over between
// tests. Outcomes are judged only from result.ok, result.error, result.status and what is left in
// the body buffer.
class TestHttpClient : public QObject {
    Q_OBJECT

    HttpRequest request(const LoopbackHttpServer& server, const char* path) {
        // Every request points at the given path on this server's base URL, with a 5 s connect
        // bound, a 20 s total bound and noProxy set.
        HttpRequest r;
        r.url = server.baseUrl() + QLatin1String(path);
        r.connectTimeoutMs = 5000;
        r.totalTimeoutMs = 20000;
        r.noProxy = true;
        return r;
    }

private slots:
    void sendsHeadersAndReturnsBody() {
        LoopbackHttpServer server;
        server.setBody("/a", "hello");
        HttpClient client;
        QByteArray body;
        const HttpResult result = client.Get(request(server, "/a"), body);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.status, 200L);
        QCOMPARE(body, QByteArray("hello"));
        const auto log = server.requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].method, QByteArray("GET"));
        // Headers are looked up by lower-case name, and both are compared as exact strings, so any
        // change to the client's user-agent or accept value fails this test.
        QCOMPARE(log[0].headers.value("user-agent"),
                 QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(log[0].headers.value("accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    }

    // Every row is a response that must make Get fail. The cap and stall columns become
    // maxBodyBytes and stallSeconds in failures().
    void failures_data() {
        QTest::addColumn<ScriptedResponse>("script");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<int>("stall");
        const QByteArray body(4000, 'x');
        auto make = [&](auto change) {
            ScriptedResponse r;
            r.body = body;
            change(r);
            return r;
        };
        QTest::newRow("500") << make([](ScriptedResponse& r) { r.status = 500; }) << 0LL << 0;
        QTest::newRow("404") << make([](ScriptedResponse& r) { r.status = 404; }) << 0LL << 0;
        QTest::newRow("closed mid-body")
            << make([](ScriptedResponse& r) { r.closeAfterBytes = 1000; }) << 0LL << 0;
        // The server announces 8000 bytes but sends only the 4000-byte body, so the transfer ends
        // short of its announced length.
        QTest::newRow("length announced too long")
            << make([](ScriptedResponse& r) { r.contentLength = 8000; }) << 0LL << 0;
        // A cap of 3999 against the 4000-byte body is one byte over. The next row hides the size:
        // it announces 100000, then closes after 4000 bytes.
        QTest::newRow("body over cap, announced") << make([](ScriptedResponse&) {}) << 3999LL << 0;
        QTest::newRow("body over cap, not announced") << make([](ScriptedResponse& r) {
            r.contentLength = 100000;
            r.closeAfterBytes = 4000;
        }) << 3999LL << 0;
        // A 4000 ms pause against a stallSeconds of 1 must trip the stall bound, both before the
        // body and after 100 bytes of it.
        QTest::newRow("stall before body")
            << make([](ScriptedResponse& r) { r.stallBeforeBodyMs = 4000; }) << 0LL << 1;
        QTest::newRow("stall mid-body") << make([](ScriptedResponse& r) {
            r.stallAfterBytes = 100;
            r.stallMs = 4000;
        }) << 0LL << 1;
    }

    void failures() {
        QFETCH(ScriptedResponse, script);
        QFETCH(qint64, cap);
        QFETCH(int, stall);
        LoopbackHttpServer server;
        server.setResponse("/f", script);
        HttpClient client;
        HttpRequest r = request(server, "/f");
        r.maxBodyBytes = cap;
        r.stallSeconds = stall;
        // The buffer starts as "previous", so the check below shows that a failed Get leaves it
        // empty rather than holding old or partial data.
        QByteArray body = "previous";
        const HttpResult result = client.Get(r, body);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(body.isEmpty());
    }

    // Peers that would hold a request for ever: each ends within its bound.
    void hostilePeersEndInTime_data() {
        QTest::addColumn<ScriptedResponse>("script");
        QTest::addColumn<int>("stall");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("maxMs");
        // The columns are stallSeconds, totalTimeoutMs and the wall-clock limit maxMs. For the
        // endless 500, neither the 15 s stall bound nor the 60 s total bound can end the call
        // within 3000 ms, so it has to stop for some other reason.
        ScriptedResponse r;
        r.status = 500;
        r.body = QByteArray(8192, 'e');
        r.chunked = true;
        r.endless = true;
        QTest::newRow("endless chunked 500") << r << 15 << 60000 << 3000;
        r.status = 404;
        r.chunked = false;
        QTest::newRow("endless 404 without length") << r << 15 << 60000 << 3000;
        r = {};
        r.body = QByteArray(100, 'd');
        r.dripIntervalMs = 1000;
        // At one byte a second, 100 bytes take 100 s. A byte arrives within every 2 s stall
        // window, and the 60 s total is past the 5000 ms limit, so neither of these bounds can be
        // what ends the call in time.
        QTest::newRow("one byte a second") << r << 2 << 60000 << 5000;
        r.chunked = true;
        QTest::newRow("one chunk of a byte a second") << r << 2 << 60000 << 5000;
        r = {};
        r.body = QByteArray(8192, 'b');
        r.endless = true;
        QTest::newRow("endless 200 over the cap") << r << 15 << 60000 << 5000;
        r.bytesPerSecond = 4000;
        // At a steady 4000 bytes a second the 1 s stall bound never trips. The 2000 ms total bound
        // is what must end the call, and it must end under 4000 ms.
        QTest::newRow("steady 200 without end") << r << 1 << 2000 << 4000;
    }

    void hostilePeersEndInTime() {
        QFETCH(ScriptedResponse, script);
        QFETCH(int, stall);
        QFETCH(int, total);
        QFETCH(int, maxMs);
        LoopbackHttpServer server;
        server.setResponse("/h", script);
        HttpClient client;
        HttpRequest r = request(server, "/h");
        r.stallSeconds = stall;
        r.totalTimeoutMs = total;
        // The 1 MiB cap applies to every row. The endless 200 rows run past it.
        r.maxBodyBytes = 1024 * 1024;
        QElapsedTimer timer;
        timer.start();
        QByteArray body;
        const HttpResult result = client.Get(r, body);
        QVERIFY(!result.ok);
        qInfo() << result.error << "after" << timer.elapsed() << "ms";
        QVERIFY2(timer.elapsed() < maxMs, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(body.isEmpty());
    }

    void errorBodyIsReadUpToItsCap() {
        LoopbackHttpServer server;
        ScriptedResponse r;
        r.status = 503;
        // An error body of exactly kMaxErrorBodyBytes is still read in full. The error text is
        // then formatted from the status alone.
        r.body = QByteArray(HttpRequest::kMaxErrorBodyBytes, 'e'); // just fits
        server.setResponse("/e", r);
        HttpClient client;
        QByteArray body;
        const HttpResult result = client.Get(request(server, "/e"), body);
        QVERIFY(!result.ok);
        QCOMPARE(result.status, 503L);
        QCOMPARE(result.error, QStringLiteral("HTTP status 503"));
    }

    void slowButSteadyTransferIsNotAStall() {
        LoopbackHttpServer server;
        ScriptedResponse r;
        r.body = QByteArray(3000, 'y');
        r.bytesPerSecond = 1500; // about two seconds, data every 100 ms
        server.setResponse("/slow", r);
        HttpClient client;
        HttpRequest req = request(server, "/slow");
        // A stall bound of 1 s is shorter than the whole two-second transfer, so it must measure
        // gaps between arrivals, not the full download.
        req.stallSeconds = 1;
        QByteArray body;
        const HttpResult result = client.Get(req, body);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(body.size(), 3000);
    }

    void overallBound() {
        LoopbackHttpServer server;
        ScriptedResponse r;
        r.body = QByteArray(3000, 'y');
        // 3000 bytes at 1000 a second take about 3 s, well past the 800 ms total bound set below,
        // so the call must fail while data is still flowing.
        r.bytesPerSecond = 1000;
        server.setResponse("/slow", r);
        HttpClient client;
        HttpRequest req = request(server, "/slow");
        req.totalTimeoutMs = 800;
        QByteArray body;
        QVERIFY(!client.Get(req, body).ok);
    }

    void refusedSchemesAndPorts_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x");
        QTest::newRow("gopher") << QStringLiteral("gopher://127.0.0.1/x");
        // Port 1 on loopback is used as a port with nothing listening. The 2000 ms connect bound
        // keeps this row short if the connection hangs instead of being refused.
        QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:1/x");
        QTest::newRow("empty") << QString();
    }

    void refusedSchemesAndPorts() {
        QFETCH(QString, url);
        HttpClient client;
        HttpRequest r;
        r.url = url;
        r.connectTimeoutMs = 2000;
        QByteArray body;
        QVERIFY(!client.Get(r, body).ok);
    }

    void redirectToOtherSchemeIsRefused() {
        LoopbackHttpServer server;
        ScriptedResponse r;
        r.status = 302;
        // A redirect to a non-HTTP scheme must fail the whole call and leave the body empty, not
        // follow the Location.
        r.headers = {{"Location", "file:///etc/passwd"}};
        server.setResponse("/r", r);
        HttpClient client;
        QByteArray body;
        QVERIFY(!client.Get(request(server, "/r"), body).ok);
        QVERIFY(body.isEmpty());
    }

    void redirectWithinHttpIsFollowed() {
        LoopbackHttpServer server;
        ScriptedResponse r;
        r.status = 302;
        r.body = "moved";
        // The redirect carries its own body, "moved". Only the target's "arrived" may reach the
        // caller.
        r.headers = {{"Location", (server.baseUrl() + "/target").toUtf8()}};
        server.setResponse("/r", r);
        server.setBody("/target", "arrived");
        HttpClient client;
        QByteArray body;
        QVERIFY(client.Get(request(server, "/r"), body).ok);
        QCOMPARE(body, QByteArray("arrived"));
    }

    void intoDevice() {
        LoopbackHttpServer server;
        const QByteArray payload(200000, 'z');
        server.setBody("/big", payload);
        HttpClient client;
        // GetToDevice writes into an already open device. The file is flushed and rewound before
        // it is read back for comparison.
        QTemporaryFile file;
        QVERIFY(file.open());
        QVERIFY(client.GetToDevice(request(server, "/big"), file).ok);
        file.flush();
        file.seek(0);
        QCOMPARE(file.readAll(), payload);
    }

    // Eight threads share one client and one server. The atomic good counter is raised only for a
    // complete 50000-byte body, so a truncated or failed call on any thread lowers the final
    // count.
    void parallelCallsFromWorkers() {
        LoopbackHttpServer server;
        server.setBody("/p", QByteArray(50000, 'p'));
        HttpClient client;
        std::atomic<int> good{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < 8; ++i)
            workers.emplace_back([&] {
                QByteArray body;
                if (client.Get(request(server, "/p"), body).ok && body.size() == 50000)
                    ++good;
            });
        for (auto& w : workers)
            w.join();
        QCOMPARE(good.load(), 8);
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
