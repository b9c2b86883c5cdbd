// TDataService: creation of the families and their answer handlers, destruction,
// connection and the dispatch of answers.
#include "DataService.h"

#include <algorithm>
#include <cstring>

#include "AtomicFile.h"
#include "NetEventQueue.h"
#include "NetLibrary.h"
#include "Protocol.h"

namespace {

// Folders the service writes into; an installed copy has them, but a user may have removed
// them, and a write into a missing folder would lose the file.
constexpr const char* kFolders[] = {"CD", "CFG", "Finance", "Info"};

}  // namespace

// ctx_ is built from the moved-in options, so FOptions must be initialised first, which member
// declaration order decides. Create rejects a null host before this dereference.
TDataService::TDataService(TDataServiceOptions options)
    : FOptions(std::move(options)),
      ctx_(FOptions.programDir, *FOptions.host, FOptions.commands, FOptions.trace) {}

TStatus TDataService::Create(TDataServiceOptions options, std::unique_ptr<TDataService>* out) {
    // out is emptied first so it stays empty on every failure. A failed open destroys the
    // half-built service, whose destructor skips the saves because FOpened is still false.
    out->reset();
    if (options.host == nullptr) return TStatus::InvalidArgument("data service without a host");
    std::unique_ptr<TDataService> ds(new TDataService(std::move(options)));
    TStatus s = ds->mOpen();
    if (!s.ok()) return s;
    *out = std::move(ds);
    return TStatus::OK();
}

TStatus TDataService::mOpen() {
    ctx_.SetStatus(dsbit::kReload);
    // Each family takes references to those made before it, so this order is fixed and the
    // destructor undoes it in reverse.
    FConfig = std::make_unique<TConfigStore>(ctx_);
    FSecurities = std::make_unique<TSecurityTable>(ctx_, *FConfig);
    FCaches = std::make_unique<TMarketCaches>(ctx_, *FConfig, *FSecurities);
    FQuotes = std::make_unique<TQuoteFeed>(ctx_, *FSecurities);
    FLists = std::make_unique<TQuoteLists>(ctx_, *FConfig, *FSecurities, *FQuotes);
    FSeries = std::make_unique<TSeriesStore>(ctx_, *FSecurities, *FQuotes);
    FAccounts = std::make_unique<TAccountSync>(ctx_, *FConfig, *FSecurities, *FLists);
    FStartup = std::make_unique<TStartupChain>(
        ctx_, TStartupFamilies{*FConfig, *FSecurities, *FQuotes, *FLists, *FCaches, *FAccounts});

    // Each family answers the message types it owns; a new family adds its line here.
    FAnswers.mAdd(msg::kReject, [this](const TMessageView&) {
        ctx_.Trace("------------请求数据 返回错误------------");
    });
    FStartup->mRegisterAnswers(FAnswers);
    FQuotes->mRegisterAnswers(FAnswers);
    FLists->mRegisterAnswers(FAnswers);
    FSeries->mRegisterAnswers(FAnswers);
    FAccounts->mRegisterAnswers(FAnswers);

    // The folders must exist before the configuration opens, since its documents include paths
    // under CD and CFG.
    for (const char* folder : kFolders) {
        TStatus s = EnsureDirectory(mPath(folder));
        if (!s.ok()) return s;
    }
    TStatus s = FConfig->mOpen();
    if (!s.ok()) return s;

    // A zeroed byte buffer of kMulServAddrSize that mConnect refills as the server block.
    mpAddr.assign(kMulServAddrSize, 0);
    // A nonzero seed in the options makes the server order chosen in mConnect repeatable.
    if (FOptions.randomSeed != 0) {
        mRandom.seed(FOptions.randomSeed);
    } else {
        std::random_device rd;
        mRandom.seed(rd());
    }

    // Entry points given in the options replace the network library; the status records an
    // incomplete pair.
    if (FOptions.initNet || FOptions.netAsk) {
        mInitNet = FOptions.initNet;
        ctx_.SetNetAsk(FOptions.netAsk);
        if (!mInitNet || !FOptions.netAsk) {
            FNetStatus = TStatus::Unavailable("the network entry points are incomplete");
        }
    } else {
        mLib = std::make_unique<TNetLibrary>();
        FNetStatus = mLib->Load(mPath(kNetLibraryFile));
        if (FNetStatus.ok()) {
            TNetLibrary* lib = mLib.get();
            // The wrappers hold a raw pointer to the library, which the destructor releases only
            // after the disconnect.
            mInitNet = [lib](const TMULSERVADDR* a, TNetCallback cb) {
                return lib->InitNet(a, cb);
            };
            ctx_.SetNetAsk([lib](const void* request) { return lib->NetAsk(request); });
        }
    }
    if (FOptions.callback == nullptr) FOptions.callback = &TNetEventQueue::NetCallback;
    // Set only after every step has succeeded; the destructor saves only when it is set.
    FOpened = true;
    return TStatus::OK();
}

TDataService::~TDataService() {
    if (FOpened) {
        FConfig->mSaveOnExit();
        const TStatus ctlg = FAccounts->mSaveCtlgToXML();
        if (!ctlg.ok()) ctx_.Trace(ctlg.ToString());
    }
    // FStartup is made last, so its presence means every family that mDisconnect uses exists.
    if (FStartup) mDisconnect();
    // The families go in reverse of their making; the library last, after the disconnect.
    FStartup.reset();
    FAccounts.reset();
    FSeries.reset();
    FLists.reset();
    FQuotes.reset();
    FCaches.reset();
    FSecurities.reset();
    FConfig.reset();
    mLib.reset();
}

void TDataService::mBeforeInit() {
    FConfig->mLoadURLs();
    FConfig->mLoadServers();
}

TStatus TDataService::mConnect() {
    if (!mInitNet) {
        return FNetStatus.ok() ? TStatus::Unavailable("the network library is not loaded")
                               : FNetStatus;
    }
    const std::vector<TSERVADDR>& all = FConfig->mAllAddr();
    // mBeforeInit must have loaded the servers first, or the list is empty and connecting fails.
    if (all.empty()) return TStatus::InvalidArgument("config.xml lists no server");
    auto* block = reinterpret_cast<TMULSERVADDR*>(mpAddr.data());
    std::fill(mpAddr.begin(), mpAddr.end(), 0);
    const int total = static_cast<int>(all.size());
    const int n = std::min(total, kMaxServers);
    block->m_nNum = n;
    // A random start spreads the users over the servers; the window wraps past the end.
    const int start = std::uniform_int_distribution<int>(0, total - 1)(mRandom);
    for (int i = 0; i < n; ++i) *ServSlot(block, i) = all[(start + i) % total];
    // A negative answer from the entry point means the server list was refused.
    if (mInitNet(block, FOptions.callback) < 0) {
        return TStatus::Unavailable("the network library refused the server list");
    }
    return TStatus::OK();
}

void TDataService::mDisconnect() {
    FStartup->mStopWatchdog();
    // The same entry point is called with a null list and a null callback.
    if (mInitNet) mInitNet(nullptr, nullptr);
    ctx_.ClearBits(dsbit::kDisconnectMask);
    FQuotes->mOnDisconnect();  // their answers will not come
    FAccounts->mOnDisconnect();
}

void TDataService::mAskZXList(int32_t listIndex, bool push) {
    const std::vector<TCusPlank>& lists = FAccounts->ZXGs();
    // An index outside the watchlists is ignored; codes beyond kMaxListCodes are dropped.
    if (listIndex < 0 || listIndex >= static_cast<int32_t>(lists.size())) return;
    std::vector<std::string> codes;
    for (const TZXMember& m : lists[static_cast<size_t>(listIndex)].mMembers) {
        if (codes.size() == TQuoteFeed::kMaxListCodes) break;
        codes.push_back(m.mstrCode);
    }
    FQuotes->mAskZXList(listIndex, codes, push);
}

void TDataService::mProcessData(const uint8_t* block, uint32_t length) {
    if (block == nullptr) return;
    TMessageView m;
    // A null or unsplittable block is dropped without a trace.
    if (!SplitMessage(block, length, &m).ok()) return;
    // Types nobody registered (series, notices, trading to come) are ignored.
    FAnswers.mDispatch(m);
}
