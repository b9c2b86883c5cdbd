// TKLineGraphicsFrame: the K-line view. A period bar on top; the price window and two
// assistant indicator windows stacked with 3-pixel splitters, the time axis below them and
// the indicator button row at the bottom. It owns the horizontal geometry every window
// shares (TKLineViewport), the adjusted copy of the shown period's bars every window draws
// from, the crosshair with its price and time read-outs, the adjustment and coordinate
// modes, and the overlay slots.
//
// The host (TASFrame) gives it a security and the answers of the bar requests
// (mDispKLineInfo), passes it keys, and reacts to its events: a period chosen, the day
// count of the intraday view chosen, an overlay added, the cursor bar moved (the chip
// distribution follows it), the watchlist and mark entries, and the bar requests the view
// needs while zooming and scrolling (FAskKLine).
//
// Main thread. The security and overlays belong to the data service: the host sets another
// security (or nullptr) before one is freed.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ASOwner.h"
#include "KLineViewport.h"
#include "charts/InterStatisticsFrm.h"
#include "charts/ZtoCMGraphics.h"
#include "charts/ZtoStkASInfoGraphics.h"
#include "core/ASSettings.h"
#include "core/BaseTypes.h"
#include "shell/ViewKinds.h"

class QLabel;
class QMenu;
class QActionGroup;
class QTimer;
class QAction;
class TAnalysisGraphics;
class TASTimeGraphics;
class TASButtonsControl;
class TCommodity;
class TDODoc;
class TDrawingLayer;
class TDrawingTools;
class TListenerRegistry;
class TZBInterface;

// One bar request of the view: the shown security or an overlay, the period slot, the
// kind its answer comes back with, the count (< 0 the bars before `start`, 65535 the bars
// since `start`) and the wire time it counts from (kNoStart for the newest).
struct TKLineAsk {
    TCommodity* security = nullptr;
    int period = 7;
    TKLineReqTpye kind = krtCmdtChange;
    int32_t bars = 0;
    uint32_t start = 0xFFFFFFFF;
};

class QTimer;
class TInfoBox;

class TKLineGraphicsFrame : public QWidget,
                            public TASOwner,
                            public TCMSource,
                            public TInterStatSource {
    Q_OBJECT
  public:
    static constexpr int kTopHeight = 27;
    static constexpr int kBottomHeight = 22;
    static constexpr int kSplitter = 3;
    // Period slots: 0-5 minutes (1, 5, 15, 30, 60, 240), 7 daily, 8 weekly, 9 monthly.
    static constexpr int kSlots = 10;
    static constexpr int kAnswerWaitMs = 5000;  // the keys come back after this at most

    // `engine` and `drawings` outlive the frame; `hooks` is told when the drawing palette
    // takes the mouse (may be nullptr).
    TKLineGraphicsFrame(QWidget* parent, TZBInterface* engine, TDODoc* drawings,
                        TListenerRegistry* hooks);
    ~TKLineGraphicsFrame() override;

    // ---- Settings ----
    // Builds the windows from the settings; `referenceWidth` is the screen width less the
    // information panel and the axes. False (and no windows) for damaged settings.
    bool mApplySettings(const TASSettings& s, float referenceWidth);
    // The settings as they stand now (what the host writes at tear-down).
    TASSettings mSettings() const;
    bool HasWindows() const { return mWindowsMade; }

    // ---- The security and its bars ----
    void SetCommodity(TCommodity* c);
    TCommodity* Commodity() const { return FCommodity; }
    // The period slot shown; set without raising FChangeKLineTypeEvent.
    void SetKLineType(int slot);
    // Slot 5 without 240-minute bars is the daily slot.
    static int SlotFor(const TCommodity* c, int slot);
    // The answer of a bar request (or a live quote moving the last bar).
    void mDispKLineInfo(TCommodity* c, TKLineReqTpye kind);
    // Rebuilds the adjusted copy when asked, then recalculates and redraws every window.
    void mRefreshAll(bool rebuild);
    // The first drawn bar moves so the newest bars show.
    void mShowNewest();

    // ---- Viewport ----
    TKLineViewport& Viewport() { return mView; }
    const TKLineViewport& Viewport() const { return mView; }
    void mZoomKLine(bool zoomOut);
    // Zooms to drawn bars begin..end (the "放大" entry of a range selection).
    void mZoomToSelection(int begin, int end);

    // ---- Cursor ----
    void mHideCursor();
    // The cursor on drawn bar k, its lines and read-outs shown.
    void mShowCursorAt(int k);
    int BarIndex() const { return miBarIndex; }
    // The cursor info box (shown while the cursor is fixed on a bar).
    TInfoBox* InfoBox() const { return pnlAsInfo; }
    // The daily period with the cursor fixed on a bar: Enter opens that day's minutes.
    bool CanShowHistroy() const { return mKLineType_ == 7 && mbShowLines && miBarIndex >= 0; }
    // Opens the history dialog of the cursor bar when CanShowHistroy.
    void mShowHistory();
    QString LeftReadOut() const;
    // The time read-out of a bar: "hh:mm" for minute periods, "mm/dd" for the others,
    // "--:--" for a time that cannot be read.
    static QString TimeText(TDateTime t, int slot);
    QString BottomReadOut() const;

    // ---- Modes ----
    void SetCQTag(TCQType t);
    void SetCoordProperty(TASGraphCoord c);
    TASGraphCoord CoordProperty() const { return mCoordProperty; }
    void SetHideInd(bool hide);

    // ---- Window heights ----
    // Heights of assistant windows 1 and 2 as fractions of the centre (0.2 each by default);
    // FHeightsChanged hears the new fractions when a splitter was dragged.
    void SetHeights(double f1, double f2);
    std::array<double, 2> Heights() const { return mHeights; }
    std::function<void(double f1, double f2)> FHeightsChanged;
    QWidget* Splitter(int i) const { return mASSplitter[static_cast<size_t>(i)]; }
    // Moves splitter i to y (centre coordinates) as a drag would, then lets go.
    void mDragSplitter(int i, int y);

    // ---- Moving the view ----
    // One bar towards older (dir < 0) or newer (dir > 0) bars, as the time axis drag does.
    void mMoveView(int dir);

    // ---- Indicators ----
    // The button row from the "CommIndex" entries, selected by what the windows show.
    void mSetCommIndex(std::vector<TCommIndexEntry> entries);
    void mRefreshCustomIndex();
    // Shows the indicator: a main-chart one in the price window (replacing its indicators),
    // "VOL" in window 1, any other in window 2. False (and the hint "当前指标不存在") when the
    // catalogue has no such indicator.
    bool mChooseIndicator(const std::string& name);
    // "恢复默认": the candles with MA, VOL below, window 2 closed.
    void mRestoreDefaults();
    // Names shown by the visible windows, in window and slot order (the candles excluded).
    std::vector<std::string> ShownIndicators() const;

    // ---- Overlays ----
    // Puts `c` into the first free overlay slot (or the slot that holds it already), turns
    // overlay and the percentage scale on and raises FAddOverlyCommodityEvent; answers the
    // slot. With three slots taken the hint "目前已有三个商品叠加，请删除一个后再叠加！" and -1.
    int mAddOverlay(TCommodity* c);
    // The slot filled from the saved settings, without asking anything.
    void mRestoreOverlay(int slot, TCommodity* c);
    // "删除叠加" (Ctrl+G): every slot emptied; the coordinate mode stays.
    void mDelOverlays();
    int OverlayCount() const;
    // The security picker of "指数叠加" (Ctrl+O, the "叠加" label): set by the host; the
    // overlay entries are offered only while it is set. Answers the chosen security or nullptr.
    void SetOverlayPicker(std::function<TCommodity*()> picker);
    // "指数叠加": refused with the hint when three slots are taken, else the picker.
    void mOverlyExecute();

    // ---- Keys (from the host) ----
    // Escape, Home, End, arrows, Delete and the Ctrl short-cuts; `key` set to 0 when used.
    void mFormKeyDown(int& key, Qt::KeyboardModifiers shift);

    // ---- Drawing ----
    TDrawingTools* DrawingTools() const { return mTools.get(); }
    TDrawingLayer* DrawingLayer() const { return mLayer.get(); }
    void mOpenDrawTools();
    // Leaving the view: the palette closed, the drawings saved, the selection cleared.
    void mLeaveView();

    // ---- Parts, for the host and tests ----
    TAnalysisGraphics* Window(int i) const { return mASGraphics[static_cast<size_t>(i)]; }
    TASTimeGraphics* TimeAxis() const { return mASTimeGraphics; }
    TASButtonsControl* Buttons() const { return mASBtnControl; }
    bool KeysHeld() const;
    QWidget* CentrePanel() const { return pnlCenter; }
    QLabel* PeriodLabel(int slot) const { return mPeriodLabels[static_cast<size_t>(slot)]; }
    QMenu* RightMenu() const { return popRightMenu; }
    std::span<const TKLineInfo> Bars() const { return mCQKLDataAry; }
    // Mouse actions as the windows receive them (window coordinates of window `w`).
    void mMouseMoveIn(int w, QPoint pt);
    void mDoubleClickIn(int w, QPoint pt);

    // ---- Events for the host ----
    std::function<void(int slot)> FChangeKLineTypeEvent;
    std::function<void(int days)> FChangeTrendDaysEvent;
    // "区间统计" of a selected range (drawn positions begin < end).
    std::function<void(int begin, int end)> FInterStatEvent;
    // Opens the history intraday dialog of a daily bar (its index in Bars()).
    std::function<void(int bar)> FShowHistoryEvent;
    std::function<void(int slot)> FAddOverlyCommodityEvent;
    // The chip distribution's bar: bars up to and including it, and the cursor price.
    std::function<void(int bars, float price)> FCallCalcCMAnalysisEvent;
    std::function<void(int what)> FDoQuickMenuEvent;
    std::function<void(const TKLineAsk&)> FAskKLine;
    std::function<void(bool on)> FActiveKeyHook;

    // ---- TASOwner ----
    uint8_t mKLineType() const override { return mKLineType_; }
    TCQType mCQTag() const override { return mCQTag_; }
    const TASViewport& mViewport() const override { return mView.vp; }
    std::span<const TKLineInfo> mCQKLData() const override { return mCQKLDataAry; }
    bool mOverlying() const override { return mbOverlying; }
    TCommodity* mOverlyCommodity(int slot) const override;
    std::span<const TKLineInfo> mOverlyCQKLData(int slot) const override;
    bool mIsHideInd() const override { return mIsHideInd_; }
    bool mShowLines() const override { return mbShowLines; }
    int32_t mBarIndex() const override { return miBarIndex; }
    void mSetIndexOverlay(std::string_view fullCode) override;
    // The index of slot 3 is looked up through this (the host's security table).
    std::function<TCommodity*(const std::string& fullCode)> FFindCommodity;

    // ---- TCMSource ----
    const std::vector<TKLineInfo>* mCMBars() const override;
    int mCMMainHeight() const override;
    std::optional<int> mCMMainTopOnScreen() const override;
    void mCMPriceRange(double* myMin, double* myMax) const override;
    bool mCMMinutePeriod() const override { return mKLineType_ < 7; }

    // ---- TInterStatSource: the interval statistics read the drawn bars ----
    const std::vector<TKLineInfo>* mISBars() const override { return &mCQKLDataAry; }
    int mISFirstDrawn() const override;
    int mISLastDrawn() const override;
    TCQType mISCQType() const override { return mCQTag_; }
    int mISPeriod() const override { return mKLineType_; }
    void mISDrawDashBlock(int begin, int end) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void mBuildControls();
    void mBuildMenus();
    void mLayoutWindows();
    void mCalcCQKLData();
    int Held() const { return static_cast<int>(mCQKLDataAry.size()); }
    int& FirstDrawn();
    // The first drawn bar held to the copy and the count drawn from it.
    void mHoldFirstDrawn();
    void mChoosePeriod(int slot);
    void mOnButtonClick(int index);
    void mRefreshIndMenuItem();
    void mOnWindowClosed(int w);
    void mShowWindow(int w, bool show);
    // Deselects the buttons of window w's indicators.
    void mDeselectWindow(int w);
    void mMarkPeriodLabel();
    void mCursorMoved();
    void mRaiseCM();
    void mPlaceCursorLines(int w, int y);
    // Points an info graphic at a copy of bar `bar` (an index in the adjusted bars).
    void mSetInfoBar(TZtoStkASInfoGraphic& g, TKLineInfo& copy, int bar);
    // The info box of bar `bar`, shown over the chart.
    void mDrawInfoBox(int bar);
    // Prepares the hover hint of the candle under `pt` in window `w`, or closes the hint.
    void mHoverCandle(int w, QPoint pt);
    void mPlaceTimeReadOut(int x, const QString& text);
    void mSetLeftReadOut(int w, float y);
    void mScrollLeft();
    void mScrollRight();
    void mAskOlder(TKLineReqTpye kind, int32_t count);
    // The key hook is off while older bars are awaited; it comes back with the answer or
    // after five seconds without one (a refused request, a lost connection).
    void mHoldKeys(bool hold);
    void mOnRangeSelected(Qt::MouseButton button, QPoint begin, QPoint end);
    int WindowAt(QPoint ptInCentre) const;

    TZBInterface* mEngine;
    TDODoc* mDrawings;
    TListenerRegistry* mHooks;
    TCommodity* FCommodity = nullptr;
    bool mWindowsMade = false;
    TASSettings mSet;

    // Controls.
    QWidget* pnlTop = nullptr;
    QWidget* pnlCenter = nullptr;
    QWidget* pnlTime = nullptr;
    QWidget* pnlBottom = nullptr;
    QLabel* lblKXT = nullptr;
    QLabel* lblSelectDay = nullptr;
    std::array<QLabel*, kSlots> mPeriodLabels{};
    QWidget* shpLine = nullptr;
    QLabel* lblFQ = nullptr;
    QLabel* lblOverlap = nullptr;
    QLabel* lblDraw = nullptr;
    QLabel* lblHide = nullptr;
    QWidget* shpH = nullptr;
    QWidget* shpV = nullptr;
    // The cursor info box of the bar the cursor is fixed on (a copy of the bar, so a
    // rebuilt bar array never leaves the box pointing into it).
    TZtoStkASInfoGraphic mASInfo;
    TKLineInfo mASInfoBar{};
    TInfoBox* pnlAsInfo = nullptr;
    // The candle hover hint: prepared on a move over a candle, shown by TimerHint 500 ms
    // later in the floating hint window.
    TZtoStkASInfoGraphic2 mMouseAsInfo;
    TKLineInfo mHintBar{};
    QPoint mHintAt;
    QTimer* TimerHint = nullptr;
    QLabel* lblLeft = nullptr;
    QLabel* lblBottom = nullptr;
    std::array<QWidget*, 2> mASSplitter{};
    QMenu* popRightMenu = nullptr;
    QMenu* popSelectDay = nullptr;
    QMenu* popCQMenu = nullptr;
    QMenu* popRightDragMenu = nullptr;
    std::array<QAction*, 3> mCQActions{};
    std::array<QAction*, 3> mCoordActions{};
    std::array<QAction*, kSlots> mPeriodActions{};
    QAction* mActZoom = nullptr;
    QTimer* mKeyTimer = nullptr;
    std::vector<std::pair<QAction*, std::string>> mMainIndActions, mAssIndActions;
    std::vector<TCommIndexEntry> mCommIndex;
    std::function<TCommodity*()> FPickOverlay;
    QAction* mActOverlay = nullptr;
    QAction* mActDelOverlay = nullptr;

    std::array<TAnalysisGraphics*, 3> mASGraphics{};
    TASTimeGraphics* mASTimeGraphics = nullptr;
    TASButtonsControl* mASBtnControl = nullptr;
    std::unique_ptr<TDrawingLayer> mLayer;
    std::unique_ptr<TDrawingTools> mTools;

    // State.
    uint8_t mKLineType_ = 7;
    TCQType mCQTag_ = TCQType::ctNone;
    TASGraphCoord mCoordProperty = cordEqual;
    bool mIsHideInd_ = false;
    bool mbOverlying = false;
    bool mbNeedRefreshOverly = false;
    std::array<TCommodity*, 4> mOverlyCommodities{};
    std::array<std::vector<TKLineInfo>, 4> mOverlyCQKLDataAry;
    std::vector<TKLineInfo> mCQKLDataAry;
    TKLineViewport mView;
    int miBarIndex = -1;
    bool mbShowLines = false;
    int mSelectBeginIndex = 0, mSelectEndIndex = 0;
    std::array<double, 2> mHeights{0.2, 0.2};  // assistant windows, fractions of the centre
    int mDragSplit = -1;                       // splitter being dragged
    bool mbLeftMouseDown = false;              // dragging the time axis
    int mnStartX = 0;
};
