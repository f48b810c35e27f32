// What playing costs with the real main window on the test X server: the
// player's process and its main thread, and the X server, with the window
// visible (spectrum and marquee moving), minimised and hidden to the tray, each
// beside gst-launch-1.0 playbin playing the same loopback stream at the same
// time. A fourth phase measures bench_frame_floor instead, a bare window showing
// the same frames, while the player plays in the tray: what the toolkit alone
// spends on them. Run under an X server with a window manager
// (scripts/lib/with-desktop).
//
//   bench_player [--seconds N] [--settle N] [--rounds N] [--long]
//
// The default run is short (scripts/test runs it and counts nothing); --long
// measures 20 s windows after 10 s of playing, three rounds. The sink is
// WAVELUX_AUDIO_SINK (else autoaudiosink), for the player and gst-launch alike.
//
// CPU is utime+stime of /proc/<pid>/stat (the process, threads that ended
// included), of /proc/<pid>/task/<pid>/stat (the main thread), summed over
// /proc/<pid>/task/*/stat (the threads alive at the end), over the window's wall
// time. The X server is the owner of the display's lock file.
#include "AudioTestConfig.h"
#include "CatalogueFixtures.h"
#include "EventLoopWait.h"
#include "IcyServer.h"
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "ProcessResources.h"
#include "logic/SettingsValues.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// The zipped catalogue is served at this path of the loopback catalogue host, whose base URL is
// written into the ini below as primary_host.
const char* kCataloguePath = "/player/listradio_zip/list_russian/list_ru.zip";
// A melody with a rhythm of bright partials, so that the bars move; a title
// longer than the strip, so that the marquee runs.
const char* kMusic = "0.25*sin(2*PI*(440+110*floor(mod(t*2,4)))*t)*exp(-4*mod(t,0.5))"
                     "+0.06*sin(2*PI*1900*t)*exp(-12*mod(t,0.25))"
                     "+0.04*sin(2*PI*3600*t)*exp(-6*mod(t+0.125,0.5))";
const char* kTitle = "StreamTitle='Bench Artist - A Title Long Enough To Run Across The Strip';";

// CPU ticks (utime+stime) read at one instant for each counted process or thread; a negative value
// marks a reading that could not be taken, and each share built from it becomes -1.
struct Sample {
    long long process = 0, mainThread = 0, threads = 0, xServer = 0, gst = 0;
};

// Reads every counter once for the process being measured (the player or the frames-only window),
// the X server and gst-launch. The threads sum covers only the tasks listed at this moment, so
// unlike process it loses the ticks of threads that have ended.
Sample Take(qint64 player, qint64 xServer, qint64 gst) {
    Sample s;
    const QString base = QStringLiteral("/proc/%1").arg(player);
    s.process = CpuTicks(base + QStringLiteral("/stat"));
    // The main thread's task id is the process id itself.
    s.mainThread = CpuTicks(QStringLiteral("%1/task/%2/stat").arg(base).arg(player));
    for (const QString& task :
         QDir(base + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        s.threads += std::max(0LL, CpuTicks(QStringLiteral("%1/task/%2/stat").arg(base, task)));
    // With no X server pid found, the column stays -1 in every sample and every share.
    s.xServer = xServer > 0 ? CpuTicks(QStringLiteral("/proc/%1/stat").arg(xServer)) : -1;
    s.gst = CpuTicks(QStringLiteral("/proc/%1/stat").arg(gst));
    return s;
}

// Runs xdotool to its end and returns its trimmed standard output; when the tool does not finish
// within 10 s the result is empty, which callers treat as no window.
QString Xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000))
        return {};
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

// One row of the report: each vector gains one value per round and is reduced to its median when
// printed.
struct Phase {
    const char* name;
    std::vector<double> process, mainThread, threads, xServer, gst, cpuSeconds, gstSeconds;
};

// Taken by value so the sort leaves the phase's vectors in round order; with an even count the
// upper middle is chosen, e.g. {1, 2, 3, 4} gives values[2] = 3, and no values give -1.
double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    UsePrivateUser(home.path());
    MakePrivateRuntimeFolder();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption("seconds", "Length of each measuring window.", "s", "4");
    const QCommandLineOption settleOption("settle", "Playing time before the first window.", "s",
                                          "3");
    const QCommandLineOption roundsOption("rounds", "Rounds of the three phases.", "n", "1");
    const QCommandLineOption longOption("long", "20 s windows after 10 s of playing, 3 rounds.");
    parser.addOptions({secondsOption, settleOption, roundsOption, longOption});
    parser.process(app);
    const bool longRun = parser.isSet(longOption);
    // --long overrides whatever --seconds, --settle and --rounds hold.
    const double seconds = longRun ? 20 : parser.value(secondsOption).toDouble();
    const double settle = longRun ? 10 : parser.value(settleOption).toDouble();
    const int rounds = longRun ? 3 : parser.value(roundsOption).toInt();
    // A settle of 0 passes this check; windows and rounds must be above zero.
    if (seconds <= 0 || settle < 0 || rounds <= 0) {
        std::fprintf(stderr, "bench_player: --seconds, --settle and --rounds must be positive\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_player: needs an X server (scripts/lib/with-desktop)\n");
        return 2;
    }

    // The sound is given kMusic as its expression and a 128k bitrate, which agrees with the
    // route's rate: 16000 bytes/s × 8 = 128 kbit/s, so the 96000-byte burst is 6 s of audio.
    QJsonObject sound = Sound("mp3", 440, 20, 0.4);
    sound.insert("expr", QString::fromLatin1(kMusic));
    sound.insert("bitrate", "128k");
    const QJsonObject route =
        Stream("music", "audio/mpeg",
               {{"rate", 16000},
                {"burst", 96000},
                {"icy_br", 128},
                {"metaint", 16000},
                {"metadata", QJsonArray{Meta("at_byte", 0, QString::fromLatin1(kTitle))}}});
    IcyServer streams(Config({{"music", sound}}, {{"/live", route}}), IcyServerScript());
    if (!streams.ok()) {
        std::fprintf(stderr, "bench_player: the ICY server did not start\n");
        return 2;
    }
    // The same URL feeds the catalogue station and gst-launch, so both play one stream from one
    // server.
    const QString url = streams.url(QStringLiteral("/live"));

    // One station in the catalogue; the player comes back to it on start.
    LoopbackHttpServer catalogueHost;
    CatalogueFixture catalogue;
    StationFixture station;
    station.title = QStringLiteral("Bench FM");
    station.img.clear();
    // All three qualities point at /live, so whichever the player picks it opens the same stream.
    station.url_hi = station.url_med = station.url_low = url;
    catalogue.channels = {station};
    catalogue.genres = {{"1", "Pop"}};
    catalogue.countries = {{"1", "Россия"}};
    catalogueHost.setBody(
        kCataloguePath,
        ZippedCatalogue(home.filePath(QStringLiteral("catalogue.zip")), catalogue, "1234567"));
    QFile ini(home.filePath(QStringLiteral("wavelux.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 2;
    ini.write("[catalogue]\nprimary_host=" + catalogueHost.baseUrl().toLatin1() +
              "\nfallback_host=\npassword=1234567\n");
    ini.close();
    CheckSettingsVersion();
    RegWriteBool(QStringLiteral("onrememberchan"), true);
    RegWriteInteger(QStringLiteral("acch"), 0);
    RegWriteString(QStringLiteral("wxcha"), QStringLiteral("FChannels"));
    RegWriteBool(QStringLiteral("onupdate"), false);

    const QString sink =
        qEnvironmentVariable("WAVELUX_AUDIO_SINK", QStringLiteral("autoaudiosink"));
    std::printf("bench_player: 128 kbps MP3 from loopback, sink \"%s\", %d round(s) of %g s "
                "windows after %g s\n",
                qPrintable(sink), rounds, seconds, settle);

    // The player reads the settings through WAVELUX_CONFIG; its standard output is dropped and its
    // errors are forwarded to this process.
    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAVELUX_CONFIG"), ini.fileName());
    player.setProcessEnvironment(environment);
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.start(QStringLiteral(WAVELUX_PLAYER), {});
    QProcess gst;
    gst.setStandardOutputFile(QProcess::nullDevice());
    gst.setStandardErrorFile(QProcess::nullDevice());
    // Stops both children, giving each 5 s to end on terminate before killing it, and hands back
    // the status so each failure path can return finish(n) in one step.
    auto finish = [&](int status) {
        for (QProcess* process : {&player, &gst}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
        return status;
    };
    // Nothing was started yet that needs stopping, so this path returns without finish.
    if (!player.waitForStarted(10000)) {
        std::fprintf(stderr, "bench_player: the player did not start\n");
        return 2;
    }
    // A request for /live at the ICY server shows the player opened the station; gst-launch starts
    // only after it, so both play during every window.
    if (!WaitFor([&] { return !streams.requestsFor(QStringLiteral("/live")).isEmpty(); }, 30000)) {
        std::fprintf(stderr, "bench_player: the player did not open the station\n");
        return finish(2);
    }
    gst.start(QStringLiteral("gst-launch-1.0"),
              {QStringLiteral("-q"), QStringLiteral("playbin"), QStringLiteral("uri=") + url,
               QStringLiteral("audio-sink=") + sink});
    // --sync makes xdotool wait until the player's visible window exists; with several matches the
    // first line is taken.
    const QString window = Xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(player.processId()), QStringLiteral("--name"),
                                    QStringLiteral("^WAVELUX$")})
                               .split(u'\n')
                               .value(0);
    if (window.isEmpty() || !gst.waitForStarted(10000)) {
        std::fprintf(stderr, "bench_player: no player window or no gst-launch\n");
        return finish(2);
    }
    Wait(int(settle * 1000));

    // The X server pid is looked up once and used for every phase and round.
    const qint64 xServer = XServerPid();
    // Ticks convert to a share of one core, e.g. 100 ticks/s and 250 ticks over a 5 s window give
    // 100 × 250 / 100 / 5 = 50 %.
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    std::vector<Phase> phases = {{"visible", {}, {}, {}, {}, {}, {}, {}},
                                 {"minimised", {}, {}, {}, {}, {}, {}, {}},
                                 {"in the tray", {}, {}, {}, {}, {}, {}, {}},
                                 {"frames only", {}, {}, {}, {}, {}, {}, {}}};
    // The phases run in their listed order each round, so the visible phase of a later round
    // starts with the player in the tray, where the frames-only phase left it.
    for (int round = 0; round < rounds; ++round) {
        for (Phase& phase : phases) {
            // Into the phase's state as a user gets there; it settles before the window opens.
            const QString name = QString::fromLatin1(phase.name);
            if (name == QLatin1String("visible") && round > 0) {
                // From the tray: a second start brings the running player back.
                QProcess second;
                second.setProcessEnvironment(environment);
                second.start(QStringLiteral(WAVELUX_PLAYER), {});
                second.waitForFinished(10000);
                WaitFor(
                    [&] {
                        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"),
                                        QString::number(player.processId())})
                            .contains(window);
                    },
                    10000);
            }
            // The frames-only window is measured in the player's place.
            QProcess floor;
            // Every phase but frames only samples the player's pid.
            qint64 measured = player.processId();
            if (name == QLatin1String("frames only")) {
                floor.setStandardOutputFile(QProcess::nullDevice());
                floor.setStandardErrorFile(QProcess::nullDevice());
                floor.start(QStringLiteral(WAVELUX_FRAME_FLOOR), {});
                const QString shown =
                    floor.waitForStarted(10000)
                        ? Xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                   QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                   QString::number(floor.processId())})
                              .split(u'\n')
                              .value(0)
                        : QString();
                // Without a shown window the frames-only figures would mean nothing, so the run
                // stops with status 2.
                if (shown.isEmpty()) {
                    std::fprintf(stderr, "bench_player: the frames-only window did not show\n");
                    return finish(2);
                }
                // Activation raises the bare window above the player's.
                Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), shown});
                measured = floor.processId();
            } else if (name != QLatin1String("minimised")) {
                Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            }
            if (name == QLatin1String("minimised"))
                Xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), window});
            if (name == QLatin1String("in the tray"))
                // The title bar's tray button, at its place in the window.
                Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                         QStringLiteral("--window"), window, QStringLiteral("325"),
                         QStringLiteral("12"), QStringLiteral("click"), QStringLiteral("1")});
            // The pointer rests off the window.
            Xdotool({QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("1000")});
            // A further second lets the new state settle before the first sample.
            Wait(1000);
            // gst-launch keeps one process for the whole run, so its pid is the same in every
            // phase.
            const Sample start = Take(measured, xServer, gst.processId());
            const auto started = std::chrono::steady_clock::now();
            Wait(int(seconds * 1000));
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const Sample end = Take(measured, xServer, gst.processId());
            // The bare window lives for one phase only and is started again in the next round; in
            // the other phases floor never started.
            floor.terminate();
            floor.waitForFinished(5000);
            // Only the player's process and gst-launch end the run here; a failed main-thread,
            // threads or X reading just yields -1 in its column.
            if (start.process < 0 || end.process < 0 || start.gst < 0 || end.gst < 0) {
                std::fprintf(stderr, "bench_player: the player or gst-launch ended\n");
                return finish(2);
            }
            // Either reading negative gives -1; otherwise the tick difference becomes seconds and
            // then a percentage of the window's measured wall time.
            const auto share = [&](long long a, long long b) {
                return a < 0 || b < 0 ? -1.0 : 100.0 * double(b - a) / ticksPerSecond / wall;
            };
            phase.process.push_back(share(start.process, end.process));
            phase.mainThread.push_back(share(start.mainThread, end.mainThread));
            phase.threads.push_back(share(start.threads, end.threads));
            phase.xServer.push_back(share(start.xServer, end.xServer));
            phase.gst.push_back(share(start.gst, end.gst));
            // Raw CPU seconds per window, kept beside the shares for comparing with gst-launch
            // directly.
            phase.cpuSeconds.push_back(double(end.process - start.process) / ticksPerSecond);
            phase.gstSeconds.push_back(double(end.gst - start.gst) / ticksPerSecond);
        }
    }

    std::printf("%-12s %9s %9s %9s %9s %9s %7s %10s %10s\n", "phase", "player%", "main%",
                "threads%", "X%", "gst%", "ratio", "player_s", "gst_s");
    for (const Phase& phase : phases) {
        const double process = Median(phase.process);
        const double gstShare = Median(phase.gst);
        // The ratio is -1 when gst-launch's median share is zero or missing, so it never divides
        // by zero.
        std::printf("%-12s %9.2f %9.2f %9.2f %9.2f %9.2f %7.2f %10.2f %10.2f\n", phase.name,
                    process, Median(phase.mainThread), Median(phase.threads), Median(phase.xServer),
                    gstShare, gstShare > 0 ? process / gstShare : -1, Median(phase.cpuSeconds),
                    Median(phase.gstSeconds));
    }
    std::printf("(%% of one core, medians of %d round(s); ratio = player / gst-launch; _s = "
                "user+sys CPU seconds per window; frames only = bench_frame_floor in the "
                "player's columns)\n",
                rounds);
    // The player and gst-launch are both stopped before the exit status 0 is returned.
    return finish(0);
}
