#include "ZtoBaseFrame.h"

#include <algorithm>

#include "core/Commodity.h"
#include "core/DataService.h"
#include "core/Protocol.h"

namespace {
int64_t gFrameCounter = 0;  // main thread only
}  // namespace

TZtoBaseFrame::TZtoBaseFrame(QWidget* parent, TChildType type, TViewHost& host)
    : QWidget(parent), mHost(host), miID_(++gFrameCounter), meType(type) {}

TZtoBaseFrame::~TZtoBaseFrame() = default;

void TZtoBaseFrame::SetCommodity(TCommodity* security) {
    mCommodity = security;
    mstrCode = security ? security->mstrFullCode() : std::string();
}

TCommodity* TZtoBaseFrame::mLiveCommodity() const {
    return mstrCode.empty() ? nullptr : DS().mGetCommByCode(mstrCode);
}

bool TZtoBaseFrame::mIsExistInInitalExt(int32_t exchange, const std::vector<int32_t>& exchanges) {
    return std::find(exchanges.begin(), exchanges.end(), exchange) != exchanges.end();
}

void TZtoBaseFrame::mStopData() {
    DS().mAskCancelPush({msg::kTypeList, msg::kDynaList, msg::kPlankMember});
}
