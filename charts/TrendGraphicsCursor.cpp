// The intraday chart's hit tests and cursor: the minute under the mouse or moved to by the
// keyboard, and the read-outs beside the axes.
#include <QString>
#include <algorithm>
#include <cmath>

#include "ChartStyle.h"
#include "TrendGraphics.h"
#include "core/Commodity.h"

namespace {

// Whether `local` lies within `tolerance` pixels above or below the polyline `pts` (sorted
// by x), at the segment whose x range holds it.
bool NearLine(const std::vector<QPointF>& pts, int count, QPointF local, double tolerance) {
    // Fewer than two points make no segment, so nothing can be near the line.
    if (count < 2) return false;
    const auto end = pts.begin() + count;
    // This finds the first point whose x lies right of local.x, which needs pts sorted by x. With
    // points at x 10, 20 and 30 and local.x 15, it stops at the point at 20.
    auto it = std::upper_bound(pts.begin(), end, local.x(),
                               [](double x, const QPointF& p) { return x < p.x(); });
    // A position left of the first point, or at or right of the last point's x, falls on no
    // segment and counts as off the line.
    if (it == pts.begin() || it == end) return false;
    const QPointF b = *it;
    const QPointF a = *(it - 1);
    const double t = b.x() > a.x() ? (local.x() - a.x()) / (b.x() - a.x()) : 0;
    // Linear interpolation within the segment: for a (10,40), b (20,60) and x 15, t is 0.5 and the
    // line's y is 50.
    const double y = a.y() + (b.y() - a.y()) * t;
    return std::fabs(local.y() - y) <= tolerance;
}

QString Clock(uint16_t hhmm) {
    // The precision forces two zero-padded digits, so 930 becomes "09:30".
    return QString::asprintf("%2.2d:%2.2d", hhmm / 100, hhmm % 100);
}

}  // namespace

bool TTrendGraphics::InPriceLine(QPoint pos) const {
    const QRect r = st_->Rect(TTrendRegion::Trend);
    if (!r.contains(pos)) return false;
    // The stored points are relative to the trend rectangle, so the mouse is shifted by its
    // top-left corner. The tolerance grows with the area: a 300-pixel-high trend area accepts 5
    // pixels above or below.
    return NearLine(st_->pricePoints, st_->pointCount, QPointF(pos - r.topLeft()),
                    r.height() / 60.0);
}

bool TTrendGraphics::InAvgPriceLine(QPoint pos) const {
    const QRect r = st_->Rect(TTrendRegion::Trend);
    if (!r.contains(pos)) return false;
    return NearLine(st_->avgPoints, st_->pointCount, QPointF(pos - r.topLeft()), r.height() / 60.0);
}

bool TTrendGraphics::InVolume(QPoint pos) const {
    const QRect r = st_->Rect(TTrendRegion::Vol);
    if (!r.contains(pos) || st_->pointCount < 1) return false;
    // Only x is tested against the first and last minute's x; any height inside the volume area
    // counts.
    const double x = pos.x() - r.left();
    return x >= st_->avgPoints.front().x() &&
           x <= st_->avgPoints[static_cast<size_t>(st_->pointCount - 1)].x();
}

bool TTrendGraphics::CursorRange(int* first, int* last) const {
    const TTrendState& st = *st_;
    if (FCommodity == nullptr || !st.span.HasMinutes()) return false;
    *first = st.span.first;
    *last = st.span.end - 1;
    return true;
}

TTrendCursor TTrendGraphics::mLocate(QPoint pos) {
    // Synced first so that an auction or overlay switched on by the owner since the last pass
    // shifts the columns before x is mapped.
    mSyncState();
    TTrendCursor cur;
    cur.pos = pos;
    const TTrendState& st = *st_;
    const QRect trend = st.Rect(TTrendRegion::Trend);
    int first = 0, last = 0;
    if (!CursorRange(&first, &last) || st.minWidth <= 0) {
        SetMinIndex(-1);
        return cur;
    }
    const float x = static_cast<float>(pos.x() - trend.left()) - st.TradeX0();
    // Rounds to the nearest minute column: with a 2-pixel minute width, 7 pixels past the first
    // trading minute gives column 4.
    const int j = static_cast<int>(std::lround(x / st.minWidth));
    // Left of the trading minutes lies the auction band: no minute there.
    if (st.auctionShown && j < 0) {
        SetMinIndex(-1);
        return cur;
    }
    // Without an auction band, positions left of the first minute or right of the last snap to the
    // nearest end minute instead of clearing the cursor.
    const int index = std::clamp(st.span.start + j, first, last);
    cur.minIndex = index;
    // x snaps to the minute's column, while y stays at the mouse.
    cur.pos.setX(trend.left() + static_cast<int>(std::lround(st.MinuteX(index - st.span.start))));
    const int prec = FCommodity->mbyPrec();
    const QRect vol = st.Rect(TTrendRegion::Vol);
    if (pos.y() >= trend.top() && pos.y() <= trend.bottom()) {
        // The height above the middle line: for a 200-pixel area starting at y 50, the mouse at y
        // 90 gives 100 - 40 = 60.
        const float h = static_cast<float>(trend.height()) / 2 - (pos.y() - trend.top());
        cur.left = PriceText(mGetPriceFromHeiht(h), prec);
        cur.right = PercentText(mGetRatioFromHeiht(h));
    } else if (vol.contains(QPoint(vol.left(), pos.y()))) {
        cur.left =
            PriceText(mGetPriceFromHeight2(static_cast<float>(vol.bottom() - pos.y())), prec);
    }
    cur.bottom = Clock(mMinuteClock(index));
    // Set after the read-outs, since SetMinIndex may emit minIndexChanged.
    SetMinIndex(index);
    return cur;
}

TTrendCursor TTrendGraphics::mKeyCursor() const {
    TTrendCursor cur;
    const TTrendState& st = *st_;
    const int index = st.minIndex;
    // A cursor without a minute in MinAry gives an empty cursor with minIndex -1, which the frame
    // takes as hide.
    if (FCommodity == nullptr || index < 0 ||
        static_cast<size_t>(index) >= FCommodity->MinAry.size())
        return cur;
    const QRect trend = st.Rect(TTrendRegion::Trend);
    const float halfH = static_cast<float>(trend.height()) / 2;
    const float price = FCommodity->MinAry[static_cast<size_t>(index)].msPrice;
    const float h = ClampHeight(mGetPriceHeightOffset(index), halfH, price, st.scale.yesClose);
    cur.minIndex = index;
    cur.pos =
        QPoint(trend.left() + static_cast<int>(std::lround(st.MinuteX(index - st.span.start))),
               trend.top() + static_cast<int>(std::lround(halfH - h)));
    cur.left = PriceText(price, FCommodity->mbyPrec());
    cur.right = PercentText(mGetRatioFromHeiht(h));
    cur.bottom = Clock(mMinuteClock(index));
    return cur;
}

bool TTrendGraphics::mCursorKey(int key) {
    if (key == Qt::Key_Escape) {
        // Escape is always taken, but the volume read-out is redrawn and the signal sent only when
        // a cursor stood somewhere.
        const bool had = st_->minIndex >= 0;
        st_->minIndex = -1;
        if (had) {
            mDrawRegion(TTrendRegion::VolTitle);
            update(st_->Rect(TTrendRegion::VolTitle));
            emit minIndexChanged(-1);
        }
        return true;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End)
        return false;
    mSyncState();
    int first = 0, last = 0;
    // Refused here, the key goes back to the frame, which restores its own cursor-lines flag.
    if (st_->unpriced || !CursorRange(&first, &last)) return false;
    const int cur = st_->minIndex;
    int next = cur;
    switch (key) {
        case Qt::Key_Left:
            // Left from no cursor, from the first minute or from outside the range wraps to the
            // last; with minutes 0-239, Left at 0 gives 239. Right mirrors this.
            next = (cur < 0 || cur <= first || cur > last) ? last : cur - 1;
            break;
        case Qt::Key_Right:
            next = (cur < 0 || cur >= last || cur < first) ? first : cur + 1;
            break;
        case Qt::Key_Home:
            next = first;
            break;
        default:
            next = last;
            break;
    }
    SetMinIndex(next);
    return true;
}
