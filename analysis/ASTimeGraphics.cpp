/*
 * Draws the time axis under the K-line windows. TASTimeGraphics owns one TZtoASTimeGraphic and
 * redraws it into its image on mRefresh and on every resize, clearing the image while no security
 * is set. The graphic reads everything from the TASOwner: the period slot for the name at the
 * left, and the drawn bars and viewport for the visible window. A bar gets a label when its date
 * part differs from the previous bar's, and labels that would overlap are skipped.
 */
#include "ASTimeGraphics.h"

#include <QPainter>
#include <QResizeEvent>
#include <cstdio>

#include "ASParts.h"
#include "ASTextCache.h"
#include "AnalysisGraphics.h"
#include "KLineGeometry.h"
#include "charts/ChartStyle.h"
#include "charts/ZtoBaseGraphics.h"
#include "core/Commodity.h"
#include "shell/GridFont.h"

namespace {

// Width of the left box that holds the period name; date labels never start before it.
constexpr int kNameWidth = 56;
constexpr int kTickHeight = 4;

struct TDateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// The seconds are decoded and dropped.
TDateParts Parts(TDateTime t) {
    TDateParts d;
    int s = 0;
    DecodeDate(t, &d.year, &d.month, &d.day);
    DecodeTime(t, &d.hour, &d.minute, &s);
    return d;
}

class TZtoASTimeGraphic : public TZtoBaseGraphic {
  public:
    explicit TZtoASTimeGraphic(const TASTimeGraphics* host)
        : host_(host),
          names_(ChartFont(TChartFace::Text, TChartSize::Pt10)),
          figures_(ChartFigures(TChartFace::Figure, TChartSize::Pt9)) {}

  protected:
    void DrawContent() override;

  private:
    const TASTimeGraphics* host_;
    // Labels come from the caches: drawing the axis allocates nothing per label.
    TASTextCache names_;
    TASTextCache figures_;
};

void TZtoASTimeGraphic::DrawContent() {
    QPainter& p = G();
    const QRect r = RelativeRect();
    p.setPen(chartcolor::kFrame);
    p.drawLine(0, 0, r.width() - 1, 0);
    p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
    const TASOwner* owner = host_->Owner();
    if (owner == nullptr) return;
    // A slot beyond the table is held to the last one, so the title and the KLineDrawedIndex
    // lookup stay below kKLinePeriods.
    const uint8_t kType = std::min<uint8_t>(owner->mKLineType(), kKLinePeriods - 1);
    const QString name = PeriodTitle(kType);
    const int nameW = names_.Metrics().horizontalAdvance(name);
    // The name is centred in the kNameWidth box and cut at its right edge.
    names_.Draw(p, (kNameWidth - nameW) / 2, (r.height() - names_.Metrics().height()) / 2,
                kNameWidth, name, chartcolor::kCaption);

    const std::span<const TKLineInfo> bars = owner->mCQKLData();
    const TASViewport& vp = owner->mViewport();
    // The window comes from the bar count, the security's first drawn bar of the slot and how many
    // bars fit. An empty window leaves only the frame lines and the name.
    const TASBarWindow win = VisibleBars(
        static_cast<int>(bars.size()), Commodity()->KLineDrawedIndex[kType], vp.miCouldDrawedBars);
    if (win.Empty()) return;
    const TASBarGeometry geo = TASBarGeometry::From(vp);
    const bool dated = kType >= kKLineDay;
    p.setPen(chartcolor::kCaption);  // the tick marks
    int prevEnd = kNameWidth;
    TDateParts prev;
    char buf[16];
    // The first bar is always labelled: year/month from daily up, month/day below. After that,
    // 1-minute bars label every bar by time, other minute periods each new day, monthly each new
    // year, and daily and weekly each new month.
    for (int k = 0; k < win.count; ++k) {
        const TDateParts d = Parts(bars[static_cast<size_t>(win.first + k)].mTime);
        buf[0] = 0;
        if (k == 0) {
            if (dated) {
                std::snprintf(buf, sizeof buf, "%.4d/%.2d", d.year, d.month);
            } else {
                std::snprintf(buf, sizeof buf, "%.2d/%.2d", d.month, d.day);
            }
        } else if (kType == 0) {
            std::snprintf(buf, sizeof buf, "%.2d:%.2d", d.hour, d.minute);
        } else if (kType < kKLineDay) {
            if (d.day != prev.day || d.month != prev.month || d.year != prev.year)
                std::snprintf(buf, sizeof buf, "%.2d/%.2d", d.month, d.day);
        } else if (kType == kKLineMonth) {
            if (d.year != prev.year) std::snprintf(buf, sizeof buf, "%4d", d.year);
        } else if (d.month != prev.month || d.year != prev.year) {
            std::snprintf(buf, sizeof buf, "%.2d", d.month);
        }
        // prev is updated for every bar, also one whose label is skipped, so a change is labelled
        // only on the bar where it happens.
        prev = d;
        if (buf[0] == 0) continue;
        const QLatin1StringView text(buf);
        // The position is the centre area's left edge plus the bar's centre counted from the first
        // drawn bar.
        const int x = TAnalysisGraphics::kCenterLeft + geo.CenterPx(k);
        const int w = figures_.Width(text, chartcolor::kCaption);
        // A label that would reach into the one before is left out.
        if (x - w / 2 < prevEnd || x + 2 + w > r.width()) continue;
        // The tick starts just below the top frame line and runs 4 pixels down. The label starts 2
        // pixels to its right, and prevEnd moves to the label's right end.
        p.drawLine(x, 1, x, kTickHeight);
        figures_.Draw(p, x + 2, (r.height() - figures_.Metrics().height()) / 2, r.width(), text,
                      chartcolor::kCaption);
        prevEnd = x + 2 + w;
    }
}

}  // namespace

TASTimeGraphics::TASTimeGraphics(QWidget* parent, TASOwner* owner)
    : TGraphicHost(parent), mOwner(owner), mGraphic(std::make_unique<TZtoASTimeGraphic>(this)) {}

TASTimeGraphics::~TASTimeGraphics() = default;

void TASTimeGraphics::mDraw() {
    mFitImage();
    // With no security the image is cleared, so no axis of an earlier security stays shown.
    if (FCommodity == nullptr) {
        mClearImage();
        return;
    }
    mDrawRegion(*mGraphic, rect(), FCommodity, nullptr);
}

void TASTimeGraphics::mRefresh() {
    mDraw();
    update();
}

void TASTimeGraphics::resizeEvent(QResizeEvent* event) {
    // The axis is redrawn on each resize, because label positions and the right-edge cut depend on
    // the width.
    TGraphicHost::resizeEvent(event);
    mDraw();
}
