// Painting the station list while it scrolls: one frame is a full repaint of
// the list's viewport at its designed size, over a catalogue of 10,000 rows
// with logos. A frame must stay well inside 16 ms to scroll without a drop.
#include "windows/common/StyleBook.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

using namespace wavelux;
using Kind = StationListModel::Kind;

namespace {

// Storage for the model's three row sources. The model reads it through the lambdas in
// BM_ScrollFrame, so it must outlive the model.
struct Catalogue {
    std::vector<FChannels> channels;
    std::vector<FChannels> favorites;
    std::vector<MyChannels> mine;
};

// The static catalogue is rebuilt only when the count changes. Every row shares one 128x128 logo,
// every 500th row is active, and izb is set on every 7th; favorites and mine stay empty.
Catalogue& Rows(int count) {
    static Catalogue catalogue;
    if (int(catalogue.channels.size()) == count)
        return catalogue;
    catalogue.channels.clear();
    QImage logo(128, 128, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(0x3b, 0x7d, 0xd9));
    for (int id = 0; id < count; ++id) {
        FChannels row;
        row.data.id = id;
        row.data.name = QStringLiteral("Радио станция %1").arg(id);
        row.data.genre_sait = QStringLiteral("Поп");
        row.picture = logo;
        row.active = id % 500 == 0;
        row.izb = id % 7 == 0;
        catalogue.channels.push_back(row);
    }
    return catalogue;
}

void BM_ScrollFrame(benchmark::State& state) {
    Catalogue& catalogue = Rows(int(state.range(0)));
    StationListModel model({[&]() -> const std::vector<FChannels>& { return catalogue.channels; },
                            [&]() -> const std::vector<FChannels>& { return catalogue.favorites; },
                            [&]() -> const std::vector<MyChannels>& { return catalogue.mine; },
                            [](Kind) {
                                return QStringLiteral("Все радиостанции");
                            }});
    // One header entry, then one Channel entry per row, so 10,000 rows give 10,001 entries.
    std::vector<StationListModel::Entry> entries{{Kind::RecommendedHeader}};
    for (int id = 0; id < int(catalogue.channels.size()); ++id)
        entries.push_back({Kind::Channel, id});
    model.SetEntries(std::move(entries));
    StationListBox list(nullptr);
    list.resize(347, 322);
    list.SetRows(&model);
    list.show();
    // Lets the shown list lay out and size its scroll bar before the first frame.
    QApplication::processEvents();
    QImage frame(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QScrollBar* bar = list.verticalScrollBar();
    int position = 0;
    list.viewport()->render(&frame);
    // Checked before timing: a transparent pixel at (16, 48) after a full render means nothing was
    // drawn, and the timings would measure nothing.
    if (frame.pixelColor(16, 48).alpha() == 0) {
        state.SkipWithError("the list painted nothing");
        return;
    }
    for (auto _ : state) {
        // Steps 37 pixels per frame and wraps at the bar's maximum; max(1, …) keeps the modulo off
        // zero when the list cannot scroll.
        position = (position + 37) % std::max(1, bar->maximum());
        bar->setValue(position);
        // A fresh repaint of the whole viewport, as the scroll asks for.
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        list.viewport()->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ScrollFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is made, so the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallStyleBook(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
