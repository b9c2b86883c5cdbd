// The price and percentage axes of the intraday chart.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ChartStyle.h"
#include "TrendGraphics.h"
#include "TrendParts.h"
#include "core/Commodity.h"
#include "shell/GridFont.h"
#include "shell/ViewKinds.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kLabelHeight = 14;
constexpr int kPad = 4;

// Open interest applies only to futures whose market carries it.
bool HasOpenInterest(const TCommodity& c) {
    return c.BaseType() == cbtFuture && c.HasMarketOpenInterest();
}

// A count as "%u", or by the large-number rule when its digits do not fit.
QString CountText(const TGridFont& font, uint32_t v, int width) {
    // Uses plain digits while they fit the width, for example "1234567"; otherwise BigNumberText
    // gives a shorter form.
    const QString digits = QString::number(v);
    return font.Width(digits) <= width ? digits : BigNumberText(v);
}

// The box of label i (0 at the bottom, rows + 1 at the top) of a scale `height` pixels tall
// divided in rows + 1 intervals of `interval` pixels.
QRect LabelBox(int i, int rows, float interval, int height, int width, bool raisedTop) {
    // The bottom label sits inside the area's bottom edge. The top label is 20 px tall and starts
    // 7 px above the area in the raised styles.
    if (i == 0) return QRect(0, height - kLabelHeight, width, kLabelHeight);
    if (i == rows + 1) return QRect(0, raisedTop ? -7 : 0, width, 20);
    // Inner labels are centred on their grid line. For example, height 200 and interval 50 put
    // label 2 at y = 100, so its box spans 93 to 107.
    const int y = static_cast<int>(std::lround(height - i * interval));
    return QRect(0, y - kLabelHeight / 2, width, kLabelHeight);
}

Qt::Alignment LabelAlign(int i, int rows, Qt::Alignment h) {
    // The top label hangs from its top edge; all other labels are centred vertically.
    return h | (i == rows + 1 ? Qt::AlignTop : Qt::AlignVCenter);
}

// Scale labels of the volume rows: `top` at the top, then top - k x step at each inner line.
void DrawVolumeRows(QPainter& p, const TGridFont& font, const TTrendState& st, const QRect& axis,
                    int64_t top, int64_t step, Qt::Alignment h, int x) {
    const QRect vol = st.Rect(TTrendRegion::Vol);
    if (vol.isEmpty()) return;
    const int y0 = vol.top() - axis.top();
    const int w = axis.width() - 2 * kPad;
    p.setPen(chartcolor::kText);
    for (int k = 0; k <= st.volLines; ++k) {
        // Clamped at zero so that rounding in the step never gives a negative label. For example,
        // top 900, step 300 and two lines give 900, 600 and 300.
        const int64_t v = std::max<int64_t>(0, top - k * step);
        const int y = static_cast<int>(std::lround(y0 + k * st.volInterval));
        const QRect box =
            k == 0 ? QRect(x, y, w, kLabelHeight) : QRect(x, y - kLabelHeight / 2, w, kLabelHeight);
        DrawFiguresBox(p, font, box, h | (k == 0 ? Qt::AlignTop : Qt::AlignVCenter),
                       CountText(font, static_cast<uint32_t>(std::min<int64_t>(v, UINT32_MAX)), w));
    }
}

}  // namespace

void TZtoPriceGraphic::DrawContent() {
    const TTrendState& st = S();
    const TCommodity& c = *Commodity();
    QPainter& p = G();
    const QRect r = RelativeRect();
    if (st.style == fsNormal) {
        p.setPen(chartcolor::kFrame);
        p.drawLine(0, 0, r.width() - 1, 0);
        p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
    }
    // An unpriced chart gets only its frame lines and no labels.
    if (st.unpriced) return;
    const int prec = c.mbyPrec();
    const TGridFont& font =
        ChartFigures(TChartFace::Figure, prec > 2 ? TChartSize::Pt9 : TChartSize::Pt10, true);
    const int rows = st.gridLines;
    // mid is the label index of the centre price. For example, 5 grid lines give labels 0 to 6 and
    // mid 3, so label 3 shows Centre().
    const int mid = (rows + 2) / 2;
    const int areaH = st.Rect(TTrendRegion::Trend).height();
    const bool raised = st.style == fsSmall || st.style == fsHistory;
    const int w = r.width() - kPad;
    const float yc = st.scale.yesClose;
    for (int i = 0; i <= rows + 1; ++i) {
        // Labels step one unit either side of the centre. Each is coloured by comparing it with
        // yesterday's close.
        const float v = st.scale.Centre() + st.scale.unit * static_cast<float>(i - mid);
        p.setPen(UpDownColor(yc, v));
        DrawFiguresBox(p, font, LabelBox(i, rows, st.trendInterval, areaH, w, raised),
                       LabelAlign(i, rows, Qt::AlignRight), PriceText(v, prec));
    }
    const int64_t max = st.range.maxVol;
    // The volume step is the top divided into volLines + 1 parts.
    DrawVolumeRows(p, font, st, Rect(), max, max / (st.volLines + 1), Qt::AlignRight, 0);
}

void TZtoRatioGraphic::DrawContent() {
    const TTrendState& st = S();
    const TCommodity& c = *Commodity();
    QPainter& p = G();
    const QRect r = RelativeRect();
    if (st.style == fsNormal) {
        p.setPen(chartcolor::kFrame);
        p.drawLine(0, 0, r.width() - 1, 0);
        p.drawLine(r.width() - 1, 0, r.width() - 1, r.height() - 1);
        p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
    }
    if (st.unpriced) return;
    const TGridFont& font = ChartFigures(TChartFace::Figure, TChartSize::Pt10, true);
    const TGridFont& small = ChartFigures(TChartFace::Figure, TChartSize::Pt9, true);
    const int rows = st.gridLines;
    const int mid = (rows + 2) / 2;
    const int areaH = st.Rect(TTrendRegion::Trend).height();
    const bool raised = st.style == fsSmall || st.style == fsHistory;
    float offset = 0;
    if (st.scale.coord == TZSGraphCoord::cordOcc && st.scale.yesClose > 0)
        offset = (st.scale.middle - st.scale.yesClose) / st.scale.yesClose * 100;
    for (int i = 0; i <= rows + 1; ++i) {
        const float v = static_cast<float>(i - mid) * st.scale.scale + offset;
        const float a = std::fabs(v);
        // The text shows the magnitude only; the sign shows through the colour. A value within
        // kPriceEpsilon of 100 prints exactly "100%", and magnitudes above 100 use the smaller
        // font.
        const QString text = std::fabs(a - 100) < kPriceEpsilon ? u"100%"_s : PercentText(a);
        p.setPen(SignColor(v));
        QRect box = LabelBox(i, rows, st.trendInterval, areaH, r.width() - 2 * kPad, raised);
        box.moveLeft(kPad);
        DrawFiguresBox(p, a > 100 ? small : font, box, LabelAlign(i, rows, Qt::AlignLeft), text);
    }
    if (HasOpenInterest(c)) {
        const TTrendRange& rg = st.range;
        const int64_t max = rg.maxCCVol;
        const int64_t min = rg.minCCVol;
        // When max equals min, the step comes from max alone, so the labels still fall from the
        // top.
        const int64_t step = max == min ? max / (st.volLines + 1) : (max - min) / (st.volLines + 1);
        DrawVolumeRows(p, font, st, Rect(), max, step, Qt::AlignLeft, kPad);
    }
}
