// The price window's strips above and below the bars: information tags (daily bars of
// stocks and indexes) and ex-rights tags, with the hot spots the frame's mouse reads.
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "ASParts.h"
#include "AnalysisGraphics.h"
#include "KLineStyle.h"
#include "core/Commodity.h"

namespace {

// Ex-rights events and information tags fall on days; weekly and monthly bars take those
// of their week or month.
int64_t TagKey(uint8_t kType, TDateTime t) {
    // Any slot below the daily one is keyed as daily, so minute bars and events compare by their
    // day.
    return BarKey(kType < kKLineDay ? static_cast<uint8_t>(kKLineDay) : kType, t);
}

TRect ToTRect(const QRect& r) {
    // QRect's right and bottom are inclusive, while TRect takes the edges past the box. QRect(0,
    // 0, 11, 10) becomes {0, 0, 11, 10}.
    return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// The drawn bar whose day is `day`, or -1.
int BarOfDay(const TASPass& p, int64_t day) {
    // Binary search over the drawn bars only, which needs their times in ascending order; the
    // whole part of a TDateTime is its day.
    int lo = p.win.first, hi = p.win.Last();
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const auto d = static_cast<int64_t>(std::floor(p.bars[mid].mTime));
        if (d == day) return mid;
        if (d < day) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return -1;
}

// A small filled triangle (▲) or diamond (◆) centred on x.
void DrawTagGlyph(QPainter& p, int x, bool several) {
    // A diamond marks a day holding several items and a triangle a single one; both fit rows 1 to
    // 9 of the strip.
    if (several) {
        const QPoint diamond[4] = {{x, 1}, {x + 4, 5}, {x, 9}, {x - 4, 5}};
        p.drawPolygon(diamond, 4);
    } else {
        const QPoint triangle[3] = {{x, 2}, {x + 4, 8}, {x - 4, 8}};
        p.drawPolygon(triangle, 3);
    }
}

}  // namespace

void TZtoMainMineGraphic::DrawContent() {
    TAnalysisGraphics& w = *Owner();
    std::vector<TMinePoint>& hot = w.MinePointsRef();
    // Hot spots are cleared before any early return, so a pass that draws nothing leaves no spots
    // from an earlier pass for the mouse.
    hot.clear();
    const TCommodity& c = *Commodity();
    const TASPass& pass = w.mPass();
    const TCommodityType type = c.meCommType();
    if (pass.kType != kKLineDay || pass.bars == nullptr || pass.win.Empty()) return;
    if (type != ctINDEX && type != ctSTOCK && type != ctSTOCKB) return;
    QPainter& p = G();
    p.setPen(klinecolor::kTag);
    p.setBrush(klinecolor::kTag);
    const QPoint origin = Rect().topLeft();
    auto tag = [&](int bar, size_t items, int index) {
        // x is the bar's centre counted from the first drawn bar. The spot is the glyph's 11-pixel
        // column shrunk by 2 on the left, right and top, then moved by the strip's top-left.
        const int x = pass.geo.CenterPx(bar - pass.win.first);
        DrawTagGlyph(p, x, items > 1);
        const QRect glyph(x - 5, 0, 11, RelativeRect().height());
        const QRect spot = glyph.adjusted(2, 2, -2, 0).translated(origin);
        // The index is the entry of mHistoryMines, or -1 for today's items.
        hot.push_back(TMinePoint{ToTRect(spot), index});
    };
    for (size_t i = 0; i < c.mHistoryMines.size(); ++i) {
        const TInfoMines& m = c.mHistoryMines[i];
        if (m.mMines.empty()) continue;
        const int bar = BarOfDay(pass, static_cast<int64_t>(std::floor(m.mDate)));
        if (bar >= 0) tag(bar, m.mMines.size(), static_cast<int>(i));
    }
    const TInfoMines& today = c.mCurrentMines;
    // Today's items tag only the last drawn bar, and only when its day equals mCurrentMines' date.
    if (!today.mMines.empty() &&
        std::floor(pass.bars[pass.win.Last()].mTime) == std::floor(today.mDate))
        tag(pass.win.Last(), today.mMines.size(), -1);
    p.setBrush(Qt::NoBrush);
}

void TZtoMainCQTagGraphic::DrawContent() {
    TAnalysisGraphics& w = *Owner();
    std::vector<TPowerPoint>& hot = w.CQPointsRef();
    hot.clear();
    TCommodity& c = *Commodity();
    const TASPass& pass = w.mPass();
    const TCommodityType type = c.meCommType();
    // This is a reference, so the hot spots below point into the security's own vector; such
    // pointers last only as long as that vector is not reallocated.
    std::vector<TPower>& events = c.mpCommPower.mpPower;
    if ((type != ctSTOCK && type != ctSTOCKB) || events.empty() || pass.bars == nullptr ||
        pass.win.Empty())
        return;
    const TASOwner* owner = w.Owner();
    // With no owner the glyph is the unadjusted triangle.
    const TCQType mode = owner != nullptr ? owner->mCQTag() : TCQType::ctNone;
    QPainter& p = G();
    p.setPen(klinecolor::kCQTag);
    p.setBrush(klinecolor::kCQTag);
    const QPoint origin = Rect().topLeft();
    // Bars and events walk forward together; an event tags the bar of its day (week, month).
    size_t e = 0;
    // Both sequences are walked once in ascending key order. e skips the events before the bar's
    // key, the loop ends when events run out, and a bar without a matching event is passed by.
    for (int i = pass.win.first; i <= pass.win.Last(); ++i) {
        const int64_t key = TagKey(pass.kType, pass.bars[i].mTime);
        while (e < events.size() && TagKey(pass.kType, events[e].mDate) < key) ++e;
        if (e >= events.size()) break;
        if (TagKey(pass.kType, events[e].mDate) != key) continue;
        const int x = pass.geo.CenterPx(i - pass.win.first);
        // ▲ as traded, ◀ adjusted forward, ▶ adjusted backward.
        QPoint glyph[3];
        switch (mode) {
            case TCQType::ctFront:
                glyph[0] = {x - 4, 4}, glyph[1] = {x + 3, 0}, glyph[2] = {x + 3, 8};
                break;
            case TCQType::ctBack:
                glyph[0] = {x + 4, 4}, glyph[1] = {x - 3, 0}, glyph[2] = {x - 3, 8};
                break;
            default:
                glyph[0] = {x, 1}, glyph[1] = {x + 4, 8}, glyph[2] = {x - 4, 8};
                break;
        }
        p.drawPolygon(glyph, 3);
        // Unlike the information tags, these spots are a fixed 10 rows high.
        const QRect spot = QRect(x - 5, 0, 11, 10).translated(origin);
        hot.push_back(TPowerPoint{ToTRect(spot), &events[e]});
        // Advancing e after a match means a second event with the same key is not tagged. The next
        // bar's while skips it, because its key is below that bar's.
        ++e;
    }
    p.setBrush(Qt::NoBrush);
}
