// The intraday chart's range scan, scale, points and the mappings between prices, volumes
// and heights.
#include <algorithm>
#include <cmath>

#include "TrendGraphics.h"
#include "core/Commodity.h"
#include "shell/ViewKinds.h"

namespace {

// Tolerance for price comparisons; a limit or price below it counts as unset.
constexpr double kEps = 0.000001;

bool IsStockKind(TCommodityType t) {
    return CommBaseType(t) == cbtStock;
}

bool HasOpenInterest(const TCommodity& c) {
    return c.BaseType() == cbtFuture && c.HasMarketOpenInterest();
}

// Negative volumes become 0 and larger ones saturate at the 32-bit maximum.
uint32_t ClampVol(int64_t v) {
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, UINT32_MAX));
}

}  // namespace

// Overlays are scanned after the security because mScanRange replaces st.range, which
// mScanOverlays only widens; the scale then comes from the finished range.
void TTrendGraphics::mCalcBeforeDraw() {
    mSyncState();
    TTrendState& st = *st_;
    if (FCommodity == nullptr) return;
    mScanRange();
    mScanOverlays();
    TTrendScaleInput in;
    in.wanted = st.coord;
    in.range = st.range;
    in.lastClose = FCommodity->msLastClose();
    in.advStop = FCommodity->msAdvStop();
    in.prec = FCommodity->mbyPrec();
    in.half = st.Half();
    in.unpriced = st.unpriced;
    st.scale = CalcTrendScale(in);
}

void TTrendGraphics::mScanRange() {
    TTrendState& st = *st_;
    const TCommodity& c = *FCommodity;
    TTrendRange r;
    const float yc = c.msLastClose();
    const TTrendSpan& span = st.span;
    // Example: a stock closing at 10 with a limit up of 20 gets a high of 14.4; with no limits and
    // no high or low yet, both stay at 10.
    if (!span.HasMinutes()) {
        // Nothing traded yet: the limits, or the day's range within +44 % / -34 %.
        r.maxVol = ClampVol(c.mi64NewVol());
        double high = c.msAdvStop() >= kEps ? c.msAdvStop() : c.msHigh();
        double low = c.msDecStop() >= kEps ? c.msDecStop() : c.msLow();
        // A day with no high or low yet has no range of its own.
        if (high < kEps) high = yc;
        if (low < kEps) low = yc;
        if (IsStockKind(c.meCommType()) && yc > kEps) {
            if (high - yc * 1.44 > kEps) high = yc * 1.44;
            if (yc * 0.66 - low > kEps) low = yc * 0.66;
        }
        r.high = high;
        r.low = low;
        st.range = r;
        return;
    }
    const TMinInfo* m = c.MinAry.data();
    // Index minutes widen the range with both price and average, a zero read as yesterday's close;
    // the low takes only positive values.
    if (c.BaseType() == cbtIndex) {
        for (int i = span.first; i < span.end; ++i) {
            float a = m[i].msPrice, b = m[i].msAvgPrice;
            if (!std::isfinite(a) || !std::isfinite(b)) continue;
            if (a == 0) a = yc;
            if (b == 0) b = yc;
            r.high = std::max<double>(r.high, std::max(a, b));
            const float lo = std::min(a, b);
            if (lo > 0) r.low = std::min<double>(r.low, lo);
            r.maxVol = std::max(r.maxVol, m[i].mcNewVol);
        }
    } else {
        // Other kinds widen with the price alone, skipping zero and non-finite minutes; open
        // interest is tracked only for futures whose market carries it, and zero entries are
        // ignored.
        const bool oi = HasOpenInterest(c);
        for (int i = span.first; i < span.end; ++i) {
            const float p = m[i].msPrice;
            if (!std::isfinite(p) || p == 0) continue;
            r.Widen(p);
            r.maxVol = std::max(r.maxVol, m[i].mcNewVol);
            if (oi && m[i].mcOpenInterest != 0) {
                r.maxCCVol = std::max(r.maxCCVol, m[i].mcOpenInterest);
                r.minCCVol = std::min(r.minCCVol, m[i].mcOpenInterest);
            }
        }
        if (oi && r.maxCCVol < r.minCCVol) r.minCCVol = r.maxCCVol;
    }
    if (st.auctionShown) {
        // At most auctionMins + 1 auction entries, bounded by the array, and only prices above
        // kEps widen the range.
        const size_t n = std::min(c.AuctionAry.size(), static_cast<size_t>(st.auctionMins + 1));
        for (size_t i = 0; i < n; ++i)
            if (c.AuctionAry[i].msPrice > kEps) r.Widen(c.AuctionAry[i].msPrice);
    }
    st.range = r;
}

// Overlay prices are divided by the ratio of the overlay's close to the main close, so they share
// the main scale. Example: closes of 3000 and 10 give a ratio of 300, and a 3030 minute widens the
// range with 10.1. The ratio falls back to 1 when the main close is 0.
void TTrendGraphics::mScanOverlays() {
    TTrendState& st = *st_;
    const float yc = FCommodity->msLastClose();
    for (int k = 0; k < 3; ++k) {
        st.overlayScale[k] = 1;
        const TCommodity* o = Overlay(k);
        if (o == nullptr) continue;
        // Each overlay contributes only its last day, capped at the main chart's slots per day.
        const TTrendSpan day = LastDayOf(*o, st.span.perDay);
        // A slot whose security has no minutes yet is left out; the others still count.
        if (!day.HasMinutes()) continue;
        const float ratio = yc != 0 ? o->msLastClose() / yc : 0.0f;
        st.overlayScale[k] = ratio != 0 && std::isfinite(ratio) ? ratio : 1.0f;
        for (int i = day.first; i < day.end; ++i) {
            float p = o->MinAry[static_cast<size_t>(i)].msPrice;
            if (!std::isfinite(p)) continue;
            if (p == 0) p = o->msLastClose();
            if (p == 0) continue;
            st.range.Widen(p / st.overlayScale[k]);
        }
    }
}

// x is measured from span.start, so skipped leading days leave a gap on the left; y is halfH minus
// the height, so prices above the centre sit higher.
void TTrendGraphics::mCalcPoints() {
    TTrendState& st = *st_;
    const TTrendSpan& span = st.span;
    const size_t n = static_cast<size_t>(std::max(0, span.end - span.first));
    // Sized to the span shown: eight days of a long night session exceed any fixed array.
    st.pricePoints.resize(n);
    st.avgPoints.resize(n);
    st.pointCount = static_cast<int>(n);
    if (n == 0 || FCommodity == nullptr) return;
    const float halfH = static_cast<float>(st.Rect(TTrendRegion::Trend).height()) / 2;
    const float yc = st.scale.yesClose;
    const TMinInfo* m = FCommodity->MinAry.data();
    for (size_t k = 0; k < n; ++k) {
        const TMinInfo& mi = m[static_cast<size_t>(span.first) + k];
        const float x = st.MinuteX(span.first + static_cast<int>(k) - span.start);
        const float hp = ClampHeight(mCalcPriceHeight(mi.msPrice), halfH, mi.msPrice, yc);
        const float ha = ClampHeight(mCalcPriceHeight(mi.msAvgPrice), halfH, mi.msAvgPrice, yc);
        st.pricePoints[k] = QPointF(x, halfH - hp);
        st.avgPoints[k] = QPointF(x, halfH - ha);
    }
}

float TTrendGraphics::mCalcPriceHeight(float price, float overlyScale) const {
    return PriceHeight(st_->scale, price, overlyScale, st_->trendInterval);
}

// Example: maxVol 1000, a volume of 250 and 80 px give 20 px; volumes above the max are capped and
// a zero max draws nothing.
float TTrendGraphics::mCalcVolHeight(uint32_t vol, float height) const {
    const uint32_t max = st_->range.maxVol;
    if (max == 0) return 0;
    return height * static_cast<float>(std::min(vol, max)) / static_cast<float>(max);
}

// Height runs from the lowest open interest to the highest, with a base of 0 when they meet.
// Example: 500 to 1500, 1000 over 60 px gives 30 px.
float TTrendGraphics::mCalcCCVolHeight(uint32_t openInterest, float height) const {
    const TTrendRange& r = st_->range;
    if (openInterest == 0 || openInterest < r.minCCVol || r.maxCCVol == 0) return 0;
    const uint32_t min = r.minCCVol >= r.maxCCVol ? 0 : r.minCCVol;
    return static_cast<float>(openInterest - min) / static_cast<float>(r.maxCCVol - min) * height;
}

// Returns 0 without a security or for an index outside MinAry.
float TTrendGraphics::mGetPriceHeightOffset(int index) const {
    if (FCommodity == nullptr || index < 0 ||
        static_cast<size_t>(index) >= FCommodity->MinAry.size())
        return 0;
    return mCalcPriceHeight(FCommodity->MinAry[static_cast<size_t>(index)].msPrice);
}

// Inverse of the price mapping: height 40 with 20 px steps, a unit of 0.05 and a centre of 10
// gives 10.1; with no step height the centre is returned.
float TTrendGraphics::mGetPriceFromHeiht(float height) const {
    const TTrendState& st = *st_;
    if (st.trendInterval <= 0) return st.scale.Centre();
    return height / st.trendInterval * st.scale.unit + st.scale.Centre();
}

// Percent from height; under cordOcc the middle's offset from yesterday's close is added, so a
// middle of 10.5 over a close of 10 adds 5.
float TTrendGraphics::mGetRatioFromHeiht(float height) const {
    const TTrendState& st = *st_;
    if (st.trendInterval <= 0) return 0;
    float v = height / st.trendInterval * st.scale.scale;
    if (st.scale.coord == TZSGraphCoord::cordOcc && st.scale.yesClose > 0)
        v += (st.scale.middle - st.scale.yesClose) / st.scale.yesClose * 100;
    return v;
}

// Linear in the volume area's height: 50 of 100 px with maxVol 2000 gives 1000.
float TTrendGraphics::mGetPriceFromHeight2(float height) const {
    // The volume at that height of the volume area, whatever the price scale.
    const float h = static_cast<float>(st_->Rect(TTrendRegion::Vol).height());
    if (h <= 0) return 0;
    return height * static_cast<float>(st_->range.maxVol) / h;
}
