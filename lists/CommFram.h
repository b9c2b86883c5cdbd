// TCommFrame: the base of every security page (intraday, K-line, ticks, company pages). The
// page's own content fills the area on the left; the stock information panel sits on the
// right behind a splitter. The frame keeps the browsing context of the list the security
// came from (its set, sort and the security's position), so Page Up and Page Down step
// through that list in its sort order.
//
// A page derives from it, puts its widgets into ContentArea() and overrides mSetComm to
// show a new security (calling the base first). Navigations reach mSetComm through mOpen.
//
// Main thread. The security belongs to the data service (see TZtoBaseFrame).
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/ZtoBaseFrame.h"

class QSplitter;

class TCommFrame : public TZtoBaseFrame {
    Q_OBJECT
  public:
    static constexpr int kPanelWidth = 250;  // "PKWidth" when custom.xml has none
    static constexpr int kPanelMinWidth = 60;
    static constexpr uint16_t kNoPosition = 65535;

    TCommFrame(QWidget* parent, TChildType type, TViewHost& host);
    ~TCommFrame() override;

    // Where the page lays out its own content.
    QWidget* ContentArea() const { return mContent; }
    // The host of the stock information panel (right side).
    QWidget* PanelArea() const { return pnlSI; }

    // Shows `security` with the browsing context of the list it came from. `period` is the
    // page's own argument (days of the intraday chart, K-line period slot; -1 the page's
    // own). Pages override it to show the security and must call the base first.
    virtual void mSetComm(TCommodity* security, int32_t setIndex, int32_t period,
                          TSortType sortType, TFieldID sortField, uint16_t total,
                          uint16_t position);
    // Shows the security `step` places further in the browsing context.
    void mChangeCommodity(int step);
    void SetStockInfoFrameVisible(bool visible);
    bool StockInfoFrameVisible() const { return mStockInfoIsVisble; }

    int32_t Period() const { return miPeriod; }
    uint16_t ListPos() const { return mwPos; }
    uint16_t ListTotal() const { return mwTotal; }

    // ---- TZtoBaseFrame ----
    void mOpen(const TGoToArgs& args) override;
    int32_t mListPos() const override { return mwPos == kNoPosition ? 0 : mwPos; }
    void mFormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

  protected:
    // The browsing window: full codes of a slice of the originating list.
    std::vector<std::string> mCodeList;
    int32_t miIndex = -1;
    uint16_t mwPos = kNoPosition;
    uint16_t mwTotal = 0;
    int32_t miPeriod = -1;
    bool mStockInfoIsVisble = true;

  private:
    QSplitter* splDrag = nullptr;
    QWidget* mContent = nullptr;
    QWidget* pnlSI = nullptr;
};
