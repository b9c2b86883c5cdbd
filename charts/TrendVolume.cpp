// The volume area of the intraday chart and the read-out strip above it.
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <vector>

#include "ChartStyle.h"
#include "TrendGraphics.h"
#include "TrendParts.h"
#include "core/Commodity.h"
#include "shell/GridFont.h"

using namespace Qt::StringLiterals;

namespace {

bool HasOpenInterest(const TCommodity& c) {
    // Open interest is shown only for futures whose market reports it, both in the line here and
    // in the read-out strip.
    return c.BaseType() == cbtFuture && c.HasMarketOpenInterest();
}

}  // namespace

void TZtoVolGraphic::DrawFrame() {
    const TTrendState& st = S();
    QPainter& p = G();
    const QRect r = RelativeRect();
    QPen dotted(chartcolor::kGrid, 1, Qt::DotLine);
    // A cosmetic pen stays one pixel wide whatever transform the painter has.
    dotted.setCosmetic(true);
    p.setPen(dotted);
    for (int k = 1; k <= st.volLines; ++k) {
        // Grid lines are counted up from the bottom row. With a height of 100, volInterval 25 and
        // volLines 3 they fall at y = 74, 49 and 24.
        const qreal y = r.height() - 1 - k * st.volInterval;
        p.drawLine(QLineF(0, y, r.width() - 1, y));
    }
    p.setPen(chartcolor::kFrame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, r.width() - 1, r.height() - 1);
}

void TZtoVolGraphic::DrawContent() {
    const TTrendState& st = S();
    const TCommodity& c = *Commodity();
    QPainter& p = G();
    const int h = RelativeRect().height();
    DrawFrame();
    // An unpriced chart shows only the frame and grid.
    if (st.unpriced) return;
    if (st.auctionShown)
        p.fillRect(QRectF(0, 0, (st.auctionMins + 1) * st.minWidth + 1, h), chartcolor::kAuction);

    // Bars by colour, one drawing call per colour.
    std::vector<QLineF> up, down, flat;
    const qreal bottom = h - 1;
    const TMinInfo* m = c.MinAry.data();
    // Minutes are taken from span.first to span.end, but x is measured from span.start, so the
    // bars line up with the price area's slots.
    for (int i = st.span.first; i < st.span.end; ++i) {
        const float bar = Owner()->mCalcVolHeight(m[i].mcNewVol, static_cast<float>(h));
        // A minute whose computed bar height is zero or less gets no line.
        if (bar <= 0) continue;
        const qreal x = st.MinuteX(i - st.span.start);
        std::vector<QLineF>* to = &up;
        // The span's first minute has no earlier minute to compare and is always up. Later minutes
        // are down or flat by the price change from the previous minute, with changes within
        // kPriceEpsilon counting as flat.
        if (i > st.span.first) {
            const float d = m[i].msPrice - m[i - 1].msPrice;
            if (d < -kPriceEpsilon) {
                to = &down;
            } else if (!(d > kPriceEpsilon)) {
                to = &flat;
            }
        }
        to->emplace_back(x, bottom, x, bottom - bar);
    }
    // Down bars use kVolumeDown rather than kDown, and flat bars use the text colour.
    const std::pair<const std::vector<QLineF>*, QColor> sets[] = {
        {&up, chartcolor::kUp}, {&down, chartcolor::kVolumeDown}, {&flat, chartcolor::kText}};
    for (const auto& [lines, colour] : sets) {
        if (lines->empty()) continue;
        p.setPen(colour);
        p.drawLines(lines->data(), static_cast<int>(lines->size()));
    }

    if (HasOpenInterest(c) && st.span.HasMinutes()) {
        std::vector<QPointF> pts;
        pts.reserve(static_cast<size_t>(st.span.end - st.span.first));
        for (int i = st.span.first; i < st.span.end; ++i) {
            // The open-interest height is measured up from the bottom edge h, one point per
            // minute, joined as a single polyline.
            const float y =
                h - Owner()->mCalcCCVolHeight(m[i].mcOpenInterest, static_cast<float>(h));
            pts.emplace_back(st.MinuteX(i - st.span.start), y);
        }
        p.setPen(chartcolor::kAverage);
        p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    }
    // Drawing the frame again puts the grid and border over the bars and the line.
    DrawFrame();
}

// ---- The read-out strip ----

namespace {

// The values the strip shows, filled from either a minute or the live quote. Fields left at zero
// show MissingText.
struct TReadout {
    uint16_t time = 0;  // HHMM
    int64_t vol = 0;
    float price = 0, avg = 0, change = 0;
    int64_t openInterest = 0;
};

}  // namespace

void TZtoVolTitleGraphic::DrawContent() {
    const TTrendState& st = S();
    const TCommodity& c = *Commodity();
    QPainter& p = G();
    const QRect r = RelativeRect();
    p.setPen(chartcolor::kFrame);
    p.drawRect(0, 0, r.width() - 1, r.height() - 1);

    // The cursor's minute while the cursor shows, else the latest one; the quote when the
    // cursor stands past the minutes.
    TReadout v;
    // filled is the smaller of miMinNum and the array size, so index never reads past MinAry. With
    // no minutes, index is -1.
    const int filled =
        static_cast<int>(std::min<int64_t>(c.miMinNum, static_cast<int64_t>(c.MinAry.size())));
    int index = filled - 1;
    bool fromQuote = false;
    if (st.cursorActive && st.minIndex >= 0) {
        index = st.minIndex;
        // A cursor at or past the filled minutes reads the live quote instead of a minute.
        fromQuote = index >= filled;
    }
    const float yc = c.msLastClose();
    if (fromQuote) {
        int hh = 0, mm = 0, ss = 0;
        DecodeTime(c.mTime(), &hh, &mm, &ss);
        // The quote time keeps hours and minutes only; the seconds are dropped.
        v.time = static_cast<uint16_t>(hh * 100 + mm);
        v.vol = c.mi64NewVol();
        v.price = c.msNew();
        v.avg = c.msAvg();
        v.change = c.msRise();
        v.openInterest = c.mcOpenInterest();
    } else if (index >= 0) {
        const TMinInfo& m = c.MinAry[static_cast<size_t>(index)];
        v.time = Owner()->mMinuteClock(index);
        v.vol = m.mcNewVol;
        v.price = m.msPrice;
        v.avg = m.msAvgPrice;
        // A minute's change is taken against the previous close, not against the previous minute.
        v.change = m.msPrice - yc;
        v.openInterest = m.mcOpenInterest;
    } else if (st.tradeTime != nullptr && !st.tradeTime->mpFrag.empty()) {
        v.time = st.tradeTime->mpFrag.front().mwOpen;
    }

    const bool halted = c.mbIsHalt();
    const int prec = c.mbyPrec();
    const QString missing = MissingText();
    const QFont labelFont = ChartFont(TChartFace::Text, TChartSize::Pt11);
    const TGridFont& figures = ChartFigures(TChartFace::Figure, TChartSize::Pt10, true);
    const QFontMetrics fm(labelFont);
    int x = 4;
    auto box = [&](const QString& label, const QColor& labelColour, int width, const QString& value,
                   const QColor& valueColour) {
        // A narrow strip shows what fits; nothing is drawn past its end.
        width = std::min(width, r.width() - 1 - x);
        if (width <= 0) return;
        p.setFont(labelFont);
        p.setPen(labelColour);
        // The label takes its text width plus 4, at most the box width. The figure gets the rest
        // less 4 pixels.
        const int lw = std::min(width, fm.horizontalAdvance(label) + 4);
        DrawTextBox(p, QRect(x, 0, lw, r.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.setPen(valueColour);
        DrawFiguresBox(p, figures, QRect(x + lw, 0, width - lw - 4, r.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, value);
        x += width;
    };
    // A halted security shows every value as missing, whatever the source.
    const bool noPrice = halted || v.price < kPriceEpsilon;
    box(u"时间"_s, chartcolor::kText, 80,
        QString::asprintf("%.2d:%.2d", v.time / 100, v.time % 100), chartcolor::kText);
    box(u"成交量"_s, chartcolor::kAverage, 120,
        halted || v.vol == 0 ? missing : BigNumberText(v.vol), chartcolor::kAverage);
    box(u"价位"_s, chartcolor::kText, 100, noPrice ? missing : PriceText(v.price, prec),
        noPrice ? chartcolor::kUnchanged : UpDownColor(yc, v.price));
    const bool noAvg = halted || v.avg < kPriceEpsilon;
    box(st.mainIndex ? u"领先"_s : u"均价"_s, chartcolor::kText, 100,
        noAvg ? missing : PriceText(v.avg, prec),
        noAvg ? chartcolor::kUnchanged : UpDownColor(yc, v.avg));
    box(u"涨跌"_s, chartcolor::kText, 100, noPrice ? missing : SignedPriceText(v.change, prec),
        noPrice ? chartcolor::kUnchanged : SignColor(v.change));
    if (HasOpenInterest(c)) {
        box(u"持仓量"_s, chartcolor::kAverage, 120,
            v.openInterest == 0 ? missing : BigNumberText(v.openInterest), chartcolor::kAverage);
    }
}
