// The title strip of the intraday chart.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ChartStyle.h"
#include "TrendGraphics.h"
#include "TrendParts.h"
#include "core/Commodity.h"
#include "shell/ViewKinds.h"

using namespace Qt::StringLiterals;

namespace {

QString Name(const TCommodity& c) {
    return QString::fromStdString(c.mstrName());
}

// "+1.23%", "-1.23%" or "0.00%".
QString ChangePercent(float v) {
    // The sign is written here and PercentText gets the magnitude. So -1.23 becomes "-" followed
    // by the text for 1.23, and 0 gets no sign.
    if (v > 0) return u'+' + PercentText(v);
    if (v < 0) return u'-' + PercentText(std::fabs(v));
    return PercentText(std::fabs(v));
}

}  // namespace

void TZtoTitleGraphic::DrawContent() {
    // This painter is cached for Text and is valid only during this pass.
    p_ = &G();
    p_->setFont(ChartFont(TChartFace::Text, TChartSize::Pt10));
    switch (S().style) {
        case fsSmall:
            DrawSmall();
            break;
        case fsHistory:
            DrawHistory();
            break;
        default:
            DrawNormal();
            break;
    }
}

// Returns x + width even when the box was clipped, so the caller's layout advances by the full
// width. shown can be zero or negative once x is past the strip.
int TZtoTitleGraphic::Text(int x, int width, const QString& text, const QColor& colour,
                           Qt::Alignment align) {
    // Nothing is drawn past the strip's end.
    const int shown = std::min(width, RelativeRect().width() - x);
    p_->setPen(colour);
    DrawTextBox(*p_, QRect(x, 0, shown, RelativeRect().height()), align | Qt::AlignVCenter, text);
    return x + width;
}

void TZtoTitleGraphic::DrawNormal() {
    const TTrendState& st = S();
    const TCommodity& c = *Commodity();
    const QFontMetrics fm = p_->fontMetrics();
    const QString name = Name(c);
    // The name box is at least 80 pixels and 8 wider than the name.
    int x = Text(4, std::max(80, fm.horizontalAdvance(name) + 8), name, chartcolor::kText);
    if (c.meCommType() == ctSTOCK) {
        const std::string industry = c.mstrIndustry();
        const QString text =
            u"行业："_s + (industry.empty() ? MissingText() : QString::fromStdString(industry));
        x = Text(x, 110, text, chartcolor::kText);
    }
    // The return value is ignored, so the next label shares this 100-pixel box, right-aligned
    // against this left-aligned caption.
    Text(x, 100, u"分钟走势"_s, chartcolor::kText);
    x = Text(x, 100, st.mainIndex ? u"领先"_s : u"均线"_s, chartcolor::kAverage, Qt::AlignRight);
    // The three overlay slots are checked in turn, and an empty slot takes no space. Each shown
    // overlay gets a circled number in its overlay colour and its rise percent in sign colour,
    // with 5 pixels before each item.
    for (int k = 0; k < 3; ++k) {
        const TCommodity* o = Owner()->Overlay(k);
        if (o == nullptr) continue;
        static const char16_t kMarks[] = u"①②③";
        const QString label = QChar(kMarks[k]) + Name(*o);
        x += 5;
        x = Text(x, fm.horizontalAdvance(label) + 2, label, chartcolor::kOverlay[k]);
        const float pct = o->msRisePercent();
        const QString change = ChangePercent(pct);
        x += 5;
        x = Text(x, fm.horizontalAdvance(change) + 2, change, SignColor(pct));
    }
}

void TZtoTitleGraphic::DrawSmall() {
    const TCommodity& c = *Commodity();
    const float yc = c.msLastClose();
    const int prec = c.mbyPrec();
    // A last price below kPriceEpsilon counts as no price. Price and change then show MissingText
    // in the unchanged colour.
    const bool priced = c.msNew() >= kPriceEpsilon;
    // The small and history styles start at x = 68, leaving the strip's left part clear.
    int x = 68;
    if (c.meCommType() == ctFTR_IDX) x = Text(x, 80, Name(c), chartcolor::kText);
    x = Text(x, 60, priced ? PriceText(c.msNew(), prec) : MissingText(),
             priced ? UpDownColor(yc, c.msNew()) : chartcolor::kUnchanged);
    const float rise = priced ? c.msRise() : 0;
    // The change shows its magnitude. The arrow carries the sign, and only beyond kPriceEpsilon,
    // so a change within epsilon has no arrow.
    QString change = priced ? PriceText(std::fabs(rise), prec) : MissingText();
    if (priced && rise > kPriceEpsilon) change.prepend(u'▲');
    if (priced && rise < -kPriceEpsilon) change.prepend(u'▼');
    x = Text(x, 80, change, priced ? SignColor(rise) : chartcolor::kUnchanged);
    const float pct = c.msRisePercent();
    x = Text(x, 60, PercentText(pct), SignColor(pct));
    // Indexes also show the up count, "/plane/" and the down count from mGetUp, mGetPlane and
    // mGetDown with argument 0.
    if (c.meCommType() == ctINDEX) {
        x = Text(x, 40, QString::number(c.mGetUp(0)), chartcolor::kUp, Qt::AlignRight);
        x = Text(x, 50, QString::asprintf("/%u/", c.mGetPlane(0)), chartcolor::kUnchanged,
                 Qt::AlignHCenter);
        Text(x, 40, QString::number(c.mGetDown(0)), chartcolor::kDown);
    }
}

void TZtoTitleGraphic::DrawHistory() {
    const TCommodity& c = *Commodity();
    const float yc = c.msLastClose();
    const int prec = c.mbyPrec();
    const QFontMetrics fm = p_->fontMetrics();
    const QString name = Name(c);
    // The name box is 8 pixels wider than the name, kept between 80 and 136.
    int x = Text(68, std::clamp(fm.horizontalAdvance(name) + 8, 80, 136), name, chartcolor::kText);
    // Draws a right-aligned caption and a 60-pixel price box. A price below kPriceEpsilon shows
    // MissingText.
    auto price = [&](const QString& caption, float v) {
        x = Text(x, 40, caption, chartcolor::kText, Qt::AlignRight);
        const bool ok = v >= kPriceEpsilon;
        x = Text(x, 60, ok ? PriceText(v, prec) : MissingText(),
                 ok ? UpDownColor(yc, v) : chartcolor::kUnchanged);
    };
    price(u"收盘"_s, c.msNew());
    x = Text(x, 40, u"涨幅 "_s, chartcolor::kText, Qt::AlignRight);
    // The percent is shown only when both the last price and the previous close are priced.
    const bool pctOk = c.msNew() >= kPriceEpsilon && yc >= kPriceEpsilon;
    const float pct = c.msRisePercent();
    x = Text(x, 60, pctOk ? PercentText(pct) : MissingText(),
             pctOk ? SignColor(pct) : chartcolor::kUnchanged);
    price(u"最高 "_s, c.msHigh());
    price(u"最低 "_s, c.msLow());
}
