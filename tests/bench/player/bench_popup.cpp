// What an open popup costs: the real player with a row popup open, beside the
// same player with no popup, on the X server it is run under (with its window
// manager, scripts/lib/with-desktop) and then on a plain X server of its own
// with no window manager, where a popup also watches the pointer. Printed for
// each: the player's CPU, the X server's CPU and the wake-ups of both.
//
//   bench_popup [--seconds N]
//
// CPU is utime+stime of /proc/<pid>/stat over the window's wall time, in % of
// one core; wake-ups are the context switches of every thread
// (/proc/<pid>/task/*/status) per second. The X server is the owner of the
// display's lock file. Goal: the popup adds at most 1 point for the player and
// 0.5 for the X server; printed, never counted.
#include "BareXServer.h"
#include "CatalogueFixtures.h"
#include "EventLoopWait.h"
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "ProcessResources.h"
#include "logic/SettingsValues.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace wavelux;
using namespace wavelux::test;

namespace {

const char* kCataloguePath = "/player/listradio_zip/list_russian/list_ru.zip";
// A point on the first catalogue row (below the two headings) and one on the
// title bar, in the main window.
const char* kRowX = "120";
const char* kRowY = "193";
const char* kTitleX = "150";
const char* kTitleY = "10";

constexpr double kPlayerGoal = 1.0;
constexpr double kXServerGoal = 0.5;

QString Xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000))
        return {};
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

QStringList VisibleWindows(qint64 pid) {
    return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(pid)})
        .split(u'\n', Qt::SkipEmptyParts);
}

struct Figures {
    double player = -1, xServer = -1, playerWakeups = -1, xWakeups = -1;
};

// What the player and the X server spend over `seconds` from now.
Figures Measure(qint64 player, qint64 xServer, double seconds) {
    const auto ticks = [](qint64 pid) {
        return CpuTicks(QStringLiteral("/proc/%1/stat").arg(pid));
    };
    const long long playerStart = ticks(player), xStart = ticks(xServer);
    const long long playerSwitches = ContextSwitches(player), xSwitches = ContextSwitches(xServer);
    const auto started = std::chrono::steady_clock::now();
    Wait(int(seconds * 1000));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double perTick = 100.0 / double(sysconf(_SC_CLK_TCK)) / wall;
    const auto share = [&](long long a, long long b) {
        return a < 0 || b < 0 ? -1.0 : double(b - a) * perTick;
    };
    const auto rate = [&](long long a, long long b) {
        return a < 0 || b < 0 ? -1.0 : double(b - a) / wall;
    };
    return {share(playerStart, ticks(player)), share(xStart, ticks(xServer)),
            rate(playerSwitches, ContextSwitches(player)),
            rate(xSwitches, ContextSwitches(xServer))};
}

// The player on the current DISPLAY, a row popup opened and closed by the
// pointer as a person does; false when the player, its window or its popup
// does not come.
class PopupRun {
public:
    explicit PopupRun(const QString& config) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WAVELUX_CONFIG"), config);
        player_.setProcessEnvironment(environment);
        player_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player_.setStandardOutputFile(QProcess::nullDevice());
        player_.start(QStringLiteral(WAVELUX_PLAYER), {});
    }
    ~PopupRun() {
        player_.terminate();
        if (!player_.waitForFinished(5000))
            player_.kill();
        player_.waitForFinished(2000);
    }
    PopupRun(const PopupRun&) = delete;
    PopupRun& operator=(const PopupRun&) = delete;

    qint64 Pid() const { return player_.processId(); }

    bool FindWindow() {
        if (!player_.waitForStarted(10000))
            return false;
        window_ =
            Xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                     QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(Pid()), QStringLiteral("--name"), QStringLiteral("^WAVELUX$")})
                .split(u'\n')
                .value(0);
        return !window_.isEmpty();
    }

    // The pointer on the first row, where the popup opens. (No --sync: it
    // waits for a move, and none comes when the pointer is there already.)
    void PointAtRow() {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window_,
                 QString::fromLatin1(kRowX), QString::fromLatin1(kRowY)});
    }

    // A right click on the row until the popup shows (the catalogue may still be coming).
    bool OpenPopup() {
        return WaitFor(
            [&] {
                PointAtRow();
                Xdotool({QStringLiteral("click"), QStringLiteral("3")});
                return WaitFor([&] { return VisibleWindows(Pid()).size() > 1; }, 1000);
            },
            30000, 100);
    }

    // A click on the main window's title: it takes the foreground.
    bool ClosePopup() {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window_,
                 QString::fromLatin1(kTitleX), QString::fromLatin1(kTitleY)});
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        return WaitFor([&] { return VisibleWindows(Pid()).size() == 1; }, 5000);
    }

private:
    QProcess player_;
    QString window_;
};

struct Row {
    QString desktop;
    Figures closed, open;
};

// Closed, then open, on the current DISPLAY.
std::optional<Row> MeasureDesktop(const QString& desktop, const QString& config, double seconds) {
    const qint64 xServer = XServerPid();
    PopupRun run(config);
    if (xServer < 0 || !run.FindWindow()) {
        std::fprintf(stderr, "bench_popup: no player window on %s\n", qPrintable(desktop));
        return std::nullopt;
    }
    // Once open and closed, so that the catalogue is in and start-up is over.
    if (!run.OpenPopup() || !run.ClosePopup()) {
        std::fprintf(stderr, "bench_popup: the row popup did not open and close on %s\n",
                     qPrintable(desktop));
        return std::nullopt;
    }
    Row row{desktop, {}, {}};
    // The pointer rests on the row in both, as after the right click.
    run.PointAtRow();
    Wait(1000);
    row.closed = Measure(run.Pid(), xServer, seconds);
    if (!run.OpenPopup()) {
        std::fprintf(stderr, "bench_popup: the row popup did not open on %s\n",
                     qPrintable(desktop));
        return std::nullopt;
    }
    Wait(1000);
    if (VisibleWindows(run.Pid()).size() < 2) {
        std::fprintf(stderr, "bench_popup: the row popup closed by itself on %s\n",
                     qPrintable(desktop));
        return std::nullopt;
    }
    row.open = Measure(run.Pid(), xServer, seconds);
    if (VisibleWindows(run.Pid()).size() < 2 || !run.ClosePopup()) {
        std::fprintf(stderr, "bench_popup: the row popup did not stay open, then close, on %s\n",
                     qPrintable(desktop));
        return std::nullopt;
    }
    return row;
}

void Print(const std::vector<Row>& rows) {
    std::printf("%-20s %-7s %9s %9s %12s %10s\n", "desktop", "popup", "player%", "X%",
                "player_wk/s", "X_wk/s");
    for (const Row& row : rows) {
        for (const auto& [state, f] : {std::pair{"closed", row.closed}, {"open", row.open}})
            std::printf("%-20s %-7s %9.2f %9.2f %12.0f %10.0f\n", qPrintable(row.desktop), state,
                        f.player, f.xServer, f.playerWakeups, f.xWakeups);
    }
    for (const Row& row : rows) {
        const double player = row.open.player - row.closed.player;
        const double xServer = row.open.xServer - row.closed.xServer;
        std::printf("%s: the open popup adds %.2f points for the player (goal %.1f) and %.2f for "
                    "the X server (goal %.1f)%s\n",
                    qPrintable(row.desktop), player, kPlayerGoal, xServer, kXServerGoal,
                    player <= kPlayerGoal && xServer <= kXServerGoal ? "" : "  ABOVE THE GOAL");
    }
    std::printf("(%% of one core; wk/s = context switches per second of all threads)\n");
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    UsePrivateUser(home.path());
    MakePrivateRuntimeFolder();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption("seconds", "Length of each measuring window.", "s", "6");
    parser.addOption(secondsOption);
    parser.process(app);
    const double seconds = parser.value(secondsOption).toDouble();
    if (seconds <= 0) {
        std::fprintf(stderr, "bench_popup: --seconds must be positive\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_popup: needs an X server (scripts/lib/with-desktop)\n");
        return 2;
    }

    LoopbackHttpServer catalogueHost;
    CatalogueFixture catalogue;
    for (const char* title : {"Bench FM", "Bench Jazz", "Bench Rock", "Bench News"}) {
        StationFixture station;
        station.title = QString::fromLatin1(title);
        station.img.clear();
        // Nothing listens there: nothing plays.
        station.url_hi = station.url_med = station.url_low = QStringLiteral("http://127.0.0.1:9/");
        catalogue.channels << station;
    }
    catalogue.genres = {{"1", "Pop"}};
    catalogue.countries = {{"1", "Россия"}};
    catalogueHost.setBody(
        kCataloguePath,
        ZippedCatalogue(home.filePath(QStringLiteral("catalogue.zip")), catalogue, "1234567"));
    const QString config = home.filePath(QStringLiteral("wavelux.ini"));
    if (!WriteTestFile(config, CatalogueSettings(catalogueHost.baseUrl())))
        return 2;
    CheckSettingsVersion();
    RegWriteBool(QStringLiteral("onupdate"), false);

    std::printf("bench_popup: a row popup open and closed, %g s windows\n", seconds);
    std::vector<Row> rows;
    if (const std::optional<Row> row =
            MeasureDesktop(QStringLiteral("window manager"), config, seconds))
        rows.push_back(*row);
    else
        return 2;
    {
        BareXServer bare;
        if (!bare.ok()) {
            std::fprintf(stderr, "bench_popup: no X server of its own\n");
            return 2;
        }
        if (const std::optional<Row> row =
                MeasureDesktop(QStringLiteral("no window manager"), config, seconds))
            rows.push_back(*row);
        else
            return 2;
    }
    Print(rows);
    return 0;
}
