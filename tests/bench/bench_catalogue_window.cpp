// The real main window taking a large catalogue from a loopback host while the
// logos of its rows arrive: the longest time its main thread stayed away from
// the event loop, and the memory the process took. Logos are either cached in
// the logo folder (decoded and posted as fast as the worker can) or refused by a
// dead host (each row's default picture, as fast as a failed connect).
//
//   bench_catalogue_window [--stations N] [--cached K] [--blanks MB] [--update] [--trace MS]
//
// --blanks puts MB mebibytes of blanks between the elements of the document.
// --update also presses the update button once the logos are in: the forced
// download and the document's load run on the main thread by design, so their
// stall is reported apart. Offscreen or on an X server.
#include "CatalogueFixtures.h"
#include "DeadAddress.h"
#include "EventLoopWait.h"
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "logic/catalogue/DownloadLogos.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListModel.h"
#include "windows/settings/FBudChan.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <malloc.h>

using namespace wavelux;
using namespace wavelux::test;

namespace {

const char* kCataloguePath = "/player/listradio_zip/list_russian/list_ru.zip";

// kB of a /proc/self/status line ("VmHWM", "VmRSS").
long StatusKb(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The longest gap between two turns of the event loop, watched by a 1 ms timer.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    qint64 Longest() {
        Tick();
        return longest_;
    }

private:
    void Tick() {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

QByteArray SmallPicture(int i) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(QRgb(0xff000000u | (quint32(i) * 2654435761u))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The catalogue archive: its logos on a host that refuses (the first ones are
// cached), `blanks` bytes of blanks before the station list.
QByteArray Archive(const QTemporaryDir& work, int stations, qint64 blanks) {
    const QString dead = DeadLoopbackAddress();
    CatalogueFixture catalogue = GeneratedCatalogue(stations);
    for (int i = 0; i < stations; ++i)
        catalogue.channels[i].img = QStringLiteral("%1/img/%2.png").arg(dead).arg(i);
    QByteArray xml = CatalogueXml(catalogue);
    if (blanks > 0)
        xml.insert(xml.indexOf("<channels>"), QByteArray(blanks, ' '));
    const QString zip = work.filePath(QStringLiteral("catalogue.zip"));
    if (!MakeZip(zip, {{"list.xml", xml}}, "1234567"))
        return {};
    QFile file(zip);
    file.open(QIODevice::ReadOnly);
    const QByteArray archive = file.readAll();
    std::printf("catalogue: %d stations, XML %.1f MiB, archive %.2f MiB\n", stations,
                xml.size() / 1048576.0, archive.size() / 1048576.0);
    return archive;
}

// With --trace: each delivery of an event that held the main thread longer
// than `traceMs`, with its receiver, to find what a stall was.
class TracingApplication : public QApplication {
public:
    using QApplication::QApplication;
    qint64 traceMs = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        if (traceMs <= 0)
            return QApplication::notify(receiver, event);
        QElapsedTimer held;
        held.start();
        const char* kind = receiver->metaObject()->className();
        const int type = int(event->type());
        const int interval =
            qobject_cast<QTimer*>(receiver) ? qobject_cast<QTimer*>(receiver)->interval() : -1;
        const bool result = QApplication::notify(receiver, event);
        if (held.elapsed() > traceMs)
            std::fprintf(stderr, "held %lld ms: event %d to %s \"%s\" (timer interval %d)\n",
                         held.elapsed(), type, kind, qPrintable(receiver->objectName()), interval);
        return result;
    }
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    UsePrivateUser(home.path());
    TracingApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"stations", "stations in the catalogue", "N", "200000"});
    parser.addOption({"cached", "logos cached in the logo folder", "K", "20000"});
    parser.addOption({"blanks", "MiB of blanks between the elements", "MB", "0"});
    parser.addOption({"update", "press the update button once the logos are in"});
    parser.addOption({"trace", "print each event that held the main thread over MS", "MS", "0"});
    parser.process(app);
    app.traceMs = parser.value("trace").toLongLong();
    const int stations = parser.value("stations").toInt();
    const int cached = std::min(parser.value("cached").toInt(), stations);
    const qint64 blanks = parser.value("blanks").toLongLong() * 1024 * 1024;
    InstallStyleBook(app);

    const QString data = PrivateDataFolder(home.path());
    QImage def(30, 30, QImage::Format_RGB32);
    def.fill(Qt::gray);
    QDir().mkpath(data + QStringLiteral("mylogo"));
    def.save(data + QStringLiteral("mylogo/def.jpg"));
    for (int i = 0; i < cached; ++i)
        if (!WriteTestFile(data + QStringLiteral("logo/%1.png").arg(i), SmallPicture(i)))
            return 1;
    QTemporaryDir work;
    const QByteArray archive = Archive(work, stations, blanks);
    if (archive.isEmpty())
        return 1;
    LoopbackHttpServer server;
    server.setBody(kCataloguePath, archive);
    if (!UseSettings(home.path(), CatalogueSettings(server.baseUrl())))
        return 1;
    // The peak counts from here: what making the catalogue took is given back.
    malloc_trim(0);
    if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
        clear.write("5");
    const long baseKb = StatusKb("VmRSS");

    QElapsedTimer clock;
    clock.start();
    // The first download and load run in the window's creation, before it shows.
    PlayerWindows windows(nullptr);
    TMain& main = windows.main();
    const qint64 created = clock.elapsed();
    StallProbe probe;
    probe.Start();
    main.show();
    bool logosIn = false;
    if (!WaitFor([&] { return main.CatalogueThreadHandle == 0; }, 600000, 20))
        return 2;
    const qint64 built = clock.elapsed();
    if (auto* logos = main.findChild<LogoWorker*>())
        QObject::connect(logos, &LogoWorker::finished, [&] { logosIn = true; });
    if (!WaitFor([&] { return logosIn; }, 1800000, 20))
        return 3;
    const qint64 arrived = clock.elapsed();
    Wait(1000);
    const qint64 stall = probe.Longest();
    std::printf("window made in %lld ms (download and load before it shows)\n", created);
    std::printf("catalogue built %lld ms, logos in %lld ms after the start\n", built, arrived);
    std::printf("longest main-thread stall while shown: %lld ms\n", stall);
    std::printf("memory: before the window %ld MiB, peak %ld MiB, held at the end %ld MiB\n",
                baseKb / 1024, StatusKb("VmHWM") / 1024, StatusKb("VmRSS") / 1024);
    std::printf("rows %zu, shown %zu, in the alarm-station chooser %d\n", main.c_channels.size(),
                main.channelRows->Entries().size(), Forms::Budilnikchan->ListBox1->count());

    if (parser.isSet("update")) {
        logosIn = false;
        QElapsedTimer pressed;
        pressed.start();
        main.obUpdateClick();
        const qint64 inClick = pressed.elapsed();
        probe.Start();
        if (!WaitFor([&] { return main.CatalogueThreadHandle == 0; }, 600000, 20))
            return 4;
        if (!WaitFor([&] { return logosIn; }, 1800000, 20))
            return 5;
        Wait(1000);
        std::printf("update: the click's own download and load %lld ms; longest stall after it "
                    "%lld ms\n",
                    inClick, probe.Longest());
    }
    return 0;
}
