// Centres of the analysis chart windows: the grid at the ticks of the first drawer, then
// the drawers.
#include <QPainter>
#include <cmath>

#include "ASParts.h"
#include "ASRaster.h"
#include "AnalysisGraphics.h"
#include "ZtoKLineDrawer.h"
#include "charts/ChartStyle.h"
#include "core/Commodity.h"
#include "shell/ViewKinds.h"

namespace {

// Dotted grid lines at the first drawer's ticks (the first and last too when `edges`), or,
// without a drawer, lines every msInteverHeight.
void DrawGrid(QPainter& p, const TAnalysisGraphics& w, const QRect& r, bool edges, bool dashed) {
    const TZtoIndDrawer* d = w.Drawer(0);
    if (d != nullptr) {
        p.setPen(QPen(chartcolor::kGrid, 1, Qt::DotLine));
        const TASTeeth& t = d->mTeeth;
        for (int i = 0; i < t.count; ++i) {
            if (!edges && (i == 0 || i == t.count - 1)) continue;
            const int y =
                std::min(static_cast<int>(std::lrint(t.y[static_cast<size_t>(i)])), r.height() - 1);
            p.drawLine(0, y, r.width() - 1, y);
        }
        return;
    }
    p.setPen(QPen(chartcolor::kGrid, 1, dashed ? Qt::DashLine : Qt::DotLine));
    const float step = w.msInteverHeight();
    if (!(step >= 1)) return;
    for (float y = step; y < static_cast<float>(r.height()) - 0.5f; y += step) {
        const int yy = static_cast<int>(std::lrint(y));
        p.drawLine(0, yy, r.width() - 1, yy);
    }
}

}  // namespace

void TZtoMainASCenterGraphic::DrawContent() {
    QPainter& p = G();
    const QRect r = RelativeRect();
    const TAnalysisGraphics& w = *Owner();
    DrawGrid(p, w, r, w.CoordProperty() != cordEqual, true);
    if (Commodity()->mbIsRansom()) return;
    // Bars that reach past the centre (a body cut at the edge) stay inside it.
    p.setClipRect(r);
    const TASOwner* owner = w.Owner();
    const bool hide = owner != nullptr && owner->mIsHideInd();
    for (int s = 0; s < TAnalysisGraphics::kSlots; ++s) {
        TZtoIndDrawer* d = w.Drawer(s);
        if (d == nullptr || (hide && d->mIndType() != ditKline)) continue;
        d->mDraw(r, p);
    }
    if (owner == nullptr || !owner->mOverlying()) return;
    for (int s = 0; s < kOverlaySlots; ++s) {
        TZtoKLineDrawer* o = w.OverlyDrawer(s);
        if (o != nullptr) o->mDraw(r, p);
    }
}

void TZtoAssASCenterGraphic::DrawContent() {
    QPainter& p = G();
    const QRect r = RelativeRect();
    const TAnalysisGraphics& w = *Owner();
    DrawGrid(p, w, r, false, false);
    p.setPen(chartcolor::kFrame);
    p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
    if (Commodity()->mbIsRansom()) return;
    p.setClipRect(r);
    for (int s = 0; s < TAnalysisGraphics::kSlots; ++s) {
        TZtoIndDrawer* d = w.Drawer(s);
        if (d != nullptr) d->mDraw(r, p);
    }
}
