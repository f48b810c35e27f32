// Catalogue scale: archive on disk to composed station list, filter and search
// passes, and the memory that one station record takes.
#include "CatalogueFixtures.h"
#include "logic/catalogue/BuildCatalogue.h"
#include "logic/catalogue/LoadXml.h"
#include "logic/lists/StationList.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// Used both to make each archive and to open it; the two must match.
const QByteArray kPassword = "1234567";

// One archive per size, made once.
const QString& Archive(int stations) {
    // Static, so the archives are made once and serve every benchmark and size for the whole run.
    static QTemporaryDir dir;
    // Maps a station count to its archive path. A failed MakeZip ends the run through qFatal
    // instead of timing a missing file.
    static std::map<int, QString> made;
    auto found = made.find(stations);
    if (found == made.end()) {
        const QString path = dir.filePath(QStringLiteral("cat%1.zip").arg(stations));
        if (!MakeZip(path, {{"list.xml", CatalogueXml(GeneratedCatalogue(stations))}}, kPassword))
            qFatal("cannot make the archive");
        found = made.emplace(stations, path).first;
    }
    return found->second;
}

// Records are built once per size from that size's archive, so the filter and search benchmarks
// time only the StationList work, not the parse.
const std::vector<StationRecord>& Records(int stations) {
    static std::map<int, std::vector<StationRecord>> built;
    auto found = built.find(stations);
    if (found == built.end())
        found =
            built
                .emplace(stations,
                         BuildCatalogueThread(OpenCatalogueArchive(Archive(stations), kPassword))
                             .channels)
                .first;
    return found->second;
}

void BM_ArchiveToStationList(benchmark::State& state) {
    const QString& archive = Archive(int(state.range(0)));
    // Each iteration opens, parses and indexes the whole archive. Items processed counts stations,
    // so the report gives stations per second.
    for (auto _ : state) {
        const XmlDocument doc = OpenCatalogueArchive(archive, kPassword);
        const CatalogueRecords records = BuildCatalogueThread(doc);
        const StationList list(records.channels);
        benchmark::DoNotOptimize(list.Createitemchannel());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArchiveToStationList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FilterChange(benchmark::State& state) {
    const StationList list(Records(int(state.range(0))));
    ChannelFilter filter;
    filter.genreOn = true;
    int genre = 0;
    for (auto _ : state) {
        // Cycles genre ids 0 to 29, so consecutive passes do not repeat one filter.
        filter.genreId = genre++ % 30;
        benchmark::DoNotOptimize(list.FilterChannels(filter, {}));
    }
}
BENCHMARK(BM_FilterChange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_SearchKey(benchmark::State& state) {
    const StationList list(Records(int(state.range(0))));
    // The keys grow one character at a time, as typing would, with one upper-case key last; k
    // cycles through all eight.
    const QStringList keys{"r", "ra", "rad", "radi", "radio", "radio ", "radio s", "STATION 12"};
    int k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(list.FilterChannels({}, keys[k++ % keys.size()]));
}
BENCHMARK(BM_SearchKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Heap bytes of the records and the list index per station, the document freed.
void BM_MemoryPerStation(benchmark::State& state) {
    const int stations = int(state.range(0));
    const QString& archive = Archive(stations);
    double perStation = 0;
    for (auto _ : state) {
        malloc_trim(0);
        // uordblks is glibc's count of heap bytes in use; the growth after the build is divided by
        // the station count.
        const size_t before = mallinfo2().uordblks;
        CatalogueRecords records;
        {
            const XmlDocument doc = OpenCatalogueArchive(archive, kPassword);
            records = BuildCatalogueThread(doc);
        }
        const StationList list(records.channels);
        const size_t after = mallinfo2().uordblks;
        perStation = double(after - before) / stations;
        benchmark::DoNotOptimize(list);
    }
    state.counters["bytes_per_station"] = perStation;
}
// A single iteration, since the result is a byte count and not a time.
BENCHMARK(BM_MemoryPerStation)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
