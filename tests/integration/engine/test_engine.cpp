// The playback engine over the real audio layer and the project's ICY server
// on loopback: tries, buffering, titles byte for byte, the user agent, one
// opening superseding another, and a station that drops being opened again.
#include "AudioTestConfig.h"
#include "DeadAddress.h"
#include "IcyServer.h"
#include "ToneAtOutput.h"
#include "WaitBounds.h"
#include "audio/AudioLibrary.h"
#include "audio/NetworkSource.h"
#include "logic/engine/multimedia.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace wavelux;
using namespace wavelux::test;

namespace {

struct Report {
    int code;
    qint64 value;
    QString text;
};

class FakeHost : public EngineHost {
public:
    std::optional<std::string> proxy;
    int bufferSeconds = 5;
    int recordings = 0;
    int equalizers = 0;
    int trackChanges = 0;
    const std::vector<Report>* reports = nullptr;
    std::optional<QString> titleAtRecording; // the newest title when recording starts

    std::optional<std::string> ProxyText() override { return proxy; }
    int BufferSeconds() override { return bufferSeconds; }
    float Volume() override { return 1.0f; }
    void StartRecording() override {
        ++recordings;
        titleAtRecording.reset();
        for (const Report& r : *reports)
            if (r.code == 3)
                titleAtRecording = r.text;
    }
    void ApplyEqualizer(AudioHandle) override { ++equalizers; }
    void TrackChanged() override { ++trackChanges; }
};

QJsonObject Titled(const QString& metadataText, QJsonObject extra = {}) {
    extra.insert("metaint", 8000);
    extra.insert("icy_br", 128);
    extra.insert("metadata", QJsonArray{Meta("at_byte", 0, metadataText)});
    return Stream("mp3", "audio/mpeg", extra);
}

// Latin-1 code points stand for the raw bytes the server sends.
QString Raw(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

} // namespace

class EngineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<IcyServer> server;
    FakeHost host;
    std::unique_ptr<PlaybackEngine> engine;
    std::vector<Report> reports;

    bool WaitForCode(int code, int timeoutMs = bound::kOpeningMs) {
        return QTest::qWaitFor(
            [&] {
                return std::any_of(reports.begin(), reports.end(),
                                   [code](const Report& r) { return r.code == code; });
            },
            timeoutMs);
    }
    // The headers' report can come before the stream is the current one; the
    // buffering loop runs once it is.
    bool WaitForBuffering() {
        return WaitForCode(2) &&
               QTest::qWaitFor([&] { return engine->StreamHandle() != 0; }, bound::kOpeningMs);
    }
    // The stream's 1 kHz tone reaches the output: bin 6 of 172 Hz each.
    bool HearsTheTone() { return WaitForToneAtOutput(*engine, 6, bound::kOpeningMs); }
    int Count(int code) const {
        return int(std::count_if(reports.begin(), reports.end(),
                                 [code](const Report& r) { return r.code == code; }));
    }
    qsizetype Asked(const QString& path) const { return server->requestsFor(path).size(); }
    // A drop is followed by a reopening within its first pause.
    static constexpr int kFirstReopenMs =
        int(std::chrono::milliseconds(ReopenSchedule::kPauses[0]).count()) + bound::kRequestMs;
    static constexpr int kStallLimitMs =
        int(std::chrono::milliseconds(NetworkSource::kStallLimit).count());

private slots:
    void initTestCase() {
        const QJsonObject sounds{{"mp3", Sound("mp3", 1000, 6)}, {"ten", Sound("mp3", 440, 10)}};
        QJsonObject routes{
            {"/usual", Titled("StreamTitle='A - B';StreamUrl='';")},
            {"/empty", Titled("StreamTitle='';")},
            {"/inside", Titled("StreamTitle='AB;C';")},
            {"/before", Titled("StreamUrl='x';StreamTitle='T';")},
            {"/cp1251", Titled(Raw("StreamTitle='\xcf\xf0\xe8\xe2\xe5\xf2 - \xd2\xe5\xf1\xf2';"))},
            {"/utf8", Titled(Raw("StreamTitle='\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f';"))},
            {"/gone", QJsonObject{{"type", "status"}, {"code", 404}}},
            {"/slow", Titled("StreamTitle='slow';", {{"rate", 2000}, {"burst", 4000}})},
            {"/complete",
             Stream("ten", "audio/mpeg",
                    {{"metaint", 8000},
                     {"icy_br", 128},
                     {"loop", false},
                     {"metadata", QJsonArray{Meta("at_byte", 0, "StreamTitle='Ten';")}}})},
            {"/dies", Titled("StreamTitle='Dies';", {{"drop_after", 40000}})},
            {"/stalls", Titled("StreamTitle='Stalls';",
                               {{"stall", QJsonObject{{"after", 40000}, {"seconds", 120}}}})},
            {"/silent", QJsonObject{{"type", "silent"}, {"seconds", 120}}},
            {"/resetsWhilePlaying",
             Titled("StreamTitle='Resets';",
                    {{"rate", 16000}, {"burst", 16000}, {"drop_after", 48000}})},
            {"/resetsAt5k", Titled("StreamTitle='5k';", {{"drop_after", 5000}})},
            {"/resetsAt40k", Titled("StreamTitle='40k';", {{"drop_after", 40000}})},
            {"/closesAfter20k",
             Titled("StreamTitle='20k';", {{"limit_bytes", 20000}, {"loop", false}})},
        };
        server = std::make_unique<IcyServer>(Config(sounds, routes), IcyServerScript());
        QVERIFY(server->ok());
        host.reports = &reports;
        engine = std::make_unique<PlaybackEngine>(host);
        QCOMPARE(engine->InitAudio(), QString());
        connect(engine.get(), &PlaybackEngine::Status, this,
                [this](int code, qint64 value, const QString& text) {
                    reports.push_back({code, value, text});
                });
    }

    void init() {
        engine->StopStream();
        reports.clear();
    }

    void titles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("usual") << "/usual"
                               << "A - B";
        QTest::newRow("empty title") << "/empty"
                                     << "Unknown";
        QTest::newRow("semicolon inside") << "/inside"
                                          << "A";
        QTest::newRow("semicolon before") << "/before"
                                          << "Unknown";
        QTest::newRow("windows-1251 bytes") << "/cp1251"
                                            << "Привет - Тест";
        QTest::newRow("utf-8 bytes") << "/utf8"
                                     << "Песня";
    }

    void titles() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        engine->PlayUrl(server->url(path).toUtf8());
        QVERIFY(WaitForCode(3));
        const auto found = std::find_if(reports.begin(), reports.end(),
                                        [](const Report& r) { return r.code == 3; });
        QCOMPARE(found->text, title);
        // Buffering was reported up to the full buffer before the title.
        QVERIFY(Count(2) >= 1);
        QVERIFY(std::find_if(reports.begin(), reports.end(), [](const Report& r) {
                    return r.code == 2 && r.value >= 100;
                }) != reports.end());
        QCOMPARE(engine->Audio().ChannelIsActive(engine->StreamHandle()), ActiveState::Playing);
        QVERIFY(engine->TitleRelayout.load());
    }

    // Downloads that end before the buffer is full: what came plays, at once
    // with its title; a stall drops the station, which is opened again.
    void downloadEndsWhileBuffering_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("bufferSeconds");
        QTest::addColumn<QString>("title"); // empty: the opening fails
        QTest::newRow("complete 10 s file, 64 s buffer") << "/complete" << 64 << "Ten";
        QTest::newRow("connection dies while buffering") << "/dies" << 5 << "Dies";
        QTest::newRow("stall while buffering") << "/stalls" << 5 << "";
    }

    void downloadEndsWhileBuffering() {
        QFETCH(QString, path);
        QFETCH(int, bufferSeconds);
        QFETCH(QString, title);
        host.bufferSeconds = bufferSeconds;
        const int recordingsBefore = host.recordings;
        engine->PlayUrl(server->url(path).toUtf8());
        if (title.isEmpty()) {
            const qsizetype asked = Asked(path);
            QVERIFY(WaitForCode(4, kStallLimitMs + bound::kOpeningMs));
            const auto drop = std::find_if(reports.begin(), reports.end(),
                                           [](const Report& r) { return r.code == 4; });
            QCOMPARE(drop->value, qint64(AudioError::Timeout));
            QCOMPARE(Count(1), 0); // no failed try of its own
            QCOMPARE(Count(3), 0);
            QCOMPARE(host.recordings, recordingsBefore);
            QCOMPARE(engine->StreamHandle(), AudioHandle(0));
            QVERIFY(QTest::qWaitFor([&] { return Asked(path) > asked; }, kFirstReopenMs));
        } else {
            QVERIFY(WaitForCode(3));
            QCOMPARE(engine->Audio().ChannelIsActive(engine->StreamHandle()), ActiveState::Playing);
            QCOMPARE(host.titleAtRecording.value_or("<none>"), title);
        }
        host.bufferSeconds = 5;
    }

    // The title in effect at the play position is known when buffering ends,
    // not when playback reaches its block; that block brings no second change.
    void titleIsKnownWhenPlayingStarts() {
        const int tracksBefore = host.trackChanges;
        engine->PlayUrl(server->url("/usual").toUtf8());
        QVERIFY(WaitForCode(3));
        QCOMPARE(host.titleAtRecording.value_or("<none>"), QStringLiteral("A - B"));
        QVERIFY(HearsTheTone());
        // Its first block (byte 8000) plays 0.5 s in and must bring nothing: a fixed wait.
        QTest::qWait(1500);
        QCOMPARE(Count(3), 1);
        QCOMPARE(host.trackChanges, tracksBefore);
    }

    void everyRequestCarriesTheAgent() {
        const QJsonArray requests = server->requests();
        QVERIFY(!requests.isEmpty());
        for (const auto& request : requests)
            QCOMPARE(request.toObject().value("user_agent").toString(),
                     QStringLiteral("zoraroruzirodeder"));
    }

    void missingStationIsTriedTenTimes() {
        const int before = server->requestsFor("/gone").size();
        engine->PlayUrl(server->url("/gone").toUtf8());
        QVERIFY(QTest::qWaitFor([&] { return Count(1) == 10; }, bound::kOpeningMs));
        QTest::qWait(300); // no eleventh try may follow: a fixed wait
        QCOMPARE(Count(1), 10);
        QCOMPARE(server->requestsFor("/gone").size() - before, 10);
        QCOMPARE(Count(2) + Count(3), 0);
        QCOMPARE(engine->StreamHandle(), AudioHandle(0));
    }

    void newerOpeningSupersedesOneStillBuffering() {
        engine->PlayUrl(server->url("/slow").toUtf8());
        QVERIFY(WaitForBuffering()); // the slow stream is buffering
        const AudioHandle slow = engine->StreamHandle();
        const quint32 serial = engine->OpenSerial();
        engine->PlayUrl(server->url("/usual").toUtf8());
        QVERIFY(engine->OpenSerial() > serial);
        QVERIFY(WaitForCode(3));
        QTest::qWait(500); // no title of the slow station may follow: a fixed wait
        QStringList titles;
        for (const Report& report : reports)
            if (report.code == 3)
                titles << report.text;
        QCOMPARE(titles, QStringList{"A - B"}); // the slow station is never heard
        QVERIFY(engine->StreamHandle() != slow);
        QCOMPARE(engine->Audio().ChannelIsActive(slow), ActiveState::Stopped); // freed
    }

    void stopWhileBufferingEndsTheOpening() {
        engine->PlayUrl(server->url("/slow").toUtf8());
        QVERIFY(WaitForBuffering());
        const int recordingsBefore = host.recordings;
        engine->StopStream();
        QTest::qWait(1500); // the stopped opening must bring nothing more: a fixed wait
        QCOMPARE(Count(3), 0);
        QCOMPARE(host.recordings, recordingsBefore);
        QCOMPARE(engine->StreamHandle(), AudioHandle(0));
    }

    void shutdownDuringAnOpeningDoesNotHang() {
        engine->PlayUrl(server->url("/slow").toUtf8());
        QVERIFY(WaitForBuffering());
        engine->Shutdown(); // joins the worker that waits for this thread
        QCOMPARE(engine->StreamHandle(), AudioHandle(0));
        QCOMPARE(engine->InitAudio(), QString());
    }

    void quitWhileConnecting_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("server accepts and never answers") << true;
        QTest::newRow("connect never completes") << false;
    }
    void quitWhileConnecting() {
        QFETCH(bool, accepted);
        StalledConnectPort stalled;
        QVERIFY(stalled.ok());
        const qsizetype asked = server->requestsFor("/silent").size();
        const int connecting = stalled.pendingConnects();
        engine->PlayUrl((accepted ? server->url("/silent") : stalled.address()).toUtf8());
        // The opening waits for the answer, or for the connect.
        if (accepted)
            QVERIFY(QTest::qWaitFor([&] { return server->requestsFor("/silent").size() > asked; },
                                    bound::kRequestMs));
        else
            QVERIFY(QTest::qWaitFor([&] { return stalled.pendingConnects() > connecting; },
                                    bound::kRequestMs));
        QElapsedTimer quit;
        quit.start();
        engine->Shutdown();
        const qint64 took = quit.elapsed();
        QCOMPARE(engine->StreamHandle(), AudioHandle(0));
        QCOMPARE(engine->InitAudio(), QString()); // for the tests that follow
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        QCOMPARE(Count(3), 0);
    }

    // A live station has no end: one whose connection is reset or closed,
    // while it plays or still buffers, is asked for again as a new opening
    // that records again; its drop is reported after everything its stream
    // said, so that no title or buffering figure of it outlives it.
    void droppedStationIsOpenedAgain_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("bufferSeconds");
        QTest::addColumn<bool>("titled"); // the title came before the drop
        QTest::newRow("reset after 48 kB while playing") << "/resetsWhilePlaying" << 1 << true;
        QTest::newRow("reset after 5 kB while buffering") << "/resetsAt5k" << 5 << false;
        QTest::newRow("reset after 40 kB while buffering") << "/resetsAt40k" << 5 << true;
        QTest::newRow("headers and 20 kB, then closed") << "/closesAfter20k" << 5 << true;
    }
    void droppedStationIsOpenedAgain() {
        QFETCH(QString, path);
        QFETCH(int, bufferSeconds);
        QFETCH(bool, titled);
        host.bufferSeconds = bufferSeconds;
        const int recordingsBefore = host.recordings;
        const qsizetype asked = Asked(path);
        engine->PlayUrl(server->url(path).toUtf8());
        QVERIFY(WaitForCode(4));
        const auto drop = std::find_if(reports.begin(), reports.end(),
                                       [](const Report& r) { return r.code == 4; });
        QVERIFY(std::any_of(reports.begin(), drop, [](const Report& r) { return r.code == 2; }));
        QCOMPARE(std::any_of(reports.begin(), drop, [](const Report& r) { return r.code == 3; }),
                 titled);
        QCOMPARE(Count(1), 0);
        QCOMPARE(engine->StreamHandle(), AudioHandle(0));
        // A stream that broke while still paused may never have reached its recording.
        const int recordedAtDrop = host.recordings;
        QVERIFY(recordedAtDrop <= recordingsBefore + 1);
        // Opened again the same way: asked for, buffered and recorded again.
        QVERIFY(QTest::qWaitFor([&] { return Asked(path) >= asked + 2; }, kFirstReopenMs));
        QVERIFY(
            QTest::qWaitFor([&] { return host.recordings > recordedAtDrop; }, bound::kOpeningMs));
        QVERIFY(std::any_of(drop, reports.end(), [](const Report& r) { return r.code == 2; }));
        host.bufferSeconds = 5;
    }

    // A station that keeps dropping is opened again three times, each after a
    // longer pause, then given up: the stream is gone and nothing more is asked.
    void stationThatKeepsDroppingIsGivenUp() {
        const QString path = QStringLiteral("/resetsAt5k");
        const qsizetype asked = Asked(path);
        engine->PlayUrl(server->url(path).toUtf8());
        const int allPausesMs =
            int(std::chrono::milliseconds(ReopenSchedule::kPauses[0] + ReopenSchedule::kPauses[1] +
                                          ReopenSchedule::kPauses[2])
                    .count());
        QVERIFY(WaitForCode(5, allPausesMs + 4 * bound::kOpeningMs));
        QCOMPARE(Count(4), 3);
        QCOMPARE(reports.back().code, 5);
        QCOMPARE(engine->StreamHandle(), AudioHandle(0));
        const QJsonArray requests = server->requestsFor(path);
        QCOMPARE(requests.size() - asked, 4);
        for (int i = 0; i < 3; ++i) {
            const double gap = requests[asked + i + 1].toObject().value("time").toDouble() -
                               requests[asked + i].toObject().value("time").toDouble();
            const double pause =
                double(std::chrono::milliseconds(ReopenSchedule::kPauses[size_t(i)]).count()) /
                1000.0;
            QVERIFY2(gap >= pause - 0.05,
                     qPrintable(QStringLiteral("gap %1: %2 s").arg(i).arg(gap)));
        }
        // Given up: no further reopening may follow, a fixed wait.
        QTest::qWait(2000);
        QCOMPARE(server->requestsFor(path).size() - asked, 4);
    }

    // The stop button, another station and quit end a reopening at once:
    // during its pause, or while its tries hang on a proxy that never answers.
    void reopeningEndsAtOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("whileTrying");
        QTest::newRow("stop during the pause") << "stop" << false;
        QTest::newRow("another station during the pause") << "another" << false;
        QTest::newRow("quit during the pause") << "quit" << false;
        QTest::newRow("stop while the reopening tries") << "stop" << true;
        QTest::newRow("pause while the reopening tries") << "pause" << true;
    }
    void reopeningEndsAtOnce() {
        QFETCH(QString, how);
        QFETCH(bool, whileTrying);
        const QString path = QStringLiteral("/resetsAt5k");
        StalledConnectPort stalled;
        QVERIFY(stalled.ok());
        // The hanging try gives up soon after it is called off.
        engine->Audio().SetConfig(AudioConfig::NetTimeout, 1000);
        const qsizetype asked = Asked(path);
        engine->PlayUrl(server->url(path).toUtf8());
        QVERIFY(WaitForCode(4));
        if (whileTrying) {
            const int connecting = stalled.pendingConnects();
            host.proxy =
                QStringLiteral("127.0.0.1:%1").arg(QUrl(stalled.address()).port()).toStdString();
            QVERIFY(QTest::qWaitFor([&] { return stalled.pendingConnects() > connecting; },
                                    kFirstReopenMs));
        }
        const size_t before = reports.size();
        if (how == "stop")
            engine->StopStream();
        else if (how == "pause")
            engine->EndReopening();
        else if (how == "another")
            engine->PlayUrl(server->url("/usual").toUtf8());
        else
            engine->Shutdown();
        host.proxy.reset();
        // Longer than the first pause and the hanging try: nothing of the
        // dropped station may follow, a fixed wait.
        QTest::qWait(2500);
        QCOMPARE(Asked(path) - asked, qsizetype(1));
        // Only the other station may still report, and never a try or a drop.
        for (size_t i = before; i < reports.size(); ++i) {
            const bool ofTheOtherStation =
                how == "another" && reports[i].code != 1 && reports[i].code != 4;
            QVERIFY2(ofTheOtherStation,
                     qPrintable(QStringLiteral("report %1").arg(reports[i].code)));
        }
        if (how == "another")
            QVERIFY(WaitForCode(3));
        else
            QCOMPARE(engine->StreamHandle(), AudioHandle(0));
        if (how == "quit")
            QCOMPARE(engine->InitAudio(), QString());
        engine->Audio().SetConfig(AudioConfig::NetTimeout, 5000);
    }

    void cleanupTestCase() { engine.reset(); }
};

QTEST_GUILESS_MAIN(EngineTest)
#include "test_engine.moc"
