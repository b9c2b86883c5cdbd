/*
 * Draws the newest trade ticks that fit the panel, one per row, with the oldest at the top.
 * RowsFor decides how many of the commodity's held ticks fit. DrawContent walks that many entries
 * at the end of CJMXAry and lays out the columns by draw mode, using TickTimeText and TradeTagText
 * for the time and the futures trade nature. Futures get a six-column title row first; metal drops
 * the volume column.
 */
#include "ZtoTickGraphics.h"

#include <QPainter>
#include <algorithm>

#include "core/Commodity.h"

using namespace Qt::StringLiterals;

QString TradeTagText(int32_t tag) {
    static const QString names[9] = {u" "_s,    u"多开"_s, u"多平"_s, u"空开"_s, u"空平"_s,
                                     u"双开"_s, u"双平"_s, u"多换"_s, u"空换"_s};
    // Tags outside 0-8 fall back to the blank entry.
    return tag >= 0 && tag < 9 ? names[tag] : names[0];
}

QString TickTimeText(TDateTime t, bool seconds) {
    int h = 0, m = 0, s = 0;
    DecodeTime(t, &h, &m, &s);
    char buf[16];
    if (seconds) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    } else {
        std::snprintf(buf, sizeof buf, " %02d:%02d", h, m);
    }
    return QString::fromLatin1(buf);
}

int TZtoTickGraphic::RowsFor(int height, int ticks) {
    // Height is rounded to the nearest row: a height of 50 gives (50 + 10) / 20 = 3 rows, the last
    // one partly clipped. The count is then capped by the ticks held and never drops below zero.
    const int rows = (height + kRowHeight / 2) / kRowHeight;
    return std::max(0, std::min(rows, ticks));
}

void TZtoTickGraphic::DrawContent() {
    const TCommodity& c = *Commodity();
    QPainter& g = G();
    const QRect r = RelativeRect();
    const QFont text = ChartFont(TChartFace::Text, TChartSize::Pt11);
    const QFont figure = ChartFont(TChartFace::Figure, TChartSize::Pt11, true);
    const bool future = mDrawModeType == dmtFurtrue;
    const bool seconds =
        mDrawModeType == dmtFurtrue || mDrawModeType == dmtMetal || mDrawModeType == dmtOil;
    // Index panels and panels with no mode stay empty.
    if (mDrawModeType == dmtNone || mDrawModeType == dmtIndex) return;
    int top = 0;
    const int w = r.width();
    if (future) {
        static const QString titles[6] = {u"时间"_s, u"价格"_s, u"现手"_s,
                                          u"开"_s,   u"平"_s,   u"性质"_s};
        g.setFont(text);
        g.setPen(panelcolor::kLabel);
        for (int i = 0; i < 6; ++i) {
            DrawTextBox(g, QRect(i * w / 6, 0, w / 6, kRowHeight), Qt::AlignCenter, titles[i]);
        }
        top = kRowHeight;
    }
    const int n = RowsFor(r.height() - top, c.miCJMXNum());
    // The rows show the last n ticks, so the newest one is at the bottom.
    const int first = c.miCJMXNum() - n;
    for (int i = 0; i < n; ++i) {
        const TCJMXInfo& t = c.CJMXAry[static_cast<size_t>(first + i)];
        const int y = top + i * kRowHeight;
        const QColor priceColor = UpDownColor(c.msLastClose(), t.msPrice);
        // Volume colour follows the tick's miTag: 1 up, -1 down, anything else unchanged.
        const QColor volColor = t.miTag == 1
                                    ? chartcolor::kUp
                                    : (t.miTag == -1 ? chartcolor::kDown : chartcolor::kUnchanged);
        g.setFont(figure);
        g.setPen(panelcolor::kTickTime);
        if (future) {
            // The columns are w / 6 wide and the last one takes the remainder, so at w = 200 five
            // columns are 33 wide and the last is 35.
            const int cw = w / 6;
            DrawTextBox(g, QRect(0, y, cw, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        TickTimeText(t.m_time, true));
            g.setPen(priceColor);
            DrawTextBox(g, QRect(cw, y, cw, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                        PriceText(t.msPrice, c.mbyPrec()));
            g.setPen(volColor);
            DrawTextBox(g, QRect(2 * cw, y, cw, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                        QString::number(t.mcVolume));
            g.setPen(chartcolor::kUnchanged);
            DrawTextBox(g, QRect(3 * cw, y, cw, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                        QString::number(t.miOpen));
            DrawTextBox(g, QRect(4 * cw, y, cw, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                        QString::number(t.miEven));
            g.setFont(text);
            DrawTextBox(g, QRect(5 * cw, y, w - 5 * cw, kRowHeight), Qt::AlignCenter,
                        TradeTagText(t.miTradeTag));
            continue;
        }
        DrawTextBox(g, QRect(0, y, w / 3, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    TickTimeText(t.m_time, seconds));
        g.setPen(priceColor);
        // Metal has no volume column, so its price stretches to two pixels short of the right
        // edge.
        const int priceRight = mDrawModeType == dmtMetal ? w - 2 : w * 2 / 3;
        DrawTextBox(g, QRect(w / 3, y, priceRight - w / 3, kRowHeight),
                    Qt::AlignRight | Qt::AlignVCenter, PriceText(t.msPrice, c.mbyPrec()));
        if (mDrawModeType == dmtMetal) continue;
        // Oil volumes use the amount colour instead of the trade-side colour.
        g.setPen(mDrawModeType == dmtOil ? panelcolor::kAmount : volColor);
        DrawTextBox(g, QRect(w * 2 / 3, y, w / 3 - 2, kRowHeight),
                    Qt::AlignRight | Qt::AlignVCenter, QString::number(t.mcVolume));
    }
}
