// TCommFrame: the base of every security page (intraday, K-line, ticks, company pages). The
// page's own content fills the area on the left; the stock information panel
// (TStockInfoFrame) sits on the right behind a splitter. The frame keeps the browsing
// context of the list the security came from (its set, sort and the security's position),
// so Page Up and Page Down, the wheel over the panel and the panel's arrows step through
// that list in its sort order, and it turns quote pushes of the shown security into ticks.
//
// Browsing context: a window of at most 75 full codes around the security (a page of the
// sorted set, asked again when a step leaves it or nears its edge), or the whole list of a
// watchlist. Page answers count only with the request id of the last page asked.
//
// A page derives from it, puts its widgets into ContentArea() and overrides mSetComm to
// show a new security (calling the base first). Navigations reach mSetComm through mOpen.
// The frame hears the data service on its own while it is on screen (a listener of its own
// beside the page's), so a page's overrides of the notifications never cut the panel, the
// browsing answers or the ticks off.
//
// Main thread. The security belongs to the data service (see TZtoBaseFrame).
#pragma once

#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/ZtoBaseFrame.h"

class QSplitter;
class TStockInfoFrame;

class TCommFrame : public TZtoBaseFrame {
    Q_OBJECT
  public:
    static constexpr int kPanelWidth = 250;  // "PKWidth" when custom.xml has none
    static constexpr int kPanelMinWidth = 60;
    static constexpr uint16_t kNoPosition = 65535;
    static constexpr int kWindowSize = 75;      // securities in a browsing window
    static constexpr int kWindowBefore = 37;    // of them before the shown one
    static constexpr int kAskInterval = 30000;  // ms between refreshes of the context

    TCommFrame(QWidget* parent, TChildType type, TViewHost& host);
    ~TCommFrame() override;

    // Where the page lays out its own content.
    QWidget* ContentArea() const { return mContent; }
    // The host of the stock information panel (right side).
    QWidget* PanelArea() const { return pnlSI; }
    TStockInfoFrame* StockInfoFrame() const { return mStockInfoFrame; }

    // Shows `security` with the browsing context of the list it came from. `period` is the
    // page's own argument (days of the intraday chart, K-line period slot; -1 the page's
    // own). Pages override it to show the security and must call the base first.
    virtual void mSetComm(TCommodity* security, int32_t setIndex, int32_t period,
                          TSortType sortType, TFieldID sortField, uint16_t total,
                          uint16_t position);
    // Shows the security `step` places further in the browsing context.
    void mChangeCommodity(int step);
    // Asks the ticks of the shown security (those after the ticks held).
    void mAskCJMXInfo();
    void SetStockInfoFrameVisible(bool visible);
    bool StockInfoFrameVisible() const { return mStockInfoIsVisble; }

    int32_t Period() const { return miPeriod; }
    uint16_t ListPos() const { return mwPos; }
    uint16_t ListTotal() const { return mwTotal; }
    // The browsing window and the shown security's place in it (-1 not in it).
    const std::vector<std::string>& CodeList() const { return mCodeList; }
    int32_t ListIndex() const { return miIndex; }
    bool AskTimerActive() const { return AskTimer.isActive(); }

    // ---- TZtoBaseFrame ----
    void mOpen(const TGoToArgs& args) override;
    // kUnknownListPosition while the security's place in its list is not known.
    int32_t mListPos() const override { return mwPos; }
    void mFormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void mMouseWheel(int delta, const QPoint& pos, Qt::KeyboardModifiers shift) override;
    void mStopData() override;

  protected:
    // Ticks of the shown security changed: the server's answer arrived or a push added one.
    // Tick views repaint; the panel is told already.
    virtual void mTicksChanged() {}
    // The kind the frame subscribes the shown security's quote with when the page did not
    // subscribe it itself by the time the ticks are asked.
    virtual TDataUtilType QuoteKind() const { return utDynaInfo; }

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    // The browsing window: full codes of a slice of the originating list.
    std::vector<std::string> mCodeList;
    // The members of a watchlist context, in its order.
    std::vector<TCommodity*> mCommList;
    int32_t miIndex = -1;
    uint16_t mwPos = kNoPosition;
    uint16_t mwTotal = 0;
    uint16_t mwReqID = 0;
    bool mbNeedShow = false;
    int32_t miPeriod = -1;
    bool mStockInfoIsVisble = true;
    QTimer AskTimer;

  private:
    class TFeed;
    friend class TFeed;

    // Notifications heard by the frame's own listener.
    void OnPriceList(const std::vector<TCommodity*>& list, uint16_t reqID, uint16_t total,
                     uint16_t pos, int32_t setIndex);
    void OnZXList(int32_t zxIndex);
    void OnDynaInfo(TCommodity* security);
    void OnDynaInfo(TCommodity* security, const TSavedCmdtRecord& before);
    void OnCJMX(TCommodity* security);
    void OnZSListInfo();
    void OnZSOffer();
    void OnMarketInitalHandled(const std::vector<int32_t>& exchanges);

    // The watchlist (index into ZXGs()) whose set is `setIndex`, or -1.
    int32_t WatchlistOf(int32_t setIndex) const;
    // The set's sort field as the server names it; 0 for fields the server does not sort.
    uint8_t NetField() const;
    void mRebuildContext(TCommodity* security);
    // Asks the 75 securities from `position` - 37 on (a page of the set).
    void mAskPageAround(uint16_t position);
    // Asks the page of the set that holds `security`.
    void mAskPageOf(TCommodity* security);
    void OnAskTimer();
    void mSendDeferredAsks();
    void mAskIndexList();
    void mAskIndexOffer();
    void mLoadPanelWidth();
    void mSavePanelWidth();

    QSplitter* splDrag = nullptr;
    QWidget* mContent = nullptr;
    QWidget* pnlSI = nullptr;
    TStockInfoFrame* mStockInfoFrame = nullptr;
    std::unique_ptr<TFeed> mFeed;
    TListenerToken mFeedToken;
    uint16_t mwPageStart = 0;    // list position of mCodeList[0]
    int64_t mi64TickedVol = -1;  // day volume the held ticks account for, -1 unknown
    bool mbAsksPending = false;
    bool mbPageAsked = false;  // mwReqID names a page asked by this frame
};
