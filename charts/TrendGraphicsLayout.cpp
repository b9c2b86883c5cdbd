// Layout of the intraday chart: the regions, the minute width, the minutes shown and the
// time marks.
#include <algorithm>
#include <cmath>

#include "TrendGraphics.h"
#include "TrendTime.h"
#include "core/Commodity.h"
#include "shell/ViewKinds.h"

namespace {

// The height of each horizontal strip: the title, the time axis and, in the full style, the volume
// title between the trend and volume areas.
constexpr int kStripHeight = 18;  // title strip, time axis, volume read-out
constexpr int kPriceAxisWidth = 68;
constexpr int kRatioAxisWidth = 58;

}  // namespace

// Slots per day count both ends of the session, so 240 trade minutes give 241 slots; 0 means
// neither count is known.
int SlotsPerDay(const TCommodity& c) {
    // The array is laid out by the count the series code used, when it has one.
    if (c.miTradeInterval > 0) return c.miTradeInterval + 1;
    if (c.mTradeTime != nullptr && !c.mTradeTime->mpFrag.empty())
        return c.mTradeTime->TradeMinutes() + 1;
    return 0;
}

// Covers only the last held day, capped at maxSlots slots past its first slot and at the minutes
// filled. Example: 241 slots, 3 days held, 600 filled and maxSlots 241 give first 482 and end
// min(600, 723, 723) = 600.
TTrendSpan LastDayOf(const TCommodity& c, int maxSlots) {
    TTrendSpan s;
    s.perDay = SlotsPerDay(c);
    s.held = std::max(0, c.miTimeCount);
    if (s.perDay <= 0 || s.held == 0) return s;
    s.start = s.first = (s.held - 1) * s.perDay;
    const int64_t filled = std::min<int64_t>(c.miMinNum, static_cast<int64_t>(c.MinAry.size()));
    const int64_t end = std::min<int64_t>(
        {filled, int64_t{s.held} * s.perDay, int64_t{s.first} + std::max(0, maxSlots)});
    // Worked in 64 bits so held times perDay cannot overflow, and raised to first so a short array
    // gives an empty span rather than a negative one.
    s.end = static_cast<int>(std::max<int64_t>(end, s.first));
    return s;
}

// Returns whether the grid line count changed. The count drops with height: the small and history
// styles or up to 200 px give 3, up to 300 give 5, up to 400 give 7, else 11.
bool TTrendGraphics::mCalcAllRects() {
    mFitImage();
    TTrendState& st = *st_;
    const int w = width();
    const int h = height();
    const bool small = st.style == fsSmall || st.style == fsHistory;
    int grid = 11;
    if (small || h <= 200) {
        grid = 3;
    } else if (h <= 300) {
        grid = 5;
    } else if (h <= 400) {
        grid = 7;
    }
    const bool changed = grid != st.gridLines;
    st.gridLines = grid;

    auto& r = st.rects;
    auto at = [&r](TTrendRegion region) -> QRect& { return r[static_cast<size_t>(region)]; };
    // Every region is cleared first, so a strip or axis turned off keeps an empty rect.
    for (QRect& q : r) q = QRect();
    const int titleH = st.titleVisible ? kStripHeight : 0;
    const int timeH = st.timeVisible ? kStripHeight : 0;
    if (titleH > 0) at(TTrendRegion::Title) = QRect(0, 0, w, titleH);
    if (timeH > 0) at(TTrendRegion::Time) = QRect(0, h - timeH, w, timeH);
    const int top = titleH;
    const int c = h - titleH - timeH;
    const int priceW = st.priceVisible ? kPriceAxisWidth : 0;
    const int ratioW = st.ratioVisible ? kRatioAxisWidth : 0;
    if (priceW > 0) at(TTrendRegion::Price) = QRect(0, top, priceW, c);
    if (ratioW > 0) at(TTrendRegion::Ratio) = QRect(w - ratioW, top, ratioW, c);
    const int areaW = w - priceW - ratioW - 1;
    if (st.volVisible) {
        // Example: a height of 400 with title and time strips gives c 364, so the trend area is
        // 243 high, the volume title starts at 262 and the volume area at 280 with 102 rows.
        const int e = (c * 2 + 2) / 3;  // ceil(c * 2 / 3)
        at(TTrendRegion::Trend) = QRect(priceW, top, areaW, e);
        if (!small) {
            at(TTrendRegion::VolTitle) = QRect(priceW, top + e + 1, areaW, kStripHeight);
            const int volTop = top + e + 1 + kStripHeight;
            at(TTrendRegion::Vol) = QRect(priceW, volTop, areaW, top + c - volTop);
        } else {
            at(TTrendRegion::Vol) = QRect(priceW, top + e + 1, areaW, c - e - 2);
        }
    } else {
        at(TTrendRegion::Trend) = QRect(priceW, top, areaW, c - 1);
    }
    // Regions squeezed to nothing are hidden.
    for (QRect& q : r)
        if (q.width() <= 0 || q.height() <= 0) q = QRect();
    // The height of one grid step: 11 grid lines over a 243 px trend area make 12 steps of 20.25
    // px.
    st.trendInterval =
        static_cast<float>(std::max(0, at(TTrendRegion::Trend).height())) / (grid + 1);
    st.volInterval =
        static_cast<float>(std::max(0, at(TTrendRegion::Vol).height())) / (st.volLines + 1);
    return changed;
}

void TTrendGraphics::mCalcXOffset() {
    mSyncState();
}

// Reads the trend rect's width, so mCalcAllRects must have laid out the regions first.
void TTrendGraphics::mSyncState() {
    TTrendState& st = *st_;
    TCommodity* c = FCommodity;
    st.cursorActive = mOwner != nullptr && mOwner->mShowLines();
    st.unpriced = c != nullptr && c->mbIsRansom();
    // totalMins keeps its last value when the security gives no session length; cs, the step
    // handed to BuildTimeMarks, is 30 under 720 minutes, else 60.
    if (c != nullptr && c->miTradeInterval > 0 && c->miTradeInterval != st.totalMins) {
        st.totalMins = c->miTradeInterval;
        st.cs = st.totalMins < 720 ? 30 : 60;
    }
    // One auction width serves the point count and every position: the security's own
    // auction fragment, or the owner's when the security has none yet.
    st.auctionFrag = mOwner != nullptr ? mOwner->mAuctionFrag() : TTimeFrag{};
    if (c != nullptr && c->mAuctionTimeFrag != nullptr) st.auctionFrag = *c->mAuctionTimeFrag;
    // The auction length prefers the security's own count, then the fragment's minutes, else 0,
    // which keeps the auction off.
    st.auctionMins = 0;
    if (c != nullptr && c->miAuctionInterval > 0) {
        st.auctionMins = c->miAuctionInterval;
    } else if (st.auctionFrag.mwClose > st.auctionFrag.mwOpen) {
        st.auctionMins = FragMinutes(st.auctionFrag);
    }
    st.auctionShown = c != nullptr && mOwner != nullptr && mOwner->mAuctionWanted() &&
                      st.days == 1 && st.auctionMins > 0 && !c->AuctionAry.empty();
    mCalcSpan();

    const int perDay = st.totalMins + 1;
    // Example: 240 minutes, one day, no auction gives 240 steps; a 483 px trend area leaves 480
    // usable pixels, 2 px per minute. With a 10-minute auction the count becomes 251.
    const int points = st.auctionShown ? perDay * st.days + st.auctionMins : perDay * st.days - 1;
    // The last minute lies just inside the right frame line, as the first lies just inside
    // the left one.
    const int usable = st.Rect(TTrendRegion::Trend).width() - 3;
    st.minWidth = points > 0 && usable > 0 ? static_cast<float>(usable) / points : 0.0f;
}

void TTrendGraphics::mCalcSpan() {
    TTrendState& st = *st_;
    TTrendSpan& s = st.span;
    s = TTrendSpan();
    s.perDay = st.totalMins + 1;
    const TCommodity* c = FCommodity;
    if (c == nullptr) return;
    s.held = std::max(0, c->miTimeCount);
    // Fewer days held than shown: the chart shows no minutes rather than a part of them.
    if (s.held < st.days || SlotsPerDay(*c) != s.perDay) return;
    // start is the oldest shown day's first slot; first then skips leading days with a zero stamp
    // or none. Example: 5 days held, 3 shown, 241 slots give start 482, and a zero stamp on day 2
    // moves first to 723.
    s.start = (s.held - st.days) * s.perDay;
    s.first = s.start;
    for (int k = 0; k < st.days; ++k) {
        const size_t day = static_cast<size_t>(s.held - st.days + k);
        if (day < c->MinTimes.size() && c->MinTimes[day] != 0) break;
        s.first += s.perDay;
    }
    const int64_t filled = std::min<int64_t>(c->miMinNum, static_cast<int64_t>(c->MinAry.size()));
    const int64_t end = std::min<int64_t>(filled, int64_t{s.held} * s.perDay);
    s.end = static_cast<int>(std::max<int64_t>(end, s.first));
}

void TTrendGraphics::mCalcAllTimePoint() {
    mSyncState();
    TTrendState& st = *st_;
    st.marks.clear();
    const TCommodity* c = FCommodity;
    // Marks stay empty until the security has minutes and holds every day shown.
    if (c == nullptr || st.tradeTime == nullptr || c->miMinNum <= 0 || st.span.held < st.days)
        return;
    st.marks = BuildTimeMarks(*st.tradeTime, st.days, st.span.perDay, st.cs);
}
