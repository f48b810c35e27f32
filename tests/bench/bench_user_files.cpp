// The user's own files at scale: the values a start reads from a large
// settings file, and the pictures that many user stations on the default logo
// hold.
#include "logic/userstations/MyLogos.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <vector>

using namespace wavelux;

namespace {

// The values a start reads, as the settings and main windows read them.
const char* const kStartValues[] = {"version",
                                    "lang",
                                    "onequal",
                                    "onupdate",
                                    "onslicet",
                                    "onrememberchan",
                                    "onrememberfilters",
                                    "onproxy",
                                    "one1",
                                    "one2",
                                    "one3",
                                    "one4",
                                    "one5",
                                    "one6",
                                    "one7",
                                    "one8",
                                    "one9",
                                    "one10",
                                    "onbuffbar",
                                    "onnumequal",
                                    "onpath",
                                    "onaddres",
                                    "onport",
                                    "onlogin",
                                    "onpass",
                                    "acch",
                                    "wxcha",
                                    "idnews",
                                    "update",
                                    "hheight",
                                    "sstate",
                                    "vvol",
                                    "izhanr",
                                    "icountry",
                                    "itype",
                                    "iquality",
                                    "lleft",
                                    "ttop",
                                    "zakr"};

// A settings file of about `kib` KiB: the start's values, then values of
// other names as padding.
QString SettingsFile(QTemporaryDir& dir, int kib) {
    // The size is in the file name, so each size gets its own file.
    const QString path = dir.filePath(QStringLiteral("wavelux%1.reg").arg(kib));
    QList<RegEntry> entries;
    // Every start value is written as the 32-bit number 1, ahead of the padding.
    for (const char* name : kStartValues)
        entries.append({QString::fromLatin1(name), RegValue(quint32(1))});
    // Each padding value is about 3 KB of text.
    const QByteArray blob(1000, 'x');
    // kib / 3 + 1 padding values: 16 gives 6, 1024 gives 342, and 8192 gives 2731.
    for (int i = 0; i < kib / 3 + 1; ++i)
        entries.append({QStringLiteral("pad%1").arg(i), RegValue(blob)});
    QFile file(path);
    // Ends the run if the file cannot be opened or written, so no timing is taken over a missing
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(SerializeRegistryText(entries)) < 0)
        qFatal("cannot write the settings file");
    return path;
}

void BM_StartReadsSettings(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = SettingsFile(dir, int(state.range(0)));
    for (auto _ : state) {
        // Constructed inside the loop, so each iteration pays for opening the file as well as the
        // 39 reads.
        RegistryFile file(path); // as at a start
        for (const char* name : kStartValues)
            benchmark::DoNotOptimize(file.Read(QString::fromLatin1(name)));
    }
    // Reports how many names each iteration reads: all 39 entries of kStartValues.
    state.counters["values"] = double(std::size(kStartValues));
}
BENCHMARK(BM_StartReadsSettings)->Arg(16)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond);

void BM_UserStationPictures(benchmark::State& state) {
    // Half the rows name the default logo, half a logo that is gone.
    QTemporaryDir dir;
    const QString pathMyLogo = dir.filePath(QStringLiteral("mylogo/"));
    QDir().mkpath(pathMyLogo);
    QImage logo(80, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    // Only the default logo exists on disk; the names on odd rows never do.
    logo.save(pathMyLogo + QLatin1String(DefaultMyLogo), "jpeg");
    const int rows = int(state.range(0));
    for (auto _ : state) {
        // Heap in use before the set and pictures are made; the difference afterwards is what they
        // hold, reported in MiB.
        const size_t before = mallinfo2().uordblks;
        MyLogoSet logos(pathMyLogo);
        std::vector<QImage> pictures;
        pictures.reserve(size_t(rows));
        // Even i names the default logo, and odd i a missing file such as gone1.jpg or gone3.jpg.
        for (int i = 0; i < rows; ++i)
            pictures.push_back(logos.Picture(i % 2 ? QStringLiteral("gone%1.jpg").arg(i)
                                                   : QLatin1String(DefaultMyLogo)));
        // Written on every iteration, so the reported value is the last iteration's.
        state.counters["held_MiB"] = double(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_UserStationPictures)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
