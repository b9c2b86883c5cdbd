/*
 * Holds what a view shares with the navigator: a process-wide id, the shown security's pointer and
 * full code, and the listener token that ties the view to the data service. mSetListening adds or
 * drops the listener, and mStopData cancels three push types.
 */
#include "ZtoBaseFrame.h"

#include <algorithm>

#include "core/Commodity.h"
#include "core/DataService.h"
#include "core/Protocol.h"

namespace {
// Pre-incremented, so the first frame's id is 1.
int64_t gFrameCounter = 0;  // main thread only
}  // namespace

TZtoBaseFrame::TZtoBaseFrame(QWidget* parent, TChildType type, TViewHost& host)
    : QWidget(parent), mHost(host), miID_(++gFrameCounter), meType(type) {}

// The token goes with the view: a view freed while on screen is never told again.
TZtoBaseFrame::~TZtoBaseFrame() = default;

void TZtoBaseFrame::SetCommodity(TCommodity* security) {
    mCommodity = security;
    // The code is kept alongside the pointer so mLiveCommodity can find the security again. A null
    // security clears both.
    mstrCode = security ? security->mstrFullCode() : std::string();
}

TGoToArgs TZtoBaseFrame::mSecurityArgs(TChildType kind, const TCommodity& security) const {
    TGoToArgs a;
    a.kind = kind;
    a.exchange = security.miExc();
    a.security = security.mwID();
    a.setIndex = miSetIndex;
    a.sortType = meSortType;
    a.sortField = meSortField;
    return a;
}

TCommodity* TZtoBaseFrame::mLiveCommodity() const {
    // An empty code skips the lookup and yields null.
    return mstrCode.empty() ? nullptr : DS().mGetCommByCode(mstrCode);
}

bool TZtoBaseFrame::mIsExistInInitalExt(int32_t exchange, const std::vector<int32_t>& exchanges) {
    return std::find(exchanges.begin(), exchanges.end(), exchange) != exchanges.end();
}

void TZtoBaseFrame::mSetListening(bool on) {
    if (!on) {
        mListen.Reset();
    } else if (!mListen.Active()) {
        mListen = DS().mAddListener(*this);
    }
}

void TZtoBaseFrame::mStopData() {
    DS().mAskCancelPush({msg::kTypeList, msg::kDynaList, msg::kPlankMember});
}
