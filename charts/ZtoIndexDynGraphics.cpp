/*
 * Builds the rows of an index panel and paints them. IndexDynRows returns label/value/colour rows
 * in a fixed order. DrawContent draws them one per kRowHeight, with labels on the left and values
 * on the right, then a bottom line. A main index gets two more market-value rows, giving 16 rows
 * instead of 14. At 20 px each plus the 2 px offset that is 322 px, within kHeight.
 */
#include "ZtoIndexDynGraphics.h"

#include <QPainter>

#include "core/Commodity.h"

using namespace Qt::StringLiterals;

namespace {

TPanelCell Row(const QString& label, const QString& text, const QColor& color) {
    TPanelCell c;
    c.label = label;
    c.text = text;
    c.color = color;
    return c;
}

}  // namespace

std::vector<TPanelCell> IndexDynRows(const TCommodity& c, bool mainIndex) {
    std::vector<TPanelCell> rows;
    const int prec = c.mbyPrec();
    const double last = c.msLastClose();
    const bool priced = c.msNew() > kPriceEpsilon;
    // Prices at or below zero are shown missing. Other prices are coloured against the previous
    // close.
    const auto price = [&](const QString& label, double v) {
        rows.push_back(v > 0 ? Row(label, PriceText(v, prec), UpDownColor(last, v))
                             : Row(label, MissingText(), chartcolor::kUnchanged));
    };
    // Volume and amount are missing only when exactly zero.
    const auto big = [&](const QString& label, int64_t v, const QColor& color) {
        rows.push_back(Row(label, v != 0 ? BigNumberText(v) : MissingText(), color));
    };
    price(u" 最新指数"_s, c.msNew());
    // Change and change percent need a current price above kPriceEpsilon.
    rows.push_back(priced ? Row(u" 指数涨跌"_s, PriceText(c.msRise(), prec), SignColor(c.msRise()))
                          : Row(u" 指数涨跌"_s, MissingText(), chartcolor::kUnchanged));
    rows.push_back(
        priced ? Row(u" 指数涨幅"_s, PercentText(c.msRisePercent()), SignColor(c.msRisePercent()))
               : Row(u" 指数涨幅"_s, MissingText(), chartcolor::kUnchanged));
    price(u" 今日开盘"_s, c.msOpen());
    price(u" 今日最高"_s, c.msHigh());
    price(u" 今日最低"_s, c.msLow());
    big(u" 成交总手"_s, c.mi64Volume(), panelcolor::kAmount);
    big(u" 成交总额"_s, c.mi64Amount(), panelcolor::kAmount);
    rows.push_back(
        c.msTurnover() >= 0
            ? Row(u" 今日换手"_s, PanelFormat("%0.2f%%", c.msTurnover()), chartcolor::kUnchanged)
            : Row(u" 今日换手"_s, MissingText(), chartcolor::kUnchanged));
    const double up = c.mGetUp(0), same = c.mGetPlane(0), down = c.mGetDown(0);
    double all = up + same + down;
    // With no counts the divisor becomes 1, so every share reads 0.00% rather than dividing by
    // zero.
    if (all == 0) all = 1;
    // Each count row shows the count and its share of all members. For example, 600 up, 100
    // unchanged and 300 down give 60.00%, 10.00% and 30.00%.
    const auto count = [&](const QString& label, double v, const QColor& color) {
        rows.push_back(Row(label,
                           QString::number(static_cast<uint32_t>(v)) + u"  "_s +
                               PanelFormat("%0.2f%%", v * 100 / all),
                           color));
    };
    count(u" 上涨家数"_s, up, chartcolor::kUp);
    count(u" 平盘家数"_s, same, chartcolor::kUnchanged);
    count(u" 下跌家数"_s, down, chartcolor::kDown);
    if (mainIndex) {
        big(u" 总市值"_s, c.mi64TotalValue(), chartcolor::kUnchanged);
        big(u" 流通市值"_s, c.mi64FloatValue(), chartcolor::kUnchanged);
    }
    // P/E and P/B are formatted as they are, zero included.
    rows.push_back(
        Row(u" 市盈（动）"_s, PanelFormat("%0.2f", c.msMarketPE()), chartcolor::kUnchanged));
    rows.push_back(Row(u" 市净率"_s, PanelFormat("%0.2f", c.msMarketPB()), chartcolor::kUnchanged));
    return rows;
}

void TZtoIndexDynGraphic::DrawContent() {
    QPainter& g = G();
    const QRect r = RelativeRect();
    const QFont label = ChartFont(TChartFace::Text, TChartSize::Pt11);
    const QFont value = ChartFont(TChartFace::Figure, TChartSize::Pt11, true);
    const std::vector<TPanelCell> rows = IndexDynRows(*Commodity(), mIsMainIndex);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows start 2 px down. The box stops 4 px short of the right edge so the values keep a
        // margin.
        const QRect box(0, static_cast<int>(i) * kRowHeight + 2, r.width() - 4, kRowHeight);
        g.setFont(label);
        g.setPen(panelcolor::kLabel);
        DrawTextBox(g, box, Qt::AlignLeft | Qt::AlignVCenter, rows[i].label);
        g.setFont(value);
        g.setPen(rows[i].color);
        DrawTextBox(g, box, Qt::AlignRight | Qt::AlignVCenter, rows[i].text);
    }
    g.setPen(panelcolor::kLine);
    g.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
}
