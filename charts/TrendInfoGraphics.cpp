/*
 * Builds the rows of the intraday chart's cursor info box and the texts of its hover hints from
 * one minute of a security's minute array. Labels() and Values() give parallel row lists, and
 * DrawContent() pairs them row by row, colouring each value from the same minute that Values()
 * read. HasMinuteData() is the shared gate: when it fails, every read-out shows MissingText() but
 * keeps its row count.
 */
#include "TrendInfoGraphics.h"

#include <QPainter>

#include "ChartStyle.h"
#include "TrendGraphics.h"
#include "core/Commodity.h"

using namespace Qt::StringLiterals;

namespace {

// True only for these two full codes, whose average row and hint read 领先 instead of 均价.
bool IsLeadingIndex(const TCommodity& c) {
    const std::string code = c.mstrFullCode();
    return code == "SH000001" || code == "SZ399001";
}

// 930 gives "09:30", because precision 2 on %d pads each part to two digits.
QString ClockText(uint16_t hhmm) {
    return QString::asprintf("%2.2d:%2.2d", hhmm / 100, hhmm % 100);
}

const QColor kBoxFill = QColor::fromRgba(0xFF1D1314);
const QColor kVolumeColour = QColor::fromRgba(0xFFC0C000);

}  // namespace

// Only the futures base type gets Futures; Metal and Oil never come from here.
TInfoDrawMode InfoDrawModeOf(const TCommodity& c) {
    return c.BaseType() == cbtFuture ? TInfoDrawMode::Futures : TInfoDrawMode::Stock;
}

// The index must lie within both miMinNum and MinAry, so MinAry[index] is never read past its end;
// when mbIsRansom() holds, every index is ruled out.
bool HasMinuteData(const TCommodity& c, int index) {
    return index >= 0 && index < c.miMinNum && static_cast<size_t>(index) < c.MinAry.size() &&
           !c.mbIsRansom();
}

// Metal and Oil keep only the five shared rows, so their last value box ends at 2 + 15*9 + 14 =
// 151, inside 160; eight rows end at 2 + 15*15 + 14 = 241, inside 250.
int TZtoStkTrendInfoGraphic::BoxHeight() const {
    return mDrawModeType == TInfoDrawMode::Metal || mDrawModeType == TInfoDrawMode::Oil ? 160 : 250;
}

// Stock and Futures add three rows to the five shared ones, and Values() must match this count and
// order.
QStringList TZtoStkTrendInfoGraphic::Labels() const {
    QStringList l{u"时间"_s, u"价格"_s, u"涨跌"_s, u"涨跌幅"_s};
    const TCommodity* c = Commodity();
    l << ((c != nullptr && IsLeadingIndex(*c)) ? u"领先"_s : u"均价"_s);
    switch (mDrawModeType) {
        case TInfoDrawMode::Stock:
            l << u"现手"_s << u"金额"_s << u"总手"_s;
            break;
        case TInfoDrawMode::Futures:
            l << u"现手"_s << u"持仓"_s << u"增仓"_s;
            break;
        default:
            break;
    }
    return l;
}

QStringList TZtoStkTrendInfoGraphic::Values() const {
    const TCommodity* c = Commodity();
    const int rows = static_cast<int>(Labels().size());
    QStringList v;
    // Without a usable minute or a positive price, every row gets MissingText(). The count comes
    // from Labels(), so each label still has a value.
    if (c == nullptr || !HasMinuteData(*c, mMinIndex) || c->MinAry[mMinIndex].msPrice <= 0) {
        for (int i = 0; i < rows; ++i) v << MissingText();
        return v;
    }
    const TMinInfo& m = c->MinAry[static_cast<size_t>(mMinIndex)];
    const int prec = c->mbyPrec();
    const double close = c->msLastClose();
    v << (Owner() ? ClockText(Owner()->mMinuteClock(mMinIndex)) : MissingText());
    v << PriceText(m.msPrice, prec);
    v << SignedPriceText(m.msPrice - close, prec);
    // A price of 10.5 over a close of 10 gives 0.5 / 10 * 100 = 5 percent.
    v << (close > 0 ? SignedPercentText((m.msPrice - close) / close * 100.0) : MissingText());
    v << (m.msAvgPrice > 0 ? PriceText(m.msAvgPrice, prec) : MissingText());
    if (mDrawModeType == TInfoDrawMode::Stock) {
        v << BigNumberText(m.mcNewVol) << BigNumberText(m.mcNewAmount)
          << BigNumberText(m.mi64Volume);
    } else if (mDrawModeType == TInfoDrawMode::Futures) {
        v << BigNumberText(m.mcNewVol) << BigNumberText(m.mcOpenInterest)
          << (m.miNewOpenInterest > 0 ? u"+"_s : QString()) + BigNumberText(m.miNewOpenInterest);
    }
    return v;
}

void TZtoStkTrendInfoGraphic::DrawContent() {
    QPainter& p = G();
    const QRect r = RelativeRect();
    p.fillRect(r, kBoxFill);
    p.setPen(chartcolor::kFrame);
    p.drawRect(r.adjusted(0, 0, -1, -1));

    const TCommodity* c = Commodity();
    const QStringList labels = Labels();
    const QStringList values = Values();
    // Values() fills every row with MissingText() when it has no minute, so the price row tells
    // the two cases apart. m then points at the minute Values() read, or stays null and leaves
    // every value in kText.
    const bool hasData = c != nullptr && values.size() > 1 && values[1] != MissingText();
    const double close = c ? c->msLastClose() : 0;
    const TMinInfo* m = hasData ? &c->MinAry[static_cast<size_t>(mMinIndex)] : nullptr;

    p.setFont(ChartFont(TChartFace::Text, TChartSize::Pt10));
    const TGridFont& figures = ChartFigures(TChartFace::Figure, TChartSize::Pt9, true);
    for (int i = 0; i < labels.size(); ++i) {
        p.setFont(ChartFont(TChartFace::Text, TChartSize::Pt10));
        p.setPen(Qt::white);
        // Rows are 30 px apart: the label sits at 4 + 30*i on the left and its value at 17 + 30*i
        // on the right.
        DrawTextBox(p, QRect(3, 4 + 30 * i, r.width() - 6, 14), Qt::AlignLeft | Qt::AlignTop,
                    labels[i]);
        QColor colour = chartcolor::kText;
        if (m != nullptr) {
            // Rows 1 to 3 are coloured by the price against the previous close and row 4 by the
            // average. In futures, row 7 follows the sign of the open-interest increase; the
            // remaining rows use the volume colour.
            switch (i) {
                case 0:
                    colour = chartcolor::kPanelText;
                    break;
                case 1:
                    colour = UpDownColor(close, m->msPrice);
                    break;
                case 2:
                case 3:
                    colour = UpDownColor(close, m->msPrice);
                    break;
                case 4:
                    colour = UpDownColor(close, m->msAvgPrice);
                    break;
                case 7:
                    colour = mDrawModeType == TInfoDrawMode::Futures
                                 ? SignColor(m->miNewOpenInterest)
                                 : kVolumeColour;
                    break;
                default:
                    colour = kVolumeColour;
                    break;
            }
        }
        p.setPen(colour);
        DrawFiguresBox(p, figures, QRect(3, 2 + 15 * (2 * i + 1), r.width() - 6, 14),
                       Qt::AlignRight | Qt::AlignVCenter, values.value(i));
    }
}

namespace {

// "label：value", "label：--" when missing.
QString Line(const QString& label, const QString& value) {
    return label + u"："_s + value;
}

// Both lines fall back to MissingText() when there is no minute data, whatever value the caller
// passed.
TTrendHint Hint(const TCommodity& c, int index, uint16_t clock, const QString& label,
                const QString& value) {
    TTrendHint h;
    h.title = QString::fromStdString(c.mstrName());
    const bool has = HasMinuteData(c, index);
    h.lines << Line(u"时间"_s, has ? ClockText(clock) : MissingText());
    h.lines << Line(label, has ? value : MissingText());
    return h;
}

}  // namespace

TTrendHint PriceLineHint(const TCommodity& c, int index, uint16_t clock) {
    const float price = HasMinuteData(c, index) ? c.MinAry[static_cast<size_t>(index)].msPrice : 0;
    return Hint(c, index, clock, u"价格"_s,
                price > 0 ? PriceText(price, c.mbyPrec()) : MissingText());
}

TTrendHint AvgLineHint(const TCommodity& c, int index, uint16_t clock) {
    const float avg = HasMinuteData(c, index) ? c.MinAry[static_cast<size_t>(index)].msAvgPrice : 0;
    return Hint(c, index, clock, IsLeadingIndex(c) ? u"领先"_s : u"均价"_s,
                avg > 0 ? PriceText(avg, c.mbyPrec()) : MissingText());
}

TTrendHint VolumeHint(const TCommodity& c, int index, uint16_t clock) {
    TTrendHint h;
    h.title = QString::fromStdString(c.mstrName());
    const bool has = HasMinuteData(c, index);
    h.lines << (has ? ClockText(clock) : MissingText());
    h.lines << u"成交量："_s + (has ? BigNumberText(c.MinAry[static_cast<size_t>(index)].mcNewVol)
                                    : MissingText());
    return h;
}
