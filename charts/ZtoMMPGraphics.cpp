/*
 * Builds a security's order book and paints it. MMPBookOf makes the bid/ask ratio and difference
 * cells, plus one row per published level on each side. DrawContent draws the two cells as a
 * header, then the ask rows above the bid rows in price, volume and volume-change columns. Metal
 * mode drops the header and the volume columns, and US mode stops after the header.
 */
#include "ZtoMMPGraphics.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "core/Commodity.h"

using namespace Qt::StringLiterals;

namespace {

const QString kAskNames[5] = {u"卖一"_s, u"卖二"_s, u"卖三"_s, u"卖四"_s, u"卖五"_s};
const QString kBidNames[5] = {u"买一"_s, u"买二"_s, u"买三"_s, u"买四"_s, u"买五"_s};

TMMPRow LevelRow(const TCommodity& c, const QString& label, float price, uint32_t volume,
                 int32_t change) {
    TMMPRow r;
    r.label = label;
    // A level without a positive price keeps the row's default price and volume, so its label is
    // drawn with them.
    if (price > 0) {
        r.price = PriceText(price, c.mbyPrec());
        r.priceColor = UpDownColor(c.msLastClose(), price);
        r.volume = QString::number(volume);
    }
    if (change != 0) {
        // The change is widened to 64 bits before abs, so even the lowest int32 has a positive
        // magnitude. The sign is written out: -300 gives "-300" in the down colour.
        r.change = (change > 0 ? u"+"_s : u"-"_s) + QString::number(std::abs(int64_t{change}));
        r.changeColor = change > 0 ? chartcolor::kUp : chartcolor::kDown;
    }
    return r;
}

}  // namespace

TMMPBook MMPBookOf(const TCommodity& c) {
    TMMPBook b;
    b.ratio.label = u" 委比"_s;
    b.diff.label = u" 委差"_s;
    // A halted security, or one with neither buy nor sell quantity, shows missing ratio and
    // difference.
    if (c.mbIsHalt() || (c.mnBuy() == 0 && c.mnSell() == 0)) {
        b.ratio.text = b.diff.text = MissingText();
    } else {
        b.ratio.text = PanelFormat("%0.2f%%", c.msBuySellRate());
        b.ratio.color = SignColor(c.msBuySellRate());
        b.diff.text = QString::number(c.mnBuySellDiff());
        b.diff.color = SignColor(static_cast<double>(c.mnBuySellDiff()));
    }
    // At most 5 levels, and none when there is no exchange info.
    const int n = c.ExcInfo() == nullptr ? 0 : std::min<int>(c.ExcInfo()->mbyDynaBSNum, 5);
    // Asks run from the deepest level to the first, then bids from the first outward. This puts
    // the best ask just above the best bid, and rows ends up with 2n entries.
    for (int i = n - 1; i >= 0; --i) {
        b.rows.push_back(LevelRow(c, kAskNames[i], c.mGetSellPrice(i), c.mGetSellVol(i),
                                  c.mnSellVolDiff[static_cast<size_t>(i)]));
    }
    for (int i = 0; i < n; ++i) {
        b.rows.push_back(LevelRow(c, kBidNames[i], c.mGetBuyPrice(i), c.mGetBuyVol(i),
                                  c.mnBuyVolDiff[static_cast<size_t>(i)]));
    }
    return b;
}

void TZtoMMPGraphic::DrawContent() {
    const TCommodity& c = *Commodity();
    const QRect r = RelativeRect();
    QPainter& g = G();
    const bool header = mDrawModeType != dmtMetal;
    const bool volumes = mDrawModeType != dmtMetal;
    const TMMPBook book = MMPBookOf(c);
    const QFont label = ChartFont(TChartFace::Text, TChartSize::Pt11);
    const QFont value = ChartFont(TChartFace::Figure, TChartSize::Pt11, true);
    const QFont small = ChartFont(TChartFace::Figure, TChartSize::Pt10);
    const int half = r.width() / 2;
    int top = 0;
    if (header) {
        const QRect h(0, 3, r.width(), kHeaderHeight);
        const TPanelCell* cells[2] = {&book.ratio, &book.diff};
        for (int i = 0; i < 2; ++i) {
            const QRect cell(i * half, h.top(), half - 4, h.height());
            g.setFont(label);
            g.setPen(panelcolor::kLabel);
            DrawTextBox(g, cell, Qt::AlignLeft | Qt::AlignVCenter, cells[i]->label);
            g.setFont(value);
            g.setPen(cells[i]->color);
            DrawTextBox(g, cell, Qt::AlignRight | Qt::AlignVCenter, cells[i]->text);
        }
        top = kHeaderHeight + 2;
        g.setPen(panelcolor::kLine);
        g.drawLine(0, top - 1, r.width() - 1, top - 1);
    }
    if (mDrawModeType == dmtUSA) return;
    // Half of the rows are asks.
    const int n = static_cast<int>(book.rows.size()) / 2;
    if (n == 0) return;  // no levels published: the header alone
    // The height below the header is split evenly among all rows, at least 1 px each.
    const int rowH = std::max(1, (r.height() - kHeaderHeight - 2) / (2 * n));
    for (int i = 0; i < 2 * n; ++i) {
        const TMMPRow& row = book.rows[static_cast<size_t>(i)];
        const int y = top + i * rowH;
        const QRect box(2, y, r.width() - 4, rowH);
        g.setFont(label);
        g.setPen(panelcolor::kLabel);
        DrawTextBox(g, box, Qt::AlignLeft | Qt::AlignVCenter, row.label);
        // Column edges sit at 11/24 and 3/4 of the width. At 240 px the price ends at 110, the
        // volume spans 110 to 180 and the change 180 to 238. Without volumes the price runs almost
        // to the right edge.
        const int priceRight = volumes ? r.width() * 11 / 24 : r.width() - 4;
        g.setFont(value);
        g.setPen(row.priceColor);
        DrawTextBox(g, QRect(box.left(), y, priceRight - box.left(), rowH),
                    Qt::AlignRight | Qt::AlignVCenter, row.price);
        if (!volumes) continue;
        g.setPen(panelcolor::kAmount);
        DrawTextBox(g, QRect(priceRight, y, r.width() * 3 / 4 - priceRight, rowH),
                    Qt::AlignRight | Qt::AlignVCenter, row.volume);
        g.setFont(small);
        g.setPen(row.changeColor);
        DrawTextBox(g, QRect(r.width() * 3 / 4, y, r.width() / 4 - 2, rowH),
                    Qt::AlignRight | Qt::AlignVCenter, row.change);
        // A divider under the last ask row, between the first ask and the first bid.
        if (i == n - 1) {
            g.setPen(panelcolor::kLine);
            g.drawLine(0, y + rowH, r.width() - 1, y + rowH);
        }
    }
    g.setPen(panelcolor::kLine);
    g.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
}
