/*
 * Builds the label and value rows of the K-line cursor box and tooltips, and paints them.
 * KLineInfoRows picks a label list by draw mode and fills each label from the bar, the previous
 * close and the commodity. DrawRows paints those rows as a box, and TZtoStkASInfoGraphic2::Lines
 * joins them into tooltip lines. The moving-average tooltip reads its own per-bar arrays at miBar.
 * The frame must set mKLine, msYesClose, mbMinutePeriod and the draw mode before a pass, because
 * every output is rebuilt from them each time.
 */
#include "ZtoStkASInfoGraphics.h"

#include <QPainter>
#include <cmath>

#include "core/Commodity.h"

using namespace Qt::StringLiterals;

// Minute bars show only the time of mTime and other bars only its date; without a bar a
// placeholder of similar shape stands in.
QString KLineDateText(const TKLineInfo* bar, bool minutePeriod) {
    if (bar == nullptr) return minutePeriod ? u"--:--"_s : u"----/--/--"_s;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (minutePeriod) {
        DecodeTime(bar->mTime, &h, &mi, &s);
        return QString::asprintf("%02d:%02d", h, mi);
    }
    DecodeDate(bar->mTime, &y, &mo, &d);
    return QString::asprintf("%04d-%02d-%02d", y, mo, d);
}

std::vector<TPanelCell> KLineInfoRows(const TCommodity& c, const TKLineInfo* bar, float yesClose,
                                      TDrawModeType mode, bool minutePeriod) {
    // The label list alone decides which rows exist and in what order; each value is then found by
    // comparing the label, so a label added here needs a matching branch below or it stays
    // missing. Modes not listed give no rows at all.
    std::vector<const char16_t*> labels;
    switch (mode) {
        case dmtFurtrue:
            labels = {u"时间",   u"开盘",   u"最高", u"最低", u"收盘",  u"涨跌",
                      u"涨跌幅", u"成交量", u"金额", u"持仓", u"结算价"};
            break;
        case dmtMetal:
            labels = {u"时间", u"开盘", u"最高", u"最低", u"收盘", u"均价", u"涨跌", u"涨跌幅"};
            break;
        case dmtOil:
            labels = {u"时间", u"开盘",   u"最高",   u"最低", u"收盘",
                      u"涨跌", u"涨跌幅", u"成交量", u"金额", u"结算价"};
            break;
        case dmtStock:
        case dmtHK:
        case dmtUSA:
            labels = {u"时间",   u"开盘",   u"最高", u"最低", u"收盘",  u"涨跌",
                      u"涨跌幅", u"成交量", u"金额", u"振幅", u"换手率"};
            break;
        default:
            return {};
    }
    const int prec = c.mbyPrec();
    std::vector<TPanelCell> rows;
    for (const char16_t* l : labels) {
        TPanelCell cell;
        cell.label = QString::fromUtf16(l);
        // Every cell starts as the missing text in the unchanged colour, so a row whose value is
        // absent or not positive keeps that look.
        cell.text = MissingText();
        cell.color = chartcolor::kUnchanged;
        const QString& L = cell.label;
        if (L == u"时间"_s) {
            cell.text = KLineDateText(bar, minutePeriod);
            cell.color = panelcolor::kLabel;
        } else if (bar != nullptr) {
            // A price is shown only when positive, coloured up or down against the previous close.
            const auto price = [&](double v) {
                if (v > 0) {
                    cell.text = PriceText(v, prec);
                    cell.color = UpDownColor(yesClose, v);
                }
            };
            if (L == u"开盘"_s) {
                price(bar->msOpen);
            } else if (L == u"最高"_s) {
                price(bar->msHigh);
            } else if (L == u"最低"_s) {
                price(bar->msLow);
            } else if (L == u"收盘"_s) {
                price(bar->msClose);
            } else if (L == u"均价"_s) {
                price(bar->msAvg);
            } else if (L == u"涨跌"_s) {
                // Change and its percentage need both a positive previous close and a positive
                // close: with yesClose 10.00 and close 10.50 the change is +0.50 and the
                // percentage, 0.50 × 100 / 10.00, is 5.00.
                if (yesClose > 0 && bar->msClose > 0) {
                    cell.text = SignedPriceText(bar->msClose - yesClose, prec);
                    cell.color = SignColor(bar->msClose - yesClose);
                }
            } else if (L == u"涨跌幅"_s) {
                if (yesClose > 0 && bar->msClose > 0) {
                    const double pct = (bar->msClose - yesClose) * 100.0 / yesClose;
                    cell.text = SignedPercentText(pct);
                    cell.color = SignColor(pct);
                }
            } else if (L == u"成交量"_s) {
                // Volume, amount and open interest take the amount colour even when a zero value
                // leaves them as the missing text.
                if (bar->mi64Volume != 0) cell.text = BigNumberText(bar->mi64Volume);
                cell.color = panelcolor::kAmount;
            } else if (L == u"金额"_s) {
                if (bar->mi64Amount != 0) cell.text = BigNumberText(bar->mi64Amount);
                cell.color = panelcolor::kAmount;
            } else if (L == u"振幅"_s) {
                // Amplitude is the high-low range over the previous close: high 10.8, low 10.2 and
                // previous close 10.0 give 6.00%.
                if (yesClose > 0 && bar->msHigh > 0)
                    cell.text =
                        PanelFormat("%.2f%%", (bar->msHigh - bar->msLow) * 100.0 / yesClose);
            } else if (L == u"换手率"_s) {
                // Turnover divides the bar's volume by the floating shares, so a bar with no
                // volume shows 0.00% whenever the float is known.
                if (c.mi64FloatIssued() > 0)
                    cell.text = PanelFormat("%.2f%%", static_cast<double>(bar->mi64Volume) * 100.0 /
                                                          static_cast<double>(c.mi64FloatIssued()));
            } else if (L == u"持仓"_s) {
                if (bar->mcOpenInterest != 0) cell.text = BigNumberText(bar->mcOpenInterest);
                cell.color = panelcolor::kAmount;
            } else if (L == u"结算价"_s) {
                price(bar->msSettlePrice);
            }
        }
        rows.push_back(cell);
    }
    return rows;
}

void TZtoStkASInfoGraphic::DrawContent() {
    // Modes without a branch draw nothing, not even the box.
    switch (mDrawModeType) {
        case dmtFurtrue:
            DrawFuture();
            break;
        case dmtMetal:
            DrawMetal();
            break;
        case dmtOil:
            DrawOil();
            break;
        case dmtStock:
        case dmtHK:
        case dmtUSA:
            DrawStock();
            break;
        default:
            break;
    }
}

void TZtoStkASInfoGraphic::DrawRows() {
    QPainter& g = G();
    const QRect r = RelativeRect();
    g.fillRect(r, panelcolor::kBoxFill);
    g.setPen(panelcolor::kLine);
    // The outline is shrunk by one pixel so that its right and bottom edges fall inside the panel.
    g.drawRect(r.adjusted(0, 0, -1, -1));
    const std::vector<TPanelCell> rows =
        KLineInfoRows(*Commodity(), mKLine, msYesClose, mDrawModeType, mbMinutePeriod);
    const QFont label = ChartFont(TChartFace::Text, TChartSize::Pt10);
    const QFont value = ChartFont(TChartFace::Figure, TChartSize::Pt9, true);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Each row takes two text lines, label above value, so row i starts at 2 + i × 28: eleven
        // rows end at 310 pixels.
        const int y = 2 + static_cast<int>(i) * 2 * kRowHeight;
        g.setFont(label);
        g.setPen(Qt::white);
        DrawTextBox(g, QRect(3, y, r.width() - 6, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    rows[i].label);
        g.setFont(value);
        g.setPen(rows[i].color);
        DrawTextBox(g, QRect(3, y + kRowHeight, r.width() - 6, kRowHeight),
                    Qt::AlignRight | Qt::AlignVCenter, rows[i].text);
    }
}

QStringList TZtoStkASInfoGraphic2::Lines() const {
    QStringList out;
    if (Commodity() == nullptr) return out;
    const std::vector<TPanelCell> rows =
        KLineInfoRows(*Commodity(), mKLine, msYesClose, mDrawModeType, mbMinutePeriod);
    // The time row comes first in every label list, so the tooltip opens with the date.
    for (const TPanelCell& c : rows) out << c.label + u"："_s + c.text;
    return out;
}

QStringList TZtoStkASInfoGraphicMA::Lines() const {
    QStringList out;
    out << (mKLine != nullptr ? KLineDateText(mKLine, mbMinutePeriod) : u"--/--"_s);
    // Without a commodity the averages are printed with two decimals.
    const int prec = Commodity() != nullptr ? Commodity()->mbyPrec() : 2;
    for (const TLine& l : maIndicator) {
        // Unset slots, with no array or no name, give no line at all.
        if (l.values == nullptr || l.name.isEmpty()) continue;
        // A value is shown only when miBar indexes the array and the entry is finite; otherwise
        // the line carries the missing text.
        const bool held = miBar >= 0 && miBar < static_cast<int>(l.values->size()) &&
                          std::isfinite((*l.values)[static_cast<size_t>(miBar)]);
        out << l.name + u"："_s +
                   (held ? PriceText((*l.values)[static_cast<size_t>(miBar)], prec)
                         : MissingText());
    }
    return out;
}
