/*
 * Implements the colour rule, fonts, glyph tables and number formats declared in the header.
 * ChartFont builds a QFont with a fixed pixel size. ChartFigures builds a TGridFont from that font
 * on first request and keeps it in one process-wide table of 16 slots. ReleaseChartFigures empties
 * the table, called by the hosts or, failing that, by a Qt post routine. Most texts are built on
 * PriceText, and the two box functions place a string inside a rectangle.
 */
#include "ChartStyle.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/FieldFormat.h"
#include "shell/GridFont.h"

using namespace Qt::StringLiterals;

namespace {

// Point sizes at 96 pixels per inch, so a chart's geometry does not follow the screen.
constexpr int kPixelSizes[4] = {16, 15, 13, 12};

// Glyph tables by face, size and weight.
using TFigureCache = std::array<std::unique_ptr<TGridFont>, 16>;
TFigureCache* g_figures = nullptr;

// Precision is clamped to 0…8 decimals, e.g. 12 becomes 8 and -1 becomes 0.
int Prec(int prec) {
    return std::clamp(prec, 0, 8);
}

}  // namespace

// With reference 10.00, a value of 10.0000005 differs by 5e-7, inside the tolerance, so it shows
// as unchanged.
QColor UpDownColor(double reference, double value) {
    const double d = value - reference;
    if (d > kPriceEpsilon) return chartcolor::kUp;
    if (d < -kPriceEpsilon) return chartcolor::kDown;
    return chartcolor::kUnchanged;
}

QFont ChartFont(TChartFace face, TChartSize size, bool bold) {
    QFont f(face == TChartFace::Text ? u"宋体"_s : u"System"_s);
    f.setPixelSize(kPixelSizes[static_cast<int>(size)]);
    f.setBold(bold);
    return f;
}

const TGridFont& ChartFigures(TChartFace face, TChartSize size, bool bold) {
    if (g_figures == nullptr) {
        g_figures = new TFigureCache();
        // A last resort for fonts used with no host alive; hosts free them sooner.
        qAddPostRoutine(ReleaseChartFigures);
    }
    // Face 0…1, size 0…3 and bold 0…1 give keys 0…15, one per slot; e.g. Figure, Pt10, bold gives
    // 8 + 4 + 1 = 13.
    const size_t key = static_cast<size_t>(face) * 8 + static_cast<size_t>(size) * 2 + bold;
    std::unique_ptr<TGridFont>& slot = (*g_figures)[key];
    if (!slot) slot = std::make_unique<TGridFont>(ChartFont(face, size, bold));
    return *slot;
}

// Resetting the pointer lets a later ChartFigures call rebuild the table, and turns a second call
// from the post routine into a no-op.
void ReleaseChartFigures() {
    delete g_figures;
    g_figures = nullptr;
}

QString MissingText() {
    return u"--"_s;
}

QString PriceText(double v, int prec) {
    char buf[64];
    const size_t n = FormatFixed(buf, sizeof buf, v, Prec(prec));
    return QString::fromLatin1(buf, static_cast<qsizetype>(n));
}

QString SignedPriceText(double v, int prec) {
    QString t = PriceText(v, prec);
    // Comparing with the zero text keeps the plus sign off values that round to zero, e.g. 0.001
    // at precision 2 stays "0.00".
    if (v > 0 && t != PriceText(0, prec)) t.prepend(u'+');
    return t;
}

QString PercentText(double v) {
    return PriceText(v, 2) + u'%';
}

QString SignedPercentText(double v) {
    QString t = SignedPriceText(v, 2);
    return t + u'%';
}

QString BigNumberText(int64_t v) {
    // The magnitude is taken as a double: -123456 gives 12.3456, shown as "-12.35万"; below 10000,
    // QString::number prints v with its own sign.
    const double a = std::fabs(static_cast<double>(v));
    const QString sign = v < 0 ? u"-"_s : QString();
    if (a < 10000) return QString::number(v);
    if (a < 100000000) return sign + PriceText(a / 10000, 2) + u"万"_s;
    return sign + PriceText(a / 100000000, 2) + u"亿"_s;
}

void DrawTextBox(QPainter& p, const QRect& box, Qt::Alignment align, const QString& text) {
    if (box.width() <= 0 || text.isEmpty()) return;
    const QFontMetrics fm = p.fontMetrics();
    QString shown = text;
    if (fm.horizontalAdvance(shown) > box.width())
        shown = fm.elidedText(shown, Qt::ElideRight, box.width());
    p.drawText(box, static_cast<int>(align) | Qt::TextSingleLine, shown);
}

void DrawFiguresBox(QPainter& p, const TGridFont& font, const QRect& box, Qt::Alignment align,
                    const QString& text) {
    if (box.width() <= 0 || text.isEmpty()) return;
    const QString shown = font.Fit(text, box.width());
    const int w = font.Width(shown);
    // Right edge of the text: the box edge when right-aligned; when centred, box left 10, width
    // 100 and text width 40 give 10 + 70 = 80; otherwise left plus text width.
    int right = box.left() + box.width();
    if (align & Qt::AlignHCenter) {
        right = box.left() + (box.width() + w) / 2;
    } else if (!(align & Qt::AlignRight)) {
        right = box.left() + w;
    }
    const QFontMetrics& fm = font.Metrics();
    // Centred by default: top 0, height 20, ascent 12 and descent 3 give a baseline of 2 + 12 =
    // 14.
    int baseline = box.top() + (box.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
    if (align & Qt::AlignTop) {
        baseline = box.top() + fm.ascent();
    } else if (align & Qt::AlignBottom) {
        baseline = box.top() + box.height() - fm.descent();
    }
    p.setFont(font.Font());
    font.DrawRightAligned(p, right, baseline, shown);
}
