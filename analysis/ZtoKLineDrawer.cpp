/*
 * Draws the candlesticks of one analysis window, either the shown security's own bars or an
 * overlay slot's bars lined up with them by bar key. A pass runs in this order: mGetDataValueLimit
 * scans the matched bars for the price range, the indices of the extremes and the first close.
 * mComputeTeethBeforeDraw then picks ticks for the coordinate mode and widens mMax/mMin to the
 * outermost ticks. Finally mDraw rasters the candles and, for the main drawer only, labels the
 * extremes. The range scan, the drawing and the hit test each call MatchBars first, so mMatch
 * always reflects the current window.
 */
#include "ZtoKLineDrawer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ASRaster.h"
#include "AnalysisGraphics.h"
#include "KLineStyle.h"
#include "charts/ChartStyle.h"
#include "core/Commodity.h"
#include "shell/GridFont.h"
#include "shell/ViewKinds.h"

namespace {

// Tolerance below which a price range or a first close counts as zero.
constexpr float kEps = 0.000001f;

// Rounds to the nearest pixel; exact halves follow the current rounding mode, which by default
// rounds to even.
int Px(float v) {
    return static_cast<int>(std::lrint(v));
}

}  // namespace

TZtoKLineDrawer::TZtoKLineDrawer(std::string name, TAnalysisGraphics* owner, bool overlying,
                                 int overlyIndex)
    : TZtoIndDrawer(std::move(name), owner),
      mbOverlying_(overlying),
      miOverlyIndex_(std::clamp(overlyIndex, 0, kOverlaySlots - 1)) {
    // Candles have no catalogue record and are always in a valid state.
    mpIndicator_ = nullptr;
    mIndType_ = ditKline;
    mValidState = indRight;
}

TCommodity* TZtoKLineDrawer::mOverlyCommodity() const {
    // Null for the main drawer, or when the graphics object has no owner to ask for an overlay.
    if (!mbOverlying_ || Owner()->Owner() == nullptr) return nullptr;
    return Owner()->Owner()->mOverlyCommodity(miOverlyIndex_);
}

// The main drawer returns the pass's whole bar array with win.total as its length. An overlay
// returns its own series, or nullptr with a count of 0 when its slot is empty.
const TKLineInfo* TZtoKLineDrawer::Bars(int* count) const {
    *count = 0;
    if (!mbOverlying_) {
        *count = Pass().win.total;
        return Pass().bars;
    }
    if (mOverlyCommodity() == nullptr) return nullptr;
    const std::span<const TKLineInfo> s = Owner()->Owner()->mOverlyCQKLData(miOverlyIndex_);
    *count = static_cast<int>(s.size());
    return s.data();
}

// Gives mMatch one entry per drawn bar of the shown security (win.count), holding an index into
// Bars() or -1.
bool TZtoKLineDrawer::MatchBars() {
    const TASPass& p = Pass();
    int n2 = 0;
    const TKLineInfo* own = Bars(&n2);
    const int n = p.bars != nullptr ? p.win.count : 0;
    mMatch.resize(static_cast<size_t>(std::max(n, 0)));
    // Without bars on either side, every entry becomes -1 and callers stop drawing or hit-testing.
    if (own == nullptr || n2 == 0 || n == 0) {
        std::fill(mMatch.begin(), mMatch.end(), -1);
        return false;
    }
    if (!mbOverlying_) {
        for (int k = 0; k < n; ++k) mMatch[static_cast<size_t>(k)] = p.win.first + k;
        return true;
    }
    // Overlay bars matched by the period's bar key, walking both series forward.
    const uint8_t kt = p.kType;
    // The binary search assumes the overlay series is sorted by ascending bar key, and it skips
    // the overlay history before the first drawn bar.
    const int64_t firstKey = BarKey(kt, p.bars[p.win.first].mTime);
    const TKLineInfo* it = std::partition_point(
        own, own + n2, [&](const TKLineInfo& b) { return BarKey(kt, b.mTime) < firstKey; });
    int j = static_cast<int>(it - own);
    for (int k = 0; k < n; ++k) {
        const int64_t key = BarKey(kt, p.bars[p.win.first + k].mTime);
        while (j < n2 && BarKey(kt, own[j].mTime) < key) ++j;
        if (j < n2 && BarKey(kt, own[j].mTime) == key) {
            mMatch[static_cast<size_t>(k)] = j++;
        } else {
            mMatch[static_cast<size_t>(k)] = -1;
        }
    }
    return true;
}

void TZtoKLineDrawer::mGetDataValueLimit() {
    // Every output is reset first, so an early return leaves no range and no extreme indices.
    msMyMax = msMyMin = 0;
    miMaxIdx = miMinIdx = -1;
    msFirst = 0;
    mbHasRange = false;
    int n2 = 0;
    const TKLineInfo* bars = Bars(&n2);
    if (!MatchBars()) return;
    float hi = kNoMax, lo = kNoMin;
    bool first = true;
    for (size_t k = 0; k < mMatch.size(); ++k) {
        const int i = mMatch[k];
        if (i < 0) continue;
        const TKLineInfo& b = bars[i];
        // msFirst is the close of the first matched bar, which is the base for percentage mode.
        if (first) msFirst = b.msClose, first = false;
        // Highs count only when positive and finite, lows only when finite; strict comparisons
        // keep the earliest bar on ties.
        if (b.msHigh > 0 && b.msHigh > hi && std::isfinite(b.msHigh)) hi = b.msHigh, miMaxIdx = i;
        if (b.msLow < lo && std::isfinite(b.msLow)) lo = b.msLow, miMinIdx = i;
    }
    // If no bar gave a usable high and low, mbHasRange stays false and both indices go back to -1.
    if (hi == kNoMax || lo == kNoMin) {
        miMaxIdx = miMinIdx = -1;
        return;
    }
    msMyMax = hi;
    msMyMin = lo;
    mbHasRange = true;
}

// ---- Scale and ticks ----

void TZtoKLineDrawer::mGetScale() {
    // Scaling is left entirely to the base drawer.
    TZtoIndDrawer::mGetScale();
}

void TZtoKLineDrawer::mComputeAutoTeeth(float height) {
    // Tick count grows with height: 250 px gives 6 ticks, 301 px gives 8, 100 px gives 4.
    int n = 4;
    if (height > 300) {
        n = 8;
    } else if (height > 100) {
        n = 6;
    }
    AutoTeeth(&mTeeth, msMax, msMin, height, n);
}

void TZtoKLineDrawer::mComputeTeethBeforeDraw() {
    const TASPass& p = Pass();
    const float h = p.height;
    mTeeth.Clear();
    if (mbHasRange) {
        // Percentage ticks apply only in the main window.
        if (p.main && p.coord == cordPercent) PercentTeeth(&mTeeth, mMap, msMax, msMin, msFirst);
        if (SemiLog()) SemiTeeth(&mTeeth, mMap, p.prec);
        // Linear, and whatever the other modes cannot mark (no first close, a range not all
        // above zero).
        if (mTeeth.count == 0) mComputeAutoTeeth(h);
    }
    // The first tick is taken as the top and the last as the bottom, and both become the drawn
    // scale limits.
    if (mTeeth.count > 0) {
        mMax = static_cast<float>(mTeeth.value[0]);
        mMin = static_cast<float>(mTeeth.value[static_cast<size_t>(mTeeth.count - 1)]);
    }
}

// ---- Value <-> y ----

float TZtoKLineDrawer::mLPtoDP(float v) const {
    const float y = mMap.Y(v);
    // In log mode y is capped at the map height, so no value lands below the bottom edge.
    return mMap.log ? std::min(y, mMap.height) : y;
}

float TZtoKLineDrawer::mDPtoLP(float y) const {
    if (!(mMap.scale > 0)) return 0;
    const auto v = static_cast<float>(mMap.Value(y));
    const TASPass& p = Pass();
    // Example: a first close of 20 and a value of 22 give 10 (percent). A first close near zero
    // gives 0 rather than dividing.
    if (p.main && p.coord == cordPercent && !mMap.log) {
        if (std::fabs(msFirst) < kEps) return 0;
        return (v - msFirst) / msFirst * 100;
    }
    return v;
}

float TZtoKLineDrawer::mLPtoNewLP(float v) const {
    const TASPass& p = Pass();
    // Only the main window converts values; in semi-log mode negative prices read as 0.
    if (!p.main) return v;
    if (p.coord == cordPercent)
        return std::fabs(msFirst) < kEps ? 0 : (v - msFirst) / msFirst * 100;
    if (p.coord == cordSemi && v < 0) return 0;
    return v;
}

// ---- Drawing ----

void TZtoKLineDrawer::mDraw(const QRect& rect, QPainter& g) {
    TakeGeometry(rect);
    // The negated comparison also rejects a NaN range.
    if (!(msMax - msMin >= kEps) || mHeight <= 0) return;
    if (!MatchBars()) return;
    DrawCandles(g);
    if (!mbOverlying_) DrawHighLow(g);
}

void TZtoKLineDrawer::DrawCandles(QPainter& g) {
    const TASPass& p = Pass();
    int n2 = 0;
    const TKLineInfo* bars = Bars(&n2);
    // Dividing overlay prices by msOverlyScale puts them on the shown security's axis.
    const float div = mbOverlying_ && msOverlyScale > 0 ? msOverlyScale : 1.0f;
    const int x0 = mDrawRect.x();
    const int y0 = mDrawRect.y();
    const int bw = p.geo.BodyPx();
    // At a bar spacing of 1 or less, each bar is just a high-low line with no body.
    const bool bodies = mBarSpaceing > 1;
    // The lowest price maps onto the height, one row below the area: rows stay inside it.
    const int lastRow = mDrawRect.height() - 1;
    auto yOf = [&](float price) {
        const float y = mLPtoDP(price / div);
        // y is bounded to [-1, height+1] before rounding so the int conversion stays in range. A
        // non-finite y goes to the bottom, and the final clamp keeps rows inside the area.
        return y0 + std::clamp(Px(std::isfinite(y) ? std::clamp(y, -1.0f, mHeight + 1) : mHeight),
                               0, lastRow);
    };
    const QRgb up =
        (mbOverlying_ ? chartcolor::kOverlay[miOverlyIndex_] : klinecolor::kRising).rgb();
    const QRgb down =
        (mbOverlying_ ? chartcolor::kOverlay[miOverlyIndex_] : klinecolor::kFalling).rgb();
    TASRaster r(g, mDrawRect);
    bool rising = true;
    bool started = false;
    for (size_t k = 0; k < mMatch.size(); ++k) {
        const int i = mMatch[k];
        if (i < 0) continue;
        // The first drawn candle takes its colour from CandleRising; each later one comes from
        // NextRising and the previous candle's colour.
        rising = !started ? CandleRising(bars, i) : NextRising(rising, bars, i);
        started = true;
        const TKLineInfo& b = bars[i];
        const QRgb c = rising ? up : down;
        const int x = x0 + p.geo.CenterPx(static_cast<int>(k));
        const int yH = yOf(b.msHigh);
        const int yL = yOf(b.msLow);
        if (!bodies) {
            r.VLine(x, yH, yL, c);
            continue;
        }
        const int yO = yOf(b.msOpen);
        const int yC = yOf(b.msClose);
        const int top = std::min(yO, yC);
        const int bottom = std::max(yO, yC);
        // Wicks are drawn only where high or low reach beyond the body.
        if (yH < top) r.VLine(x, yH, top, c);
        if (yL > bottom) r.VLine(x, bottom, yL, c);
        const int left = x - bw / 2;
        // A body one pixel tall or less becomes a line. Otherwise rising candles are hollow frames
        // and falling ones are filled.
        if (bottom - top <= 1) {
            r.HLine(left, left + bw - 1, top, c);
        } else if (rising) {
            r.Frame(left, top, left + bw - 1, bottom, c);
        } else {
            r.Fill(left, top, left + bw - 1, bottom, c);
        }
    }
    // Stays true when no candle was drawn.
    mbMainColor = rising;

    if (mbSelected && !mbOverlying_) {
        // Markers are thinned by spacing: a spacing of 5 marks every 10th bar, and a spacing of 60
        // gives 0, raised to 1.
        const int every =
            std::max(1, mBarSpaceing > 0 ? static_cast<int>(100 / (2 * mBarSpaceing)) : 100);
        g.setPen(klinecolor::kLabel);
        g.setBrush(klinecolor::kLabel);
        for (size_t k = 0; k < mMatch.size(); ++k) {
            const int i = mMatch[k];
            // Testing the absolute index keeps the markers on the same bars while the window
            // scrolls.
            if (i < 0 || i % every != 0) continue;
            g.drawRect(x0 + p.geo.CenterPx(static_cast<int>(k)) - 2, yOf(bars[i].msClose) - 2, 3,
                       3);
        }
        g.setBrush(Qt::NoBrush);
    }
}

void TZtoKLineDrawer::DrawHighLow(QPainter& g) {
    const TASPass& p = Pass();
    // The extreme indices are absolute, so subtracting win.first gives the drawn column.
    if (!mbHasRange || !(msMyMax - msMyMin >= kEps) || miMaxIdx < 0 || miMinIdx < 0) return;
    DrawLabel(g, miMaxIdx - p.win.first, msMyMax, true);
    DrawLabel(g, miMinIdx - p.win.first, msMyMin, false);
}

void TZtoKLineDrawer::DrawLabel(QPainter& g, int k, float value, bool highest) {
    const TASPass& p = Pass();
    const float y = mLPtoDP(value);
    if (!std::isfinite(y)) return;
    const int x = mDrawRect.x() + p.geo.CenterPx(k);
    const int yy = mDrawRect.y() + std::clamp(Px(y), 0, mDrawRect.height() - 1);
    // The connector points 15 px below the highest price and 15 px above the lowest.
    const int ey = yy + (highest ? 15 : -15);
    const TGridFont& font = ChartFigures(TChartFace::Figure, TChartSize::Pt10);
    const QString text = PriceText(value, p.prec);
    const int w = font.Width(text);
    const int h = font.Metrics().height();
    g.setPen(klinecolor::kLabel);
    // The label goes to the right of its bar, or to the left when it would pass the edge.
    if (x + 20 + w <= mDrawRect.right()) {
        g.drawLine(x, yy, x + 20, ey);
        DrawFiguresBox(g, font, QRect(x + 21, ey - h / 2, w + 1, h),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        g.drawLine(x, yy, x - 20, ey);
        DrawFiguresBox(g, font, QRect(x - 21 - w, ey - h / 2, w, h),
                       Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

// ---- Hit test ----

bool TZtoKLineDrawer::mGetDistance(QPointF pt, float* distance) {
    // Cleared before any early return, so a miss always leaves -1.
    miKLineIndex = -1;
    const TASPass& p = Pass();
    int n2 = 0;
    const TKLineInfo* bars = Bars(&n2);
    if (!MatchBars() || pt.x() < 0) return false;
    const TASBarGeometry& g = p.geo;
    const int k = g.IndexAt(static_cast<float>(pt.x()));
    if (k >= static_cast<int>(mMatch.size())) return false;
    const int i = mMatch[static_cast<size_t>(k)];
    if (i < 0) return false;
    const float half = std::max(g.half, 0.5f);
    // A hit must fall within half a bar width of the column centre, with at least 0.5 px allowed.
    if (std::fabs(static_cast<float>(pt.x()) - g.CenterX(k)) > half) return false;
    const float div = mbOverlying_ && msOverlyScale > 0 ? msOverlyScale : 1.0f;
    const float h = p.height;
    // Screen y grows downward, so the high maps to the smaller y. Both ends are capped at the pass
    // height.
    const float yH = std::min(mLPtoDP(bars[i].msHigh / div), h);
    const float yL = std::min(mLPtoDP(bars[i].msLow / div), h);
    const auto y = static_cast<float>(pt.y());
    if (y < yH || y > yL) return false;
    miKLineIndex = i;
    *distance = 0;
    return true;
}
