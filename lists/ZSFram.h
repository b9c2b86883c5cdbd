// TZSFrame: the trend page. It shows the intraday chart frame of a security opened from a
// list, the keyboard wizard or a link, asks its quote with push and its minutes (with
// those of the overlaid securities), and keeps the chart on the live market minute by
// minute: every pushed quote is merged into the minute line before the chart redraws.
//
// Keys: Enter opens the K-line page of the same security and list context; Escape, Home,
// End, Left, Right, Alt+1 to Alt+8, Ctrl+G, Ctrl+O, Ctrl+Q and Alt+Z go to the chart frame.
//
// Main thread only.
#pragma once

#include "CommFram.h"

class QTimer;
class TTrendGraphicsFrame;

class TZSFrame : public TCommFrame {
    Q_OBJECT
  public:
    TZSFrame(QWidget* parent, TViewHost& host);
    ~TZSFrame() override;

    TTrendGraphicsFrame* TrendGraphicsFrame() const { return mTrendGraphicsFrame; }

    void mSetComm(TCommodity* security, int32_t setIndex, int32_t period, TSortType sortType,
                  TFieldID sortField, uint16_t total, uint16_t position) override;

    // ---- The view protocol ----
    void mDispDynaInfo(TCommodity* security) override;
    void mDispDynaInfo(TCommodity* security, const TSavedCmdtRecord& before) override;
    void mDispTrendInfo(TCommodity* security) override;
    void mDispCJMX(TCommodity* security) override;
    void mMarketInitalNotify(const std::vector<int32_t>& exchanges) override;
    void mMarketInitalHandledNotify(const std::vector<int32_t>& exchanges) override;
    void mFormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    bool mClaimsKey(int key, Qt::KeyboardModifiers shift) const override;
    void mMouseMove(const QPoint& pos) override;
    void mDoubleClick(const QPoint& pos) override;
    void mStopData() override;
    void mSelect() override;
    void mUnSelect() override;

  private:
    // Subscribes the security and the overlays with push and asks their minutes.
    void mAskTrend(bool reset);
    void mAskAuction();
    // Opens the K-line page of the security shown in `period` (-1 the page's own).
    void mGoKLine(int period);
    bool mShows(const TCommodity* c) const;

    TTrendGraphicsFrame* mTrendGraphicsFrame = nullptr;
    QTimer* AuctionTimer = nullptr;
    bool mbAsked = false;
    bool mHasAuction = false;  // an SH or SZ stock  // subscribed since the page was last left
};
