// A day of listening in one process: many openings over the real audio layer
// and the ICY server on loopback, switching stations as the player does (after
// the title, while still buffering, with an encoder running), each superseding
// the one before. Once the last is stopped, the process holds the descriptors,
// threads and GStreamer objects it held before the first.
#include "AudioTestConfig.h"
#include "GstObjectTally.h"
#include "IcyServer.h"
#include "ProcessResources.h"
#include "audio/AudioLibrary.h"
#include "logic/engine/multimedia.h"

#include <QTemporaryDir>
#include <QTest>

using namespace wavelux;
using namespace wavelux::test;

namespace {

constexpr int kOpenings = 50;

class QuietHost : public EngineHost {
public:
    std::optional<std::string> ProxyText() override { return std::nullopt; }
    int BufferSeconds() override { return 1; }
    float Volume() override { return 1.0f; }
    void StartRecording() override {}
    void ApplyEqualizer(AudioHandle) override {}
    void TrackChanged() override {}
};

QJsonObject Station(const QString& title) {
    return Stream("tone", "audio/mpeg",
                  {{"metaint", 8000},
                   {"icy_br", 128},
                   {"metadata", QJsonArray{Meta("at_byte", 0, "StreamTitle='" + title + "';")}}});
}

QString Describe(const std::map<std::string, int>& outstanding) {
    QStringList parts;
    for (const auto& [type, figure] : outstanding)
        parts << QStringLiteral("%1 %2").arg(QString::fromStdString(type)).arg(figure);
    return parts.join(", ");
}

} // namespace

class EngineOpeningsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<IcyServer> server;
    QuietHost host;
    std::unique_ptr<PlaybackEngine> engine;
    QStringList titles;
    QTemporaryDir recordings;

    // Opens `path` and waits for its title, or (`whileBuffering`) only for its own
    // stream: a stop frees only a stream that exists, and an opening still trying
    // plays when it connects.
    bool Open(const QString& path, bool whileBuffering) {
        titles.clear();
        const AudioHandle previous = engine->StreamHandle();
        engine->PlayUrl(server->url(path).toUtf8());
        if (whileBuffering)
            return QTest::qWaitFor(
                [&] {
                    const AudioHandle now = engine->StreamHandle();
                    return now != 0 && now != previous;
                },
                10000);
        return QTest::qWaitFor([&] { return !titles.isEmpty(); }, 10000);
    }

    bool Record(int index) {
        const QString file = recordings.filePath(QStringLiteral("take%1.mp3").arg(index));
        return engine->Audio().EncodeStart(engine->StreamHandle(),
                                           {"lame", "--quiet", "-", file.toStdString()}, 0) != 0;
    }

    // Held resources come back as the last threads end: waited for, within a bound.
    ProcessResources Settled(const ProcessResources& goal) {
        ProcessResources now = CurrentResources();
        (void)QTest::qWaitFor(
            [&] {
                now = CurrentResources();
                return now.descriptors <= goal.descriptors && now.threads <= goal.threads;
            },
            10000);
        return now;
    }

private slots:
    void initTestCase() {
        GstObjectTally::EnableLeakTracer();
        const QJsonObject sounds{{"tone", Sound("mp3", 660, 6)}};
        const QJsonObject routes{{"/one", Station("One")}, {"/two", Station("Two")}};
        server = std::make_unique<IcyServer>(Config(sounds, routes), IcyServerScript());
        QVERIFY(server->ok());
        QVERIFY(recordings.isValid());
        engine = std::make_unique<PlaybackEngine>(host);
        QCOMPARE(engine->InitAudio(), QString());
        connect(engine.get(), &PlaybackEngine::Status, this,
                [this](int code, qint64, const QString& text) {
                    if (code == 3)
                        titles << text;
                });
    }

    void manyOpeningsGiveBackWhatTheyTook() {
        // First openings make what lives for the whole run (plugins, caches, pools).
        QVERIFY(Open("/one", false));
        QVERIFY(Record(0));
        QVERIFY(Open("/two", false));
        engine->StopStream();
        QTest::qWait(500);
        const ProcessResources before = CurrentResources();
        const QStringList descriptorsBefore = DescriptorTargets();
        GstObjectTally tally;
        QVERIFY2(tally.active(), "GStreamer's leak tracer is not active");
        tally.Outstanding();

        for (int i = 1; i <= kOpenings; ++i) {
            const bool whileBuffering = i % 5 == 0;
            QVERIFY2(Open(i % 2 ? "/one" : "/two", whileBuffering), qPrintable(QString::number(i)));
            if (!whileBuffering && i % 7 == 0)
                QVERIFY(Record(i));
            QTest::qWait(whileBuffering ? 0 : 150);
        }
        engine->StopStream();

        const ProcessResources after = Settled(before);
        std::map<std::string, int> outstanding = tally.Outstanding();
        (void)QTest::qWaitFor(
            [&] {
                outstanding = tally.Outstanding();
                return outstanding.empty();
            },
            5000);
        qInfo("descriptors %d -> %d, threads %d -> %d, resident %.0f -> %.0f KiB",
              before.descriptors, after.descriptors, before.threads, after.threads,
              before.residentKiB, after.residentKiB);
        qInfo("%s", qPrintable("still alive: " + Describe(outstanding)));
        QStringList gained = DescriptorTargets();
        for (const QString& d : descriptorsBefore)
            gained.removeOne(d);
        QVERIFY2(after.descriptors == before.descriptors,
                 qPrintable("gained: " + gained.join(", ")));
        QCOMPARE(after.threads, before.threads);
        QVERIFY2(outstanding.empty(), qPrintable("still alive: " + Describe(outstanding)));
    }

    void cleanupTestCase() { engine.reset(); }
};

QTEST_GUILESS_MAIN(EngineOpeningsTest)
#include "test_engine_openings.moc"
