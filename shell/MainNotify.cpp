// TMainFrm: the data service's notifications. Data for views goes to the view on screen and
// is dropped when there is none; start-up progress goes to the login window; account
// answers to the account windows; headline indexes to the index bar.
#include <QLabel>

#include "IndexBar.h"
#include "Main.h"
#include "NewLoginFrm.h"
#include "ZtoBaseFrame.h"
#include "ZtoHintDialogFrm.h"
#include "core/DataService.h"
#include "core/MarketClock.h"

// Start-up stages report only to the login window, each with its own step for the progress (5, 10,
// 2); the main window shows nothing for them.
void TMainFrm::mDispTypeXML() { loginForm_->mAdvanceProgress(5); }
void TMainFrm::mDispMarketInfo() { loginForm_->mAdvanceProgress(10); }
void TMainFrm::mDispCodeTable() { loginForm_->mAdvanceProgress(2); }

void TMainFrm::mDispRoll() {
    // The ticker's lines come with the notices; until then the panel stays quiet.
}

// Runs when headline indexes arrive and once more from mAfterInit, so the bar and the clock label
// show data before the first answer; both are read from the data service each time.
void TMainFrm::mDispPrimIndex() {
    indexBar_->Refresh(ds_);
    lblMarketClock_->setText(QString::fromStdString(MarketClockOf(ds_).text));
}

// Account answers go to the login window unchanged; the result codes are read there, not here.
void TMainFrm::mDispRegister(int32_t result) { loginForm_->mDispRegister(result); }
void TMainFrm::mDispAccUsed(int32_t kind, int32_t result) {
    loginForm_->mDispAccUsed(kind, result);
}
void TMainFrm::mDispGetCode(int32_t result) { loginForm_->mDispGetCode(result); }
// The name is converted with its explicit length, since a string_view need not end in a null
// character.
void TMainFrm::mDispResetPassByKey(int32_t result, std::string_view userName) {
    loginForm_->mDispResetPassByKey(
        result, QString::fromUtf8(userName.data(), static_cast<qsizetype>(userName.size())));
}

// The global function is named with :: because the member has the same name; without it this call
// would recurse into itself.
void TMainFrm::mShowHint(std::string_view text) {
    ::mShowHint(this, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Every data notification below follows one pattern: it goes to the view on screen, mCurrChild_,
// and is dropped when that is null. Pointer arguments are passed on without a check here.
void TMainFrm::mMarketInitalHandledNotify(const std::vector<int32_t>& exchanges) {
    if (mCurrChild_) mCurrChild_->mMarketInitalHandledNotify(exchanges);
}
void TMainFrm::mMarketCloseNotify(const std::vector<int32_t>& exchanges) {
    if (mCurrChild_) mCurrChild_->mMarketCloseNotify(exchanges);
}
void TMainFrm::mDispStkPlank(TCommodity* security) {
    if (mCurrChild_) mCurrChild_->mDispStkPlank(security);
}
void TMainFrm::mDispDynaInfo(TCommodity* security) {
    if (mCurrChild_) mCurrChild_->mDispDynaInfo(security);
}
// The saved record goes along with the security to the view, which decides what to do with the
// two.
void TMainFrm::mDispDynaInfo(TCommodity* security, const TSavedCmdtRecord& before) {
    if (mCurrChild_) mCurrChild_->mDispDynaInfo(security, before);
}
void TMainFrm::mDispPriceList(const std::vector<TCommodity*>& list, uint16_t reqID,
                              uint16_t total, uint16_t pos, uint8_t count, int32_t setIndex,
                              int32_t tabIndex) {
    // The paging values (total, pos, count) and the set and tab indexes pass through untouched;
    // any consistency check belongs to the view.
    if (mCurrChild_) mCurrChild_->mDispPriceList(list, reqID, total, pos, count, setIndex, tabIndex);
}
void TMainFrm::mDispPlankZDFB(TCommodity* board) {
    if (mCurrChild_) mCurrChild_->mDispPlankZDFB(board);
}
void TMainFrm::mDispZXList(int32_t zxIndex) {
    if (mCurrChild_) mCurrChild_->mDispZXList(zxIndex);
}
void TMainFrm::mDispZSListInfo() {
    if (mCurrChild_) mCurrChild_->mDispZSListInfo();
}
void TMainFrm::mDispZSOffer() {
    if (mCurrChild_) mCurrChild_->mDispZSOffer();
}
void TMainFrm::mDispStkPlankList(TCommodity* stock) {
    if (mCurrChild_) mCurrChild_->mDispStkPlankList(stock);
}
void TMainFrm::mDispConSelList() {
    if (mCurrChild_) mCurrChild_->mDispConSelList();
}
void TMainFrm::mDispFundInfo(TCommodity* security) {
    if (mCurrChild_) mCurrChild_->mDispFundInfo(security);
}
void TMainFrm::mDispMktDyna() {
    // Only the condition-selection view uses the market-wide snapshot.
    if (mCurrChild_ && mCurrChild_->FrameType() == ctTJXG) mCurrChild_->mDispMktDyna();
}
void TMainFrm::mDispMarketUpDownInfo(uint16_t reqID, const std::vector<TCommodity*>& list) {
    if (mCurrChild_) mCurrChild_->mDispMarketUpDownInfo(reqID, list);
}
void TMainFrm::mDispMarketUpDownInfo2(uint16_t reqID, const std::vector<TCommodity*>& list) {
    if (mCurrChild_) mCurrChild_->mDispMarketUpDownInfo2(reqID, list);
}
void TMainFrm::mDispTrendInfo(TCommodity* security) {
    if (mCurrChild_) mCurrChild_->mDispTrendInfo(security);
}
void TMainFrm::mDispKLineInfo(TCommodity* security, TKLineReqTpye kind) {
    if (mCurrChild_) mCurrChild_->mDispKLineInfo(security, kind);
}
void TMainFrm::mDispCJMX(TCommodity* security) {
    if (mCurrChild_) mCurrChild_->mDispCJMX(security);
}
