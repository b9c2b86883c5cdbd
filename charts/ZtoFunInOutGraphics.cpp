/*
 * Derives money-flow figures from a security's day statistics and paints them. FunFlowOf sums
 * today's entry, plus one more entry for index 1 to 3, into main inflow, outflow, net flow and net
 * flow per order size. DrawContent lists the first three on the left and draws the four size flows
 * as bars to their right.
 */
#include "ZtoFunInOutGraphics.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/Commodity.h"

using namespace Qt::StringLiterals;

int DayStatEntryOf(const QString& label) {
    if (label == u"当日"_s) return 0;
    if (label == u"5日"_s) return 1;
    if (label == u"15日"_s) return 2;
    if (label == u"30日"_s) return 3;
    return -1;
}

TFunFlow FunFlowOf(const TCommodity& c, int index) {
    TFunFlow f;
    const auto add = [&](const TSTKDayStat* s) {
        // An absent entry, or one without positive turnover, adds nothing. valid becomes true once
        // any entry counts.
        if (s == nullptr || s->mi64TotalAmt <= 0) return;
        f.valid = true;
        // The ratios are per mille of the turnover, so ratio × amount / 1000 is in yuan, and a
        // further / 10000 gives units of 10000 yuan. For example, a turnover of 20,000,000 gives k
        // = 2; then b1 = 300 and s1 = 250 give inflow 600, outflow 500 and net 100.
        const double k = static_cast<double>(s->mi64TotalAmt) / 1000.0 / 10000.0;
        const double b0 = s->mBuyOrderRatios[0], b1 = s->mBuyOrderRatios[1],
                     b2 = s->mBuyOrderRatios[2];
        const double s0 = s->mSellOrderRatios[0], s1 = s->mSellOrderRatios[1],
                     s2 = s->mSellOrderRatios[2];
        f.mainIn += b1 * k;
        f.mainOut += s1 * k;
        // The cumulative ratios are differenced into single classes: index 2 is super-large, 1
        // minus 2 is large, 0 minus 1 is medium, and the rest of 1000 is small.
        f.superLarge += (b2 - s2) * k;
        f.large += ((b1 - b2) - (s1 - s2)) * k;
        f.medium += ((b0 - b1) - (s0 - s1)) * k;
        f.small += ((1000 - b0) - (1000 - s0)) * k;
    };
    add(c.mGetDayStat(0));
    if (index > 0 && index < 4) add(c.mGetDayStat(index));
    f.net = f.mainIn - f.mainOut;
    return f;
}

void TZtoFunInOutGraphic::DrawContent() {
    const TFunFlow f = FunFlowOf(*Commodity(), mIndex);
    QPainter& g = G();
    const QRect r = RelativeRect();
    const QFont text = ChartFont(TChartFace::Text, TChartSize::Pt10);
    const QFont figure = ChartFont(TChartFace::Figure, TChartSize::Pt10, true);
    const struct {
        QString label;
        double value;
        QColor color;
    } lines[3] = {{u"主力流入"_s, f.mainIn, chartcolor::kUp},
                  {u"主力流出"_s, f.mainOut, chartcolor::kDown},
                  {u"主力净流向"_s, f.net, SignColor(f.net)}};
    const int lineH = std::max(1, r.height() / 3);
    for (int i = 0; i < 3; ++i) {
        const QRect box(4, i * lineH, kListWidth - 8, lineH);
        g.setFont(text);
        g.setPen(lines[i].color);
        DrawTextBox(g, box, Qt::AlignLeft | Qt::AlignVCenter, lines[i].label);
        g.setFont(figure);
        DrawTextBox(g, box, Qt::AlignRight | Qt::AlignVCenter,
                    f.valid ? PanelFormat("%.2f", lines[i].value) + u"万元"_s : MissingText());
    }
    // Without statistics the list shows missing values and no bars are drawn.
    if (!f.valid) return;
    const double values[4] = {f.superLarge, f.large, f.medium, f.small};
    const QString names[4] = {u"超大单"_s, u"大单"_s, u"中单"_s, u"小单"_s};
    double largest = 0;
    for (double v : values) largest = std::max(largest, std::fabs(v));
    const int area = r.width() - kListWidth;
    if (area <= 0) return;
    const int slot = area / 4;
    // The baseline leaves 14 px above the tallest bar for its value and 16 px below for the name.
    // It moves up when the area is short.
    const int base = std::min(r.height() - 16, 14 + kMaxBar);
    for (int i = 0; i < 4; ++i) {
        // Bars are scaled to the largest magnitude. Flows of 120 and -60 give heights of 50 and 25
        // px. When all flows are zero no bar is filled, but the labels are still drawn.
        const int h = largest > 0
                          ? static_cast<int>(std::lround(std::fabs(values[i]) / largest * kMaxBar))
                          : 0;
        // Each slot is a quarter of the area right of the list. The bar is half a slot wide and is
        // centred by the quarter-slot offset.
        const int x = kListWidth + i * slot + slot / 4;
        const QRect bar(x, base - h, slot / 2, h);
        const bool in = values[i] >= 0;
        QLinearGradient grad(bar.topLeft(), bar.bottomLeft());
        grad.setColorAt(0, QColor::fromRgba(in ? 0xFFFA6E6D : 0xFFB5FC62));
        grad.setColorAt(1, QColor::fromRgba(in ? 0xFF740202 : 0xFF417205));
        if (h > 0) g.fillRect(bar, grad);
        const QColor color = in ? chartcolor::kUp : chartcolor::kDown;
        g.setPen(color);
        g.setFont(figure);
        DrawTextBox(g, QRect(kListWidth + i * slot, base - h - 14, slot, 14), Qt::AlignCenter,
                    PanelFormat("%.0f", values[i]));
        g.setFont(text);
        DrawTextBox(g, QRect(kListWidth + i * slot, base + 1, slot, 14), Qt::AlignCenter, names[i]);
    }
}
