// TTrendGraphicsFrame: the intraday chart and everything the user works it with: the period
// bar above the chart (day count, the K-line periods, call auction, overlay), the crosshair
// with its three read-outs, the draggable cursor info box, hover hints, the scaling modes,
// up to three overlaid securities and the right-click menu. Only the full style (fsNormal)
// has these; the small and history styles show the bare chart of one day.
//
// The frame never asks for data. Its host (the trend page) asks, passes the notifications
// of the securities shown on, and answers the frame's signals: changeTrendDays (ask the
// days now shown), changeKLineType (open the K-line page), addOverlyCommodity (ask the
// overlays' minutes), doQuickMenu (0 add to the watchlist, 1 remove, 2 mark),
// imgVisibleClick (show or hide the side panel) and auctionSwitched.
//
// The day count, scaling mode, auction switch and overlays are read from "custom.xml" when
// the frame is made and written back when it goes.
//
// Main thread only. Securities belong to the data service.
#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "TrendGraphics.h"
#include "TrendInfoGraphics.h"
#include "shell/ZtoBaseFrame.h"

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class TInfoBox;

class TTrendGraphicsFrame : public TZtoBaseFrame, public TTrendOwner {
    Q_OBJECT
  public:
    static constexpr int kOverlays = 3;
    static constexpr int kTopHeight = 27;

    TTrendGraphicsFrame(QWidget* parent, TViewHost& host, TFrameStyle style = fsNormal);
    ~TTrendGraphicsFrame() override;

    TTrendGraphics* TDGraphics() const { return mTDGraphics; }
    TFrameStyle FrameStyle() const { return mFrameStyle; }
    bool ShowLines() const { return mbShowLines; }
    bool TagVisible() const { return mTagVisible; }
    int DaysCount() const { return mTDGraphics ? mTDGraphics->DaysCount() : 1; }
    // Days shown (clamped to 1-8); hides the cursor and recomputes; raises nothing.
    void SetDaysCount(int days);
    bool CanShowAuction() const { return DaysCount() == 1 && mbHasAuction && mbAuction; }
    // Whether the security shown has a call auction to show (set by the host).
    void SetHasAuction(bool has) { mbHasAuction = has; }
    bool Auction() const { return mbAuction; }
    TZSGraphCoord CoordProperty() const { return mCoordProperty; }
    bool Overlying() const { return mbOverlying; }
    const std::array<TCommodity*, kOverlays>& OverlyCommodities() const {
        return mOverlyCommodities;
    }
    TTimeFrag TimeFrag() const { return mTimeFrag; }

    // ---- TTrendOwner ----
    bool mAuctionWanted() const override { return CanShowAuction(); }
    TTimeFrag mAuctionFrag() const override { return mTimeFrag; }
    bool mOverlying() const override { return mbOverlying; }
    TCommodity* mOverlyCommodity(int slot) const override;
    bool mShowLines() const override { return mbShowLines; }

    // ---- The view protocol ----
    void SetCommodity(TCommodity* security) override;
    void mDispDynaInfo(TCommodity* security) override;
    void mDispTrendInfo(TCommodity* security) override;
    void mMouseMove(const QPoint& globalPos) override;
    void mDoubleClick(const QPoint& globalPos) override;
    void mFormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void mStopData() override;
    void mUnSelect() override;
    // A market reload frees the securities of its exchanges: the chart lets go of them and
    // the overlays are found again by code once the reload is done.
    void mMarketInitalNotify(const std::vector<int32_t>& exchanges) override;
    void mMarketInitalHandledNotify(const std::vector<int32_t>& exchanges) override;

    // ---- What the bar, the menus and the keys do ----
    // A day count chosen from the drop-down or "多日分时" (1-8): raises changeTrendDays
    // when it differs from the one shown.
    void mChooseDays(int days);
    // "＋" (+1) and "-" (-1).
    void mStepDays(int step);
    void mSetCoord(TZSGraphCoord coord);
    // "竞价" and "显示集合竞价".
    void mToggleAuction();
    // "指数叠加": refuses a fourth overlay, else asks the picker for one.
    void mAddOverlay();
    // Puts `c` into the first free slot unless a slot holds it; true when added.
    bool mAddOverlyCommodity(TCommodity* c);
    // "删除叠加": empties every slot.
    void mDelOverlay();
    // A period label or menu entry by caption ("1分钟" ... "月线").
    void mPeriodClick(const QString& caption);
    // The picker used by mAddOverlay; by default the security picker dialog.
    void SetPicker(std::function<TCommodity*()> picker) { mPicker = std::move(picker); }

    // ---- Cursor ----
    // Moves the cursor to a position of the chart (chart coordinates) as the mouse does.
    void mLocateAt(QPoint chartPos);
    void mHideCursor();

    // ---- Widgets, for the host and tests ----
    QWidget* pnlTop() const { return mTop; }
    QWidget* pnlCenter() const { return mCenter; }
    QLabel* lblSelectDay() const { return mSelectDay; }
    QLabel* PeriodLabel(int i) const { return mPeriodLabels[static_cast<size_t>(i)]; }
    QLabel* lblAuction() const { return mLblAuction; }
    QLabel* lblOverlap() const { return mLblOverlap; }
    QLabel* lblAdd() const { return mLblAdd; }
    QLabel* lblSub() const { return mLblSub; }
    QLabel* lblLeft() const { return mReadOut[0]; }
    QLabel* lblRight() const { return mReadOut[1]; }
    QLabel* lblBottom() const { return mReadOut[2]; }
    QFrame* shpV() const { return mShpV; }
    QFrame* shpH() const { return mShpH; }
    QWidget* pnlStkInfo() const;
    const TZtoStkTrendInfoGraphic& StkInfoGraphics() const { return mStkInfoGraphics; }
    QMenu* popRightMenu() const { return mRightMenu; }
    QMenu* popSelectDay() const { return mDayMenu; }
    QMenu* popOverlyMenu() const { return mOverlyMenu; }
    QAction* DayAction(int days) const { return mDayActions[static_cast<size_t>(days - 1)]; }
    QAction* CoordAction(TZSGraphCoord c) const { return mCoordActions[static_cast<size_t>(c)]; }
    QAction* actShowAuction() const { return mActAuction; }
    QAction* actAddZX() const { return mActAddZX; }
    QAction* actDelZX() const { return mActDelZX; }
    QAction* act240Min() const { return mAct240; }
    QTimer* TimerHint() const { return mTimerHint; }
    // The hint filled last (title and lines), empty when none.
    const TTrendHint& LastHint() const { return mLastHint; }

  signals:
    void changeTrendDays(int days);
    void changeKLineType(int period);
    void addOverlyCommodity();
    void doQuickMenu(int command);
    void imgVisibleClick();
    // The call-auction switch was flipped (the host asks the auction while it runs).
    void auctionSwitched(bool on);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void mBuildTop();
    void mBuildCenter();
    void mBuildMenus();
    void mReadSettings();
    void mWriteSettings();
    // Writes the settings after a change (the full style only), so they are in the file
    // whenever the program ends.
    void mSettingsChanged();
    void mRefreshDayCaption();
    void mCheckDayAction();
    void mUpdateZXActions();
    void mPopup(QMenu* menu, QPoint globalPos);
    void mShowCursor();
    void mPlaceCursor(const TTrendCursor& cur);
    void mDrawInfoBox();
    void mHover(QPoint chartPos);
    void mRaiseOverlays();
    void mRedrawAll();
    TCommodity* mPickOverlay();

    TFrameStyle mFrameStyle;
    TTrendGraphics* mTDGraphics = nullptr;
    TZtoStkTrendInfoGraphic mStkInfoGraphics;
    bool mbShowLines = false;
    bool mTagVisible = false;
    bool mbOverlying = false;
    std::array<TCommodity*, kOverlays> mOverlyCommodities{};
    std::array<std::string, kOverlays> mReloadCodes;  // overlays during a market reload
    TZSGraphCoord mCoordProperty = TZSGraphCoord::cordPrice;
    bool mbAuction = false;
    bool mbHasAuction = false;
    TTimeFrag mTimeFrag{915, 925};
    bool mSettingsRead = false;  // fsNormal, once the settings are in
    std::function<TCommodity*()> mPicker;
    TTrendHint mLastHint;
    QPoint mLastMouse;

    QWidget* mTop = nullptr;
    QWidget* mCenter = nullptr;
    QLabel* mSelectDay = nullptr;
    QLabel* mImgSelectDay = nullptr;
    QFrame* mShpLine = nullptr;
    std::array<QLabel*, 11> mPeriodLabels{};
    QLabel* mLblAuction = nullptr;
    QLabel* mLblOverlap = nullptr;
    QLabel* mLblAdd = nullptr;
    QLabel* mLblSub = nullptr;
    QLabel* mBtnVisible = nullptr;
    QFrame* mShpV = nullptr;
    QFrame* mShpH = nullptr;
    std::array<QLabel*, 3> mReadOut{};  // left, right, bottom
    TInfoBox* mInfoBox = nullptr;
    QMenu* mRightMenu = nullptr;
    QMenu* mDayMenu = nullptr;
    QMenu* mOverlyMenu = nullptr;
    std::array<QAction*, 8> mDayActions{};
    std::array<QAction*, 3> mCoordActions{};
    QAction* mActAuction = nullptr;
    QAction* mActAddZX = nullptr;
    QAction* mActDelZX = nullptr;
    QAction* mAct240 = nullptr;
    QTimer* mTimerHint = nullptr;
};
