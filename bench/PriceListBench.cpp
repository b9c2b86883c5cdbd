// The quote board repaints a full screen (60 rows of 25 columns) on every push and scroll,
// and fills a pushed page of rows before that; both must stay well under a 16 ms frame.
// The board is painted off screen into an image, as the window system would have it drawn.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchApp.h"
#include "BenchViewHost.h"
#include "core/Commodity.h"
#include "core/DataService.h"
#include "lists/PriceListFram.h"
#include "shell/ViewHost.h"
#include "shell/ViewKinds.h"
#include "tests/core/ServiceFakes.h"

namespace {

constexpr int kRows = 60;
constexpr int kCols = 25;

// A board over the shipped column sets, sized for 60 rows and 25 columns, and a market of
// stocks with full quotes.
struct TBoard {
    TBenchService svc{"zt_pricelist_bench", true};  // the start-up loads the column sets
    std::unique_ptr<TPriceListFrame> frame;
    TExcInfo exc;
    std::vector<std::unique_ptr<TCommodity>> stocks;
    std::vector<TCommodity*> page;

    TBoard() {
        BenchApp();
        frame = std::make_unique<TPriceListFrame>(nullptr, *svc.views);

        exc.mwPrefix = kPrefixSH;
        exc.mbyDynaBSNum = 5;
        for (int i = 0; i < kRows; ++i) {
            auto c = std::make_unique<TCommodity>();
            c->mExcInfo = &exc;
            c->SetmwExcPre(kPrefixSH);
            c->SetmeCommType(ctSTOCK);
            c->SetmstrCode(std::to_string(600000 + i));
            c->SetmstrName("浦发银行");
            c->SetmbyPrec(2);
            c->SetmwVolUnit(100);
            c->SetmsLastClose(10.0f);
            c->Setmi64TotalIssued(10000000);
            c->Setmi64FloatIssued(8000000);
            Quote(*c, i, 0);
            page.push_back(c.get());
            stocks.push_back(std::move(c));
        }
        const auto& cols = svc.ds->mGetCusFields(lftStock);
        int width = 0;
        for (int c = 0; c < kCols && c < static_cast<int>(cols.size()); ++c)
            width += cols[static_cast<size_t>(c)].miWidth;
        frame->resize(width + 14, 28 + kRows * 25 + 24);
        frame->show();
        frame->mDispCommList(page);
    }

    ~TBoard() { frame.reset(); }  // before the securities it shows

    static void Quote(TCommodity& c, int i, int tick) {
        const float last = 10.0f + static_cast<float>((i * 37 + tick * 11) % 200 - 100) / 100.0f;
        c.SetmsNew(last);
        c.SetmsOpen(9.9f);
        c.SetmsHigh(last + 0.2f);
        c.SetmsLow(last - 0.3f);
        c.Setmi64Volume(100000 + i * 1000 + tick);
        c.Setmi64Amount(int64_t{100000000} + i * 1000000);
        c.Setmi64InnerVol(40000 + i * 100);
        c.SetmsVolRate(1.2f);
        for (int l = 0; l < 5; ++l) {
            c.mSetBuyPrice(l, last - 0.01f * (l + 1));
            c.mSetSellPrice(l, last + 0.01f * (l + 1));
            c.mSetBuyVol(l, static_cast<uint32_t>(100 * (l + 1)));
            c.mSetSellVol(l, static_cast<uint32_t>(120 * (l + 1)));
        }
    }
};

TBoard& Board() {
    static TBoard board;
    return board;
}

void BM_PaintFullPage(benchmark::State& state) {
    TBoard& b = Board();
    TPriceGrid* grid = b.frame->Grid();
    QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        grid->mPaint(p, grid->rect());
    }
    if (grid->width() <= 0 || grid->ColCount() < kCols) state.SkipWithError("no columns to paint");
    state.counters["rows"] = grid->VisibleRows();
    state.counters["cells"] = static_cast<double>(grid->VisibleRows()) * kCols;
}
BENCHMARK(BM_PaintFullPage)->Unit(benchmark::kMillisecond);

// The floor of a full paint: the page's ground alone, filled into the same image.
void BM_FillPageGround(benchmark::State& state) {
    TBoard& b = Board();
    TPriceGrid* grid = b.frame->Grid();
    QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(grid->rect(), Qt::black);
    }
    state.counters["pixels"] = static_cast<double>(grid->width()) * grid->height();
}
BENCHMARK(BM_FillPageGround)->Unit(benchmark::kMillisecond);

// A pushed page: every row's price is new, so every row is checked and lights up.
void BM_FillPushedPage(benchmark::State& state) {
    TBoard& b = Board();
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++tick;
        for (int i = 0; i < kRows; ++i) TBoard::Quote(*b.stocks[static_cast<size_t>(i)], i, tick);
        state.ResumeTiming();
        b.frame->mDispCommList(b.page);
    }
}
BENCHMARK(BM_FillPushedPage)->Unit(benchmark::kMicrosecond);

// A push in which a tenth of the rows moved, as the window system would have it drawn: the
// fill, the comparison of every cell on screen with what it shows, and the paint of the cells
// that changed (their prices, the figures that follow them and their highlights).
void BM_PushRepaint(benchmark::State& state) {
    TBoard& b = Board();
    TPriceGrid* grid = b.frame->Grid();
    QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        grid->mPaint(p, grid->rect());
    }
    int tick = 0;
    double area = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++tick;
        for (int i = tick % 10; i < kRows; i += 10) {
            TBoard::Quote(*b.stocks[static_cast<size_t>(i)], i, tick);
        }
        state.ResumeTiming();
        b.frame->mDispCommList(b.page);
        const QRegion dirty = grid->mUpdateChangedCells();
        QPainter p(&image);
        p.setClipRegion(dirty);
        for (const QRect& r : dirty) grid->mPaint(p, r);
        for (const QRect& r : dirty) area += r.width() * r.height();
    }
    // Share of the page repainted per push.
    state.counters["repainted"] = area / state.iterations() / (grid->width() * grid->height());
}
BENCHMARK(BM_PushRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
