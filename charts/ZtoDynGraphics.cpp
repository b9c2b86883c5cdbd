/*
 * Builds the quote detail grid. DynLayoutOf picks the label lists for a draw mode, and DynCellOf
 * turns each label into a coloured value taken from the commodity. DrawContent paints the lists as
 * two label/value columns, adding a second block under a divider when the mode has one. HeightOf
 * works from the same layouts, so a mode without one has height 0 and draws nothing. The layouts
 * are function-local statics, built on first use and shared by all callers.
 */
#include "ZtoDynGraphics.h"

#include <QPainter>
#include <cmath>

#include "core/Commodity.h"

using namespace Qt::StringLiterals;

namespace {

TPanelCell Cell(const QString& text, const QColor& color) {
    TPanelCell c;
    c.text = text;
    c.color = color;
    return c;
}

TPanelCell Missing() {
    return Cell(MissingText(), chartcolor::kUnchanged);
}

// A price against the previous close; 0 is missing.
TPanelCell Price(const TCommodity& c, double v) {
    // Zero and negative prices count as absent. Other prices are coloured up or down against the
    // previous close.
    if (v <= 0) return Missing();
    return Cell(PriceText(v, c.mbyPrec()), UpDownColor(c.msLastClose(), v));
}

TPanelCell Fixed(const TCommodity& c, double v, const QColor& color) {
    if (v <= 0) return Missing();
    return Cell(PriceText(v, c.mbyPrec()), color);
}

// Only an exact zero counts as absent; a negative quantity is still formatted.
TPanelCell Big(int64_t v, const QColor& color) {
    if (v == 0) return Missing();
    return Cell(BigNumberText(v), color);
}

}  // namespace

TPanelCell DynCellOf(const TCommodity& c, const QString& l) {
    // Starts as missing, so a halted security and any label not matched below both get the missing
    // cell. The label is set on every path.
    TPanelCell out = Missing();
    if (!c.mbIsHalt()) {
        // Change and change percent need a current price above kPriceEpsilon; otherwise they stay
        // missing rather than showing a change from zero.
        const bool priced = c.msNew() > kPriceEpsilon;
        if (l == u"现价"_s) {
            out = Price(c, c.msNew());
        } else if (l == u"涨跌"_s) {
            if (priced) out = Cell(PriceText(c.msRise(), c.mbyPrec()), SignColor(c.msRise()));
        } else if (l == u"涨幅"_s) {
            if (priced) out = Cell(PercentText(c.msRisePercent()), SignColor(c.msRisePercent()));
        } else if (l == u"今开"_s || l == u"开盘"_s) {
            out = Price(c, c.msOpen());
        } else if (l == u"最高"_s) {
            out = Price(c, c.msHigh());
        } else if (l == u"最低"_s) {
            out = Price(c, c.msLow());
        } else if (l == u"量比"_s) {
            // The magnitude is shown without its sign, but the colour still follows the sign of
            // the raw ratio.
            out = Cell(PanelFormat("%0.2f", std::fabs(c.msVolRate())), SignColor(c.msVolRate()));
        } else if (l == u"总额"_s || l == u"额"_s || l == u"成交"_s) {
            out = Big(c.mi64Amount(), panelcolor::kAmount);
        } else if (l == u"总手"_s) {
            out = Big(c.mi64Volume(), panelcolor::kAmount);
        } else if (l == u"外盘"_s) {
            out = Big(c.mi64OuterVol(), chartcolor::kUp);
        } else if (l == u"内盘"_s) {
            out = Big(c.mi64InnerVol(), chartcolor::kDown);
        } else if (l == u"涨停"_s) {
            out = Fixed(c, c.msAdvStop(), chartcolor::kUp);
        } else if (l == u"跌停"_s) {
            out = Fixed(c, c.msDecStop(), chartcolor::kDown);
        } else if (l == u"均价"_s) {
            out = Price(c, c.msAvg());
        } else if (l == u"振幅"_s) {
            // Amplitude, P/E and net assets are formatted even when zero. Turnover is shown
            // missing only when below zero.
            out = Cell(PanelFormat("%0.2f%%", c.msSwingPercent()), chartcolor::kUnchanged);
        } else if (l == u"换手"_s) {
            if (c.msTurnover() >= 0)
                out = Cell(PanelFormat("%0.2f%%", c.msTurnover()), chartcolor::kUnchanged);
        } else if (l == u"市盈"_s) {
            out = Cell(PanelFormat("%0.2f", c.msPE()), chartcolor::kUnchanged);
        } else if (l == u"市值"_s) {
            out = Big(c.mi64TotalValue(), chartcolor::kUnchanged);
        } else if (l == u"收益"_s) {
            out = Cell(PanelFormat("%0.3f", c.msEarnPS()), SignColor(c.msEarnPS()));
        } else if (l == u"股本"_s) {
            // The unit is widened to int64 first, so the product of issued shares and volume unit
            // is computed in 64 bits.
            out = Big(c.mi64TotalIssued() * int64_t{c.mwVolUnit()}, chartcolor::kUnchanged);
        } else if (l == u"净值"_s) {
            out = Cell(PanelFormat("%0.3f", c.msAssetPS()), chartcolor::kUnchanged);
        } else if (l == u"持仓"_s) {
            out = Big(c.mcOpenInterest(), panelcolor::kAmount);
        } else if (l == u"增仓"_s) {
            out = Big(c.miAddInterest(), panelcolor::kAmount);
        } else if (l == u"结算"_s) {
            out = Price(c, c.msSettlePrice());
        } else if (l == u"昨结"_s || l == u"昨收"_s) {
            out = Fixed(c, c.msLastClose(), chartcolor::kUnchanged);
        }
    }
    out.label = l;
    return out;
}

const TDynLayout& DynLayoutOf(TDrawModeType mode) {
    // The stock, Hong Kong and US modes share this layout: 7 rows per column in the first block
    // and 3 in the second.
    static const TDynLayout stock{
        {u"现价"_s, u"涨跌"_s, u"涨幅"_s, u"振幅"_s, u"外盘"_s, u"总手"_s, u"涨停"_s},
        {u"今开"_s, u"最高"_s, u"最低"_s, u"量比"_s, u"内盘"_s, u"换手"_s, u"跌停"_s},
        {u"总额"_s, u"收益"_s, u"股本"_s},
        {u"市盈"_s, u"市值"_s, u"净值"_s}};
    static const TDynLayout future{
        {u"现价"_s, u"涨跌"_s, u"涨幅"_s, u"外盘"_s, u"持仓"_s, u"增仓"_s},
        {u"今开"_s, u"最高"_s, u"最低"_s, u"内盘"_s, u"结算"_s, u"昨结"_s},
        {},
        {}};
    static const TDynLayout metal{{u"现价"_s, u"开盘"_s, u"最高"_s, u"最低"_s},
                                  {u"昨收"_s, u"涨跌"_s, u"涨幅"_s, u"振幅"_s},
                                  {},
                                  {}};
    static const TDynLayout oil{{u"现价"_s, u"开盘"_s, u"最高"_s, u"最低"_s},
                                {u"昨结"_s, u"涨跌"_s, u"涨幅"_s, u"振幅"_s},
                                {},
                                {}};
    // The empty layout used by every other mode. Callers test left.empty() to draw nothing.
    static const TDynLayout none;
    switch (mode) {
        case dmtStock:
        case dmtHK:
        case dmtUSA:
            return stock;
        case dmtFurtrue:
            return future;
        case dmtMetal:
            return metal;
        case dmtOil:
            return oil;
        default:
            return none;
    }
}

int TZtoDynGraphic::HeightOf(TDrawModeType mode) {
    const TDynLayout& l = DynLayoutOf(mode);
    // The height comes from the left columns alone. A single block gives rows × kCellHeight + 2;
    // for the futures layout that is 6 × 19 + 2 = 116. A second block starts at kSecondBlockTop,
    // so stocks give 136 + 3 × 19 + 2 = 195.
    if (l.left.empty()) return 0;
    if (l.left2.empty()) return static_cast<int>(l.left.size()) * kCellHeight + 2;
    return kSecondBlockTop + static_cast<int>(l.left2.size()) * kCellHeight + 2;
}

void TZtoDynGraphic::DrawContent() {
    const TDynLayout& layout = DynLayoutOf(mDrawModeType);
    if (layout.left.empty()) return;
    const TCommodity& c = *Commodity();
    QPainter& g = G();
    const QRect r = RelativeRect();
    const int half = r.width() / 2;
    const QFont label = ChartFont(TChartFace::Text, TChartSize::Pt11);
    const QFont value = ChartFont(TChartFace::Figure, TChartSize::Pt11, true);
    // Paints one column of cells at x, with rows kCellHeight apart starting at top, each box half
    // the width less 4. The label goes on the left in the label font and colour, the value on the
    // right in the bold figure font.
    const auto column = [&](const std::vector<QString>& labels, int x, int top) {
        for (size_t i = 0; i < labels.size(); ++i) {
            const TPanelCell cell = DynCellOf(c, labels[i]);
            const QRect box(x + 2, top + static_cast<int>(i) * kCellHeight, half - 4, kCellHeight);
            g.setFont(label);
            g.setPen(panelcolor::kLabel);
            DrawTextBox(g, box, Qt::AlignLeft | Qt::AlignVCenter, cell.label);
            g.setFont(value);
            // Every value except the current price gets a backing strip 4 px wider than its text,
            // right-aligned in the box. The value font is set first so the width is measured in
            // it.
            if (cell.label != u"现价"_s) {
                const int w = g.fontMetrics().horizontalAdvance(cell.text) + 4;
                g.fillRect(QRect(box.right() - w + 1, box.top() + 2, w, box.height() - 4),
                           panelcolor::kBacking);
            }
            g.setPen(cell.color);
            DrawTextBox(g, box, Qt::AlignRight | Qt::AlignVCenter, cell.text);
        }
    };
    column(layout.left, 0, 0);
    column(layout.right, half, 0);
    g.setPen(panelcolor::kLine);
    if (!layout.left2.empty()) {
        // The divider between the blocks. The stock layout's first 7 rows end at 7 × 19 = 133,
        // just above it, and the second block starts at kSecondBlockTop.
        g.drawLine(0, 134, r.width() - 1, 134);
        column(layout.left2, 0, kSecondBlockTop);
        column(layout.right2, half, kSecondBlockTop);
        g.setPen(panelcolor::kLine);
    }
    g.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
}
