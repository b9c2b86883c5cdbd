/*
 * Splits a security's turnover into buy and sell shares per order size and paints them.
 * FunSharesOf sums today's day statistics, plus one more entry for index 1 to 3. DrawContent draws
 * a two-column legend and a pie with buys on one side and sells on the other.
 */
#include "ZtoFunStraddleGraphics.h"

#include <QPainter>
#include <cmath>

#include "core/Commodity.h"

using namespace Qt::StringLiterals;

TFunShares FunSharesOf(const TCommodity& c, int index) {
    TFunShares out;
    std::array<double, 4> buy{}, sell{};
    double amount = 0;
    const auto add = [&](const TSTKDayStat* s) {
        if (s == nullptr || s->mi64TotalAmt <= 0) return;
        // A per-mille ratio times amount / 1000 gives yuan per class. The four buy classes
        // therefore add up to the entry's turnover, and so do the four sells.
        const double a = static_cast<double>(s->mi64TotalAmt) * 0.001;
        const auto* b = s->mBuyOrderRatios;
        const auto* x = s->mSellOrderRatios;
        buy[0] += b[2] * a;
        buy[1] += (b[1] - b[2]) * a;
        buy[2] += (b[0] - b[1]) * a;
        buy[3] += (1000 - b[0]) * a;
        sell[0] += x[2] * a;
        sell[1] += (x[1] - x[2]) * a;
        sell[2] += (x[0] - x[1]) * a;
        sell[3] += (1000 - x[0]) * a;
        amount += static_cast<double>(s->mi64TotalAmt);
    };
    add(c.mGetDayStat(0));
    if (index > 0 && index < 4) add(c.mGetDayStat(index));
    // Without positive turnover every share stays 0.
    if (amount <= 0) return out;
    for (size_t i = 0; i < 4; ++i) {
        // Each class is a whole percent of the summed turnover. For example, buy ratios 600, 300
        // and 100 on one day give shares of 10, 20, 30 and 40.
        out.buy[i] = static_cast<int>(std::lround(buy[i] / amount * 100));
        out.sell[i] = static_cast<int>(std::lround(sell[i] / amount * 100));
    }
    return out;
}

void TZtoFunStraddleGraphic::DrawContent() {
    const TFunShares s = FunSharesOf(*Commodity(), mIndex);
    QPainter& g = G();
    static const QRgb buyColors[4] = {0xFFFF0000, 0xFFF95151, 0xFFC82423, 0xFF9C0605};
    static const QRgb sellColors[4] = {0xFF008000, 0xFF52BF52, 0xFF3CAF3A, 0xFF2C6E04};
    static const char* buyFmt[4] = {"■超大单流入%3d%%", "■大单流入 %4d%%", "■中单流入 %4d%%",
                                    "■小单流入 %4d%%"};
    static const char* sellFmt[4] = {"■超大单流出%3d%%", "■大单流出 %4d%%", "■中单流出 %4d%%",
                                     "■小单流出 %4d%%"};
    g.setFont(ChartFont(TChartFace::Text, TChartSize::Pt9));
    // Buys go in the left legend column and sells in the right. Each column is (230 − 4) / 2 = 113
    // px wide, with rows 20 px apart from y 30.
    const int colW = (kLegendWidth - 4) / 2;
    for (int i = 0; i < 4; ++i) {
        g.setPen(QColor::fromRgba(buyColors[i]));
        DrawTextBox(g, QRect(4, 30 + i * 20, colW, 20), Qt::AlignLeft | Qt::AlignVCenter,
                    QString::asprintf(buyFmt[i], s.buy[static_cast<size_t>(i)]));
        g.setPen(QColor::fromRgba(sellColors[i]));
        DrawTextBox(g, QRect(4 + colW, 30 + i * 20, colW, 20), Qt::AlignLeft | Qt::AlignVCenter,
                    QString::asprintf(sellFmt[i], s.sell[static_cast<size_t>(i)]));
    }
    double total = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Buys and sells each sum to about 100, so the total is about 200 and each side fills
        // about half the circle. A 10 percent share sweeps 18 degrees. Negative shares add
        // nothing.
        total += std::max(0, s.buy[i]) + std::max(0, s.sell[i]);
    }
    if (total <= 0) return;  // nothing traded: the legend alone
    const QRect pie(kLegendWidth + 20, 10, kPie, kPie);
    g.setRenderHint(QPainter::Antialiasing, true);
    // Buys counter-clockwise from the top, sells clockwise (Qt angles: 1/16 degree,
    // counter-clockwise positive, 0 at three o'clock).
    double start = 90;
    for (size_t i = 0; i < 4; ++i) {
        // Zero and negative shares get no slice.
        if (s.buy[i] <= 0) continue;
        const double sweep = s.buy[i] / total * 360;
        g.setPen(QColor::fromRgba(buyColors[i]));
        g.setBrush(QColor::fromRgba(buyColors[i]));
        g.drawPie(pie, static_cast<int>(std::lround(start * 16)),
                  static_cast<int>(std::lround(sweep * 16)));
        start += sweep;
    }
    // Sells restart at the top and run the other way, so the two halves meet near the bottom.
    start = 90;
    for (size_t i = 0; i < 4; ++i) {
        if (s.sell[i] <= 0) continue;
        const double sweep = s.sell[i] / total * 360;
        g.setPen(QColor::fromRgba(sellColors[i]));
        g.setBrush(QColor::fromRgba(sellColors[i]));
        g.drawPie(pie, static_cast<int>(std::lround(start * 16)),
                  -static_cast<int>(std::lround(sweep * 16)));
        start -= sweep;
    }
    // Antialiasing is switched back off on the painter.
    g.setRenderHint(QPainter::Antialiasing, false);
}
