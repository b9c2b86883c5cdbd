/*
 * Drives start-up as a chain of requests and answers: the local reload, the type document, the
 * market base, each exchange's code table, the finance and power files, the plank boards and the
 * stock-to-board links. Progress lives in the shared status bits. Each step sets its bits, and a
 * server re-initialisation or the watchdog clears them so the affected steps run again. A
 * repeating timer watches the chain and, after kCodeTableWatchdogTicks unfinished ticks, asks
 * listeners to restart the login. Most handlers stop at once when the connection is down.
 */
#include "StartupChain.h"

#include "AccountSync.h"
#include "AnswerTable.h"
#include "AtomicFile.h"
#include "ConfigStore.h"
#include "MarketCaches.h"
#include "MarketFiles.h"
#include "QuoteFeed.h"
#include "QuoteLists.h"
#include "SecurityTable.h"
#include "ServiceContext.h"
#include "WireCodec.h"

TStartupChain::TStartupChain(TServiceContext& ctx, TStartupFamilies families)
    : ctx_(ctx), f_(families) {
    // The timer is made once and left stopped. mStartWatchdog restarts it with the tick count
    // reset, and it ticks every kCodeTableWatchdogMs until the chain is done or gives up.
    FCodeTableTimer = ctx_.Host().CreateTimer([this] { mOnWatchdog(); });
    FCodeTableTimer->SetInterval(kCodeTableWatchdogMs);
    FCodeTableTimer->Stop();
}

TStartupChain::~TStartupChain() = default;

// Each handler decodes the body first. The code table, file, board and membership answers also
// pass the header's m_nExpandInfo on as their tag.
void TStartupChain::mRegisterAnswers(TAnswerTable& table) {
    table.mAdd(msg::kTypeXml, [this](const TMessageView& m) {
        mHandleTypeXML(DecodeTypeXmlAnswer(m.body, m.length));
    });
    table.mAdd(msg::kMarketBase, [this](const TMessageView& m) {
        mHandleMarketInfo(DecodeMarketBaseAnswer(m.body, m.length));
    });
    table.mAdd(msg::kCodeTable, [this](const TMessageView& m) {
        mHandleCodeTable(m.head.m_nExpandInfo, DecodeCodeTableAnswer(m.body, m.length));
    });
    table.mAdd(msg::kServerInit, [this](const TMessageView& m) {
        mHandleServerInit(DecodeServerInit(m.body, m.length));
    });
    table.mAdd(msg::kFile, [this](const TMessageView& m) {
        mHandleFile(m.head.m_nExpandInfo, DecodeFileAnswer(m.body, m.length));
    });
    table.mAdd(msg::kPlankSubClass, [this](const TMessageView& m) {
        mHandlePlankSubClass(m.head.m_nExpandInfo, DecodePlankSubClassAnswer(m.body, m.length));
    });
    table.mAdd(msg::kMktStkPlank, [this](const TMessageView& m) {
        mHandleMktStkPlank(m.head.m_nExpandInfo, DecodeMktStkPlankAnswer(m.body, m.length));
    });
}

// Entry point of the chain, which mHandleMarketInfo also re-enters when a downloaded file has set
// kReload.
void TStartupChain::mInitial() {
    f_.quotes.mResetPrimeIndexes();
    if (ctx_.Has(dsbit::kReload)) {
        mReloadLocal();
        // mReloadLocal clears kReload only at its very end, so a bit still set means it returned
        // early on a dropped connection, and nothing is asked.
        if (ctx_.Has(dsbit::kReload)) return;  // broken half-way
    }
    if (ctx_.mCanBreakInit()) return;
    f_.accounts.mLoadCatalog();
    f_.accounts.mLoadZXGs();
    // Watched from the first request: a server that never answers the type document or the
    // market base usefully must end in the same hint as one that withholds code tables.
    mStartWatchdog();
    mAskTypeXML();
}

// Rebuilds the local tables from the program folder in four stages, checking the connection before
// each. Because kReload is cleared only after the last stage, an interrupted reload is done again
// on the next mInitial.
void TStartupChain::mReloadLocal() {
    if (ctx_.mCanBreakInit()) return;
    // The tabs hold set indexes, so they are rebuilt together with the sets.
    FTypeXmlLoaded = f_.lists.mLoadTypeXML();
    f_.lists.mLoadPLTabs();
    ctx_.SetBits(dsbit::kTypeXML);
    ctx_.Notify([](TDataNotify& n) { n.mDispTypeXML(); });

    if (ctx_.mCanBreakInit()) return;
    f_.lists.Columns().mLoadDefaults();
    f_.lists.mLoadCRMItems();
    f_.config.mLoadCommands();
    f_.config.mLoadURLs();

    if (ctx_.mCanBreakInit()) return;
    // A changed market generation means the security table was rebuilt, so the quote feed forgets
    // what it holds about the old securities.
    const uint64_t generation = f_.securities.MarketGeneration();
    FMarketBaseLoaded = f_.securities.mLoadMarketBase();
    if (f_.securities.MarketGeneration() != generation) f_.quotes.mForgetSecurities();
    ctx_.SetBits(dsbit::kMarketBase);
    ctx_.Notify([](TDataNotify& n) { n.mDispMarketInfo(); });

    if (ctx_.mCanBreakInit()) return;
    f_.lists.Columns().mLoadUserSets();
    f_.config.mReadMarks();
    f_.securities.mReadCodeTableMarks();
    // A missing or damaged cache must not be taken as current when the server's mark equals
    // the remembered one; mark 0 makes the server send the file again.
    if (!FTypeXmlLoaded) f_.config.Marks().typeXml = 0;
    if (!FMarketBaseLoaded) f_.config.Marks().marketBase = 0;
    ctx_.ClearBits(dsbit::kReload);
}

void TStartupChain::mAskTypeXML() {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    // Sends the remembered mark, which mHandleTypeXML compares with the mark in the answer.
    EncodeTypeXmlRequest(w, TTypeXmlRequest{f_.config.Marks().typeXml});
    ctx_.mSendRequest(msg::kTypeXml, 0, 0, body);
}

void TStartupChain::mAskMarketInfo() {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeMarketBaseRequest(w);
    ctx_.mSendRequest(msg::kMarketBase, 0, kMarketBaseTag, body);
}

void TStartupChain::mHandleTypeXML(const TTypeXmlAnswer& answer) {
    if (ctx_.mCanBreakInit()) return;
    TVersionMarks& marks = f_.config.Marks();
    // Work is done only for a new mark. The text is size-checked, parsed as XML and then written,
    // and each step runs only when the one before succeeded.
    if (answer.hasMark && answer.mark != marks.typeXml) {
        // A document that does not parse would leave the program without sets at the next
        // start; keep the cached one and its mark so the server sends it again.
        TXmlDocument check;
        const std::string_view text(reinterpret_cast<const char*>(answer.document),
                                    answer.documentLength);
        TStatus s = CheckDownloadSize(kTypeXmlFile, text.size(), kMaxTypeXmlBytes);
        if (s.ok()) s = check.LoadText(text, kTypeXmlFile);
        if (s.ok()) s = WriteFileAtomicBehind(ctx_.mPath(kTypeXmlFile), text);
        if (s.ok()) {
            marks.typeXml = answer.mark;
            f_.config.mStoreMark16("TypeXmlCRC", marks.typeXml);
            // kReload makes the next mHandleMarketInfo rerun mInitial, so the new file is loaded
            // before the chain goes further.
            ctx_.SetBits(dsbit::kReload);
        } else {
            const std::string error = s.ToString();
            ctx_.Notify([&](TDataNotify& n) { n.mRaiseError(error); });
        }
    }
    // The bit is set even after a failed download, and the chain goes on to the market base with
    // the cached document.
    ctx_.SetBits(dsbit::kTypeXML);
    ctx_.Notify([](TDataNotify& n) { n.mDispTypeXML(); });
    if (!ctx_.mCanBreakInit()) mAskMarketInfo();
}

void TStartupChain::mHandleMarketInfo(const TMarketBaseAnswer& answer) {
    if (ctx_.mCanBreakInit()) return;
    TVersionMarks& marks = f_.config.Marks();
    // Follows the same path as the type document: size check, full decode into a scratch list,
    // then write. The mark is kept and kReload set only when all three succeed.
    if (answer.hasContent && answer.mark != marks.marketBase) {
        std::vector<TExcInfo> check;
        TStatus s = CheckDownloadSize(kMarketBaseFile, answer.contentLength, kMaxMarketBaseBytes);
        if (s.ok()) s = DecodeMarketBase(answer.content, answer.contentLength, &check);
        if (s.ok()) {
            s = WriteFileAtomicBehind(ctx_.mPath(kMarketBaseFile), answer.content,
                                      answer.contentLength);
        }
        if (s.ok()) {
            marks.marketBase = answer.mark;
            f_.config.mStoreMark16("MarketBaseCRC", marks.marketBase);
            ctx_.SetBits(dsbit::kReload);
        } else {
            const std::string error = s.ToString();
            ctx_.Notify([&](TDataNotify& n) { n.mRaiseError(error); });
        }
    }
    if (ctx_.Has(dsbit::kReload)) {
        // Reloads everything from the new files and asks the type document again; the marks
        // now match, so the second pass comes back here with the bit clear.
        mInitial();
        return;
    }
    ctx_.SetBits(dsbit::kMarketBase);
    ctx_.Notify([](TDataNotify& n) { n.mDispMarketInfo(); });
    // Every exchange is awaited and its cached code table loaded, so views can draw before the
    // server answers. Then the watchdog restarts and each table is asked. mArrived later reports
    // when the last awaited table is in.
    f_.securities.mAwaitAll();
    for (int32_t i = 0; i < f_.securities.ExcCount(); ++i) {
        f_.securities.mLoadCodeTableCache(i);
        ctx_.Notify([](TDataNotify& n) { n.mDispCodeTable(); });
    }
    mStartWatchdog();
    for (int32_t i = 0; i < f_.securities.ExcCount(); ++i) f_.securities.mAskCodeTable(i, false);
}

// NoExchange drops the answer. Incomplete only refreshes views, without counting the table as
// arrived. Changed also makes the quote feed forget its marks for that exchange's prefix before
// the arrival is counted.
void TStartupChain::mHandleCodeTable(uint32_t tag, const TCodeTableAnswer& answer) {
    int32_t exchange = -1;
    const TSecurityTable::TTableResult r = f_.securities.mApplyCodeTable(tag, answer, &exchange);
    switch (r) {
        case TSecurityTable::TTableResult::NoExchange:
            return;
        case TSecurityTable::TTableResult::Incomplete:
            ctx_.Notify([](TDataNotify& n) { n.mDispCodeTable(); });
            return;
        case TSecurityTable::TTableResult::Changed:
            f_.quotes.mForgetMarketMarks(f_.securities.mGetExcInfo(exchange)->mwPrefix);
            break;
        case TSecurityTable::TTableResult::Unchanged:
            break;
    }
    mOnCodeTableArrived(exchange);
}

void TStartupChain::mOnCodeTableArrived(int32_t exchange) {
    ctx_.Notify([](TDataNotify& n) { n.mDispCodeTable(); });
    if (f_.securities.mArrived(exchange)) mOnAllCodeTables();
}

// Once every table is in, the stock tags are applied. Outside a re-initialisation, or when
// kFinance was cleared, the finance file is asked and mHandleFile continues the chain. Otherwise,
// a re-initialisation whose boards are still loaded finishes at once, and one that cleared them
// asks the boards again.
void TStartupChain::mOnAllCodeTables() {
    f_.securities.mApplyStockTags();
    ctx_.SetBits(dsbit::kCodeTables);
    if (ctx_.mCanBreakInit()) return;
    if (!ctx_.Has(dsbit::kServerInit) || !ctx_.Has(dsbit::kFinance)) {
        f_.caches.mAskFile(utFinance, "full.FIN");
    } else if (ctx_.Has(dsbit::kPlankClasses)) {
        mFinishServerInit();
    } else if (f_.lists.mAskPlankSubClass()) {
        mOnPlankClassesLoaded();
    }
}

void TStartupChain::mFinishServerInit() {
    ctx_.ClearBits(dsbit::kServerInit);
    // Listeners get a copy, which stays unchanged if a notification leads to another answer that
    // rewrites FExcSrvInit.
    const std::vector<int32_t> exchanges = FExcSrvInit;
    ctx_.Notify([&](TDataNotify& n) { n.mMarketInitalHandledNotify(exchanges); });
}

// Each named prefix is recorded by its exchange index and awaited. While any exchange is
// initialising, the done bits are dropped: code tables always, finance and power when mNamesShSz
// holds, and boards and memberships when mNamesShSzPlank holds. The watchdog then restarts to
// drive the new tables in.
void TStartupChain::mHandleServerInit(const std::vector<uint16_t>& prefixes) {
    FExcSrvInit.clear();
    for (uint16_t prefix : prefixes) {
        const int32_t exc = f_.securities.mGetExcIndex(prefix);
        FExcSrvInit.push_back(exc);
        f_.securities.mAwait(exc);
    }
    if (f_.securities.InitialingExc().any()) {
        ctx_.SetBits(dsbit::kServerInit);
        ctx_.ClearBits(dsbit::kCodeTables);
        if (f_.securities.mNamesShSz(FExcSrvInit)) ctx_.ClearBits(dsbit::kFinance | dsbit::kPower);
        if (f_.securities.mNamesShSzPlank(FExcSrvInit)) {
            ctx_.ClearBits(dsbit::kPlankClasses | dsbit::kStkPlank);
        }
        mStartWatchdog();
    }
    const std::vector<int32_t> exchanges = FExcSrvInit;
    ctx_.Notify([&](TDataNotify& n) { n.mMarketInitalNotify(exchanges); });
}

// Only finance, power and roll files are handled, and the kind comes from the tag. Finance leads
// on to power, and power to the boards. Roll only notifies, and only when its content changed.
void TStartupChain::mHandleFile(uint32_t tag, const TFileAnswer& answer) {
    const auto kind = static_cast<TDataUtilType>(TagKind(tag));
    if (kind != utFinance && kind != utPower && kind != utRoll) return;
    const bool changed = f_.caches.mStoreFile(kind, answer);
    switch (kind) {
        case utFinance:
            f_.caches.mLoadFinanceFile();
            // On a dropped connection the watchdog stops, the new mark is not kept and the chain
            // ends here.
            if (ctx_.mCanBreakInit()) {
                mStopWatchdog();
                return;
            }
            if (changed) f_.caches.mKeepMark(kind, answer);
            ctx_.SetBits(dsbit::kFinance);
            f_.caches.mAskFile(utPower, "full.PWR");
            break;
        case utPower:
            f_.caches.mLoadPowerFile();
            if (ctx_.mCanBreakInit()) {
                mStopWatchdog();
                return;
            }
            if (changed) f_.caches.mKeepMark(kind, answer);
            ctx_.SetBits(dsbit::kPower);
            // During a re-initialisation whose boards are still loaded, power is the last step.
            // Otherwise the boards are asked, and a true result from mAskPlankSubClass moves on at
            // once.
            if (ctx_.Has(dsbit::kServerInit) && ctx_.Has(dsbit::kPlankClasses)) {
                mFinishServerInit();
            } else if (f_.lists.mAskPlankSubClass()) {
                mOnPlankClassesLoaded();
            }
            break;
        default:
            if (changed) {
                f_.caches.mKeepMark(kind, answer);
                ctx_.Notify([](TDataNotify& n) { n.mDispRoll(); });
            }
            break;
    }
}

// When mApplyPlankSubClass returns true, the boards count as loaded and the memberships are asked.
void TStartupChain::mHandlePlankSubClass(uint32_t tag, const std::vector<TBoardEntry>& boards) {
    if (ctx_.mCanBreakInit()) return;
    if (f_.lists.mApplyPlankSubClass(tag, boards)) mOnPlankClassesLoaded();
}

void TStartupChain::mOnPlankClassesLoaded() {
    ctx_.SetBits(dsbit::kPlankClasses);
    f_.lists.mAskMktStkPlanks();
}

// The last step. Once memberships apply, a re-initialisation finishes; otherwise a logged-in
// user's downloads start, or listeners hear that start-up ended.
void TStartupChain::mHandleMktStkPlank(uint32_t tag, TRecordSpan<TPlankRefRecord> records) {
    if (ctx_.mCanBreakInit()) return;
    if (!f_.lists.mApplyMktStkPlank(tag, records)) return;
    ctx_.SetBits(dsbit::kStkPlank);
    if (ctx_.Has(dsbit::kServerInit)) {
        mFinishServerInit();
    } else if (!f_.accounts.mUserInfo().strUserName.empty()) {
        f_.accounts.mStartDownloads();
    } else {
        ctx_.Notify([](TDataNotify& n) { n.mAfterInit(); });
    }
}

// Resetting the count gives each start the full kCodeTableWatchdogTicks before giving up.
void TStartupChain::mStartWatchdog() {
    FCodeTableTicks = 0;
    FCodeTableTimer->Start();
}

void TStartupChain::mStopWatchdog() {
    if (FCodeTableTimer) FCodeTableTimer->Stop();
}

void TStartupChain::mOnWatchdog() {
    const int32_t status = ctx_.Status();
    const bool logged_in = !f_.accounts.mUserInfo().strUserName.empty();
    // Done means the masked status equals an expected pattern. The mask and pattern differ
    // depending on whether a user name is set.
    const bool done = logged_in ? (status & 0x23F8) == 0x03F8 : (status & 0x2278) == 0x0278;
    if (done) {
        mStopWatchdog();
        return;
    }
    // Each unfinished tick counts. At kCodeTableWatchdogTicks the timer stops and listeners are
    // asked to restart the login.
    if (++FCodeTableTicks >= kCodeTableWatchdogTicks) {
        mStopWatchdog();
        ctx_.Notify([](TDataNotify& n) { n.mRestartLogin(kCodeTableTimeoutHint); });
        return;
    }
    const std::vector<int32_t> awaited = f_.securities.mAwaitedList();
    // With every table in, a later step is still running; clearing its bits here would make
    // a start-up that completes late look unfinished until the watchdog gives up.
    if (awaited.empty()) return;
    // Awaited tables are asked again, and the bits of the steps that depend on them are cleared so
    // those steps rerun once the tables arrive.
    ctx_.ClearBits(dsbit::kCodeTables);
    if (f_.securities.mNamesShSz(awaited)) ctx_.ClearBits(dsbit::kFinance | dsbit::kPower);
    if (f_.securities.mNamesShSzPlank(awaited)) {
        ctx_.ClearBits(dsbit::kPlankClasses | dsbit::kStkPlank);
    }
    for (int32_t exc : awaited) f_.securities.mAskCodeTable(exc, true);
}
