// TDataService: the start-up chain (local reload, type document, market base, code tables,
// then finance, rights, boards and memberships), server re-initialisation and the
// code-table watchdog.
#include <algorithm>

#include "AtomicFile.h"
#include "DataService.h"
#include "MarketFiles.h"

namespace {

struct TPrimeSeed {
    const char* code;
    const char* label;
};
constexpr TPrimeSeed kPrimeIndexes[] = {
    {"SH000001", "沪"}, {"SZ399001", "深"}, {"SZ399006", "创"}, {"SZ399005", "中小"}};

}  // namespace

void TDataService::mBeforeInit() {
    mLoadURLs();
    mLoadServers();
}

void TDataService::mInitial() {
    ArrIndexOfUp.assign(15, TIndexOfUp{});
    FPrimeIdxes.clear();
    mPrimeCodeList.clear();
    for (const TPrimeSeed& p : kPrimeIndexes) {
        FPrimeIdxes.push_back(TPrimeIndex{p.code, p.label});
        mPrimeCodeList.emplace_back(p.code);
    }
    if (FStatus & dsbit::kReload) {
        mReloadLocal();
        if (FStatus & dsbit::kReload) return;  // broken half-way
    }
    if (mCanBreakInit()) return;
    mLoadCatalog();
    mLoadZXGs();
    mAskTypeXML();
}

void TDataService::mReloadLocal() {
    if (mCanBreakInit()) return;
    // The tabs hold set indexes, so they are rebuilt together with the sets.
    FTypeXmlLoaded = mLoadTypeXML();
    mLoadPLTabs();
    FStatus |= dsbit::kTypeXML;
    Notify().mDispTypeXML();

    if (mCanBreakInit()) return;
    mLoadPLFields();
    mLoadPLDefFields();
    mLoadPLSpecFields();
    mLoadCRMItems();
    mLoadCommands();
    mLoadURLs();

    if (mCanBreakInit()) return;
    FMarketBaseLoaded = mLoadMarketBase();
    FStatus |= dsbit::kMarketBase;
    Notify().mDispMarketInfo();

    if (mCanBreakInit()) return;
    mResetPLCusFields();
    mLoadPLCusFields();
    mReadMarks();
    // A missing or damaged cache must not be taken as current when the server's mark equals
    // the remembered one; mark 0 makes the server send the file again.
    if (!FTypeXmlLoaded) mwTypeXmlCRC = 0;
    if (!FMarketBaseLoaded) mwMarketBaseCRC = 0;
    FStatus &= ~dsbit::kReload;
}

void TDataService::mHandleTypeXML(const TTypeXmlAnswer& answer) {
    if (mCanBreakInit()) return;
    if (answer.hasMark && answer.mark != mwTypeXmlCRC) {
        // A document that does not parse would leave the program without sets at the next
        // start; keep the cached one and its mark so the server sends it again.
        TXmlDocument check;
        const std::string_view text(reinterpret_cast<const char*>(answer.document),
                                    answer.documentLength);
        TStatus s = check.LoadText(text, kTypeXmlFile);
        if (s.ok()) s = WriteFileAtomic(mPath(kTypeXmlFile), text);
        if (s.ok()) {
            mwTypeXmlCRC = answer.mark;
            mStoreMark16("TypeXmlCRC", mwTypeXmlCRC);
            FStatus |= dsbit::kReload;
        } else {
            Notify().mRaiseError(s.ToString());
        }
    }
    FStatus |= dsbit::kTypeXML;
    Notify().mDispTypeXML();
    if (!mCanBreakInit()) mAskMarketInfo();
}

void TDataService::mHandleMarketInfo(const TMarketBaseAnswer& answer) {
    if (mCanBreakInit()) return;
    if (answer.hasContent && answer.mark != mwMarketBaseCRC) {
        std::vector<TExcInfo> check;
        TStatus s = DecodeMarketBase(answer.content, answer.contentLength, &check);
        if (s.ok()) s = WriteFileAtomic(mPath(kMarketBaseFile), answer.content, answer.contentLength);
        if (s.ok()) {
            mwMarketBaseCRC = answer.mark;
            mStoreMark16("MarketBaseCRC", mwMarketBaseCRC);
            FStatus |= dsbit::kReload;
        } else {
            Notify().mRaiseError(s.ToString());
        }
    }
    if (FStatus & dsbit::kReload) {
        // Reloads everything from the new files and asks the type document again; the marks
        // now match, so the second pass comes back here with the bit clear.
        mInitial();
        return;
    }
    FStatus |= dsbit::kMarketBase;
    Notify().mDispMarketInfo();
    FExcToInit.reset();
    for (int32_t i = 0; i < ExcCount() && i < static_cast<int32_t>(FExcToInit.size()); ++i) {
        FExcToInit.set(i);
    }
    for (int32_t i = 0; i < ExcCount(); ++i) {
        mLoadCodeTableCache(i);
        Notify().mDispCodeTable();
    }
    mStartWatchdog();
    for (int32_t i = 0; i < ExcCount(); ++i) mAskCodeTable(i, false);
}

void TDataService::mOnCodeTableArrived(int32_t exchange) {
    Notify().mDispCodeTable();
    if (exchange < 0 || exchange >= static_cast<int32_t>(FExcToInit.size())) return;
    // Only the answer that empties the awaited set moves the chain on, so a repeated answer
    // does not ask the finance file twice.
    const bool was_awaited = FExcToInit.test(exchange);
    FExcToInit.reset(exchange);
    if (was_awaited && FExcToInit.none()) mOnAllCodeTables();
}

void TDataService::mOnAllCodeTables() {
    mApplyStockTags();
    FStatus |= dsbit::kCodeTables;
    if (mCanBreakInit()) return;
    if (!(FStatus & dsbit::kServerInit) || !(FStatus & dsbit::kFinance)) {
        mAskFile(utFinance, "full.FIN");
    } else if (FStatus & dsbit::kPlankClasses) {
        FStatus &= ~dsbit::kServerInit;
        Notify().mMarketInitalHandledNotify(FExcSrvInit);
    } else {
        mAskPlankSubClass();
    }
}

void TDataService::mHandleServerInit(const std::vector<uint16_t>& prefixes) {
    FExcSrvInit.clear();
    for (uint16_t prefix : prefixes) {
        const int32_t exc = mGetExcIndex(prefix);
        FExcSrvInit.push_back(exc);
        if (exc >= 0 && exc < static_cast<int32_t>(FExcToInit.size())) FExcToInit.set(exc);
    }
    if (FExcToInit.any()) {
        FStatus |= dsbit::kServerInit;
        FStatus &= ~dsbit::kCodeTables;
        if (mNamesShSz(FExcSrvInit)) FStatus &= ~(dsbit::kFinance | dsbit::kPower);
        if (mNamesShSzPlank(FExcSrvInit)) FStatus &= ~(dsbit::kPlankClasses | dsbit::kStkPlank);
        mStartWatchdog();
    }
    Notify().mMarketInitalNotify(FExcSrvInit);
}

bool TDataService::mNamesShSz(const std::vector<int32_t>& exchanges) const {
    return std::any_of(exchanges.begin(), exchanges.end(), [this](int32_t e) {
        const TExcInfo* x = mGetExcInfo(e);
        return x != nullptr && (x->mwPrefix == kPrefixSH || x->mwPrefix == kPrefixSZ);
    });
}

bool TDataService::mNamesShSzPlank(const std::vector<int32_t>& exchanges) const {
    return mNamesShSz(exchanges) ||
           std::any_of(exchanges.begin(), exchanges.end(), [this](int32_t e) {
               const TExcInfo* x = mGetExcInfo(e);
               return x != nullptr && x->mwPrefix == kPrefixPlank;
           });
}

std::vector<int32_t> TDataService::mAwaitedList() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < ExcCount() && i < static_cast<int32_t>(FExcToInit.size()); ++i) {
        if (FExcToInit.test(i)) out.push_back(i);
    }
    return out;
}

void TDataService::mStartWatchdog() {
    FCodeTableTicks = 0;
    FCodeTableTimer->Start();
}

void TDataService::mStopWatchdog() {
    if (FCodeTableTimer) FCodeTableTimer->Stop();
}

void TDataService::mOnWatchdog() {
    const bool logged_in = !FUserInfo.strUserName.empty();
    const bool done = logged_in ? (FStatus & 0x23F8) == 0x03F8 : (FStatus & 0x2278) == 0x0278;
    if (done) {
        mStopWatchdog();
        return;
    }
    if (++FCodeTableTicks >= kCodeTableWatchdogTicks) {
        mStopWatchdog();
        Notify().mRestartLogin(kCodeTableTimeoutHint);
        return;
    }
    const std::vector<int32_t> awaited = mAwaitedList();
    // With every table in, a later step is still running; clearing its bits here would make
    // a start-up that completes late look unfinished until the watchdog gives up.
    if (awaited.empty()) return;
    FStatus &= ~dsbit::kCodeTables;
    if (mNamesShSz(awaited)) FStatus &= ~(dsbit::kFinance | dsbit::kPower);
    if (mNamesShSzPlank(awaited)) FStatus &= ~(dsbit::kPlankClasses | dsbit::kStkPlank);
    for (int32_t exc : awaited) mAskCodeTable(exc, true);
}
