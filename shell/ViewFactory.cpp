/*
 * Keeps one maker per view kind in a fixed array indexed by the kind's ordinal, and builds views
 * on request. The second quote board caption borrows the quote board's maker, which still receives
 * the asked-for kind and so can tell the two apart.
 */
#include "ViewFactory.h"

#include "ZtoBaseFrame.h"

void TViewFactory::mRegister(TChildType kind, TMaker maker) {
    if (kind < kChildTypeCount) makers_[kind] = std::move(maker);
}

bool TViewFactory::mHas(TChildType kind) const {
    if (kind >= kChildTypeCount) return false;
    // The quote board's second caption is the same shared view.
    if (kind == ctBaseCaptical) return static_cast<bool>(makers_[ctPriceList]);
    return static_cast<bool>(makers_[kind]);
}

TZtoBaseFrame* TViewFactory::mCreate(TChildType kind, QWidget* parent, TViewHost& host) const {
    if (!mHas(kind)) return nullptr;
    const TChildType maker = kind == ctBaseCaptical ? ctPriceList : kind;
    return makers_[maker](parent, host, kind);
}

int TViewFactory::SharedSlot(TChildType kind) {
    switch (kind) {
        case ctPriceList:
        case ctBaseCaptical:
            return ctPriceList;
        case ctTrend:
            return ctTrend;
        case ctKLine:
            return ctKLine;
        default:
            // -1 tells the caller to make a fresh view for each tab.
            return -1;
    }
}
