// TAnalysisGraphics: one window of the K-line chart, either the price window (candles of
// the shown security, main-chart indicators, up to three overlaid securities, the
// information-tag and ex-rights strips) or an assistant indicator window. It holds up to
// four drawers and three overlay drawers, runs the indicator engine for them, combines
// their value ranges, and paints its title, left axis and centre into its own image.
//
// The K-line frame owns it (three per frame, over one time axis) and answers through
// TASOwner: the period, the adjustment, the zoom state, the adjusted bars every window
// draws, the overlays and the cursor. What the frame calls:
//   - a security is shown:          SetCommodity(c), then mRefresh(true)
//   - the bars changed (rebuilt):   mRefresh(true)   (calculate, range, scale, draw)
//   - zoom or scroll:               mRefresh(false)  (range, scale, draw)
//   - the cursor moved:             mRefreshTitle()  (the title's values follow the bar)
//   - a coordinate mode:            SetCoordProperty(m), then mRefresh(false)
// A resize lays the window out and redraws it by itself.
//
// In browsing mode the window handles its own mouse: a press selects the indicator line or
// overlay under it, a drag draws the range rectangle and its release emits rangeSelected.
// Drawing objects plug in through TASDrawingLayer and read the window as a TASCoordMap.
//
// Main thread only. The security and the overlays belong to the data service: the frame
// sets another security (or nullptr) before one is freed.
#pragma once

#include <QPoint>
#include <QRect>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ASDrawingSeam.h"
#include "ASOwner.h"
#include "KLineGeometry.h"
#include "ZtoIndDrawer.h"
#include "charts/GraphicHost.h"
#include "core/BaseTypes.h"
#include "shell/ViewKinds.h"

class TCommodity;
class TZBInterface;
class TZtoBaseGraphic;
class TZtoKLineDrawer;

// What lies under the mouse: an overlay slot, or a drawer slot and its row.
struct TASHit {
    int overlay = -1;
    int slot = -1;
    int row = -1;
    bool Any() const { return overlay >= 0 || slot >= 0; }
};

class TAnalysisGraphics : public TGraphicHost, public TASCoordMap {
    Q_OBJECT
  public:
    static constexpr int kSlots = 4;
    // Regions, fixed sizes in pixels.
    static constexpr int kTitleHeight = 18;
    static constexpr int kAxisWidth = 68;
    static constexpr int kCenterLeft = 69;
    static constexpr int kMineHeight = 10;
    static constexpr int kCQHeight = 11;

    // `engine` (the catalogue and calculations) and `owner` outlive the window; `main`
    // makes the price window.
    TAnalysisGraphics(QWidget* parent, TZBInterface* engine, TASOwner* owner, bool main,
                      TFrameStyle style = fsNormal);
    ~TAnalysisGraphics() override;

    TZBInterface* Engine() const { return mEngine; }
    TASOwner* Owner() const { return mOwner; }
    bool mbMain() const { return mbMain_; }
    TFrameStyle OwerFrameStyle() const { return mStyle; }
    TCommodity* Commodity() const { return FCommodity; }
    // Stores the security and forgets the mouse state. Draws nothing.
    void SetCommodity(TCommodity* c);
    TASGraphCoord CoordProperty() const { return mCoordProperty; }
    void SetCoordProperty(TASGraphCoord c) { mCoordProperty = c; }
    // What the current pass works on (taken from the owner by every calculation, scale
    // and draw).
    const TASPass& mPass() const { return mPass_; }

    // ---- Drawers ----
    // Puts a drawer in the first free slot; with four in use nothing happens.
    void mAddIndInGph(TDrawingIndTyp type, const std::string& name);
    // Frees every drawer and puts the new one in slot 0.
    void mChangeIndGph(TDrawingIndTyp type, const std::string& name);
    void mRmvInd(int slot);
    // Frees every drawer of that name (any case).
    void mRmvInd(const std::string& name);
    void mClearIndGph();
    // Frees the first selected drawer of the indicator slots (1-3 in the price window, any
    // in an assistant window), gives its name and answers its slot; -1 when none.
    int mRmvIndBySelected(std::string* name);
    void mAddOverlyKLine(int slot);
    void mDelOverlyKLine(int slot);
    void mDelAllOverlyKLine();
    // Frees the first selected overlay drawer and answers its slot; -1 when none.
    int mRmvOverlyBySelected();
    TZtoIndDrawer* Drawer(int slot) const;
    TZtoKLineDrawer* OverlyDrawer(int slot) const;
    // The candles of the price window (slot 0), nullptr elsewhere.
    TZtoKLineDrawer* mMainKLineDrawer() const;
    int DrawerCount() const;

    // ---- Calculation and painting ----
    void mCalcIndVal(int slot);
    void mCalcAllIndVal();
    // Calculates every slot, then ranges, scales and ticks.
    void mCalcBeforeDraw();
    // Combines the drawers' ranges (rescanning the drawn bars when `reCalc`), then scales and
    // ticks.
    void mScaleBeforeDraw(bool reCalc);
    // Fits the image to the control and lays out the regions.
    void mCalcAllRects();
    // Everything into the image (black without a security).
    void mDraw();
    // One region each, on `p` or on a painter of their own.
    void mDrawTopTitleRect(QPainter* p = nullptr);
    void mDrawLeftScaleRect(QPainter* p = nullptr);
    void mDrawCenterMainRect(QPainter* p = nullptr);
    void mDrawMainMineRect(QPainter* p = nullptr);
    void mDrawMainCQTagRect(QPainter* p = nullptr);
    // Calculation (or only the range when !recalc), drawing and an update of the screen.
    void mRefresh(bool recalc);
    // The title again (its values follow the cursor bar), shown at once.
    void mRefreshTitle();

    // ---- Regions (window coordinates) ----
    const QRect& TitleRect() const { return mTopTitleRect; }
    const QRect& LeftScaleRect() const { return mLeftScaleRect; }
    QRect mCenterRect() const override { return mCenterMainRect; }
    const QRect& MineRect() const { return mMainMineInfoRect; }
    const QRect& CQTagRect() const { return mMainCQTagInfoRect; }
    float msInteverHeight() const { return msInteverHeight_; }
    QRect CloseButtonRect() const;
    QRect QuestionButtonRect() const;

    // ---- Coordinates (x and y relative to the centre) ----
    // Absolute bar under x; false (and the last drawn bar) past the drawn bars.
    bool mX2Idx(int* idx, int x) const;
    // x of the centre of drawn bar `offset`.
    int mIdx2X(int offset) const;
    int mBoundX() const;
    int mGetBarSpacing() const;
    float mGetBarSpacings() const override;
    TASBarWindow mVisibleBars() const override { return mPass_.win; }
    bool mLPtoDP(int* x, int* y, TDateTime time, float price) const override;
    bool mDPtoLP(TDateTime* time, float* price, int x, int y) const override;
    bool mGetBoundLP(TDateTime* start, TDateTime* end) const override;
    bool mLineCoefficient(TASRegression* r, TDateTime a, TDateTime b) const override;
    // The slot-0 drawer's maps; 0 without one.
    float mLPtoDP(float v) const;
    float mDPtoLP(float y) const;
    float mDPtoOriginLP(float y) const;
    float mDPToLp2(float y) const;
    float mLPtoNewLP(float v) const;
    float mY2Val(float y) const { return mDPtoLP(y); }
    // Bar under X (Y is not changed).
    void mXY2Nearest(int* x, int* y) const;
    float MyMax() const;
    float MyMin() const;
    // The bar the titles read: the cursor's while the crosshair shows, else the last drawn.
    int mReferenceBar() const;

    // ---- Selection and mouse (window coordinates) ----
    // Selects the indicator line or overlay nearest to the point; true when one became
    // selected. Redraws when anything changed.
    bool mSelectInd(QPoint pt);
    // What mSelectInd would select, without selecting it (hover).
    TASHit mSelectInd2(QPoint pt);
    // A candle of slot 0 under the point, with bodies shown.
    bool mSelectedKLine(QPoint pt);
    // The cursor over a selected drawing object.
    Qt::CursorShape mHitTest(QPoint pt, bool* selected) const;
    void mMouseDown(Qt::MouseButton button, QPoint pt);
    void mMouseMove(QPoint pt);
    void mMouseUp(Qt::MouseButton button, QPoint pt);
    void mMouseClick(QPoint pt);
    // The range rectangle from drawn bar `begin` to `end`; hiding it; showing it again.
    void mDrawDashBlock(int begin, int end);
    void mClearDashBlock();
    void mReDrawDashBlock();
    bool NeedDrawDashBlock() const { return FNeedDrawDashBlock; }
    QPoint RangeBegin() const { return FMouseClickBeginPoint; }
    QPoint RangeEnd() const { return FMouseClickEndPoint; }
    void SetDrawingLayer(TASDrawingLayer* layer) { mDrawingLayer = layer; }
    // Hides the window and tells the frame (the close button).
    void OnClose();

    // Hot spots of the tags of the last drawing (price window), window coordinates.
    const std::vector<TPowerPoint>& CQPoints() const { return mCQPointAry; }
    const std::vector<TMinePoint>& MinePoints() const { return mMinePointAry; }
    std::vector<TPowerPoint>& CQPointsRef() { return mCQPointAry; }
    std::vector<TMinePoint>& MinePointsRef() { return mMinePointAry; }

  signals:
    // A range selection ended (begin and end relative to the centre).
    void rangeSelected(Qt::MouseButton button, QPoint begin, QPoint end);
    void closed();
    // The help button of the window's title, with the indicator named there.
    void questionClicked(const QString& indName);
    // A line or overlay was selected or deselected.
    void selectionChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // Takes the owner's state for one pass.
    void mSyncPass();
    void ScaleMain(bool reCalc);
    void ScaleAssistant(bool reCalc);
    // Slots whose lines can be selected: 1-3 of the price window, all of an assistant.
    int FirstSelectableSlot() const { return mbMain_ ? 1 : 0; }
    void DrawPass(QPainter& p);
    void DrawRegion(TZtoBaseGraphic* g, const QRect& r, QPainter* p);

    TZBInterface* mEngine;
    TASOwner* mOwner;
    bool mbMain_;
    TFrameStyle mStyle;
    TCommodity* FCommodity = nullptr;
    TASGraphCoord mCoordProperty = cordEqual;
    TASPass mPass_;

    std::array<std::unique_ptr<TZtoIndDrawer>, kSlots> maIndicator;
    std::array<std::unique_ptr<TZtoKLineDrawer>, kOverlaySlots> maOverlyKLineDrawer;

    QRect mTopTitleRect, mLeftScaleRect, mCenterMainRect, mMainMineInfoRect, mMainCQTagInfoRect;
    int miHorMainASLineCount = 3;
    int miHorAssAsLineCount = 1;
    float msInteverHeight_ = 0;

    std::unique_ptr<TZtoBaseGraphic> mTitleGph, mPriceGph, mCenterGph, mMineGph, mCQTagGph;

    bool FMouseMove = false, FLeftMouseDown = false, FRightMouseDown = false;
    bool FNeedDrawDashBlock = false;
    bool FObjDragging = false;
    QPoint FMouseClickBeginPoint, FMouseClickEndPoint;
    TASDrawingLayer* mDrawingLayer = nullptr;

    std::vector<TPowerPoint> mCQPointAry;
    std::vector<TMinePoint> mMinePointAry;
};
