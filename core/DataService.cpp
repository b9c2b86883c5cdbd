// TDataService: creation, destruction, connection and the answer dispatch.
#include "DataService.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AtomicFile.h"
#include "KBWizard.h"
#include "NetEventQueue.h"
#include "ProtoStartup.h"
#include "ProtoSync.h"
#include "Protocol.h"

namespace {

// Folders the service writes into; an installed copy has them, but a user may have removed
// them, and a write into a missing folder would lose the file.
constexpr const char* kFolders[] = {"CD", "CFG", "Finance", "Info"};

}  // namespace

TDataService::TDataService(TDataServiceOptions options) : FOptions(std::move(options)) {}

TStatus TDataService::Create(TDataServiceOptions options, std::unique_ptr<TDataService>* out) {
    out->reset();
    if (options.host == nullptr) return TStatus::InvalidArgument("data service without a host");
    std::unique_ptr<TDataService> ds(new TDataService(std::move(options)));
    TStatus s = ds->mOpen();
    if (!s.ok()) return s;
    *out = std::move(ds);
    return TStatus::OK();
}

TStatus TDataService::mOpen() {
    FStatus = dsbit::kReload;
    FCodeTableTimer = FOptions.host->CreateTimer([this] { mOnWatchdog(); });
    FCodeTableTimer->SetInterval(kCodeTableWatchdogMs);
    FCodeTableTimer->Stop();

    for (const char* folder : kFolders) {
        TStatus s = EnsureDirectory(mPath(folder));
        if (!s.ok()) return s;
    }
    TStatus s = mOpenDocuments();
    if (!s.ok()) return s;

    mpAddr.assign(kMulServAddrSize, 0);
    if (FOptions.randomSeed != 0) {
        mRandom.seed(FOptions.randomSeed);
    } else {
        std::random_device rd;
        mRandom.seed(rd());
    }

    if (FOptions.initNet || FOptions.netAsk) {
        mInitNet = FOptions.initNet;
        mNetAsk = FOptions.netAsk;
        if (!mInitNet || !mNetAsk) {
            FNetStatus = TStatus::Unavailable("the network entry points are incomplete");
        }
    } else {
        mLib = std::make_unique<TNetLibrary>();
        FNetStatus = mLib->Load(mPath(kNetLibraryFile));
        if (FNetStatus.ok()) {
            TNetLibrary* lib = mLib.get();
            mInitNet = [lib](const TMULSERVADDR* a, TNetCallback cb) { return lib->InitNet(a, cb); };
            mNetAsk = [lib](const void* request) { return lib->NetAsk(request); };
        }
    }
    if (FOptions.callback == nullptr) FOptions.callback = &TNetEventQueue::NetCallback;

    mcSHMarketDynaCRC = mcSZMarketDynaCrc = mcSHMarketStatCRC = mcSZMarketStatCrc = 0;
    FOpened = true;
    return TStatus::OK();
}

TDataService::~TDataService() {
    if (FOpened) mSaveOnExit();
    mDisconnect();
    FCodeTableTimer.reset();
    mLib.reset();
    mHistoryCmdt.reset();
}

void TDataService::mSetNotify(TDataNotify* notify) {
    FNotify = notify != nullptr ? notify : &FNoNotify;
}

std::string TDataService::mPath(std::string_view relative) const {
    return JoinPath(FOptions.programDir, relative);
}

void TDataService::Trace(std::string_view text) const {
    if (FOptions.trace) FOptions.trace(text);
}

TStatus TDataService::mConnect() {
    if (!mInitNet) {
        return FNetStatus.ok() ? TStatus::Unavailable("the network library is not loaded")
                               : FNetStatus;
    }
    if (FAllAddr.empty()) return TStatus::InvalidArgument("config.xml lists no server");
    auto* block = reinterpret_cast<TMULSERVADDR*>(mpAddr.data());
    std::fill(mpAddr.begin(), mpAddr.end(), 0);
    const int total = static_cast<int>(FAllAddr.size());
    const int n = std::min(total, kMaxServers);
    block->m_nNum = n;
    // A random start spreads the users over the servers; the window wraps past the end.
    const int start = std::uniform_int_distribution<int>(0, total - 1)(mRandom);
    for (int i = 0; i < n; ++i) *ServSlot(block, i) = FAllAddr[(start + i) % total];
    if (mInitNet(block, FOptions.callback) < 0) {
        return TStatus::Unavailable("the network library refused the server list");
    }
    return TStatus::OK();
}

void TDataService::mDisconnect() {
    mStopWatchdog();
    if (mInitNet) mInitNet(nullptr, nullptr);
    FStatus &= ~dsbit::kDisconnectMask;
    mMarketAskCount = 0;  // their answers will not come
    FAfterInitPending = false;
}

bool TDataService::mSendRequest(uint16_t cmdType, uint16_t attr, uint32_t tag,
                                std::span<const uint8_t> body) {
    if (body.size() > kAskBufSize - sizeof(TCMDHEAD)) {
        Trace("request " + std::to_string(cmdType) + " does not fit the request buffer");
        return false;
    }
    if (!mNetAsk) return false;
    const TCMDHEAD head{cmdType, attr, static_cast<uint32_t>(body.size()), tag};
    std::memcpy(mAskBuf.data(), &head, sizeof head);
    if (!body.empty()) std::memcpy(mAskBuf.data() + sizeof head, body.data(), body.size());
    return mNetAsk(mAskBuf.data()) >= 0;
}

int32_t TDataService::mAddAskCode(const std::string& fullCode) {
    // A sorted list would move the codes after an insertion, and an answer in flight would
    // then be applied to the wrong security; positions are therefore kept in order added.
    if (FAskCodeIndex.size() != mAskCodeList.size()) {  // the list was changed directly
        FAskCodeIndex.clear();
        for (size_t i = 0; i < mAskCodeList.size(); ++i) {
            FAskCodeIndex.try_emplace(mAskCodeList[i], static_cast<int32_t>(i));
        }
    }
    const auto [it, added] =
        FAskCodeIndex.try_emplace(fullCode, static_cast<int32_t>(mAskCodeList.size()));
    if (added) mAskCodeList.push_back(fullCode);
    return it->second;
}

void TDataService::mProcessData(const uint8_t* block, uint32_t length) {
    if (block == nullptr) return;
    TMessageView m;
    if (!SplitMessage(block, length, &m).ok()) return;
    if (mProcessAccount(m.head, m.body, m.length)) return;
    const uint32_t tag = m.head.m_nExpandInfo;
    switch (m.head.m_wCmdType) {
        case msg::kReject: Trace("------------请求数据 返回错误------------"); break;
        case msg::kTypeXml: mHandleTypeXML(DecodeTypeXmlAnswer(m.body, m.length)); break;
        case msg::kMarketBase: mHandleMarketInfo(DecodeMarketBaseAnswer(m.body, m.length)); break;
        case msg::kCodeTable: mHandleCodeTable(tag, DecodeCodeTableAnswer(m.body, m.length)); break;
        case msg::kServerInit: mHandleServerInit(DecodeServerInit(m.body, m.length)); break;
        case msg::kFile: mHandleFile(tag, DecodeFileAnswer(m.body, m.length)); break;
        case msg::kPlankSubClass:
            mHandlePlankSubClass(tag, DecodePlankSubClassAnswer(m.body, m.length));
            break;
        case msg::kStkPlank: mHandleStkPlank(tag, DecodeStkPlankAnswer(m.body, m.length)); break;
        case msg::kMktStkPlank:
            mHandleMktStkPlank(tag, DecodeMktStkPlankAnswer(m.body, m.length));
            break;
        case msg::kSyncUpload:
            mHandleSyncUpload(tag, DecodeSyncUploadAnswer(m.body, m.length, IsCatalogTag(tag)));
            break;
        case msg::kSyncDownload:
            mHandleSyncDownload(tag, DecodeSyncDownloadAnswer(m.body, m.length, IsCatalogTag(tag)));
            break;
        default:
            // Deleting a catalogue member needs no answer; other types belong to the
            // quote, series, account and notice handlers.
            mProcessQuotes(m.head, m.body, m.length);
            break;
    }
}
