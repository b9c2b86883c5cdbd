// Left axes of the analysis chart windows: the price window's prices or percentages, and an
// assistant window's values scaled down by a power of ten when they are large.
#include <QPainter>
#include <cmath>

#include "ASParts.h"
#include "AnalysisGraphics.h"
#include "KLineStyle.h"
#include "charts/ChartStyle.h"
#include "core/Commodity.h"
#include "shell/GridFont.h"

using namespace Qt::StringLiterals;

namespace {

// Each label box is this tall and centred on its tick's y, so the box's top is y minus 7.
constexpr int kLabelHeight = 14;
constexpr int kPad = 3;

}  // namespace

// Power of ten an assistant axis divides its labels by, from its largest tick.
int AxisExponent(double top, bool volume) {
    // Negative ticks scale like positive ones. For example, a top of 2,500,000 gives 1, or 0 for
    // volume; 45,000,000 gives 2 whatever the indicator.
    const double a = std::fabs(top);
    if (a < 1000000) return 0;
    if (a < 10000000) return volume ? 0 : 1;
    if (a < 100000000) return 2;
    if (a < 1000000000) return 3;
    if (a < 10000000000.0) return 4;
    return 5;
}

// Draws the bottom and right frame lines, then one label at each tick of the first drawer. With no
// drawer, only the frame is drawn.
void TZtoMainASPriceGraphic::DrawContent() {
    QPainter& p = G();
    const QRect r = RelativeRect();
    const TAnalysisGraphics& w = *Owner();
    p.setPen(chartcolor::kFrame);
    p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
    p.drawLine(r.width() - 1, 0, r.width() - 1, r.height() - 1);
    const TZtoIndDrawer* d = w.Drawer(0);
    if (d == nullptr) return;
    const TASTeeth& t = d->mTeeth;
    const TGridFont& font = ChartFigures(TChartFace::Figure, TChartSize::Pt9);
    // The axis starts above the centre by the tag strip.
    const int offset = w.mCenterRect().top() - w.LeftScaleRect().top();
    const int prec = w.mPass().prec;
    for (int i = 0; i < t.count; ++i) {
        const double v = t.value[static_cast<size_t>(i)];
        // The tick's y is rounded to a pixel and shifted by the offset into this axis's
        // coordinates.
        const int y = static_cast<int>(std::lrint(t.y[static_cast<size_t>(i)])) + offset;
        const QRect box(0, y - kLabelHeight / 2, r.width() - kPad, kLabelHeight);
        QString text;
        QColor colour = klinecolor::kRising;
        if (t.percent) {
            // Ticks in percentage mode hold fractions, so 0.0123 reads "1.23%".
            const double pct = v * 100;
            // The magnitude is formatted and the sign is added by hand. A value that rounds to
            // "0.00%" (such as 0.00004) gets no sign and the text colour rather than the rising or
            // down colour.
            text = PriceText(std::fabs(pct), 2) + u'%';
            if (pct > kPriceEpsilon && text != u"0.00%"_s) {
                text.prepend(u'+');
            } else if (pct < -kPriceEpsilon && text != u"0.00%"_s) {
                text.prepend(u'-');
                colour = chartcolor::kDown;
            } else {
                colour = chartcolor::kText;
            }
        } else {
            // Otherwise the price is shown with the security's decimals, always in the rising
            // colour.
            text = PriceText(v, prec);
        }
        p.setPen(colour);
        DrawFiguresBox(p, font, box, Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void TZtoAssASPriceGraphic::DrawContent() {
    QPainter& p = G();
    const QRect r = RelativeRect();
    const TAnalysisGraphics& w = *Owner();
    p.setPen(chartcolor::kFrame);
    p.drawLine(r.width() - 1, 0, r.width() - 1, r.height() - 1);
    const TZtoIndDrawer* d = w.Drawer(0);
    // With no ticks there is nothing to scale or label, so only the right frame line is drawn.
    if (d == nullptr || d->mTeeth.count == 0) return;
    const TASTeeth& t = d->mTeeth;
    const bool volume = d->mstrIndName() == "VOL";
    // Starting at 0 makes top the largest absolute tick value.
    double top = 0;
    for (int i = 0; i < t.count; ++i)
        top = std::max(top, std::fabs(t.value[static_cast<size_t>(i)]));
    const int k = AxisExponent(top, volume);
    // For example, k = 2 divides every label by 100.
    const double div = std::pow(10.0, k);
    const TGridFont& font = ChartFigures(TChartFace::Figure, TChartSize::Pt9);
    const int offset = w.mCenterRect().top() - w.LeftScaleRect().top();
    p.setPen(klinecolor::kRising);
    // The last tick gets no label.
    for (int i = 0; i + 1 < t.count; ++i) {
        const int y = static_cast<int>(std::lrint(t.y[static_cast<size_t>(i)])) + offset;
        const QRect box(0, y - kLabelHeight / 2, r.width() - kPad, kLabelHeight);
        DrawFiguresBox(p, font, box, Qt::AlignRight | Qt::AlignVCenter,
                       PriceText(t.value[static_cast<size_t>(i)] / div, volume ? 0 : 2));
    }
    // Only a scaled axis shows its multiplier (for example "x100") in the bottom label box.
    if (k > 0) {
        const QRect box(0, r.height() - kLabelHeight, r.width() - kPad, kLabelHeight);
        DrawFiguresBox(p, font, box, Qt::AlignRight | Qt::AlignVCenter,
                       u'x' + QString::number(static_cast<qint64>(div)));
    }
}
