// Servers that lie or flood, through the real audio layer: playlist addresses
// that answer audio, header names in any case, a metadata flood.
#include "AudioTestConfig.h"
#include "IcyServer.h"
#include "WaitBounds.h"
#include "audio/AudioLibrary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace wavelux;
using namespace wavelux::test;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kEngineFlags =
    kStreamStatus | kStreamBlock | kStreamRestrate | kStreamAutofree;

// About 4 KB each, the most one metadata block holds.
QString LongTitle(char letter) {
    return QStringLiteral("StreamTitle='%1';").arg(QString(4060, QLatin1Char(letter)));
}

QJsonObject Capitalised(const QString& name) {
    return Stream("mp3", "audio/mpeg",
                  {{"metaint", 8192},
                   {"metaint_header", name},
                   {"metadata", QJsonArray{Meta("at_byte", 0, "StreamTitle='Capital';")}}});
}

QJsonObject serverConfig() {
    const QJsonObject sounds{{"mp3", Sound("mp3", 1000, 6)}, {"aac", Sound("aac", 1000, 6)}};
    const QJsonObject routes{
        {"/mp3", Stream("mp3", "audio/mpeg")},
        {"/radio.m3u", Stream("mp3", "audio/mpeg")},
        {"/radio.pls", Stream("aac", "audio/aacp")},
        {"/plain.m3u", Stream("mp3", "text/plain")},
        {"/octets.pls", Stream("aac", "application/octet-stream")},
        {"/listen.m3u", QJsonObject{{"type", "redirect"}, {"location", "{base}/mp3"}}},
        {"/live.pls", QJsonObject{{"type", "redirect"}, {"location", "{base}/radio.m3u"}}},
        {"/list.m3u", QJsonObject{{"type", "body"},
                                  {"content_type", "text/plain"},
                                  {"body", "#EXTM3U\n{base}/mp3\n"}}},
        {"/icy-upper", Capitalised("ICY-MetaInt")},
        {"/icy-shout", Capitalised("ICY-METAINT")},
        {"/icy-mixed", Capitalised("Icy-Metaint")},
        {"/flood", Stream("mp3", "audio/mpeg",
                          {{"metaint", 1},
                           {"metadata_cycle", QJsonArray{QJsonObject{{"text", LongTitle('a')}},
                                                         QJsonObject{{"text", LongTitle('b')}}}}})},
    };
    return Config(sounds, routes);
}

// Resident memory of this process.
qint64 ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

class TestAudioHostile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void answerDecidesOverTheAddress_data();
    void answerDecidesOverTheAddress();
    void headerNamesInAnyCase_data();
    void headerNamesInAnyCase();
    void metadataFloodStaysBounded();

private:
    // A 1 kHz tone lies around bin 6 of 172 Hz each.
    bool PlaysTheTone(AudioHandle h) {
        float bins[kFft256Bins];
        return audio_.ChannelGetData(h, bins, kDataFft256) == 512 && bins[6] > 0.1f;
    }
    bool HearsTheTone(AudioHandle h) {
        return QTest::qWaitFor([&] { return PlaysTheTone(h); }, bound::kOpeningMs);
    }

    std::unique_ptr<IcyServer> server_;
    AudioLibrary audio_;
};

void TestAudioHostile::initTestCase() {
    QVERIFY(audio_.Init(-1, 44100, 0));
    audio_.SetConfig(AudioConfig::NetPlaylist, 1);
    audio_.SetConfig(AudioConfig::NetTimeout, 5000);
    audio_.SetAgent("zoraroruzirodeder");
    audio_.SetProxy(std::nullopt);
    server_ = std::make_unique<IcyServer>(serverConfig(), IcyServerScript());
    QVERIFY(server_->ok());
}

void TestAudioHostile::cleanupTestCase() {
    QVERIFY(audio_.Free());
}

void TestAudioHostile::answerDecidesOverTheAddress_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("asked"); // every path the layer must ask, in order
    QTest::newRow(".m3u answering audio/mpeg") << "/radio.m3u" << QStringList{"/radio.m3u"};
    QTest::newRow(".pls answering audio/aacp") << "/radio.pls" << QStringList{"/radio.pls"};
    QTest::newRow(".m3u, text/plain, MP3 inside") << "/plain.m3u" << QStringList{"/plain.m3u"};
    QTest::newRow(".pls, octet-stream, AAC inside") << "/octets.pls" << QStringList{"/octets.pls"};
    QTest::newRow(".m3u redirected to a stream")
        << "/listen.m3u" << QStringList{"/listen.m3u", "/mp3"};
    QTest::newRow(".pls redirected to .m3u answering audio")
        << "/live.pls" << QStringList{"/live.pls", "/radio.m3u"};
    QTest::newRow("a real playlist still followed")
        << "/list.m3u" << QStringList{"/list.m3u", "/mp3"};
}

void TestAudioHostile::answerDecidesOverTheAddress() {
    QFETCH(QString, path);
    QFETCH(QStringList, asked);
    const int before = server_->requests().size();
    const AudioHandle h =
        audio_.StreamCreateURL(server_->url(path).toStdString(), 0, kEngineFlags, nullptr);
    QCOMPARE(int(AudioLibrary::ErrorGetCode()), int(AudioError::Ok));
    QVERIFY(h);
    QVERIFY(audio_.ChannelPlay(h));
    QVERIFY(HearsTheTone(h));
    QStringList paths;
    const QJsonArray all = server_->requests();
    for (qsizetype i = before; i < all.size(); ++i)
        paths << all[i].toObject().value("path").toString();
    QCOMPARE(paths, asked); // one try, no second look at a playlist
    QVERIFY(audio_.StreamFree(h));
}

void TestAudioHostile::headerNamesInAnyCase_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("ICY-MetaInt") << "/icy-upper";
    QTest::newRow("ICY-METAINT") << "/icy-shout";
    QTest::newRow("Icy-Metaint") << "/icy-mixed";
}

void TestAudioHostile::headerNamesInAnyCase() {
    QFETCH(QString, path);
    const AudioHandle h =
        audio_.StreamCreateURL(server_->url(path).toStdString(), 0, kEngineFlags, nullptr);
    QVERIFY(h);
    // The headers before the capitalised one are kept.
    const std::string headers = audio_.ChannelGetTags(h, TagType::Http).value_or("");
    QVERIFY2(headers.find("Content-Type: audio/mpeg") != std::string::npos, headers.c_str());
    QVERIFY(audio_.ChannelPlay(h));
    // The title is split out of the sound, so it is known and the tone is clean.
    QTRY_COMPARE_WITH_TIMEOUT(
        QString::fromStdString(audio_.ChannelGetTags(h, TagType::Meta).value_or("")),
        QStringLiteral("StreamTitle='Capital';"), bound::kOpeningMs);
    QVERIFY(HearsTheTone(h));
    QCOMPARE(audio_.ChannelIsActive(h), ActiveState::Playing);
    QVERIFY(audio_.StreamFree(h));
}

void TestAudioHostile::metadataFloodStaysBounded() {
    audio_.SetConfig(AudioConfig::NetBuffer, 5000);
    // Everything the first stream of a process loads is loaded before measuring.
    const AudioHandle warm =
        audio_.StreamCreateURL(server_->url("/mp3").toStdString(), 0, kEngineFlags, nullptr);
    QVERIFY(warm);
    QVERIFY(audio_.ChannelPlay(warm));
    QVERIFY(HearsTheTone(warm));
    QVERIFY(audio_.StreamFree(warm));
    const qint64 before = ResidentBytes();

    std::atomic<int> syncs{0};
    const AudioHandle h =
        audio_.StreamCreateURL(server_->url("/flood").toStdString(), 0, kEngineFlags, nullptr);
    QVERIFY(h);
    const std::uint64_t buffer = audio_.StreamGetFilePosition(h, FilePosition::End);
    audio_.ChannelSetSync(h, SyncType::Meta, 0, [&](auto, auto, auto) { ++syncs; });
    qint64 peak = before;
    const auto watch = [&](qint64 ms, const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && !done()) {
            peak = std::max(peak, ResidentBytes());
            QTest::qWait(50);
        }
        peak = std::max(peak, ResidentBytes());
        return done();
    };
    // Paused after the first frames, the download fills the whole buffer: one
    // change of title for every audio byte.
    QVERIFY(watch(bound::kOpeningMs,
                  [&] { return audio_.StreamGetFilePosition(h, FilePosition::Buffer) >= buffer; }));
    QCOMPARE(audio_.StreamGetFilePosition(h, FilePosition::Buffer), buffer);
    QVERIFY(audio_.ChannelPlay(h));
    QVERIFY(watch(bound::kOpeningMs, [&] { return PlaysTheTone(h); }));
    // Playing, it must stay within its bound: a fixed window of watching.
    watch(2000, [] { return false; });
    const qint64 growth = peak - before;
    qInfo() << "resident before" << before / 1024 << "KiB, growth" << growth / 1024 << "KiB, buffer"
            << buffer / 1024 << "KiB, syncs" << syncs.load();
    QVERIFY(audio_.ChannelIsActive(h) != ActiveState::Stopped);
    QVERIFY2(growth < qint64(buffer) + 16 * 1024 * 1024, qPrintable(QString::number(growth)));
    const std::string title = audio_.ChannelGetTags(h, TagType::Meta).value_or("");
    QVERIFY(title == LongTitle('a').toStdString() || title == LongTitle('b').toStdString());
    QVERIFY(audio_.StreamFree(h));
}

QTEST_GUILESS_MAIN(TestAudioHostile)
#include "test_audio_hostile.moc"
