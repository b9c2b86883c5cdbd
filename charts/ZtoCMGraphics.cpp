/*
 * Computes and paints a chip distribution panel. mSetValue records the source frame, the bar count
 * and a cursor price. mDraw then resets all five layers, runs TChipCalc on the first layer up to
 * that bar and scales its levels against the frame's visible price range. It draws them as
 * horizontal lines and then the statistics rows; the other layers are only cleared. mSetValue must
 * come first: mParent and miEnd set there decide whether mDraw draws anything.
 */
#include "ZtoCMGraphics.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ChartStyle.h"
#include "core/Commodity.h"

namespace {

const QColor kEdge(30, 30, 30);
const QColor kSilver(192, 192, 192);
const QColor kCostText(255, 85, 85);
const QColor kRangeText(255, 255, 0);
const QColor kMedian(255, 255, 255);

QColor Rgb(uint32_t rgb) {
    // Unpacks 0xRRGGBB, so 0x0000FF gives (0, 0, 255) and 0xFF0000 gives (255, 0, 0).
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int Nearest(double x) {
    return static_cast<int>(std::nearbyint(x));
}

}  // namespace

TZtoCMGraphic::TZtoCMGraphic() = default;

void TZtoCMGraphic::mSetValue(TCMSource* parent, int index, float cur) {
    mParent = parent;
    miEnd = index;
    msCur = cur;
    // With no parent, only the three fields are stored; miGphHeight keeps its earlier value.
    if (parent == nullptr) return;
    miGphHeight = parent->mCMMainHeight();
    // Without a cursor price the cursor ratio is read at the bar's close; a chart of a single
    // bar too (it would otherwise read the ratio at a price of 0).
    const std::vector<TKLineInfo>* bars = parent->mCMBars();
    if (msCur < 0.000001f && index >= 1 && bars != nullptr && !bars->empty()) {
        // Reads the last bar within both the count and the vector; an index of 10 with 8 bars
        // reads bar 7.
        const size_t last = std::min(static_cast<size_t>(index), bars->size()) - 1;
        msCur = (*bars)[last].msClose;
    }
}

void TZtoCMGraphic::mDraw(QPainter& p, bool bClear) {
    p.fillRect(mRect, chartcolor::kBackground);
    p.setPen(kEdge);
    p.drawLine(mRect.left(), mRect.top(), mRect.right(), mRect.top());
    if (mCommodity == nullptr || mParent == nullptr || miEnd <= 0) return;

    // Every layer and the statistics are emptied on each draw, so after a bClear or early return
    // the accessors report no data. shrink_to_fit releases the buffers.
    for (TYDCM& layer : maYDCM) {
        layer.mpaCB.clear();
        layer.mpaCB.shrink_to_fit();
        layer.maPO.fill(-1);
        layer.msNowHSNum = 0;
    }
    mStat = {};
    msMaxCB = -1;
    const std::vector<TKLineInfo>* bars = mParent->mCMBars();
    if (bars == nullptr || bClear) return;

    TYDCM& layer = maYDCM[0];
    layer.miInDays = 0;
    layer.miCurIdx = miEnd;
    layer.mclUp = 0x0000FF;
    layer.mclDown = 0xFF0000;
    layer.mbRgn = false;
    layer.mbVisible = true;
    mCalc.mCalc(*bars, miEnd, mCommodity->mi64FloatIssued(), &layer);
    mParent->mCMPriceRange(&myMin_, &myMax_);
    // msMaxCB is the largest level inside the visible range. Line lengths are scaled to it, so
    // off-screen peaks do not shrink the visible ones.
    msMaxCB = mCalc.mMaxInRange(layer, myMin_, myMax_);
    mDrawHistogram(p, *bars);
    mStat = ChipStatValues(mCalc, layer, *bars, miEnd, msCur, mParent->mCMMinutePeriod());
    mDrawStatistics(p);
}

void TZtoCMGraphic::mDrawHistogram(QPainter& p, const std::vector<TKLineInfo>& bars) {
    const TYDCM& layer = maYDCM[0];
    const double dp = mCalc.msDP;
    // These checks rule out divisions by zero below.
    if (msMaxCB <= 0 || dp == 0 || myMin_ == myMax_ || layer.mpaCB.empty()) return;
    // Levels become whole numbers only once they are known to be near the axis.
    const auto level = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    // e is the first level at or above myMin_, and yOf puts it on the area's bottom row.
    const int e = level(std::ceil((myMin_ - mCalc.msLow) / dp));
    const int first = std::max(e, 0);
    const int last = std::min(level(std::floor((myMax_ - mCalc.msLow) / dp)), mCalc.miNum - 1);
    if (first > last) return;
    // This is pixels per level: a step of 0.01 over a range of 1.00 in 200 pixels gives 2 pixels.
    const double perLevel = dp / (myMax_ - myMin_) * miGphHeight;
    const int end = std::min(layer.miCurIdx, static_cast<int>(bars.size()));
    const int closeLevel =
        end > 0 ? level(std::nearbyint((bars[end - 1].msClose - mCalc.msLow) / dp)) : 0;
    const int width = mRect.width() - 2;
    const auto yOf = [&](int level) {
        // The price area's top comes from mSetPriceTop when set, else kTop below the rectangle.
        return miPriceTop.value_or(mRect.top() + kTop) + miGphHeight -
               Nearest((level - e) * perLevel);
    };
    const auto line = [&](int level, int y) {
        const int x = Nearest(layer.mpaCB[level] / msMaxCB * width);
        p.drawLine(mRect.left() + 1, y, mRect.left() + x, y);
    };

    // One line per pixel row at most: levels closer than a pixel to the last one drawn are
    // skipped.
    int lastY = 0;
    for (int i = first; i <= last; ++i) {
        if (layer.mpaCB[i] <= 0.000001) continue;
        const int y = yOf(i);
        // lastY starts at 0, so a level landing on row 0 or 1 is skipped.
        if (std::abs(y - lastY) <= 1) continue;
        // Levels at or below the close level use the layer's down colour, and those above it the
        // up colour.
        p.setPen(Rgb(i <= closeLevel ? layer.mclDown : layer.mclUp));
        line(i, y);
        lastY = y;
    }
    // The median level maPO[2] is drawn in white over the histogram only when it lies strictly
    // inside the drawn range.
    const int median = layer.maPO[2];
    if (median > first && median < last) {
        p.setPen(kMedian);
        line(median, yOf(median));
    }
}

void TZtoCMGraphic::mDrawStatistics(QPainter& p) {
    static constexpr int kRows = 8;
    // Eight equal rows in the text block: 150 / 8 gives 18 pixels each.
    const int rowHeight = miTextRectHeight / kRows;
    // The block sits at the rectangle's bottom, or at its top when the rectangle is shorter than
    // the block.
    const int top = mRect.top() + std::max(0, mRect.height() - miTextRectHeight);
    p.setFont(ChartFont(TChartFace::Text, TChartSize::Pt11));
    for (int i = 0; i < kRows; ++i) {
        p.setPen(kSilver);
        p.drawText(QRect(mRect.left() + 5, top + rowHeight * i + 2, mRect.width(), rowHeight),
                   Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(kChipStatCaptions[i]));
        const std::string& value = mStat[static_cast<size_t>(i)];
        if (value.empty()) continue;
        // Row 0 is silver, rows 1 to 3 use the cost colour and rows 4 to 7 the range colour. Empty
        // values leave only the caption.
        p.setPen(i == 0 ? kSilver : i <= 3 ? kCostText : kRangeText);
        p.drawText(QRect(mRect.left(), top + rowHeight * i, mRect.width() - 5, rowHeight),
                   Qt::AlignRight | Qt::AlignTop, QString::fromStdString(value));
    }
}
