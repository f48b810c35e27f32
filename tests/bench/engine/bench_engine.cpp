// The playback engine's cost while it plays a 128 kbps MP3 from the ICY test
// server on loopback at the stream's own rate, with the equaliser on: the CPU
// share of one core, resident and proportional memory of this process, and the
// delay from the full buffer to playback.
//
//   bench_engine [--seconds N] [--check]
//
// The sink is WAVELUX_AUDIO_SINK (else autoaudiosink). Without --check the
// figures are only printed; with it, a missed goal makes the exit status 1.
//
// CPU is getrusage(RUSAGE_SELF) user+sys over the window (opened 1 s after
// playback started) divided by its wall time; memory is VmRSS and VmHWM of
// /proc/self/status and Pss of /proc/self/smaps_rollup at its end. The layer
// has no hook at the sink, so the delay runs from the last buffering report of
// 100 % to, polled every millisecond: the Playing state; the first non-empty
// spectrum (already there when the pipeline has prerolled); and the first
// spectrum that differs from the one at the full buffer, which needs the
// sink's position to move, i.e. the sink playing samples.
#include "AudioTestConfig.h"
#include "IcyServer.h"
#include "ProcessResources.h"
#include "audio/AudioLibrary.h"
#include "logic/engine/StreamEqualizer.h"
#include "logic/engine/multimedia.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>

using namespace wavelux;
using namespace wavelux::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kCpuGoalPercent = 1.5;
constexpr double kRssGoalMiB = 70;
constexpr double kPssGoalMiB = 35;
constexpr double kLatencyGoalMs = 100;
// Playback settles (decoder, sink, first spectrum) before the window opens.
constexpr auto kSettle = std::chrono::seconds(1);
constexpr auto kStartLimit = std::chrono::seconds(20);
// Bands from 60 Hz to 16 kHz; one raised, one lowered, so the filters work.
constexpr EqualizerGains kGains = {0, 0, 0, 0, 6, 0, 0, -3, 0, 0};

class BenchHost : public EngineHost {
public:
    StreamEqualizer* equalizer = nullptr;
    bool equalizerOn = false;

    std::optional<std::string> ProxyText() override { return std::nullopt; }
    int BufferSeconds() override { return 5; }
    float Volume() override { return 1.0f; }
    void StartRecording() override {}
    void ApplyEqualizer(AudioHandle) override {
        equalizer->Enable(kGains);
        equalizerOn = equalizer->EqualizerFx() != 0;
    }
    void TrackChanged() override {}
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + t.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A "Name:   1234 kB" figure of a /proc file, in MiB; -1 when absent.
double ProcFigureMiB(const char* path, const QByteArray& name) {
    const double kib = ProcFigureKiB(path, name);
    return kib < 0 ? -1 : kib / 1024;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figure {
    const char* name;
    double value;
    double goal; // 0: no goal
    const char* unit;
};

// Follows one opening from PlayUrl to the end of the measuring window.
class EngineRun : public QObject {
public:
    EngineRun(PlaybackEngine& engine, BenchHost& host, double seconds)
        : engine_(engine)
        , host_(host)
        , window_(seconds) {
        connect(&engine_, &PlaybackEngine::Status, this,
                [this](int code, qint64 value, const QString&) {
                    if (code == 1)
                        ++failedTries_;
                    if (code == 2 && value >= 100) {
                        // The worker waits while this runs, so the stream has not been
                        // told to play yet: the spectrum now is the prerolled one.
                        full_ = Clock::now();
                        fftAtFull_ = Spectrum();
                        fftNonEmpty_ = fftMoving_ = playing_ = std::nullopt;
                    }
                });
        poll_.setTimerType(Qt::PreciseTimer);
        poll_.setInterval(1);
        connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    }

    void Start(const QByteArray& url) {
        started_ = Clock::now();
        engine_.PlayUrl(url);
        poll_.start();
    }

    bool ok = false;
    std::vector<Figure> figures;

private:
    std::optional<std::array<float, 128>> Spectrum() {
        std::array<float, 128> bins{};
        if (engine_.Audio().ChannelGetData(engine_.StreamHandle(), bins.data(), kDataFft256) < 0)
            return std::nullopt;
        return bins;
    }

    void Poll() {
        const auto now = Clock::now();
        if (now - started_ > kStartLimit) {
            std::fprintf(stderr, "bench_engine: playback did not start (%d failed tries)\n",
                         failedTries_);
            QCoreApplication::exit(2);
            return;
        }
        if (!full_)
            return;
        if (!playing_ &&
            engine_.Audio().ChannelIsActive(engine_.StreamHandle()) == ActiveState::Playing)
            playing_ = now;
        if (const auto bins = Spectrum()) {
            const bool nonEmpty =
                std::any_of(bins->begin(), bins->end(), [](float v) { return v > 0; });
            if (!fftNonEmpty_ && nonEmpty)
                fftNonEmpty_ = now;
            if (!fftMoving_ && nonEmpty && bins != fftAtFull_)
                fftMoving_ = now;
        }
        if (playing_ && fftMoving_) {
            poll_.stop();
            QTimer::singleShot(kSettle, this, [this] { OpenWindow(); });
        }
    }

    void OpenWindow() {
        cpuStart_ = CpuSeconds();
        windowStart_ = Clock::now();
        QTimer::singleShot(std::chrono::milliseconds(qint64(window_ * 1000)), Qt::PreciseTimer,
                           this, [this] { CloseWindow(); });
    }

    void CloseWindow() {
        const double wall = std::chrono::duration<double>(Clock::now() - windowStart_).count();
        const double cpu = CpuSeconds() - cpuStart_;
        const bool stillPlaying =
            engine_.Audio().ChannelIsActive(engine_.StreamHandle()) == ActiveState::Playing;
        figures = {
            {"start_to_buffer_full_ms", Ms(*full_ - started_), 0, "ms"},
            {"buffer_full_to_playing_state_ms", Ms(*playing_ - *full_), 0, "ms"},
            {"buffer_full_to_fft_nonempty_ms", Ms(*fftNonEmpty_ - *full_), 0, "ms"},
            {"buffer_full_to_fft_moving_ms", Ms(*fftMoving_ - *full_), kLatencyGoalMs, "ms"},
            {"window_s", wall, 0, "s"},
            {"cpu_percent_of_one_core", 100 * cpu / wall, kCpuGoalPercent, "%"},
            {"rss_mib", ProcFigureMiB("/proc/self/status", "VmRSS"), kRssGoalMiB, "MiB"},
            {"rss_peak_mib", ProcFigureMiB("/proc/self/status", "VmHWM"), kRssGoalMiB, "MiB"},
            {"pss_mib", ProcFigureMiB("/proc/self/smaps_rollup", "Pss"), kPssGoalMiB, "MiB"},
        };
        const bool measured = std::all_of(figures.begin(), figures.end(),
                                          [](const Figure& f) { return f.value >= 0; });
        ok = stillPlaying && host_.equalizerOn && failedTries_ == 0 && measured;
        if (!ok)
            std::fprintf(stderr,
                         "bench_engine: playing %d, equaliser %d, failed tries %d, measured %d\n",
                         int(stillPlaying), int(host_.equalizerOn), failedTries_, int(measured));
        QCoreApplication::exit(0);
    }

    PlaybackEngine& engine_;
    BenchHost& host_;
    double window_;
    QTimer poll_;
    int failedTries_ = 0;
    Clock::time_point started_;
    std::optional<Clock::time_point> full_, playing_, fftNonEmpty_, fftMoving_;
    std::optional<std::array<float, 128>> fftAtFull_;
    double cpuStart_ = 0;
    Clock::time_point windowStart_;
};

QJsonObject ServerConfig() {
    QJsonObject route =
        Stream("mp3", "audio/mpeg",
               {{"rate", 16000},  // 128 kbps
                {"burst", 96000}, // about 6 s, as stations send on connect
                {"icy_br", 128},
                {"metaint", 16000},
                {"metadata", QJsonArray{Meta("at_byte", 0, "StreamTitle='Bench - Tone';")}}});
    return Config({{"mp3", Sound("mp3", 440, 20, 0.4)}}, {{"/live", route}});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption("seconds", "Length of the measuring window.", "s", "30");
    const QCommandLineOption checkOption("check", "Exit with 1 when a goal is missed.");
    parser.addOptions({secondsOption, checkOption});
    parser.process(app);
    const double seconds = parser.value(secondsOption).toDouble();
    if (seconds <= 0) {
        std::fprintf(stderr, "bench_engine: --seconds must be positive\n");
        return 2;
    }

    IcyServer server(ServerConfig(), IcyServerScript());
    if (!server.ok()) {
        std::fprintf(stderr, "bench_engine: the ICY server did not start\n");
        return 2;
    }
    BenchHost host;
    PlaybackEngine engine(host);
    StreamEqualizer equalizer(engine);
    host.equalizer = &equalizer;
    if (const QString error = engine.InitAudio(); !error.isEmpty()) {
        std::fprintf(stderr, "bench_engine: %s\n", qPrintable(error));
        return 2;
    }
    const char* sink = std::getenv("WAVELUX_AUDIO_SINK");
    std::printf(
        "bench_engine: 128 kbps MP3 from loopback, equaliser on, sink \"%s\", window %g s\n",
        sink && *sink ? sink : "autoaudiosink", seconds);

    EngineRun run(engine, host, seconds);
    run.Start(server.url("/live").toUtf8());
    if (const int status = app.exec(); status != 0)
        return status;
    engine.Shutdown();

    bool missed = false;
    for (const Figure& f : run.figures) {
        const bool over = f.goal > 0 && f.value > f.goal;
        missed = missed || over;
        if (f.goal > 0)
            std::printf("%-34s %9.2f %-3s (goal <= %g%s)\n", f.name, f.value, f.unit, f.goal,
                        over ? ", MISSED" : "");
        else
            std::printf("%-34s %9.2f %s\n", f.name, f.value, f.unit);
    }
    if (!run.ok)
        return 2;
    return parser.isSet(checkOption) && missed ? 1 : 0;
}
