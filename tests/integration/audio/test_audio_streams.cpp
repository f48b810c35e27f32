// Streams from the project's ICY server on loopback through the real audio layer
// (GStreamer with a clock-paced fake sink).
#include "AudioTestConfig.h"
#include "IcyServer.h"
#include "WaitBounds.h"
#include "audio/AudioLibrary.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

using namespace wavelux;
using namespace wavelux::test;
using namespace std::chrono_literals;

namespace {

// Drives the audio library against the local ICY server on loopback through one shared library
// instance, opened in initTestCase and freed in cleanupTestCase. Because the instance is shared,
// the slots run in their declared order and carry state forward. The server log keeps every
// earlier request, so agentAndIcyHeaderOnEveryRequest checks all of them. NetBuffer and
// NetPlaylist changes also outlast the slot that makes them unless it restores them. Every stream
// here is opened with kEngineFlags, whose autofree flag makes the handle vanish when the stream
// ends or is stopped, and each slot frees what it opened.
constexpr std::uint32_t kEngineFlags =
    kStreamStatus | kStreamBlock | kStreamRestrate | kStreamAutofree;
// SetAgent sends this string, and agentAndIcyHeaderOnEveryRequest compares each logged request's
// user_agent with it exactly.
const char* const kAgent = "zoraroruzirodeder";

QJsonObject serverConfig() {
    // At icy_br 128 the sound goes at 16000 bytes per second, so 5 s are 80000 bytes; the slots'
    // byte counts and times rest on this. The short sound is 1 s at 440 Hz, unlike the 1 kHz tones
    // that creation looks for.
    const QJsonObject sounds{{"mp3", Sound("mp3", 1000, 6)},
                             {"aac", Sound("aac", 1000, 6)},
                             {"ogg", Sound("ogg", 1000, 6)},
                             {"short", Sound("mp3", 440, 1)}};
    // Titles are placed at audio bytes 0, 17000 and 48000. With metaint 16000 a title travels in
    // the next metadata block after its byte: 17000 rides in the block at 32000, which plays at 2
    // s, and 48000 rides in the block at 48000, which plays at 3 s.
    const QJsonArray titles{
        Meta("at_byte", 0, QString::fromLatin1("StreamTitle='Rock'n'Roll \xcf\xf0\xe8';")),
        Meta("at_byte", 17000, "StreamTitle='Middle';"),
        Meta("at_byte", 48000, "StreamTitle='Second';StreamUrl='';")};
    // Each route is a scripted reply: a tone with or without ICY fields, a bare body, a status
    // code, a dropped connection, silence, pacing or a stall. playlistFollowed expects a request
    // for /mp3 after fetching /list.pls, so {base} must lead back to this server.
    QJsonObject routes{
        {"/mp3",
         Stream("mp3", "audio/mpeg", {{"metaint", 16000}, {"icy_br", 128}, {"metadata", titles}})},
        {"/paced", Stream("mp3", "audio/mpeg",
                          {{"metaint", 16000},
                           {"icy_br", 128},
                           {"rate", 16000},
                           {"burst", 16000},
                           {"metadata", titles}})},
        {"/aac", Stream("aac", "audio/aacp", {{"metaint", 8192}})},
        {"/ogg", Stream("ogg", "application/ogg")},
        {"/untyped", Stream("mp3", "application/octet-stream")},
        {"/icy", Stream("mp3", "audio/mpeg", {{"status_line", "ICY 200 OK"}})},
        {"/named",
         Stream("mp3", "audio/mpeg",
                {{"headers", QJsonObject{{"icy-name", QString::fromUtf8("Ёлочка FM")}}}})},
        {"/html", QJsonObject{{"type", "body"},
                              {"content_type", "text/html"},
                              {"body", QString("<html><body>") + QString(4000, 'x') + "</body>"}}},
        {"/gone", QJsonObject{{"type", "status"}, {"code", 404}}},
        {"/broken", QJsonObject{{"type", "status"}, {"code", 500}}},
        {"/drop", QJsonObject{{"type", "drop"}}},
        {"/silent", QJsonObject{{"type", "silent"}, {"seconds", 5}}},
        {"/list.pls", QJsonObject{{"type", "body"},
                                  {"content_type", "audio/x-scpls"},
                                  {"body", "[playlist]\nNumberOfEntries=1\nFile1={base}/mp3\n"}}},
        {"/list.m3u", QJsonObject{{"type", "body"},
                                  {"content_type", "audio/x-mpegurl"},
                                  {"body", "#EXTM3U\n#EXTINF:-1,x\n{base}/aac\n"}}},
        {"/empty.pls", QJsonObject{{"type", "body"},
                                   {"content_type", "audio/x-scpls"},
                                   {"body", "[playlist]\nFile1=rtsp://x/y\n"}}},
        {"/short", Stream("short", "audio/mpeg", {{"loop", false}})},
        {"/stall",
         Stream("mp3", "audio/mpeg",
                {{"metaint", 16000},
                 {"rate", 16000},
                 {"burst", 16000},
                 {"stall", QJsonObject{{"after", 48000}, {"seconds", 2.5}}},
                 {"metadata", QJsonArray{Meta("at_byte", 0, "StreamTitle='before';"),
                                         Meta("at_byte", 80000, "StreamTitle='after';")}}})},
    };
    // /stall pauses 2.5 s after 48000 bytes, which is longer than the 1 s buffer stallRecovers
    // sets, so playback runs dry; its second title at byte 80000 comes only after the pause.
    return Config(sounds, routes);
}

} // namespace

class TestAudioStreams : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void creation_data();
    void creation();
    void oneRequestPerTry();
    void agentAndIcyHeaderOnEveryRequest();
    void playlistFollowed();
    void handleContract();
    void positionsAndHeadersCallback();
    void metaSyncFollowsPlayback();
    void autofreeAtEnd();
    void stopFreesAutofreeStream();
    void stallRecovers();

private:
    std::unique_ptr<IcyServer> server_;
    // Init is called on this instance once; a second Init must fail with Already while the first
    // stands.
    AudioLibrary audio_;
};

void TestAudioStreams::initTestCase() {
    QCOMPARE(QString::fromStdString(AudioLibrary::CheckRuntime()), QString());
    QVERIFY(audio_.Init(-1, 44100, 0));
    QVERIFY(!audio_.Init(-1, 44100, 0));
    QCOMPARE(AudioLibrary::ErrorGetCode(), AudioError::Already);
    audio_.SetConfig(AudioConfig::NetPlaylist, 1);
    // /silent sends nothing for 5 s, so this 1.5 s timeout fires first and creation gets Timeout
    // for that row.
    audio_.SetConfig(AudioConfig::NetTimeout, 1500);
    audio_.SetAgent(kAgent);
    audio_.SetProxy(std::nullopt);
    server_ = std::make_unique<IcyServer>(serverConfig(), IcyServerScript());
    QVERIFY(server_->ok());
}

void TestAudioStreams::cleanupTestCase() {
    QVERIFY(audio_.Free());
}

void TestAudioStreams::creation_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("error");
    QTest::newRow("mp3") << "/mp3" << int(AudioError::Ok);
    QTest::newRow("aac+") << "/aac" << int(AudioError::Ok);
    QTest::newRow("ogg") << "/ogg" << int(AudioError::Ok);
    QTest::newRow("mp3 by typefind") << "/untyped" << int(AudioError::Ok);
    QTest::newRow("ICY status line") << "/icy" << int(AudioError::Ok);
    QTest::newRow("Cyrillic station name") << "/named" << int(AudioError::Ok);
    QTest::newRow("pls") << "/list.pls" << int(AudioError::Ok);
    QTest::newRow("m3u") << "/list.m3u" << int(AudioError::Ok);
    QTest::newRow("html page") << "/html" << int(AudioError::Format);
    QTest::newRow("404") << "/gone" << int(AudioError::HttpStatus);
    QTest::newRow("500") << "/broken" << int(AudioError::HttpStatus);
    QTest::newRow("dropped") << "/drop" << int(AudioError::FileOpen);
    QTest::newRow("silent server") << "/silent" << int(AudioError::Timeout);
    QTest::newRow("playlist without http entry") << "/empty.pls" << int(AudioError::FileForm);
    QTest::newRow("refused") << "refused" << int(AudioError::FileOpen);
    QTest::newRow("not http") << "ftp://127.0.0.1/x" << int(AudioError::NoNet);
    QTest::newRow("empty address") << "" << int(AudioError::NoNet);
}

void TestAudioStreams::creation() {
    QFETCH(QString, path);
    QFETCH(int, error);
    // Paths starting with '/' are server routes; anything else is passed as given, so the ftp and
    // empty rows must fail before any request is made.
    QString url = path.startsWith('/') ? server_->url(path) : path;
    if (path == "refused")
        url = QStringLiteral("http://127.0.0.1:%1/x").arg(ClosedPort());
    const AudioHandle h = audio_.StreamCreateURL(url.toStdString(), 0, kEngineFlags, nullptr);
    // The error code is read right after the create, so on success it must be Ok, not an older
    // code.
    QCOMPARE(int(AudioLibrary::ErrorGetCode()), error);
    QCOMPARE(h != 0, error == int(AudioError::Ok));
    if (h) {
        QVERIFY(audio_.ChannelPlay(h));
        QTRY_COMPARE_WITH_TIMEOUT(int(audio_.ChannelIsActive(h)), int(ActiveState::Playing),
                                  bound::kOpeningMs);
        float bins[kFft256Bins];
        // A 1 kHz tone lies around bin 6 of 172 Hz each.
        QTRY_VERIFY_WITH_TIMEOUT(audio_.ChannelGetData(h, bins, kDataFft256) == 512 &&
                                     bins[6] > 0.1f,
                                 bound::kOpeningMs);
        QVERIFY(audio_.StreamFree(h));
    }
}

void TestAudioStreams::oneRequestPerTry() {
    // creation has already requested /gone, so only the rise from this count is compared.
    const int before = server_->requestsFor("/gone").size();
    for (int i = 0; i < 10; ++i)
        QCOMPARE(
            audio_.StreamCreateURL(server_->url("/gone").toStdString(), 0, kEngineFlags, nullptr),
            AudioHandle{0});
    // Ten failed opens must make exactly ten requests, one per try with no retries; QTRY allows
    // for the server logging late.
    QTRY_COMPARE_WITH_TIMEOUT(server_->requestsFor("/gone").size() - before, 10, bound::kRequestMs);
}

void TestAudioStreams::agentAndIcyHeaderOnEveryRequest() {
    const auto all = server_->requests();
    // More than ten requests are certain here, since oneRequestPerTry alone adds ten. The list
    // includes failed opens and playlist entries, and each one must carry the agent and
    // icy-metadata: 1.
    QVERIFY(all.size() > 10);
    for (const auto& r : all) {
        const auto o = r.toObject();
        QCOMPARE(o.value("user_agent").toString(), QString(kAgent));
        QCOMPARE(o.value("headers").toObject().value("icy-metadata").toString(), QString("1"));
    }
}

void TestAudioStreams::playlistFollowed() {
    const int lists = server_->requestsFor("/list.pls").size();
    const int streams = server_->requestsFor("/mp3").size();
    const AudioHandle h =
        audio_.StreamCreateURL(server_->url("/list.pls").toStdString(), 0, kEngineFlags, nullptr);
    QVERIFY(h);
    // The counts are compared right after the create without waiting, so both the list fetch and
    // the entry fetch are done and logged by the time the call returns.
    QCOMPARE(server_->requestsFor("/list.pls").size(), lists + 1);
    QCOMPARE(server_->requestsFor("/mp3").size(), streams + 1);
    audio_.SetConfig(AudioConfig::NetPlaylist, 0);
    // With playlists off, the pls body is not treated as audio and the create fails.
    QCOMPARE(
        audio_.StreamCreateURL(server_->url("/list.pls").toStdString(), 0, kEngineFlags, nullptr),
        AudioHandle{0});
    // Restored because later slots leave it at 1.
    audio_.SetConfig(AudioConfig::NetPlaylist, 1);
    QVERIFY(audio_.StreamFree(h));
}

void TestAudioStreams::handleContract() {
    const AudioHandle h =
        audio_.StreamCreateURL(server_->url("/mp3").toStdString(), 0, kEngineFlags, nullptr);
    QVERIFY(h);
    const AudioHandle fx = audio_.ChannelSetFX(h, FxType::PeakEq, 0);
    QVERIFY(fx && fx != h);
    QVERIFY(audio_.StreamFree(h));
    // The checks cover three kinds of handle: 0, a handle already freed, and a value never issued.
    // Each call must fail and leave Handle as the error; ChannelIsActive and StreamGetFilePosition
    // report Stopped and kFilePositionFailed instead of a boolean.
    for (AudioHandle bad : {AudioHandle{0}, h, AudioHandle{0xFFFFFFF0}}) {
        float bins[kFft256Bins];
        PeakEqParams p;
        QVERIFY(!audio_.StreamFree(bad));
        QCOMPARE(AudioLibrary::ErrorGetCode(), AudioError::Handle);
        QCOMPARE(audio_.StreamGetFilePosition(bad, FilePosition::End), kFilePositionFailed);
        QCOMPARE(audio_.StreamGetFilePosition(bad, FilePosition::Buffer), kFilePositionFailed);
        QCOMPARE(audio_.ChannelIsActive(bad), ActiveState::Stopped);
        QVERIFY(!audio_.ChannelPlay(bad));
        QVERIFY(!audio_.ChannelPause(bad));
        QVERIFY(!audio_.ChannelStop(bad));
        QVERIFY(!audio_.ChannelSetAttribute(bad, ChannelAttribute::Volume, 0.5f));
        QCOMPARE(audio_.ChannelGetData(bad, bins, kDataFft256), -1);
        QVERIFY(!audio_.ChannelGetTags(bad, TagType::Meta));
        QCOMPARE(audio_.ChannelSetSync(bad, SyncType::Meta, 0, [](auto, auto, auto) {}),
                 AudioHandle{0});
        QCOMPARE(audio_.ChannelSetFX(bad, FxType::PeakEq, 0), AudioHandle{0});
        QVERIFY(!audio_.FXSetParameters(bad, p));
        QVERIFY(!audio_.FXGetParameters(bad, p));
        QVERIFY(!audio_.ChannelRemoveFX(bad, fx));
        QCOMPARE(audio_.EncodeStart(bad, {"lame", "-", "/dev/null"}, 0), AudioHandle{0});
        QVERIFY(!audio_.EncodeStop(bad));
        QCOMPARE(AudioLibrary::ErrorGetCode(), AudioError::Handle);
    }
    PeakEqParams p;
    QVERIFY(!audio_.FXSetParameters(fx, p)); // the effect went with its stream
    // Handles are never reused.
    const AudioHandle again =
        audio_.StreamCreateURL(server_->url("/mp3").toStdString(), 0, kEngineFlags, nullptr);
    // A new handle is greater than every earlier one, including the effect's, so a freed number
    // never comes back.
    QVERIFY(again > fx);
    QVERIFY(audio_.StreamFree(again));
}

void TestAudioStreams::positionsAndHeadersCallback() {
    // 5000 ms of buffer at 16000 bytes per second is 80000 bytes, which is the End position
    // expected below.
    audio_.SetConfig(AudioConfig::NetBuffer, 5000);
    std::atomic<int> headerCalls{0};
    std::mutex m;
    std::string headers;
    const AudioHandle h =
        audio_.StreamCreateURL(server_->url("/paced").toStdString(), 0, kEngineFlags,
                               [&](const void* buffer, std::uint32_t length) {
                                   // A call with a buffer and zero length carries the response
                                   // headers as text; calls with data are ignored. The headers are
                                   // guarded by m because the test thread reads them below.
                                   if (buffer && length == 0) {
                                       std::lock_guard lock(m);
                                       headers = static_cast<const char*>(buffer);
                                       ++headerCalls;
                                   }
                               });
    QVERIFY(h);
    // icy-br 128: 5 s are 80000 bytes.
    QCOMPARE(audio_.StreamGetFilePosition(h, FilePosition::End), std::uint64_t{80000});
    std::uint64_t last = 0;
    QElapsedTimer t;
    t.start();
    // Polls every 50 ms until the buffer holds 80000 bytes or the opening bound runs out; the
    // buffered position must never go down.
    while (audio_.StreamGetFilePosition(h, FilePosition::Buffer) < 80000 &&
           t.elapsed() < bound::kOpeningMs) {
        const std::uint64_t now = audio_.StreamGetFilePosition(h, FilePosition::Buffer);
        QVERIFY(now >= last);
        last = now;
        std::this_thread::sleep_for(50ms);
    }
    QCOMPARE(audio_.StreamGetFilePosition(h, FilePosition::Buffer), std::uint64_t{80000});
    // After the 16000-byte burst, the other 64000 bytes come at 16000 bytes per second, about 4 s,
    // so more than 2 s is a loose lower bound.
    QVERIFY(t.elapsed() > 2000); // paced at 16000 bytes/s after a 16000-byte burst
    QTRY_COMPARE_WITH_TIMEOUT(headerCalls.load(), 1, bound::kRequestMs);
    {
        std::lock_guard lock(m);
        QVERIFY(QByteArray::fromStdString(headers).toLower().contains("icy-metaint: 16000"));
    }
    QVERIFY(audio_.ChannelGetTags(h, TagType::Http)->find("icy-br") != std::string::npos);
    QVERIFY(audio_.StreamFree(h));
    // Still one after the free: freeing the stream brings no further header call.
    QCOMPARE(headerCalls.load(), 1);
}

void TestAudioStreams::metaSyncFollowsPlayback() {
    // Set again so that this slot holds 5 s, all three titles, whatever ran before it.
    audio_.SetConfig(AudioConfig::NetBuffer, 5000);
    const AudioHandle h =
        audio_.StreamCreateURL(server_->url("/mp3").toStdString(), 0, kEngineFlags, nullptr);
    QVERIFY(h);
    // The whole buffer (5 s, so every title) is downloaded before playback; nothing has
    // been heard but the preroll, so the first block's title is the one in effect.
    QTRY_COMPARE_WITH_TIMEOUT(audio_.StreamGetFilePosition(h, FilePosition::Buffer),
                              std::uint64_t{80000}, bound::kOpeningMs);
    QCOMPARE(QByteArray::fromStdString(audio_.ChannelGetTags(h, TagType::Meta).value_or("")),
             QByteArray("StreamTitle='Rock'n'Roll \xcf\xf0\xe8';"));
    std::mutex m;
    std::vector<std::pair<qint64, std::string>> fired;
    QElapsedTimer clock;
    const AudioHandle sync =
        audio_.ChannelSetSync(h, SyncType::Meta, 0, [&](AudioHandle, AudioHandle channel, auto) {
            const auto text = audio_.ChannelGetTags(channel, TagType::Meta);
            std::lock_guard lock(m);
            fired.emplace_back(clock.elapsed(), text.value_or("<none>"));
        });
    QVERIFY(sync);
    clock.start();
    QVERIFY(audio_.ChannelPlay(h));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            std::lock_guard lock(m);
            return fired.size() >= 2;
        }(),
        bound::kOpeningMs);
    std::lock_guard lock(m);
    // Audio byte 32000 plays at 2 s, byte 48000 at 3 s (128 kbps); the first block
    // (byte 16000) was in effect from the start and brings no sync.
    QCOMPARE(fired.size(), size_t(2));
    QCOMPARE(QByteArray::fromStdString(fired[0].second), QByteArray("StreamTitle='Middle';"));
    QCOMPARE(QByteArray::fromStdString(fired[1].second),
             QByteArray("StreamTitle='Second';StreamUrl='';"));
    qInfo() << "sync after play:" << fired[0].first << fired[1].first << "ms";
    // Byte 32000 at 16000 bytes per second is 2000 ms after play and byte 48000 is 3000 ms; each
    // must land within 100 ms.
    QVERIFY2(std::abs(fired[0].first - 2000) <= 100, qPrintable(QString::number(fired[0].first)));
    QVERIFY2(std::abs(fired[1].first - 3000) <= 100, qPrintable(QString::number(fired[1].first)));
    QVERIFY(audio_.StreamFree(h));
}

void TestAudioStreams::autofreeAtEnd() {
    const AudioHandle h =
        audio_.StreamCreateURL(server_->url("/short").toStdString(), 0, kEngineFlags, nullptr);
    QVERIFY(h);
    QVERIFY(audio_.ChannelPlay(h));
    QCOMPARE(audio_.ChannelIsActive(h), ActiveState::Playing);
    // One second of sound, then the stream frees itself.
    QTRY_COMPARE_WITH_TIMEOUT(audio_.StreamGetFilePosition(h, FilePosition::End),
                              kFilePositionFailed, bound::kOpeningMs);
    QCOMPARE(AudioLibrary::ErrorGetCode(), AudioError::Handle);
    QVERIFY(!audio_.StreamFree(h));
}

void TestAudioStreams::stopFreesAutofreeStream() {
    const AudioHandle kept =
        audio_.StreamCreateURL(server_->url("/mp3").toStdString(), 0, kStreamBlock, nullptr);
    // kept has no autofree flag and stays a handle after Stop; freed has kEngineFlags and is freed
    // by Stop.
    const AudioHandle freed =
        audio_.StreamCreateURL(server_->url("/mp3").toStdString(), 0, kEngineFlags, nullptr);
    QVERIFY(kept && freed);
    for (AudioHandle h : {kept, freed}) {
        QVERIFY(audio_.ChannelPlay(h));
        QVERIFY(audio_.ChannelPause(h));
        QCOMPARE(audio_.ChannelIsActive(h), ActiveState::Paused);
        QVERIFY(audio_.ChannelStop(h));
        QCOMPARE(audio_.ChannelIsActive(h), ActiveState::Stopped);
        // Play after Stop fails for both: kept is still a handle, since StreamFree on it succeeds
        // below, yet it does not restart; freed no longer exists.
        QVERIFY(!audio_.ChannelPlay(h));
    }
    QVERIFY(audio_.StreamFree(kept));
    QVERIFY(!audio_.StreamFree(freed));
}

void TestAudioStreams::stallRecovers() {
    // One second of buffer is 16000 bytes, less than the 2.5 s pause, so the channel must report
    // Stalled before it plays again.
    audio_.SetConfig(AudioConfig::NetBuffer, 1000);
    const AudioHandle h =
        audio_.StreamCreateURL(server_->url("/stall").toStdString(), 0, kEngineFlags, nullptr);
    QVERIFY(h);
    std::atomic<int> syncs{0};
    // Counts syncs only; the first title, at byte 0, is in effect from the start and must not add
    // one.
    audio_.ChannelSetSync(h, SyncType::Meta, 0, [&](auto, auto, auto) { ++syncs; });
    QVERIFY(audio_.ChannelPlay(h));
    QTRY_COMPARE_WITH_TIMEOUT(int(audio_.ChannelIsActive(h)), int(ActiveState::Stalled),
                              bound::kOpeningMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(audio_.ChannelIsActive(h)), int(ActiveState::Playing),
                              bound::kOpeningMs);
    // The title after the stall arrives with its audio; the first was in effect from the start.
    QTRY_VERIFY_WITH_TIMEOUT(audio_.ChannelGetTags(h, TagType::Meta).value_or("") ==
                                 "StreamTitle='after';",
                             bound::kOpeningMs);
    // The tag is read as it arrives; its sync fires when playback reaches it.
    QTRY_COMPARE_WITH_TIMEOUT(syncs.load(), 1, bound::kOpeningMs);
    QTest::qWait(300); // no second sync may follow: a fixed wait
    QCOMPARE(syncs.load(), 1);
    QVERIFY(audio_.StreamFree(h));
    // Restores the buffer length used by the other slots on this shared instance.
    audio_.SetConfig(AudioConfig::NetBuffer, 5000);
}

QTEST_GUILESS_MAIN(TestAudioStreams)
#include "test_audio_streams.moc"
