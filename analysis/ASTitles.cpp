// Title strips of the analysis chart windows: the security, period and adjustment, each
// indicator with its parameters and its values at the bar the titles read, the overlays.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ASParts.h"
#include "AnalysisGraphics.h"
#include "KLineStyle.h"
#include "charts/ChartStyle.h"
#include "core/Commodity.h"
#include "shell/GridFont.h"

using namespace Qt::StringLiterals;

namespace {

QString Name(const TCommodity& c) {
    return QString::fromStdString(c.mstrName());
}

// "+1.23%" above 0.000001, "-1.23%" below -0.000001, else "0.00%".
QString ChangeText(float v) {
    // PercentText only ever gets a non-negative value here, and the sign is prefixed by hand. A
    // value within kPriceEpsilon of zero prints PercentText(0) with no sign; for example,
    // -0.0000005 gives that unsigned text.
    if (v > kPriceEpsilon) return u'+' + PercentText(v);
    if (v < -kPriceEpsilon) return u'-' + PercentText(-v);
    return PercentText(0);
}

}  // namespace

QString PeriodTitle(int kType) {
    // The name is converted with its explicit size, so it needs no terminator. KLinePeriodName is
    // called twice, once for the data and once for the length.
    return QString::fromUtf8(KLinePeriodName(kType).data(),
                             static_cast<qsizetype>(KLinePeriodName(kType).size()));
}

QString CQTitle(TCQType mode) {
    // Every mode other than ctFront and ctBack falls to the default title, ctNone included.
    switch (mode) {
        case TCQType::ctFront:
            return u"前复权"_s;
        case TCQType::ctBack:
            return u"后复权"_s;
        default:
            return u"不复权"_s;
    }
}

// The writer works like a cursor. Each piece advances x_, and once x_ reaches limit_ every later
// Text and Value call draws nothing, so a narrow strip simply cuts off the tail.
TASTitleWriter::TASTitleWriter(QPainter& p, TASTextCache& cache, int x, int limit, int height)
    : p_(p),
      cache_(cache),
      figures_(ChartFigures(TChartFace::Figure, TChartSize::Pt10)),
      x_(x),
      limit_(limit),
      h_(height) {}

void TASTitleWriter::Text(const QString& text, const QColor& colour, int gap) {
    if (x_ >= limit_ || text.isEmpty()) return;
    const QFontMetrics& fm = cache_.Metrics();
    // This centres the text height within h_. For example, h_ = 17 with ascent 11 and descent 3
    // gives top = 1.
    const int top = (h_ - fm.ascent() - fm.descent()) / 2;
    // The cursor advances by what Draw answers, then adds the gap.
    x_ += cache_.Draw(p_, x_, top, limit_, text, colour) + gap;
}

void TASTitleWriter::Value(const QString& caption, const QString& value, const QColor& colour,
                           int gap) {
    Text(caption + u':', colour);
    // The caption may have filled the strip, in which case the value is dropped.
    if (x_ >= limit_) return;
    // One pixel apart, as the glyph table places a sign at a fraction of a pixel.
    const int w = figures_.Width(value);
    p_.setPen(colour);
    // The box is clipped to what is left of the strip. With x_ = 300, limit_ = 310 and w = 40 it
    // is 9 wide. x_ still moves on by the full w + 1 + gap, so the next call sees x_ >= limit_ and
    // stops.
    DrawFiguresBox(p_, figures_, QRect(x_ + 1, 0, std::min(w + 1, limit_ - x_ - 1), h_),
                   Qt::AlignLeft | Qt::AlignVCenter, value);
    x_ += w + 1 + gap;
}

void TASTitleWriter::Box(const QString& text, const QColor& colour, int minWidth) {
    const int start = x_;
    Text(text, colour);
    // The piece reserves at least minWidth from its start, plus 4 px after the text. Starting at 4
    // with 50 px of text gives max(58, 84) = 84.
    x_ = std::max(x_ + 4, start + minWidth);
}

void TASTitleWriter::Indicator(const TZtoIndDrawer& d, int bar, bool macdRed, int decimals) {
    const QString name = QString::fromStdString(d.mstrIndName());
    const PTIndicator ind = d.mpIndicator();
    // A drawer with no definition, or one not in the indRight state, shows only its name, followed
    // by a 6 px gap.
    if (ind == nullptr || d.maIndValidState() != indRight) {
        Text(name, klinecolor::kWhite, 6);
        return;
    }
    // Parameters are listed as name(a,b,...) from each variable's default value.
    if (ind->mbyVarCount > 0) {
        QString params = name + u'(';
        for (int i = 0; i < ind->mbyVarCount; ++i) {
            if (i > 0) params += u',';
            params += QString::number(ind->maDefVar[static_cast<size_t>(i)].mwDefault);
        }
        params += u") "_s;
        Text(params, klinecolor::kWhite);
    } else {
        Text(name + u' ', klinecolor::kWhite);
    }
    // A negative bar means there is no bar to read, so only the name and parameters are shown.
    if (bar < 0) return;
    // Rows are bounded both by the definition's value count and by the rows the drawer holds.
    for (int row = 0; row < ind->mbyValCount && row < d.Values().mRowCount(); ++row) {
        const std::string& valName = ind->maVal[static_cast<size_t>(row)].mstrValName;
        float v = 0;
        // Rows with no value name, or with no value at this bar, are skipped without leaving
        // space.
        if (valName.empty() || !d.mRowValue(row, bar, &v)) continue;
        const QString label = QString::fromStdString(valName);
        QColor colour = IndColour(ind->maValColor[static_cast<size_t>(row)]);
        // Only when macdRed is set does a positive value of a row named MACD (in any case) take
        // the up colour.
        if (macdRed && v > 0 && label.compare(u"MACD"_s, Qt::CaseInsensitive) == 0)
            colour = klinecolor::kStickUp;
        Value(label, QString::number(static_cast<double>(v), 'f', decimals), colour, 2);
    }
}

namespace {

// The 15 x 15 icons of the titles, drawn once.
QImage MakeIcon(bool question) {
    QImage img(15, 15, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setPen(chartcolor::kCaption);
    if (question) {
        p.drawEllipse(QRect(1, 1, 12, 12));
        p.setFont(ChartFont(TChartFace::Figure, TChartSize::Pt9));
        p.drawText(QRect(0, 0, 15, 15), Qt::AlignCenter, u"?"_s);
    } else {
        p.drawRect(QRect(1, 1, 12, 12));
        p.drawLine(4, 4, 10, 10);
        p.drawLine(10, 4, 4, 10);
    }
    return img;
}

}  // namespace

void DrawQuestionIcon(QPainter& p, int x, int y) {
    // A function-local static is built on the first call only; later calls reuse the image.
    static const QImage icon = MakeIcon(true);
    p.drawImage(QPoint(x, y), icon);
}

void DrawCloseIcon(QPainter& p, int x, int y) {
    static const QImage icon = MakeIcon(false);
    p.drawImage(QPoint(x, y), icon);
}

TZtoMainASTitleGraphic::TZtoMainASTitleGraphic()
    : cache_(ChartFont(TChartFace::Text, TChartSize::Pt10)) {}

TZtoAssASTitleGraphic::TZtoAssASTitleGraphic()
    : cache_(ChartFont(TChartFace::Text, TChartSize::Pt10)) {}

void TZtoMainASTitleGraphic::DrawContent() {
    QPainter& p = G();
    const QRect r = RelativeRect();
    const TAnalysisGraphics& w = *Owner();
    const TCommodity& c = *Commodity();
    const TASPass& pass = w.mPass();
    p.setPen(chartcolor::kFrame);
    // The bottom row is the frame line, so the writer gets height - 1. Its limit, width - 17,
    // keeps clear of the 15 px icon drawn at width - 15.
    p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
    TASTitleWriter t(p, cache_, 4, r.width() - 17, r.height() - 1);
    // The minimum widths (80 for the name, 120 for the period) keep the indicator titles at a
    // steady x when names are short.
    t.Box(Name(c), chartcolor::kText, 80);
    const TASOwner* owner = w.Owner();
    const QString mode = owner != nullptr ? CQTitle(owner->mCQTag()) : CQTitle(TCQType::ctNone);
    t.Box(u'(' + PeriodTitle(pass.kType) + u',' + mode + u')', chartcolor::kText, 120);
    // Indicator titles appear only when there are bars, and not while the owner hides indicators.
    if (pass.win.total > 0 && (owner == nullptr || !owner->mIsHideInd())) {
        const int bar = w.mReferenceBar();
        // Slot 0 is skipped; in the price window it holds the candles.
        for (int s = 1; s < TAnalysisGraphics::kSlots; ++s) {
            const TZtoIndDrawer* d = w.Drawer(s);
            if (d == nullptr) continue;
            // Drawers on the main axis use the security's precision, but never fewer than 2
            // decimals.
            t.Indicator(*d, bar, false, d->mbMainAsis() ? std::max(2, pass.prec) : 2);
        }
    }
    if (owner != nullptr && owner->mOverlying()) {
        // kMarks holds one mark for each slot index 0 to 2, so kOverlaySlots must not exceed
        // three.
        static const char16_t kMarks[] = u"①②③";
        for (int s = 0; s < kOverlaySlots; ++s) {
            const TCommodity* o = owner->mOverlyCommodity(s);
            if (o == nullptr) continue;
            t.Skip(5);
            t.Text(QChar(kMarks[s]) + Name(*o), chartcolor::kOverlay[s], 2);
            const float pct = o->msRisePercent();
            // Only a change below -kPriceEpsilon takes the down colour; zero shows in the up
            // colour.
            t.Text(ChangeText(pct), pct < -kPriceEpsilon ? chartcolor::kDown : chartcolor::kUp);
        }
    }
    DrawQuestionIcon(p, r.width() - 15, 0);
}

void TZtoAssASTitleGraphic::DrawContent() {
    QPainter& p = G();
    const QRect r = RelativeRect();
    const TAnalysisGraphics& w = *Owner();
    const TASPass& pass = w.mPass();
    p.setPen(chartcolor::kFrame);
    p.drawLine(0, 0, r.width() - 1, 0);
    p.drawLine(r.width() - 1, 0, r.width() - 1, r.height() - 1);
    // The limit, width - 30, leaves room for the question icon at width - 28 and the close icon at
    // width - 15.
    TASTitleWriter t(p, cache_, 2, r.width() - 30, r.height());
    // With no bars, bar is -1, and Indicator then writes names and parameters only.
    const int bar = pass.win.total > 0 ? w.mReferenceBar() : -1;
    // All slots are listed from 0, because an assistant window has no candle slot, and MACD values
    // are coloured.
    for (int s = 0; s < TAnalysisGraphics::kSlots; ++s) {
        const TZtoIndDrawer* d = w.Drawer(s);
        if (d != nullptr) t.Indicator(*d, bar, true, 2);
    }
    DrawQuestionIcon(p, r.width() - 28, 1);
    DrawCloseIcon(p, r.width() - 15, 1);
}
