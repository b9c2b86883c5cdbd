/*
 * TTrendGraphics owns a TTrendState and seven region painters indexed by TTrendRegion, and each
 * painter gets this chart as its owner. Setters change the state and then recompute the region
 * rects or the time points. mRefreshTrend recomputes offsets, scale and time points before a full
 * pass. mRefreshQuote runs a lighter pass that skips the time axis and, while the owner shows its
 * lines, the volume title. Each pass fits the image, syncs the state and computes points, then
 * paints the regions in a fixed order with one painter. A resize recomputes the rects and redraws.
 */
#include "TrendGraphics.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "TrendParts.h"
#include "TrendTime.h"
#include "core/Commodity.h"
#include "shell/ViewKinds.h"

namespace {

bool IsMainIndex(const TCommodity& c) {
    const std::string code = c.mstrFullCode();
    // Only these two full codes count as a main index.
    return code == "SH000001" || code == "SZ399001";
}

}  // namespace

TTrendGraphics::TTrendGraphics(QWidget* parent, TTrendOwner* owner, TFrameStyle style)
    : TGraphicHost(parent), mOwner(owner), st_(std::make_unique<TTrendState>()) {
    st_->style = style;
    // Gives the volume labels a nonzero top before any data arrives.
    st_->range.maxVol = 10;
    auto make = [this](TTrendRegion r, std::unique_ptr<TZtoTrendPart> g) {
        g->SetOwner(this);
        mGraphics[static_cast<size_t>(r)] = std::move(g);
    };
    make(TTrendRegion::Title, std::make_unique<TZtoTitleGraphic>());
    make(TTrendRegion::Time, std::make_unique<TZtoTimeGraphic>());
    make(TTrendRegion::Price, std::make_unique<TZtoPriceGraphic>());
    make(TTrendRegion::Ratio, std::make_unique<TZtoRatioGraphic>());
    make(TTrendRegion::Trend, std::make_unique<TZtoTrendGraphic>());
    make(TTrendRegion::VolTitle, std::make_unique<TZtoVolTitleGraphic>());
    make(TTrendRegion::Vol, std::make_unique<TZtoVolGraphic>());
}

TTrendGraphics::~TTrendGraphics() = default;

TZtoBaseGraphic& TTrendGraphics::Graphic(TTrendRegion region) const {
    return *mGraphics[static_cast<size_t>(region)];
}

void TTrendGraphics::SetCommodity(TCommodity* c) {
    FCommodity = c;
    TTrendState& st = *st_;
    // Clears the cursor index, the points, the marks and the trade times, so nothing from the
    // previous security is drawn.
    st.minIndex = -1;
    st.pointCount = 0;
    st.marks.clear();
    st.tradeTime = nullptr;
    if (c == nullptr) return;
    st.mainIndex = IsMainIndex(*c);
    // Trade times belong to the exchange of the security shown; never keep another's.
    st.tradeTime =
        c->mTradeTime != nullptr && !c->mTradeTime->mpFrag.empty() ? c->mTradeTime : nullptr;
    // Without trade times the previous day length stays: the chart still lays out.
    const int perDay = SlotsPerDay(*c);
    if (perDay > 0) {
        // totalMins is the index of the day's last slot. For example, 241 slots give 240 and cs
        // 30; days of 721 or more slots give cs 60.
        st.totalMins = perDay - 1;
        st.cs = st.totalMins < 720 ? 30 : 60;
    }
    const bool vol = c->HasMarketVOL();
    // The rects are recomputed only when volume visibility actually changes.
    if (vol != st.volVisible) {
        st.volVisible = vol;
        mCalcAllRects();
    }
}

void TTrendGraphics::SetDaysCount(int days) {
    // The day count is clamped to 1 to 8.
    st_->days = std::clamp(days, 1, 8);
    // The marks follow the days at once, so that no redraw meets marks of other days.
    mCalcAllTimePoint();
}

void TTrendGraphics::SetOwerFrameStyle(TFrameStyle style) {
    st_->style = style;
    mCalcAllRects();
}

void TTrendGraphics::SetMinIndex(int index) {
    if (index == st_->minIndex) return;
    st_->minIndex = index;
    // Without an owner, or while its lines are hidden, the index is only stored. Otherwise the
    // volume title is redrawn and the change is signalled.
    if (mOwner == nullptr || !mOwner->mShowLines()) return;
    mDrawRegion(TTrendRegion::VolTitle);
    update(st_->Rect(TTrendRegion::VolTitle));
    emit minIndexChanged(index);
}

void TTrendGraphics::SetTitleVisible(bool v) {
    st_->titleVisible = v;
    mCalcAllRects();
}

void TTrendGraphics::SetPriceVisible(bool v) {
    st_->priceVisible = v;
    mCalcAllRects();
}

void TTrendGraphics::SetRatioVisible(bool v) {
    st_->ratioVisible = v;
    mCalcAllRects();
}

void TTrendGraphics::SetTimeVisible(bool v) {
    st_->timeVisible = v;
    mCalcAllRects();
}

TCommodity* TTrendGraphics::Overlay(int slot) const {
    // Overlays exist only in slots 0 to 2 and only while the owner is overlaying.
    if (mOwner == nullptr || slot < 0 || slot > 2 || !mOwner->mOverlying()) return nullptr;
    return mOwner->mOverlyCommodity(slot);
}

uint16_t TTrendGraphics::mMinuteClock(int index) const {
    if (st_->tradeTime == nullptr) return 0;
    const int perDay = st_->totalMins + 1;
    // Wraps the index into one day, negative indexes included. With 241 slots per day, index -1
    // maps to 240 and index 500 maps to 18.
    return MinuteClock(*st_->tradeTime, ((index % perDay) + perDay) % perDay);
}

// ---- Passes ----

void TTrendGraphics::mDraw() {
    mDrawPass(true, true);
}

void TTrendGraphics::mDrawDynUpdate() {
    // While the cursor shows, the read-out stays on the cursor's minute; otherwise it shows
    // the latest minute, which a quote has just changed.
    mDrawPass(false, mOwner == nullptr || !mOwner->mShowLines());
}

void TTrendGraphics::mDrawPass(bool withTime, bool withVolTitle) {
    mFitImage();
    mSyncState();
    if (FCommodity == nullptr) {
        mClearImage();
        return;
    }
    mCalcPoints();
    QPainter p;
    mBeginPass(p);
    // Only the full pass clears the image; the lighter pass paints over what the last full pass
    // left.
    if (withTime && withVolTitle) p.fillRect(Image().rect(), Qt::black);
    // The axes come last: their top and bottom labels may reach past their rows.
    static constexpr TTrendRegion kOrder[] = {
        TTrendRegion::Title, TTrendRegion::Time,  TTrendRegion::Trend, TTrendRegion::VolTitle,
        TTrendRegion::Vol,   TTrendRegion::Price, TTrendRegion::Ratio};
    for (TTrendRegion r : kOrder) {
        if (r == TTrendRegion::Time && !withTime) continue;
        if (r == TTrendRegion::VolTitle && !withVolTitle) continue;
        // All regions share the one painter opened by mBeginPass.
        TGraphicHost::mDrawRegion(Graphic(r), st_->Rect(r), FCommodity, &p);
    }
}

void TTrendGraphics::mDrawRegion(TTrendRegion region, QPainter* p) {
    // With no painter and no security there is nothing to draw. A painter that is passed in still
    // gets the region drawn, even with a null security.
    if (p == nullptr && FCommodity == nullptr) return;
    mSyncState();
    // Trend points are recomputed first, because this region can be drawn on its own outside a
    // pass.
    if (region == TTrendRegion::Trend) mCalcPoints();
    TGraphicHost::mDrawRegion(Graphic(region), st_->Rect(region), FCommodity, p);
}

void TTrendGraphics::mRefreshTrend() {
    mCalcXOffset();
    // Order matters: the offset, then the pre-draw calculation, then the time points, all before
    // drawing.
    mCalcBeforeDraw();
    mCalcAllTimePoint();
    mDraw();
    update();
}

void TTrendGraphics::mRefreshQuote() {
    mCalcBeforeDraw();
    mDrawDynUpdate();
    update();
}

void TTrendGraphics::resizeEvent(QResizeEvent* event) {
    TGraphicHost::resizeEvent(event);
    const bool gridChanged = mCalcAllRects();
    mCalcXOffset();
    // The scale is recomputed only when the grid changed, and only when a security is shown.
    if (gridChanged && FCommodity != nullptr) mCalcBeforeDraw();
    mDraw();
}

void TTrendGraphics::mouseReleaseEvent(QMouseEvent* event) {
    TGraphicHost::mouseReleaseEvent(event);
    // clicked fires only for a left-button release inside the widget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
