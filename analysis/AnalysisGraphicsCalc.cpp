// Calculation of the window's indicators and the combination of the drawers' ranges into
// scales and ticks.
#include <algorithm>
#include <cmath>

#include "AnalysisGraphics.h"
#include "ZBInterface.h"
#include "ZtoKLineDrawer.h"
#include "core/Commodity.h"
#include "shell/ViewKinds.h"

namespace {

// Widths below kEps count as a flat range, and values below it count as zero.
constexpr float kEps = 0.000001f;

// A flat range (all values equal) is opened around its value, so that it keeps its
// direction and its line stands in the middle: 1% either way, or 0..1 for a series of
// zeros that starts at 0 (volumes).
void OpenFlat(float* hi, float* lo, bool fromZero) {
    // Any range narrower than kEps, including one with hi below lo, is treated as flat around *hi.
    if (*hi - *lo >= kEps) return;
    const float v = *hi;
    if (std::fabs(v) < kEps && fromZero) {
        *lo = 0;
        *hi = 1;
        return;
    }
    // For example, v = 50 gives half = 0.5 and the range 49.5..50.5. When fromZero is false, v = 0
    // gives -1..1.
    const float half = std::fabs(v) >= kEps ? std::fabs(v) * 0.01f : 1.0f;
    *hi = v + half;
    *lo = v - half;
}

void Widen(float* hi, float* lo, float h, float l) {
    *hi = std::max(*hi, h);
    *lo = std::min(*lo, l);
}

// The market index "飞龙在天" compares a security with, by its exchange.
const char* MarketIndexOf(const TCommodity& c) {
    // rfind at position 0 tests a prefix. A code with none of the three prefixes yields nullptr,
    // and no overlay is requested.
    const std::string code = c.mstrFullCode();
    if (code.rfind("SH", 0) == 0) return "SH000001";
    if (code.rfind("SZ", 0) == 0) return "SZ399001";
    if (code.rfind("HK", 0) == 0) return "HKHSI";
    return nullptr;
}

bool StartsAtZero(const TZtoIndDrawer& d) {
    const PTIndicator ind = d.mpIndicator();
    if (ind == nullptr) return false;
    for (int r = 0; r < ind->mbyValCount; ++r)
        if (ind->maValDrawStyle[static_cast<size_t>(r)] == dsVolStick) return true;
    return false;
}

}  // namespace

// Refreshes the per-pass snapshot that the scale, coordinate and hit-test code read, so callers
// run it before any of them. Sub-windows always use cordEqual, and precision falls back to 2
// decimals when there is no security.
void TAnalysisGraphics::mSyncPass() {
    TASPass& p = mPass_;
    p.comm = FCommodity;
    p.main = mbMain_;
    p.coord = mbMain_ ? mCoordProperty : cordEqual;
    p.height = static_cast<float>(mCenterMainRect.height());
    p.prec = FCommodity != nullptr ? FCommodity->mbyPrec() : 2;
    // With no owner or security, the bar pointer is null and the window is empty, so bar lookups
    // and coordinate maps report failure.
    if (mOwner == nullptr || FCommodity == nullptr) {
        p.bars = nullptr;
        p.win = TASBarWindow{};
        return;
    }
    // Clamped so the period stays a valid index into KLineDrawedIndex.
    p.kType = std::min<uint8_t>(mOwner->mKLineType(), kKLinePeriods - 1);
    const std::span<const TKLineInfo> bars = mOwner->mCQKLData();
    p.bars = bars.data();
    const TASViewport& vp = mOwner->mViewport();
    p.geo = TASBarGeometry::From(vp);
    p.win = VisibleBars(static_cast<int>(bars.size()), FCommodity->KLineDrawedIndex[p.kType],
                        vp.miCouldDrawedBars);
}

void TAnalysisGraphics::mCalcIndVal(int slot) {
    TZtoIndDrawer* d = Drawer(slot);
    if (d == nullptr || FCommodity == nullptr || mOwner == nullptr) return;
    const std::span<const TKLineInfo> bars = mOwner->mCQKLData();
    if (bars.empty() || d->mIndType() == ditKline) return;
    const bool flzt = d->mstrIndName() == "飞龙在天";
    // The market index of the security's exchange is requested as an overlay first. Its bars go to
    // the engine only once the overlay slot holds a security.
    if (flzt) {
        if (const char* index = MarketIndexOf(*FCommodity)) mOwner->mSetIndexOverlay(index);
    }
    // The rows hold exactly the bars the windows draw from, so drawing never reads past
    // them.
    const int n = static_cast<int>(bars.size());
    // The count is set even when the indicator or engine is missing.
    d->mSetCount(n);
    if (d->mpIndicator() == nullptr || mEngine == nullptr) return;
    std::span<const TKLineInfo> index;
    if (flzt && mOwner->mOverlyCommodity(kIndexOverlaySlot) != nullptr)
        index = mOwner->mOverlyCQKLData(kIndexOverlaySlot);
    mEngine->mGetIndValsEx(FCommodity, mOwner->mKLineType(), d->mGetIndCode(), bars.data(), n,
                           d->Values().mRows(), d->maIndValidState(),
                           index.empty() ? nullptr : index.data(), static_cast<int>(index.size()));
}

void TAnalysisGraphics::mCalcAllIndVal() {
    for (int s = 0; s < kSlots; ++s) mCalcIndVal(s);
}

// Values come first because scaling with reCalc true takes every drawer's limits afresh.
void TAnalysisGraphics::mCalcBeforeDraw() {
    mCalcAllIndVal();
    mScaleBeforeDraw(true);
}

// Only a window holding the main K-line drawer builds a price scale; any other window scales its
// indicators alone.
void TAnalysisGraphics::mScaleBeforeDraw(bool reCalc) {
    mSyncPass();
    if (mMainKLineDrawer() != nullptr) {
        ScaleMain(reCalc);
    } else {
        ScaleAssistant(reCalc);
    }
}

void TAnalysisGraphics::ScaleMain(bool reCalc) {
    TZtoKLineDrawer* k = mMainKLineDrawer();
    const bool overlays = mOwner != nullptr && mOwner->mOverlying();
    // With reCalc false, the msMyMax and msMyMin left by the last pass are reused unchanged.
    if (reCalc) {
        k->mGetDataValueLimit();
        for (auto& o : maOverlyKLineDrawer)
            if (o && overlays) o->mGetDataValueLimit();
        for (int s = 1; s < kSlots; ++s)
            if (maIndicator[static_cast<size_t>(s)])
                maIndicator[static_cast<size_t>(s)]->mGetDataValueLimit();
    }
    float hi = k->msMyMax, lo = k->msMyMin;
    bool has = k->mbHasRange;
    // The first range taken replaces the candles' own range when they had none; later ranges only
    // widen it.
    auto take = [&](float h, float l) {
        if (!has) {
            hi = h, lo = l, has = true;
        } else {
            Widen(&hi, &lo, h, l);
        }
    };
    const bool percent = mCoordProperty == cordPercent;
    for (auto& o : maOverlyKLineDrawer) {
        if (!o) continue;
        // An overlay in percentage mode is brought to the shown security's first close, so
        // both read as changes from the same level.
        o->msOverlyScale = 1;
        // For example, a shown first close of 10 and an overlay first close of 20 give a scale of
        // 2, so an overlay high of 24 counts as 12. If either first close is near zero, the scale
        // stays 1.
        if (percent && std::fabs(k->msFirst) >= kEps && std::fabs(o->msFirst) >= kEps)
            o->msOverlyScale = o->msFirst / k->msFirst;
        // The scale is set even when overlays are off. Only a visible overlay that has a security
        // and a range widens the price range.
        if (overlays && o->mbHasRange && o->mOverlyCommodity() != nullptr)
            take(o->msMyMax / o->msOverlyScale, o->msMyMin / o->msOverlyScale);
    }
    for (int s = 1; s < kSlots; ++s) {
        TZtoIndDrawer* d = maIndicator[static_cast<size_t>(s)].get();
        if (d && d->mIsMainBoll() && d->mbHasRange) take(d->msMyMax, d->msMyMin);
    }
    if (has) OpenFlat(&hi, &lo, false);
    k->msMax = hi;
    k->msMin = lo;
    k->mbHasRange = has;
    for (auto& o : maOverlyKLineDrawer) {
        if (!o) continue;
        o->msMax = hi;
        o->msMin = lo;
    }
    // Main-chart indicators share the price scale; others placed here keep their own.
    for (int s = 1; s < kSlots; ++s) {
        TZtoIndDrawer* d = maIndicator[static_cast<size_t>(s)].get();
        if (!d) continue;
        if (d->mbMainAsis()) {
            d->msMax = hi;
            d->msMin = lo;
        } else {
            d->msMax = d->msMyMax;
            d->msMin = d->msMyMin;
            if (d->mbHasRange) OpenFlat(&d->msMax, &d->msMin, StartsAtZero(*d));
        }
    }
    // Ticks are computed from a scale, so the scale is set before them.
    k->mGetScale();
    k->mComputeTeethBeforeDraw();
    k->mGetScale();  // the read-out scale of the ticks
    // Indicators and overlays are scaled only after the candles' range is final, since several of
    // them copy it.
    for (int s = 1; s < kSlots; ++s)
        if (maIndicator[static_cast<size_t>(s)]) maIndicator[static_cast<size_t>(s)]->mGetScale();
    for (auto& o : maOverlyKLineDrawer)
        if (o) o->mGetScale();
}

// Used when the window has no main K-line drawer; each indicator starts from its own limits.
void TAnalysisGraphics::ScaleAssistant(bool reCalc) {
    for (auto& d : maIndicator)
        if (d && reCalc) d->mGetDataValueLimit();
    for (auto& d : maIndicator) {
        if (!d) continue;
        d->msMax = d->msMyMax;
        d->msMin = d->msMyMin;
    }
    TZtoIndDrawer* first = maIndicator[0].get();
    if (first != nullptr) {
        // A BOLL placed beside the first indicator shares its scale.
        for (int s = 1; s < kSlots; ++s) {
            TZtoIndDrawer* d = maIndicator[static_cast<size_t>(s)].get();
            // Both ranges must exist, so a BOLL without data leaves the first indicator's range
            // untouched.
            if (!d || !d->mIsMainBoll() || !d->mbHasRange || !first->mbHasRange) continue;
            Widen(&first->msMax, &first->msMin, d->msMyMax, d->msMyMin);
            d->msMax = first->msMax;
            d->msMin = first->msMin;
        }
    }
    for (auto& d : maIndicator) {
        if (!d) continue;
        if (d->mbHasRange) OpenFlat(&d->msMax, &d->msMin, StartsAtZero(*d));
        d->mGetScale();
    }
    // Only the first indicator gets ticks; its scale is then recomputed for them, as in ScaleMain.
    if (first != nullptr) {
        first->mComputeTeethBeforeDraw();
        first->mGetScale();
    }
}
