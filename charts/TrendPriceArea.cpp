// The price area of the intraday chart.
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ChartStyle.h"
#include "TrendGraphics.h"
#include "TrendParts.h"
#include "TrendTime.h"
#include "core/Commodity.h"

const TTrendState& TZtoTrendPart::S() const {
    return Owner()->State();
}

namespace {

// The pen is cosmetic, so its width stays in device pixels whatever transform the painter has.
// Ordinary grid lines are dotted; the middle line and fragment edges are solid.
QPen GridPen(bool solid, qreal width = 1) {
    QPen pen(chartcolor::kGrid, width, solid ? Qt::SolidLine : Qt::DotLine);
    pen.setCosmetic(true);
    return pen;
}

}  // namespace

// The grid goes first so the lines are drawn over it; an unpriced security gets the grid alone.
void TZtoTrendGraphic::DrawContent() {
    DrawGrid();
    if (S().unpriced) return;
    if (S().mainIndex) DrawBreadth();
    if (S().auctionShown) DrawAuction();
    DrawLines();
    DrawOverlays();
}

void TZtoTrendGraphic::DrawGrid() {
    const TTrendState& st = S();
    QPainter& p = G();
    const QRect r = RelativeRect();
    const int w = r.width();
    const int h = r.height();
    for (int i = 1; i <= st.gridLines; ++i) {
        // With 11 inner lines there are 12 intervals, and (11 + 2) / 2 = 6 picks the middle line,
        // Half() intervals from each edge, drawn solid at 2 px.
        const bool middle = i == (st.gridLines + 2) / 2;
        p.setPen(GridPen(middle, middle ? 2 : 1));
        const qreal y = i * st.trendInterval;
        p.drawLine(QLineF(0, y, w - 1, y));
    }
    if (st.tradeTime != nullptr) {
        // Starting at 1 skips the first mark. Marks on a trading fragment's edge are solid and the
        // rest dotted.
        for (size_t k = 1; k < st.marks.size(); ++k) {
            const TTimeMark& m = st.marks[k];
            p.setPen(GridPen(IsFragmentEdge(*st.tradeTime, m.mwTime)));
            const qreal x = st.MinuteX(m.miOffset);
            p.drawLine(QLineF(x, 0, x, h - 1));
        }
    }
    p.setPen(chartcolor::kFrame);
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
}

void TZtoTrendGraphic::DrawBreadth() {
    const TTrendState& st = S();
    const TCommodity& c = *Commodity();
    const qreal mid = RelativeRect().height() / 2.0;
    const qreal quarter = RelativeRect().height() / 4.0;
    std::vector<QLineF> up, down;
    for (int i = st.span.first; i < st.span.end; ++i) {
        // A bar reaches v / 100 of a quarter height from the middle: 50 rises an eighth of the
        // area, -100 falls a quarter, and zero draws nothing.
        const int32_t v = c.MinAry[static_cast<size_t>(i)].miUpDownPercent;
        if (v == 0) continue;
        const qreal x = st.MinuteX(i - st.span.start);
        (v > 0 ? up : down).emplace_back(x, mid, x, mid - v / 100.0 * quarter);
    }
    QPainter& p = G();
    p.setPen(chartcolor::kUp);
    if (!up.empty()) p.drawLines(up.data(), static_cast<int>(up.size()));
    p.setPen(chartcolor::kDown);
    if (!down.empty()) p.drawLines(down.data(), static_cast<int>(down.size()));
}

void TZtoTrendGraphic::DrawAuction() {
    const TTrendState& st = S();
    const TCommodity& c = *Commodity();
    QPainter& p = G();
    const int h = RelativeRect().height();
    const float halfH = h / 2.0f;
    // The band's width, (auctionMins + 1) * minWidth + 1, equals TradeX0(), so trading minute 0
    // starts right after it.
    p.fillRect(QRectF(0, 0, (st.auctionMins + 1) * st.minWidth + 1, h), chartcolor::kAuction);

    auto y = [&](float price) {
        return halfH -
               ClampHeight(Owner()->mCalcPriceHeight(price), halfH, price, st.scale.yesClose);
    };
    QPointF prev(0, halfH);
    p.setPen(chartcolor::kText);
    // At most auctionMins + 1 entries fit the band. Non-positive prices are skipped, and the line
    // runs on from the last drawn point, starting from the middle line at the left edge.
    const size_t n = std::min(c.AuctionAry.size(), static_cast<size_t>(st.auctionMins + 1));
    for (size_t i = 0; i < n; ++i) {
        const float price = c.AuctionAry[i].msPrice;
        if (price <= kPriceEpsilon) continue;
        const QPointF pt(1 + i * st.minWidth, y(price));
        p.drawLine(prev, pt);
        p.fillRect(QRectF(pt.x() - 2, pt.y() - 2, 4, 4), chartcolor::kText);
        prev = pt;
    }
    if (c.mbAuctionFinished) {
        // On to the first trading minute, or the middle line before there is one.
        QPointF next(st.TradeX0(), halfH);
        // pricePoints[0] is the span's first slot only when no empty leading days were skipped.
        if (st.pointCount > 0 && st.span.first == st.span.start) next = st.pricePoints[0];
        p.drawLine(prev, next);
    }
}

void TZtoTrendGraphic::DrawLines() {
    const TTrendState& st = S();
    if (st.pointCount == 0) return;
    QPainter& p = G();
    p.setPen(chartcolor::kAverage);
    // A single minute draws a point, since a polyline needs two. The average goes first so the
    // price line lies over it.
    if (st.pointCount == 1) {
        p.drawPoint(st.avgPoints[0]);
    } else {
        p.drawPolyline(st.avgPoints.data(), st.pointCount);
    }
    p.setPen(chartcolor::kText);
    if (st.pointCount == 1) {
        p.drawPoint(st.pricePoints[0]);
    } else {
        p.drawPolyline(st.pricePoints.data(), st.pointCount);
    }
}

void TZtoTrendGraphic::DrawOverlays() {
    const TTrendState& st = S();
    QPainter& p = G();
    const float halfH = RelativeRect().height() / 2.0f;
    // Each overlay's last day is drawn over the main security's last day shown.
    const float x0 = st.MinuteX((st.days - 1) * st.span.perDay);
    std::vector<QPointF> pts;
    for (int k = 0; k < 3; ++k) {
        const TCommodity* o = Owner()->Overlay(k);
        if (o == nullptr) continue;
        const TTrendSpan day = LastDayOf(*o, st.span.perDay);
        if (!day.HasMinutes()) continue;
        const float os = st.overlayScale[k];
        pts.clear();
        for (int i = day.first; i < day.end; ++i) {
            float price = o->MinAry[static_cast<size_t>(i)].msPrice;
            // Gaps and non-finite prices take the overlay's previous close, so the line never
            // drops to 0.
            if (price == 0 || !std::isfinite(price)) price = o->msLastClose();
            // Heights use the overlay's own scale divisor, and clamping compares the divided price
            // with the main security's previous close.
            const float hgt = ClampHeight(Owner()->mCalcPriceHeight(price, os), halfH, price / os,
                                          st.scale.yesClose);
            pts.emplace_back(x0 + (i - day.first) * st.minWidth, halfH - hgt);
        }
        p.setPen(chartcolor::kOverlay[k]);
        p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    }
}
