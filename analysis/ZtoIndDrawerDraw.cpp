// Drawing an indicator's rows by type and draw style, its selection marks and its state
// message. Points are gathered into the drawer's scratch arrays and drawn in batches, so a
// pass allocates nothing per bar.
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "ASRaster.h"
#include "AnalysisGraphics.h"
#include "KLineStyle.h"
#include "ZtoIndDrawer.h"
#include "charts/ChartStyle.h"

using namespace Qt::StringLiterals;

namespace {

// Rounds to the nearest integer in the current rounding mode, which by default rounds halves to
// even (2.5 gives 2).
int Px(float v) {
    return static_cast<int>(std::lrint(v));
}

}  // namespace

bool TZtoIndDrawer::RowY(float v, float* y) const {
    const float r = mLPtoDP(v);
    // A value that maps to NaN or infinity is treated as a gap.
    if (!std::isfinite(r)) return false;
    *y = r;
    return true;
}

void TZtoIndDrawer::mDraw(const QRect& rect, QPainter& g) {
    // Geometry is taken before the state check, so DrawInvalid centres its text in the current
    // rectangle.
    TakeGeometry(rect);
    if (mValidState != indRight) {
        DrawInvalid(g);
        return;
    }
    // Nothing is drawn without a record, without visible bars or without height.
    if (mpIndicator_ == nullptr || DrawnCount() <= 0 || mHeight <= 0) return;
    for (int row = 0; row < mValues.mRowCount(); ++row) {
        const CHJDataType type = mValues.mType(row);
        // Marker rows are drawn only in the dsStick style. Rows of any other type draw nothing.
        if (type == DWSTICK) {
            if (mpIndicator_->maValDrawStyle[static_cast<size_t>(row)] == dsStick)
                DrawMarkers(g, row, IndColour(mpIndicator_->maValColor[static_cast<size_t>(row)]));
        } else if (type == DNON || type == ARR_OF_FLOAT) {
            DrawFloatRow(g, row);
        }
        // The selection marks are drawn after their row, so they lie on top of it.
        if (mbSelected && row == miSelectLine) mDrawSelectedMarks(g, row);
    }
}

void TZtoIndDrawer::DrawFloatRow(QPainter& g, int row) {
    const QColor colour = IndColour(mpIndicator_->maValColor[static_cast<size_t>(row)]);
    switch (mpIndicator_->maValDrawStyle[static_cast<size_t>(row)]) {
        case dsJoinLine:
        case dsStick:
        case dsLineStick:
            DrawPolyline(g, row, colour);
            break;
        case dsColorStick:
            DrawColorStick(g, row);
            break;
        case dsVolStick:
            DrawVolStick(g, row);
            break;
        case dsPointDot:
            DrawPointDot(g, row, colour);
            break;
        case dsBuySell:
            DrawBuySell(g, row);
            break;
        case dsBottomSignal:
            DrawBottomSignal(g, row);
            break;
        default:
            break;  // dsNoDraw, dsCrossDot, dsCircleDot
    }
}

void TZtoIndDrawer::DrawPolyline(QPainter& g, int row, const QColor& colour) {
    // A stored weight of 0 is drawn as 1.
    const int weight = std::max<int>(mpIndicator_->maValLineWeight[static_cast<size_t>(row)], 1);
    const TASPass& p = Pass();
    const float* v = mValues.mValues(row);
    const bool* ok = mValues.mValid(row);
    const int n = DrawnCount();
    const int x0 = mDrawRect.x();
    const int y0 = mDrawRect.y();
    const int hPx = mDrawRect.height();
    // Thin lines, nearly all of them, go straight into the image; wider ones through the
    // painter's pen.
    TASRaster r(g, mDrawRect);
    // Writing pixels directly needs both a one-pixel line and a raster that reports it can write
    // directly.
    const bool direct = weight == 1 && r.Direct();
    if (!direct) g.setPen(QPen(colour, weight));
    const QRgb rgb = colour.rgb();
    // Over the price chart a line leaves the area where it leaves the scale; in an
    // assistant window it runs along the edge.
    const bool overPrice = mbMainAsis();
    // Draws the run gathered so far and empties it. Calling it at every gap breaks the line there
    // instead of joining across invalid bars.
    auto flush = [&] {
        if (direct) {
            for (size_t j = 1; j < mPoints.size(); ++j)
                r.Line(static_cast<int>(mPoints[j - 1].x()), static_cast<int>(mPoints[j - 1].y()),
                       static_cast<int>(mPoints[j].x()), static_cast<int>(mPoints[j].y()), rgb);
            // A run of one point is drawn as a single pixel.
            if (mPoints.size() == 1)
                r.Pixel(static_cast<int>(mPoints[0].x()), static_cast<int>(mPoints[0].y()), rgb);
        } else if (mPoints.size() >= 2) {
            g.drawPolyline(mPoints.data(), static_cast<int>(mPoints.size()));
        } else if (mPoints.size() == 1) {
            g.drawPoint(mPoints[0]);
        }
        mPoints.clear();
    };
    mPoints.clear();
    for (int k = 0; k < n; ++k) {
        const int i = p.win.first + k;
        float y = 0;
        // An invalid bar or an unmappable value ends the current run.
        if (!ok[i] || !RowY(v[i], &y)) {
            flush();
            continue;
        }
        if (overPrice) {
            // Over the price chart, a point outside 0..mHeight ends the run; in an assistant
            // window it is clamped to the edge.
            if (y < 0 || y > mHeight) {
                flush();
                continue;
            }
        } else {
            y = std::clamp(y, 0.0f, mHeight);
        }
        // y is capped at the last pixel row, so a value at the bottom (y = mHeight = 200) lands on
        // row 199 rather than outside.
        mPoints.emplace_back(x0 + p.geo.CenterPx(k), y0 + std::min(Px(y), hPx - 1));  // on pixels
    }
    flush();
}

void TZtoIndDrawer::DrawColorStick(QPainter& g, int row) {
    const TASPass& p = Pass();
    const float* v = mValues.mValues(row);
    const bool* ok = mValues.mValid(row);
    const int n = DrawnCount();
    const int x0 = mDrawRect.x();
    const int y0 = mDrawRect.y();
    const int bottom = mDrawRect.height() - 1;
    float zf = 0;
    // The zero line's pixel row, clamped into the window. If 0 cannot be mapped, the bottom row is
    // used.
    const int zero = RowY(0, &zf) ? std::clamp(Px(zf), 0, bottom) : bottom;
    TASRaster r(g, mDrawRect);
    const QRgb up = klinecolor::kStickUp.rgb(), down = klinecolor::kStickDown.rgb();
    for (int k = 0; k < n; ++k) {
        const int i = p.win.first + k;
        float y = 0;
        if (!ok[i] || !RowY(v[i], &y)) continue;
        // The float is first bounded to just outside the window, so the rounding and the
        // conversion to int work on a small number, then clamped to pixel rows.
        const int top = std::clamp(Px(std::clamp(y, -1.0f, mHeight + 1)), 0, bottom);
        // Positive values use the up colour; zero and negative values use the down colour.
        r.VLine(x0 + p.geo.CenterPx(k), y0 + top, y0 + zero, v[i] > 0 ? up : down);
    }
    // The baseline spans the first to the last drawn bar; mDraw has already ensured at least one.
    r.HLine(x0 + p.geo.CenterPx(0), x0 + p.geo.CenterPx(n - 1), y0 + zero, down);
}

void TZtoIndDrawer::DrawVolStick(QPainter& g, int row) {
    const TASPass& p = Pass();
    if (p.bars == nullptr) return;
    const float* v = mValues.mValues(row);
    const bool* ok = mValues.mValid(row);
    // The count is capped to the bars the window holds, because candle colours read p.bars[i].
    const int n = std::min(DrawnCount(), p.win.total - p.win.first);
    const int x0 = mDrawRect.x();
    const int y0 = mDrawRect.y();
    const int bottom = mDrawRect.height() - 1;
    // At a body spacing of 1 px or less, every stick is a one-pixel line.
    const bool bodies = mBarSpaceing > 1;
    const int bw = p.geo.BodyPx();
    TASRaster r(g, mDrawRect);
    const QRgb up = klinecolor::kRising.rgb(), down = klinecolor::kFalling.rgb();
    bool rising = true;
    for (int k = 0; k < n; ++k) {
        const int i = p.win.first + k;
        // The first bar's colour comes from its own candle and each later one from the previous
        // colour. It is computed before the validity check, so skipped bars do not break that
        // chain.
        rising = k == 0 ? CandleRising(p.bars, i) : NextRising(rising, p.bars, i);
        float y = 0;
        if (!ok[i] || !RowY(v[i], &y)) continue;
        const int top = y0 + std::clamp(Px(std::clamp(y, -1.0f, mHeight + 1)), 0, bottom);
        const int x = x0 + p.geo.CenterPx(k);
        const QRgb c = rising ? up : down;
        const int left = x - bw / 2;
        if (!bodies) {
            r.VLine(x, top, y0 + bottom, c);
        } else if (y0 + bottom - top <= 1) {
            r.HLine(left, left + bw - 1, top, c);
        } else if (rising) {
            // Rising bars are drawn as hollow frames and falling bars as filled bodies.
            r.Frame(left, top, left + bw - 1, y0 + bottom, c);
        } else {
            r.Fill(left, top, left + bw - 1, y0 + bottom, c);
        }
    }
}

void TZtoIndDrawer::DrawPointDot(QPainter& g, int row, const QColor& colour) {
    const TASPass& p = Pass();
    const float* v = mValues.mValues(row);
    const bool* ok = mValues.mValid(row);
    const int n = DrawnCount();
    TASRaster r(g, mDrawRect);
    for (int k = 0; k < n; ++k) {
        const int i = p.win.first + k;
        float y = 0;
        // Dots outside the window are skipped, not clamped.
        if (!ok[i] || !RowY(v[i], &y) || y < 0 || y > mHeight) continue;
        r.Pixel(mDrawRect.x() + p.geo.CenterPx(k),
                mDrawRect.y() + std::min(Px(y), mDrawRect.height() - 1), colour.rgb());
    }
}

void TZtoIndDrawer::DrawBuySell(QPainter& g, int row) {
    const TASPass& p = Pass();
    if (p.bars == nullptr) return;
    const float* v = mValues.mValues(row);
    const bool* ok = mValues.mValid(row);
    const int n = std::min(DrawnCount(), p.win.total - p.win.first);
    // Arrows are at least 6 px wide, however narrow the bars.
    const float w = std::max(mBarSpaceing, 6.0f);
    // Antialiasing is switched off here and not restored afterwards.
    g.setRenderHint(QPainter::Antialiasing, false);
    for (int k = 0; k < n; ++k) {
        const int i = p.win.first + k;
        // 1 marks a buy and 2 a sell; any other value draws nothing.
        if (!ok[i] || (v[i] != 1 && v[i] != 2)) continue;
        const bool buy = v[i] == 1;
        float anchor = 0;
        // A buy arrow anchors at the bar's low and a sell arrow at its high.
        if (!RowY(buy ? p.bars[i].msLow : p.bars[i].msHigh, &anchor)) continue;
        if (anchor < 0 || anchor > mHeight) continue;
        // An anchor exactly on the bottom edge is moved one pixel up.
        if (anchor == mHeight) anchor = mHeight - 1;
        const float x = static_cast<float>(mDrawRect.x() + p.geo.CenterPx(k));
        // The tip 3 pixels beyond the bar, the arrow pointing at it.
        const float dir = buy ? 1.0f : -1.0f;
        // y grows downwards, so a buy tip lies 3 px below the low with the arrow extending further
        // down, and a sell tip lies above the high. For example, with w 6 the shoulders are 3 px
        // past the tip, the shaft is 4 px wide and it ends 6 px past the tip.
        const float tip = static_cast<float>(mDrawRect.y()) + anchor + 3 * dir;
        const QPointF arrow[7] = {
            {x, tip},
            {x + w / 2, tip + dir * w / 2},
            {x + w / 3, tip + dir * w / 2},
            {x + w / 3, tip + dir * w},
            {x - w / 3, tip + dir * w},
            {x - w / 3, tip + dir * w / 2},
            {x - w / 2, tip + dir * w / 2},
        };
        const QColor& c = buy ? klinecolor::kRising : klinecolor::kSell;
        g.setPen(c);
        g.setBrush(c);
        g.drawPolygon(arrow, 7);
    }
    // The brush is cleared so later drawing is not filled; the pen is left as set.
    g.setBrush(Qt::NoBrush);
}

void TZtoIndDrawer::DrawBottomSignal(QPainter& g, int row) {
    const TASPass& p = Pass();
    if (p.bars == nullptr) return;
    const float* v = mValues.mValues(row);
    const bool* ok = mValues.mValid(row);
    const int n = std::min(DrawnCount(), p.win.total - p.win.first);
    g.setPen(klinecolor::kBottomDisc);
    g.setBrush(klinecolor::kBottomDisc);
    for (int k = 0; k < n; ++k) {
        const int i = p.win.first + k;
        float y = 0;
        // Only a value of 1 draws, and only when the bar's low maps inside the window.
        if (!ok[i] || v[i] != 1 || !RowY(p.bars[i].msLow, &y) || y < 0 || y > mHeight) continue;
        const int x = mDrawRect.x() + p.geo.CenterPx(k);
        // The 19×19 disc runs from x-10 to x+8 and starts at the low's row, so it hangs below the
        // bar.
        g.drawEllipse(QRect(x - 10, mDrawRect.y() + Px(y), 19, 19));
    }
    g.setBrush(Qt::NoBrush);
}

void TZtoIndDrawer::DrawMarkers(QPainter& g, int row, const QColor& colour) {
    const TASPass& p = Pass();
    const TStickMark* m = mValues.mMarks(row);
    const bool* ok = mValues.mValid(row);
    const int n = DrawnCount();
    const int bottom = mDrawRect.height() - 1;
    TASRaster r(g, mDrawRect);
    for (int k = 0; k < n; ++k) {
        const int i = p.win.first + k;
        // A marker needs its top strictly above its bottom; flat or inverted markers are skipped.
        if (!ok[i] || !m[i].present() || !(m[i].msTop > m[i].msBottom)) continue;
        float y1 = 0, y2 = 0;
        if (!RowY(m[i].msTop, &y1) || !RowY(m[i].msBottom, &y2)) continue;
        const int top =
            mDrawRect.y() + std::clamp(Px(std::clamp(y1, -1.0f, mHeight + 1)), 0, bottom);
        const int low =
            mDrawRect.y() + std::clamp(Px(std::clamp(y2, -1.0f, mHeight + 1)), 0, bottom);
        // Width is msWidth tenths of the body spacing, at least 1 px. For example, width 10 at
        // spacing 7 gives 7 px.
        const int w = std::max(1, Px(m[i].msWidth * mBarSpaceing / 10));
        const int left = mDrawRect.x() + p.geo.CenterPx(k) - w / 2;
        // A miHollow of 0 draws a filled marker; any other value draws an outline.
        if (m[i].miHollow == 0) {
            r.Fill(left, top, left + w - 1, low, colour.rgb());
        } else {
            r.Frame(left, top, left + w - 1, low, colour.rgb());
        }
    }
}

void TZtoIndDrawer::mDrawSelectedMarks(QPainter& g, int row) {
    const float* v = mValues.mValues(row);
    if (v == nullptr) return;
    const TASPass& p = Pass();
    const bool* ok = mValues.mValid(row);
    const int n = DrawnCount();
    // Marks are spaced about 50 px apart, measured in bars. For example, spacing 5 gives every
    // 11th bar, and a spacing of 0 gives every 100th. The first mark is at bar s, not bar 0.
    const int s = mBarSpaceing > 0 ? static_cast<int>(100 / (2 * mBarSpaceing)) + 1 : 100;
    const QRgb colour = IndColour(mpIndicator_->maValColor[static_cast<size_t>(row)]).rgb();
    TASRaster r(g, mDrawRect);
    for (int k = s; k < n; k += s) {
        const int i = p.win.first + k;
        float y = 0;
        if (!ok[i] || !RowY(v[i], &y) || y < 0 || y > mHeight) continue;
        const int x = mDrawRect.x() + p.geo.CenterPx(k), yy = mDrawRect.y() + Px(y);
        // Each mark is a 4×4 square from x-2 to x+1.
        r.Fill(x - 2, yy - 2, x + 1, yy + 1, colour);
    }
}

void TZtoIndDrawer::DrawInvalid(QPainter& g) {
    // The text is the indicator's name, the state's text and the state's number in brackets.
    const QString text =
        QString::fromStdString(mstrIndName_) +
        QString::fromUtf8(ValidStateText(mValidState).data(),
                          static_cast<qsizetype>(ValidStateText(mValidState).size())) +
        u'(' + QString::number(static_cast<int>(mValidState)) + u')';
    g.setFont(ChartFont(TChartFace::Figure, TChartSize::Pt10));
    g.setPen(klinecolor::kInvalid);
    DrawTextBox(g, mDrawRect, Qt::AlignCenter, text);
}
