// A day of listening in one process: many openings over the real audio layer
// and the ICY server on loopback, switching stations as the player does (after
// the title, while still buffering, with an encoder running), each superseding
// the one before. Once the last is stopped, the process holds the descriptors,
// threads and GStreamer objects it held before the first.
#include "AudioTestConfig.h"
#include "GstObjectTally.h"
#include "IcyServer.h"
#include "ProcessResources.h"
#include "QuietEngineHost.h"
#include "ToneAtOutput.h"
#include "WaitBounds.h"
#include "audio/AudioLibrary.h"
#include "logic/engine/multimedia.h"

#include <QTemporaryDir>
#include <QTest>

using namespace wavelux;
using namespace wavelux::test;

namespace {

constexpr int kOpenings = 50;

// Threads that carry the program's name: the main thread, the audio layer's
// callback thread and each opening's worker, not GStreamer's streaming threads
// (named after their task) nor GLib's.
int ProgramThreads() {
    const QStringList names = ThreadNames();
    return int(names.count(names.value(0)));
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
    QuietEngineHost host;
    std::unique_ptr<PlaybackEngine> engine;
    QStringList titles;
    QTemporaryDir recordings;
    int programThreadsAtRest = 0; // with no opening under way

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
                bound::kOpeningMs);
        return QTest::qWaitFor([&] { return !titles.isEmpty(); }, bound::kOpeningMs);
    }

    // The stream's 660 Hz tone reaches the output: bin 4 of 172 Hz each.
    bool Heard() { return WaitForToneAtOutput(*engine, 4, bound::kOpeningMs); }

    // Every opening's worker has ended (it ends just after its stream plays).
    bool WorkersEnded() {
        return QTest::qWaitFor([&] { return ProgramThreads() == programThreadsAtRest; },
                               bound::kOpeningMs);
    }

    bool Record(int index) {
        const QString file = recordings.filePath(QStringLiteral("take%1.mp3").arg(index));
        return engine->Audio().EncodeStart(engine->StreamHandle(),
                                           {"lame", "--quiet", "-", file.toStdString()}, 0) != 0;
    }

    // Held resources come back as the last threads end: waited for, within a
    // bound that leaves GLib's idle pool threads the 15 s after which they end.
    ProcessResources Settled(const ProcessResources& goal) {
        ProcessResources now = CurrentResources();
        (void)QTest::qWaitFor(
            [&] {
                now = CurrentResources();
                return now.descriptors <= goal.descriptors && now.threads <= goal.threads;
            },
            bound::kOpeningMs);
        return now;
    }

private slots:
    void initTestCase() {
        GstObjectTally::EnableLeakTracer();
        const QJsonObject sounds{{"tone", Sound("mp3", 660, 6)}};
        const QJsonObject routes{{"/one", TitledStation("tone", "One")},
                                 {"/two", TitledStation("tone", "Two")}};
        server = std::make_unique<IcyServer>(Config(sounds, routes), IcyServerScript());
        QVERIFY(server->ok());
        QVERIFY(recordings.isValid());
        engine = std::make_unique<PlaybackEngine>(host);
        QCOMPARE(engine->InitAudio(), QString());
        programThreadsAtRest = ProgramThreads();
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
        QVERIFY(WorkersEnded());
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
            if (!whileBuffering)
                QVERIFY2(Heard(), qPrintable(QString::number(i)));
        }
        engine->StopStream();

        const ProcessResources after = Settled(before);
        std::map<std::string, int> outstanding = tally.Outstanding();
        (void)QTest::qWaitFor(
            [&] {
                outstanding = tally.Outstanding();
                return outstanding.empty();
            },
            bound::kOpeningMs);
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
