// TLeftTabControl: the narrow strip of vertical tabs left of the views that switches between
// the views of one security ("分时图", "Ｋ线图", "个股资料" or "基本资料", "成交明细") or between
// the watchlist views ("自选股", "条件选股"). List views and all others show no strip. Only
// tabs whose views exist in this build are offered.
//
// Main thread; a child of the main window.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "ViewKinds.h"

class TCommodity;

struct TLeftTab {
    bool bVisible = false;
    QString TabLabel;
    TChildType meKind = ctTrend;  // the view the tab opens
};

class TLeftTabControl : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 22;
    using TAvailable = std::function<bool(TChildType kind)>;
    using TSelect = std::function<void(TChildType kind)>;

    TLeftTabControl(QWidget* parent, TAvailable available, TSelect select);

    // The strip for a view of `kind` showing `security`: its tabs, the one of `kind`
    // selected; hidden for kinds without a strip.
    void mSetTab(TChildType kind, const TCommodity* security);

    int Type() const { return meType; }  // 0 none, 2 security views, 3 watchlist views
    int SelectIndex() const { return miSelectIndex; }
    const std::vector<TLeftTab>& Tabs() const { return mTabs; }
    // Clicks tab `index` (as the left-tab action does).
    void mClickTab(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QRect TabRect(int visibleOrdinal) const;
    int TabAt(const QPoint& pos) const;

    TAvailable mAvailable;
    TSelect mSelect;
    std::vector<TLeftTab> mTabs;
    int meType = 0;
    int miSelectIndex = -1;
};
