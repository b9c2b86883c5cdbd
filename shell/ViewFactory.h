// TViewFactory: the makers of the views that the other folders provide (quote board, charts,
// watchlists, web pages ...), by view kind. The program's entry registers them before the
// main window exists; a kind without a maker has no view in this build, and navigation to
// it does nothing.
//
// The quote board (ctPriceList, also shown as ctBaseCaptical), the intraday page (ctTrend)
// and the K-line page (ctKLine) are shared: the main window makes them once and moves them
// between tabs. Every other kind is made per tab and freed with it.
//
// Main thread. Filled once, then read only; must outlive the main window.
#pragma once

#include <array>
#include <functional>

#include "core/BaseTypes.h"

class QWidget;
class TViewHost;
class TZtoBaseFrame;

constexpr int kChildTypeCount = ctStockPlan + 1;

class TViewFactory {
public:
    // Returns a new view of `kind` with `parent` as its parent widget.
    using TMaker = std::function<TZtoBaseFrame*(QWidget* parent, TViewHost& host, TChildType kind)>;

    void mRegister(TChildType kind, TMaker maker);
    bool mHas(TChildType kind) const;
    // nullptr when the kind has no maker.
    TZtoBaseFrame* mCreate(TChildType kind, QWidget* parent, TViewHost& host) const;

    // The kind whose shared view shows `kind` (ctBaseCaptical -> ctPriceList), or `kind`
    // itself for a shared kind; -1 when views of `kind` are made per tab.
    static int SharedSlot(TChildType kind);

private:
    std::array<TMaker, kChildTypeCount> makers_{};
};
