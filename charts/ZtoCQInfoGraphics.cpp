/*
 * Turns a rights record into a date line and a per-ten-shares items line, and paints them in a
 * framed box with the date in the top half and the items in the bottom half. While mpPowerInfo is
 * null nothing is drawn.
 */
#include "ZtoCQInfoGraphics.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// "0.##": up to two decimals, no trailing zeros.
QString Short(double v) {
    // Rounds to cents before the fixed two-decimal form, then trims it. For example, 1.5 gives
    // "1.50" and then "1.5", while -0.004 ends as "-0" and is shown as "0".
    QString t = QString::number(std::round(v * 100) / 100, 'f', 2);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t == u"-0"_s ? u"0"_s : t;
}

}  // namespace

QString CQDateLine(const TPower& p) {
    int y = 0, m = 0, d = 0;
    DecodeDate(p.mDate, &y, &m, &d);
    return QString::asprintf("%04d-%02d-%02d", y, m, d).prepend(u"除权日期: "_s);
}

QString CQItemsLine(const TPower& p) {
    QString s = u"每十股: "_s;
    // The ratios are per share, so they are scaled by ten: 0.3 gives "送3股 ". Zero fields are
    // skipped.
    if (p.msGive != 0) s += u"送"_s + Short(p.msGive * 10) + u"股 "_s;
    if (p.msPei != 0) s += u"配"_s + Short(p.msPei * 10) + u"股 "_s;
    if (p.msPeiPrice != 0) s += u"配股价"_s + Short(p.msPeiPrice) + u"元 "_s;
    if (p.msProfit != 0) s += u"红利"_s + Short(p.msProfit * 10) + u"元 "_s;
    return s;
}

void TZtoCQInfoGraphic::DrawContent() {
    if (mpPowerInfo == nullptr) return;
    QPainter& g = G();
    const QRect r = RelativeRect();
    g.fillRect(r, panelcolor::kBoxFill);
    g.setPen(chartcolor::kGrid);
    g.drawRect(r.adjusted(0, 0, -1, -1));
    const int half = r.height() / 2;
    g.setPen(panelcolor::kAmount);
    g.setFont(ChartFont(TChartFace::Text, TChartSize::Pt10));
    DrawTextBox(g, QRect(4, 0, r.width() - 8, half), Qt::AlignLeft | Qt::AlignVCenter,
                CQDateLine(*mpPowerInfo));
    const QString items = CQItemsLine(*mpPowerInfo);
    // The width is measured at Pt10. An overflowing items line drops to Pt9 once and is not shrunk
    // any further.
    if (QFontMetrics(g.font()).horizontalAdvance(items) > r.width() - 8)
        g.setFont(ChartFont(TChartFace::Text, TChartSize::Pt9));
    DrawTextBox(g, QRect(4, half, r.width() - 8, r.height() - half),
                Qt::AlignLeft | Qt::AlignVCenter, items);
}
