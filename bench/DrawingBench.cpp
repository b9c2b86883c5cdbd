// The user's drawings on the K-line chart at 1920 x 1080 (the price window of the frame, 200
// of 5,000 daily bars drawn): 1,000 objects of every kind picked and painted, and a store of
// 10,000 objects encoded, decoded, saved and loaded. Targets: a pick among 1,000 objects
// 0.2 ms (a miss, which asks every object), painting them within a frame of the chart, and
// loading or saving 10,000 objects 50 ms.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "BenchApp.h"
#include "analysis/DrawingLayer.h"
#include "core/AtomicFile.h"
#include "shell/ZtTheme.h"
#include "tests/analysis/KLineFixture.h"

namespace {

using namespace fullscreen;
constexpr char kCode[] = "SH600000";

// The kinds a document can hold, the palette's and the others.
const TDOType kKinds[] = {tdtLine,       tdtRect,      tdtEllip,   tdtText,     tdtHorLine,
                          tdtArwUp,      tdtArwDn,     tdtArc,     tdtFiboLn,   tdtRange,
                          tdtCycleRange, tdtFiboFan,   tdtFiboArc, tdtSpeedFan, tdtGan,
                          tdtEqRange,    tdtFiboRange, tdtFiboUp,  tdtEndLine,  tdtParelLine,
                          tdtStar,       tdtSXTD,      tdtHGTD};

struct TDrawingBench {
    TKLineMarket market;
    std::unique_ptr<TKLineChart> chart;
    TCommodity* stock = nullptr;
    TDODoc store{""};
    TDrawingLayer layer{&store};
    uint32_t seed = 12345;

    uint32_t Next() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }

    TDrawingBench() {
        BenchApp();
        TZtTheme::Install();
        std::vector<float> closes(kHeld);
        float price = 10;
        for (float& c : closes) {
            price *= 1.0f + (static_cast<float>(Next()) / 16777216.0f - 0.5f) * 0.04f;
            price = std::clamp(price, 3.0f, 40.0f);
            c = price;
        }
        stock = market.With("600000", "浦发银行", DailyBars(closes, 800000));
        chart = std::make_unique<TKLineChart>(ShippedEngine(), kWidth, kMain, kAss);
        chart->Show(stock, kDrawn);
        layer.mResetDODoc(kCode, kKLineDay);
        chart->main->SetDrawingLayer(&layer);
        Fill(1000);
    }
    ~TDrawingBench() {
        chart->main->SetDrawingLayer(nullptr);
        chart.reset();
    }

    // `n` objects of every kind in turn, anchored on drawn bars within the price range.
    void Fill(int n) {
        if (const TDrawingDoc* d = store.mFindDrawingDoc(kCode, kKLineDay))
            store.mRemoveDocItem(kKLineDay, d);
        TDrawingDoc* doc = store.mAddDocItem(kKLineDay, std::make_unique<TDrawingDoc>(kCode));
        const TAnalysisGraphics& m = *chart->main;
        const TASBarWindow w = m.mVisibleBars();
        const std::vector<TKLineInfo>& bars = chart->owner.bars;
        for (int i = 0; i < n; ++i) {
            const TDOType kind = kKinds[static_cast<size_t>(i) % std::size(kKinds)];
            std::unique_ptr<TDrawingObj> o = mNewDO(kind);
            const int a = w.first + static_cast<int>(Next() % static_cast<uint32_t>(w.count - 20));
            const int b = a + 1 + static_cast<int>(Next() % 19);
            o->mmDateLeft = bars[static_cast<size_t>(a)].mTime;
            o->msVertLeft = bars[static_cast<size_t>(a)].msLow;
            o->mDateRight = bars[static_cast<size_t>(b)].mTime;
            o->msVertRight = bars[static_cast<size_t>(b)].msHigh;
            if (kind == tdtFiboRange || kind == tdtEqRange || kind == tdtParelLine ||
                kind == tdtFiboUp)
                o->mDateRight = o->mmDateLeft;
            if (auto* t = dynamic_cast<TTextBox*>(o.get())) {
                TDrawText text;
                text.text = QStringLiteral("支撑 %1").arg(i);
                text.fontName = QStringLiteral("宋体");
                text.fontSize = 10;
                t->mSetText(m, text);
            }
            doc->mAddItem(std::move(o));
        }
    }
};

TDrawingBench& Bench() {
    static TDrawingBench bench;
    return bench;
}

// A press where no object is: every object is asked (here each is asked in turn, whatever
// it answers).
void BM_DrawingPickMiss(benchmark::State& state) {
    TDrawingBench& b = Bench();
    const TAnalysisGraphics& m = *b.chart->main;
    const TDrawingDoc* doc = b.layer.Doc();
    int x = 0, y = 0;
    for (auto _ : state) {
        x = (x + 37) % m.mCenterRect().width();
        y = (y + 23) % m.mCenterRect().height();
        int hits = 0;
        for (const auto& o : doc->Items()) hits += o->mPickTest(m, QPoint(x, y));
        benchmark::DoNotOptimize(hits);
    }
    state.counters["objects"] = static_cast<double>(doc->Count());
}
BENCHMARK(BM_DrawingPickMiss)->Unit(benchmark::kMicrosecond);

// Presses spread over the centre, hits and misses.
void BM_DrawingPickAnywhere(benchmark::State& state) {
    TDrawingBench& b = Bench();
    const TAnalysisGraphics& m = *b.chart->main;
    const TDrawingDoc* doc = b.layer.Doc();
    int x = 0, y = 0;
    for (auto _ : state) {
        x = (x + 37) % m.mCenterRect().width();
        y = (y + 23) % m.mCenterRect().height();
        benchmark::DoNotOptimize(doc->mPickSearch(m, QPoint(x, y)));
    }
}
BENCHMARK(BM_DrawingPickAnywhere)->Unit(benchmark::kMicrosecond);

// The price window's picture with 1,000 objects over it, as its paint event makes it: the
// image copied, then every object painted by exclusive-or, clipped to the centre.
void BM_DrawingPaint(benchmark::State& state) {
    TDrawingBench& b = Bench();
    TAnalysisGraphics& m = *b.chart->main;
    QImage shot(m.size(), QImage::Format_RGB32);
    const bool objects = state.range(0) != 0;
    for (auto _ : state) {
        QPainter p(&shot);
        p.drawImage(0, 0, m.Image());
        if (objects) {
            p.setClipRect(m.mCenterRect());
            p.translate(m.mCenterRect().topLeft());
            b.layer.mPaint(p, m);
        }
        p.end();
        benchmark::DoNotOptimize(shot.constBits());
    }
}
BENCHMARK(BM_DrawingPaint)->Arg(1)->ArgName("objects")->Unit(benchmark::kMillisecond);
// For comparison: the copy of the picture alone.
BENCHMARK(BM_DrawingPaint)->Arg(0)->ArgName("objects")->Unit(benchmark::kMillisecond);

// A store of 10,000 objects: its bytes, and back.
struct TBigStore {
    TDODoc store{""};
    std::vector<uint8_t> bytes;
    TBigStore() {
        TDrawingBench& b = Bench();
        b.Fill(10000);
        const TDrawingDoc* doc = b.store.mFindDrawingDoc(kCode, kKLineDay);
        bytes = b.store.mEncode();
        b.store.mRemoveDocItem(kKLineDay, doc);
        b.Fill(1000);
    }
};

TBigStore& Big() {
    static TBigStore big;
    return big;
}

void BM_DrawingEncode10k(benchmark::State& state) {
    TDODoc store("");
    if (!store.mDecode(Big().bytes.data(), Big().bytes.size()).ok()) state.SkipWithError("decode");
    for (auto _ : state) benchmark::DoNotOptimize(store.mEncode());
    state.counters["bytes"] = static_cast<double>(Big().bytes.size());
}
BENCHMARK(BM_DrawingEncode10k)->Unit(benchmark::kMillisecond);

void BM_DrawingDecode10k(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Big().bytes;
    for (auto _ : state) {
        TDODoc store("");
        if (!store.mDecode(bytes.data(), bytes.size()).ok()) state.SkipWithError("decode");
        benchmark::DoNotOptimize(store.ObjectCount());
    }
}
BENCHMARK(BM_DrawingDecode10k)->Unit(benchmark::kMillisecond);

// The whole save and load of the file: encoding, the temporary file flushed to disk and
// renamed; reading and decoding.
void BM_DrawingSaveFile10k(benchmark::State& state) {
    QTemporaryDir dir;
    TDODoc store(DrawingFilePath(dir.path().toStdString()));
    if (!store.mLoadFromFile().ok() || !store.mDecode(Big().bytes.data(), Big().bytes.size()).ok())
        state.SkipWithError("load");
    for (auto _ : state)
        if (!store.mSaveToFile().ok()) state.SkipWithError("save");
}
BENCHMARK(BM_DrawingSaveFile10k)->Unit(benchmark::kMillisecond);

void BM_DrawingLoadFile10k(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = DrawingFilePath(dir.path().toStdString());
    if (!EnsureDirectory(dir.path().toStdString() + "/CFG").ok() ||
        !WriteFileAtomic(path, Big().bytes).ok())
        state.SkipWithError("write");
    for (auto _ : state) {
        TDODoc store(path);
        if (!store.mLoadFromFile().ok()) state.SkipWithError("load");
        benchmark::DoNotOptimize(store.ObjectCount());
    }
}
BENCHMARK(BM_DrawingLoadFile10k)->Unit(benchmark::kMillisecond);

}  // namespace
