// What stream openings leave behind in one player process: the playback engine
// opens stations from the ICY test server on loopback one after the other, as
// a listener switching stations does (each opening supersedes the one before,
// after its title or while it still buffers), and the descriptors, threads and
// resident memory of this process are read before and after.
//
//   bench_openings [--openings N] [--check]
//
// The first ten openings make what lives for the whole run (plugins, caches,
// pools); the growth per opening is measured over the ones after them. Without
// --check the figures are only printed; with it, a missed goal (no descriptor
// or thread per opening, under 2 kB of memory per opening) makes the exit status 1.
#include "AudioTestConfig.h"
#include "IcyServer.h"
#include "ProcessResources.h"
#include "audio/AudioLibrary.h"
#include "logic/engine/multimedia.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTest>
#include <cstdio>
#include <malloc.h>

using namespace wavelux;
using namespace wavelux::test;

namespace {

constexpr int kWarmUp = 10;
constexpr double kMemoryGoalKiBPerOpening = 2;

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

// Freed memory that the allocator still keeps is not held by the player.
ProcessResources Measured() {
    malloc_trim(0);
    return CurrentResources();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    const QCommandLineOption openingsOption("openings", "openings in all (500)", "n", "500");
    const QCommandLineOption checkOption("check", "a missed goal fails the run");
    options.addOptions({openingsOption, checkOption});
    options.process(app);
    const int openings = std::max(options.value(openingsOption).toInt(), kWarmUp + 1);

    IcyServer server(Config({{"tone", Sound("mp3", 660, 6)}},
                            {{"/one", Station("One")}, {"/two", Station("Two")}}),
                     QStringLiteral(WAVELUX_TOOLS_SRC "/icyserver/icyserver.py"));
    if (!server.ok()) {
        std::fprintf(stderr, "bench_openings: the ICY server did not start\n");
        return 2;
    }
    QuietHost host;
    PlaybackEngine engine(host);
    if (const QString error = engine.InitAudio(); !error.isEmpty()) {
        std::fprintf(stderr, "bench_openings: %s\n", qPrintable(error));
        return 2;
    }
    int titles = 0;
    QObject::connect(&engine, &PlaybackEngine::Status,
                     [&](int code, qint64, const QString&) { titles += code == 3 ? 1 : 0; });

    ProcessResources before;
    int failed = 0;
    for (int i = 0; i < openings; ++i) {
        if (i == kWarmUp) {
            engine.StopStream();
            QTest::qWait(500);
            before = Measured();
        }
        const int titlesBefore = titles;
        const bool whileBuffering = i % 5 == 4;
        engine.PlayUrl(server.url(i % 2 ? "/two" : "/one").toUtf8());
        const bool opened = whileBuffering
                                ? QTest::qWaitFor([&] { return engine.StreamHandle() != 0; }, 10000)
                                : QTest::qWaitFor([&] { return titles > titlesBefore; }, 10000);
        failed += opened ? 0 : 1;
    }
    engine.StopStream();
    QTest::qWait(500);
    const ProcessResources after = Measured();

    const int measured = openings - kWarmUp;
    const double descriptorsEach = double(after.descriptors - before.descriptors) / measured;
    const double threadsEach = double(after.threads - before.threads) / measured;
    const double memoryEach = (after.residentKiB - before.residentKiB) / measured;
    std::printf("openings %d (%d measured after %d), failed %d\n", openings, measured, kWarmUp,
                failed);
    std::printf("descriptors %d -> %d   per opening %+.3f\n", before.descriptors, after.descriptors,
                descriptorsEach);
    std::printf("threads     %d -> %d   per opening %+.3f\n", before.threads, after.threads,
                threadsEach);
    std::printf("resident    %.0f -> %.0f KiB   per opening %+.2f KiB (goal < %.0f)\n",
                before.residentKiB, after.residentKiB, memoryEach, kMemoryGoalKiBPerOpening);
    const bool met = failed == 0 && descriptorsEach <= 0 && threadsEach <= 0 &&
                     memoryEach < kMemoryGoalKiBPerOpening;
    return options.isSet(checkOption) && !met ? 1 : 0;
}
