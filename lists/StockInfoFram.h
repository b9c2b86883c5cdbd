// TStockInfoFrame: the stock information panel on the right of every security page. From
// top to bottom: the name and code between the arrow buttons (previous / next security of
// the page's list), the mark, alert and watchlist buttons, the price line, then the painted
// quote area (order book, detail grid and recent ticks; the index panel for an index; the
// chip distribution on the "筹码" tab), the lists of the "指数" and "贡献" tabs, and the
// tab strip "明细" / "筹码" / "指数" / "贡献".
//
// The host page (TCommFrame) owns it, tells it the security and forwards the quote, tick and
// index-list notifications; the panel never asks the data service for quotes itself except
// the contribution list of its tab. The K-line page links its chart through mSetLinkFrame
// so the chip tab draws the distribution at the chart's cursor bar.
//
// Main thread.
#pragma once

#include <QImage>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/ZtoCMGraphics.h"
#include "charts/ZtoDynGraphics.h"
#include "charts/ZtoIndexDynGraphics.h"
#include "charts/ZtoMMPGraphics.h"
#include "charts/ZtoTickGraphics.h"
#include "shell/ZtoBaseFrame.h"

class QLabel;
class QMenu;
class QTableWidget;
class QToolButton;
class TCommFrame;
class TPanelPaintBox;

class TStockInfoFrame : public TZtoBaseFrame {
    Q_OBJECT
  public:
    enum TTabType { tabMX, tabCM, tabZS, tabGX };
    static constexpr int kHeaderHeight = 75;
    static constexpr int kPriceLineHeight = 26;
    static constexpr int kTabHeight = 24;
    static constexpr int kTabWidth = 45;

    TStockInfoFrame(QWidget* parent, TCommFrame& page, TViewHost& host);
    ~TStockInfoFrame() override;

    // Shows a security (nullptr: nothing). The host sets the frame type first.
    void SetCommodity(TCommodity* security) override;

    // ---- What the host forwards ----
    void mDispDynaInfo(TCommodity* security) override;
    void mDispCJMX(TCommodity* security) override;
    void mDispZSListInfo() override;
    void mDispZSOffer() override;

    // Paints the whole quote area / only its tick rows / the chip distribution.
    void mDraw();
    void mDrawTickUpdate();
    void mDrawCM();
    // The K-line chart the chip tab reads, the number of bars up to the cursor bar and the
    // cursor price (0: that bar's close). nullptr unlinks.
    void mSetLinkFrame(TCMSource* frame, int index, float value);
    // Asks the contribution list of the shown index in the list's order.
    void mAskZSOfferEvent();

    // The index timer (every 5 s while an index is shown): what it runs; nullptr stops it.
    void SetIndexTimer(std::function<void()> event);
    bool IndexTimerActive() const { return tmrZSList.isActive(); }
    // What the mark button opens (the mark dialog lives with the K-line page); without it
    // the button is disabled. Called with the security and the button's left edge on screen.
    void SetMarkHandler(std::function<void(TCommodity*, const QPoint&)> handler);
    // The mark dialog every panel made afterwards opens (the K-line folder registers it with
    // its views): called with the panel, the data service, the security and the point.
    using TMarkDialog = std::function<void(QWidget*, TDataService&, TCommodity*, const QPoint&)>;
    static void SetDefaultMarkHandler(TMarkDialog dialog);
    // What a double click on the tick rows runs (the host's tick page, say).
    void SetTickDoubleClick(std::function<void()> handler) { mMouseDblClick = std::move(handler); }

    TTabType TabType() const { return mTabType; }
    void SetTabType(TTabType tab);
    TSortType OfferSortType() const { return meSortType; }

    // ---- Buttons ----
    void btnLeftClick();
    void btnRightClick();
    void btnMarkClick();
    void btnHintClick();
    void btnZXGClick();
    // Whether the shown security is in any watchlist (the watchlist button's state).
    bool InWatchlist() const;
    // A chart menu's "加入自选" (0), "删除自选" (1) or "股票标记" (2): the watchlist button
    // when it would add (0) or remove (1), the mark button for 2.
    void mDoQuickMenu(int command);

    // ---- For hosts and tests ----
    const QImage& Picture() const { return mBitmap; }
    QString NameText() const;
    QString CodeText() const;
    // The price line: latest price, change and change percent.
    std::array<TPanelCell, 3> PriceLine() const;
    const std::vector<std::string>& IndexCodes() const { return mMemList; }
    const std::vector<std::string>& OfferCodes() const { return mOfferList; }
    QTableWidget* ListView() const { return mList; }
    QMenu* WatchlistMenu() const { return mZXMenu; }
    QToolButton* ZXGButton() const { return btnZXG; }
    QToolButton* HintButton() const { return btnHint; }
    QToolButton* MarkButton() const { return btnMark; }
    const TZtoCMGraphic& CMDrawer() const { return mCMDrawer; }
    // Heights of the order book and the detail grid in the current mode.
    int BookHeight() const { return mnStkMMPHeight; }
    int DynaHeight() const { return mnStkDynaHeight; }
    // The rectangle of the tick rows in the quote area (empty when none show).
    QRect TickRect() const { return mTickRect; }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    friend class TPanelPaintBox;
    void mLayoutHeights();
    void mUpdateHeader();
    void mUpdateZXGButton();
    void mFillIndexList();
    void mFillOfferList();
    void mShowList();
    void mOpenListRow(int row);
    void mAddToWatchlist(int listIndex);
    void mPaintPriceLine(QPainter& p, const QRect& r) const;
    void mPaintArea(QPainter& p);

    TCommFrame& mPage;
    TTabType mTabType = tabMX;
    int mnStkMMPHeight = 0;
    int mnStkDynaHeight = 0;
    int mnIndexDynaHeight = TZtoIndexDynGraphic::kHeight;
    QImage mBitmap;
    QRect mTickRect;
    TZtoCMGraphic mCMDrawer;
    TCMSource* mKLFrame = nullptr;
    TZtoMMPGraphic mMMP;
    TZtoDynGraphic mDyn;
    TZtoTickGraphic mTick;
    TZtoIndexDynGraphic mIndexDyn;
    std::vector<std::string> mMemList, mOfferList;
    TSortType meSortType = stAscend;
    std::function<void()> mDoTimerUpdateEvent;
    std::function<void()> mMouseDblClick;
    std::function<void(TCommodity*, const QPoint&)> mMarkHandler;
    QTimer tmrZSList;

    QLabel* lblName = nullptr;
    QLabel* lblCode = nullptr;
    QToolButton* btnLeft = nullptr;
    QToolButton* btnRight = nullptr;
    QToolButton* btnMark = nullptr;
    QToolButton* btnHint = nullptr;
    QToolButton* btnZXG = nullptr;
    QWidget* PaintBox1 = nullptr;
    TPanelPaintBox* pbPKInfo = nullptr;
    QWidget* Panel9 = nullptr;
    QTableWidget* mList = nullptr;
    std::array<QToolButton*, 4> mTabs{};
    QMenu* mZXMenu = nullptr;
};
