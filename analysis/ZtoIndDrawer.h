// TZtoIndDrawer: one indicator instance in a window of the analysis chart. It owns the
// per-bar output rows the indicator engine fills, finds their value range over the drawn
// bars, maps values to pixel rows, chooses the ticks of the window's left axis, draws every
// row by its type and draw style, and answers which line lies under the mouse.
//
// The owning window (TAnalysisGraphics) drives it, once per pass and in this order:
// mGetDataValueLimit (after any recalculation), then, once the window has combined the
// ranges of its drawers into msMax/msMin, mGetScale, mComputeTeethBeforeDraw (first drawer
// of the window) and mDraw. Between passes it keeps the last range, scale and ticks;
// geometry is taken again at every draw. The bars, the drawn range and the bar geometry
// are the window's (see TASPass); rows are never read past their own bar count.
//
// An indicator that is not in the catalogue draws its state message ("指标已不存在")
// instead of lines, and has no range.
//
// Main thread only.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ASScale.h"
#include "IndValues.h"
#include "Indicator.h"
#include "KLineGeometry.h"

class QPainter;
class TAnalysisGraphics;
class TCommodity;
struct TASPass;

enum TDrawingIndTyp : uint8_t { ditComm, ditKline };

// "No value found" bounds of a range scan.
constexpr float kNoMax = -2147483648.0f;
constexpr float kNoMin = 2147483648.0f;

class TZtoIndDrawer {
  public:
    // Looks `name` up in the owner's catalogue; the rows start empty (mSetCount sizes them).
    TZtoIndDrawer(std::string name, TAnalysisGraphics* owner);
    virtual ~TZtoIndDrawer();
    TZtoIndDrawer(const TZtoIndDrawer&) = delete;
    TZtoIndDrawer& operator=(const TZtoIndDrawer&) = delete;

    // ---- Catalogue ----
    const std::string& mstrIndName() const { return mstrIndName_; }
    TDrawingIndTyp mIndType() const { return mIndType_; }
    PTIndicator mpIndicator() const { return mpIndicator_; }
    // Catalogue index of the name (kNoIndIndex when absent).
    uint16_t mGetIndCode() const;
    // Output values of the record (0 without one).
    int mGetIndValCount() const;
    // Drawn over the price chart, sharing its scale.
    bool mbMainAsis() const { return mpIndicator_ != nullptr && mpIndicator_->mbMainAsis; }
    // "BOLL" over the price chart: its own lines widen the price scale.
    bool mIsMainBoll() const;
    TValidState maIndValidState() const { return mValidState; }
    void SetValidState(TValidState s) { mValidState = s; }

    // ---- Output rows ----
    // Sizes every row to `n` bars when the count changed (new rows start empty).
    void mSetCount(int n);
    int miCount() const { return mValues.mBars(); }
    TIndValues& Values() { return mValues; }
    const TIndValues& Values() const { return mValues; }
    // Value of float row `row` at bar `bar`, and whether it is valid there.
    bool mRowValue(int row, int bar, float* value) const;

    // ---- Range, scale, ticks (driven by the window) ----
    // The drawer's own range over the drawn bars into msMyMax/msMyMin (0..0, mbHasRange
    // false, when there is nothing to scale).
    virtual void mGetDataValueLimit();
    // A main-chart indicator's range: BOLL's own rows, every other the candles'. False when
    // there is none.
    virtual bool mGetMainValueLimit(float* max, float* min, int* minIdx, int* maxIdx);
    // Scale of msMax..msMin over the window's centre height.
    virtual void mGetScale();
    virtual void mComputeTeethBeforeDraw();
    virtual void mComputeAutoTeeth(float height);

    // ---- Value <-> y (y from the top of the centre) ----
    virtual float mLPtoDP(float v) const;
    virtual float mDPtoLP(float y) const;
    // Linear inverse over msMax..msMin, whatever the mode.
    virtual float mDPtoOriginLP(float y) const;
    // A price in the unit the axis shows (a percentage in percentage mode).
    virtual float mLPtoNewLP(float v) const;
    // The value a read-out shows at y.
    virtual float mDPToLp2(float y) const;

    // ---- Drawing and hit tests ----
    // Draws into `rect` (the window centre's local rectangle) on `g`.
    virtual void mDraw(const QRect& rect, QPainter& g);
    // Whether a line of this drawer passes within `*distance` pixels (vertically) of `pt`
    // (centre coordinates); then miSelectLine and *distance are set.
    virtual bool mGetDistance(QPointF pt, float* distance);
    // The row under `pt` (within 5 pixels), or -1; the selection is not changed.
    int mGetSelectLine(QPointF pt);
    void mSelected() { mbSelected = true; }
    void mUnSelected() { mbSelected = false; }

    // ---- State the window reads and writes ----
    float mMax = 0, mMin = 0;        // top and bottom tick values
    float msMax = 0, msMin = 0;      // range of the scale
    float msMyMax = 0, msMyMin = 0;  // own data range over the drawn bars
    bool mbHasRange = false;         // msMyMax/msMyMin come from data
    float msFirst = 0;               // close of the first drawn bar (percentage mode)
    int miMaxIdx = -1, miMinIdx = -1;
    float msScale = 0, msScale2 = 0;
    bool mbSelected = false;
    int miSelectLine = -1;
    TASTeeth mTeeth;  // ticks of the left axis, top first
    TASValueMap mMap;

    // Geometry of the last draw.
    float mBarSpaceing = 0, mHalfWidth = 0, mOffset = 1, mStart = 0, mHeight = 0;
    QRect mDrawRect;

  protected:
    TAnalysisGraphics* Owner() const { return mOwnerAsGph; }
    const TASPass& Pass() const;
    // The coordinate mode this drawer maps in: the window's for the price window, linear
    // in assistant windows, and linear whenever semi-log has no positive range.
    bool SemiLog() const;
    // Takes the bar geometry of the current pass.
    void TakeGeometry(const QRect& rect);
    // Visible bars this drawer may read: those of the pass that its rows hold.
    int DrawnCount() const;
    void mDrawSelectedMarks(QPainter& g, int row);
    void DrawInvalid(QPainter& g);
    // Scans rows into max/min with their bar indexes; false when nothing was found.
    bool ScanRows(float* max, float* min, int* maxIdx, int* minIdx) const;

    TAnalysisGraphics* mOwnerAsGph;
    std::string mstrIndName_;
    PTIndicator mpIndicator_ = nullptr;
    TDrawingIndTyp mIndType_ = ditComm;
    TValidState mValidState = indRight;
    TIndValues mValues;

    // Scratch of the drawing, kept between passes so that drawing allocates nothing.
    std::vector<QPointF> mPoints;

  private:
    void DrawFloatRow(QPainter& g, int row);
    void DrawPolyline(QPainter& g, int row, const QColor& colour);
    void DrawColorStick(QPainter& g, int row);
    void DrawVolStick(QPainter& g, int row);
    void DrawPointDot(QPainter& g, int row, const QColor& colour);
    void DrawBuySell(QPainter& g, int row);
    void DrawBottomSignal(QPainter& g, int row);
    void DrawMarkers(QPainter& g, int row, const QColor& colour);
    // y of a bar's value for drawing; false when it is not a number.
    bool RowY(float v, float* y) const;
};

// A catalogue colour (Windows 0x00BBGGRR) as drawn.
QColor IndColour(uint32_t windowsColour);
