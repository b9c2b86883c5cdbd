// TTrendGphGroupsFrame: a small intraday chart of one of up to four securities, chosen by
// tabs above it ("上证指数=SH000001" entries). A click on the chart opens the full intraday
// page of the security shown. While selected it asks the shown security's quote every five
// seconds (outside the page's quote subscription) and follows it into the minutes.
//
// The host passes it the notifications of its shown security.
//
// Main thread.
#pragma once

#include <QStringList>
#include <QTimer>
#include <array>
#include <vector>

#include "shell/ZtoBaseFrame.h"

class QToolButton;
class TTrendGraphics;

class TTrendGphGroupsFrame : public TZtoBaseFrame {
    Q_OBJECT
  public:
    static constexpr int kTabHeight = 22;
    static constexpr int kRequestInterval = 5000;

    TTrendGphGroupsFrame(QWidget* parent, TViewHost& host);
    ~TTrendGphGroupsFrame() override;

    // Entries "name=full code"; those naming no security are left out; at most four tabs.
    void mSetCommodities(const QStringList& entries);
    // Shows the security of tab `tag` (nothing when beyond the list).
    void mSelectTab(int tag);

    int TabCount() const { return static_cast<int>(mCmdtList.size()); }
    QString TabCaption(int tag) const;
    TCommodity* SelectedCommodity() const { return mSelectCmdt; }
    TTrendGraphics* Chart() const { return mTrendGphFrame; }
    bool RequestTimerActive() const { return tmrRequest.isActive(); }

    void mSelect() override;
    void mUnSelect() override;
    void mDispDynaInfo(TCommodity* security) override;
    void mDispTrendInfo(TCommodity* security) override;
    void mMarketInitalHandledNotify(const std::vector<int32_t>& exchanges) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void mAskSelected();

    std::array<QToolButton*, 4> lbItem{};
    QWidget* shpLine = nullptr;
    std::vector<TCommodity*> mCmdtList;
    std::vector<std::string> mCodes;  // of mCmdtList, to find them again after a reload
    TCommodity* mSelectCmdt = nullptr;
    std::string mSelectCmdtCode;
    TTrendGraphics* mTrendGphFrame = nullptr;
    QTimer tmrRequest;
};
