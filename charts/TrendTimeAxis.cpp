// The time axis of the intraday chart.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ChartStyle.h"
#include "TrendGraphics.h"
#include "TrendParts.h"
#include "core/Commodity.h"
#include "shell/GridFont.h"
#include "shell/ViewKinds.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kTick = 4;
constexpr int kDateBox = 70;
constexpr int kFirstLabelBox = 120;

// The two-digit precision pads with zeros, so 930 formats as "09:30".
QString Clock(uint16_t hhmm) {
    return QString::asprintf("%2.2d:%2.2d", hhmm / 100, hhmm % 100);
}

// "12/11", and for the first day of several "12/11(五)".
QString DateLabel(TDateTime date, bool weekday) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, &y, &m, &d);
    QString s = QString::asprintf("%2.2d/%2.2d", m, d);
    if (weekday) {
        static const char16_t kDays[] = u"日一二三四五六";
        // The clamp keeps dow - 1 within the seven characters of the table, so the value DayOfWeek
        // returns is never used outside it.
        const int dow = std::clamp(DayOfWeek(date), 1, 7);
        s += u'(' + QChar(kDays[dow - 1]) + u')';
    }
    return s;
}

// Returns 0 for a day outside MinTimes, and every caller skips the date label when it gets 0.
TDateTime DayDate(const TCommodity& c, int day) {
    return day >= 0 && static_cast<size_t>(day) < c.MinTimes.size()
               ? c.MinTimes[static_cast<size_t>(day)]
               : 0;
}

}  // namespace

void TZtoTimeGraphic::DrawContent() {
    const TTrendState& st = S();
    QPainter& p = G();
    const QRect r = RelativeRect();
    p.setPen(chartcolor::kFrame);
    p.drawLine(0, 0, r.width() - 1, 0);
    // Until the held span covers every shown day, or while there are no marks, only the top frame
    // line is drawn.
    if (st.span.held < st.days || st.marks.empty()) return;
    if (st.style == fsNormal || st.style == fsMulti) {
        p.setPen(chartcolor::kCaption);
        p.setFont(ChartFont(TChartFace::Text, TChartSize::Pt10));
        DrawTextBox(p, QRect(0, 1, 48, r.height() - 1), Qt::AlignCenter, u"分时"_s);
        DrawDates(1);
    }
    DrawTimes(1);
}

void TZtoTimeGraphic::DrawDates(int y) {
    const TTrendState& st = S();
    if (st.days < 2) return;
    QPainter& p = G();
    const TCommodity& c = *Commodity();
    const TGridFont& font = ChartFigures(TChartFace::Figure, TChartSize::Pt10);
    const int left = st.Rect(TTrendRegion::Trend).left();
    const int h = RelativeRect().height() - y;
    // Only boundaries between days get a tick. The date of each day except the last is centred
    // between that day's start and the next day's start. The last day's date goes on its first
    // time mark in DrawTimes.
    for (int k = 0; k + 1 < st.days; ++k) {
        const int x0 = left + static_cast<int>(std::lround(st.MinuteX(k * st.span.perDay)));
        const int x1 = left + static_cast<int>(std::lround(st.MinuteX((k + 1) * st.span.perDay)));
        p.setPen(chartcolor::kCaption);
        p.drawLine(x1, y, x1, y + kTick - 1);
        // Shown day k maps to MinTimes index held - days + k; with 5 days held and 3 shown, day 0
        // reads index 2.
        const TDateTime date = DayDate(c, st.span.held - st.days + k);
        if (date == 0) continue;
        const QRect box((x0 + x1 - kDateBox) / 2, y, kDateBox, h);
        DrawFiguresBox(p, font, box, Qt::AlignCenter, DateLabel(date, k == 0));
    }
}

void TZtoTimeGraphic::DrawTimes(int y) {
    const TTrendState& st = S();
    QPainter& p = G();
    const TCommodity& c = *Commodity();
    const TGridFont& font = ChartFigures(TChartFace::Figure, TChartSize::Pt10);
    p.setPen(chartcolor::kCaption);
    const QRect trend = st.Rect(TTrendRegion::Trend);
    const int left = trend.left();
    const int h = RelativeRect().height() - y;
    const bool small = st.style == fsSmall || st.style == fsHistory;
    const int labelW = small ? 60 : font.Width(u"10:24"_s);
    // Labels stay clear of the right axis by one label width, except the day's close.
    const int axisRight = trend.left() + trend.width();
    auto xOf = [&](const TTimeMark& m) {
        return left + static_cast<int>(std::lround(st.MinuteX(m.miOffset)));
    };
    auto centred = [&](int x) { return QRect(x - labelW / 2, y, labelW, h); };
    auto tick = [&](int x) { p.drawLine(x, y, x, y + kTick - 1); };

    // This is the right edge of the last label drawn. A later centred label whose left edge does
    // not pass it is dropped, except the first and last marks.
    int lastRight = std::numeric_limits<int>::min();
    if (st.auctionShown && !small) {
        const int x = left + 1;
        tick(x);
        const QRect box = centred(x);
        DrawFiguresBox(p, font, box, Qt::AlignCenter, Clock(st.auctionFrag.mwOpen));
        lastRight = box.right();
    }
    // The marks of the last day shown.
    std::vector<const TTimeMark*> day;
    // Only the last day gets time labels; the earlier days carry dates alone.
    for (const TTimeMark& m : st.marks)
        if (m.miDayIndex == st.days - 1) day.push_back(&m);
    for (size_t i = 0; i < day.size(); ++i) {
        const TTimeMark& m = *day[i];
        const int x = xOf(m);
        if (i == 0 && !small) {
            // The day's first mark carries its date, unless the auction went before it.
            const TDateTime date = DayDate(c, st.span.held - 1);
            if (!st.auctionShown && date != 0) {
                const QString text = DateLabel(date, st.days == 1) + u' ' + Clock(m.mwTime);
                // In a one-day chart the dated label reserves at least kFirstLabelBox pixels.
                // Overlap is still measured from the text's own width.
                const int w = std::max(st.days == 1 ? kFirstLabelBox : 0, font.Width(text));
                tick(x);
                DrawFiguresBox(p, font, QRect(x, y, w, h), Qt::AlignLeft | Qt::AlignVCenter, text);
                lastRight = x + font.Width(text);
                continue;
            }
        }
        const QRect box = centred(x);
        const bool final = i + 1 == day.size();
        // The first and final marks always show. Other labels show only when they start right of
        // the previous one.
        bool show = i == 0 || final || box.left() > lastRight;
        // A step label is also dropped when it comes within one label width of the axis's right
        // end. It is dropped too when it would touch the label of the next fragment end, so
        // fragment edges win. Only the nearest following fragment end is checked, hence the break.
        if (show && !m.mbFragEnd && i != 0) {
            if (box.right() + labelW >= axisRight) show = false;
            for (size_t k = i + 1; k < day.size() && show; ++k) {
                if (!day[k]->mbFragEnd) continue;
                if (box.right() >= centred(xOf(*day[k])).left()) show = false;
                break;
            }
        }
        if (!show) continue;
        tick(x);
        DrawFiguresBox(p, font, box, Qt::AlignCenter, Clock(m.mwTime));
        lastRight = box.right();
    }
}
