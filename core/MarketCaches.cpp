#include "MarketCaches.h"

#include <cstring>

#include "AtomicFile.h"
#include "Commodity.h"
#include "ConfigStore.h"
#include "MarketFiles.h"
#include "SecurityTable.h"
#include "ServiceContext.h"
#include "WireCodec.h"

namespace {

// The cached copy of each kind and the name its mark is kept under.
struct TCachedFile {
    const char* file;
    const char* markName;
    size_t limit;  // the most a downloaded copy may weigh
};

bool CachedFile(TDataUtilType kind, TCachedFile* out) {
    switch (kind) {
        case utFinance:
            *out = {kFinanceFile, "FinanceCRC", kMaxFinanceBytes};
            return true;
        case utPower:
            *out = {kPowerFile, "PowerCRC", kMaxPowerBytes};
            return true;
        case utRoll:
            *out = {kRollFile, "RollCRC", kMaxRollBytes};
            return true;
        default:
            return false;
    }
}

}  // namespace

TMarketCaches::TMarketCaches(TServiceContext& ctx, TConfigStore& config, TSecurityTable& securities)
    : ctx_(ctx), config_(config), securities_(securities) {}

void TMarketCaches::mClearFinanceByExc(uint16_t prefix) {
    if (const TSecurityTable::TCommList* list = securities_.mGetMktCommoditList(prefix)) {
        for (const auto& c : *list) {
            c->mpCommFin.mpFinance.clear();
            c->mpCommFin.mpFinance.shrink_to_fit();
        }
    }
}

void TMarketCaches::mClearPowerByExc(uint16_t prefix) {
    if (const TSecurityTable::TCommList* list = securities_.mGetMktCommoditList(prefix)) {
        for (const auto& c : *list) {
            c->mpCommPower.mpPower.clear();
            c->mpCommPower.mpPower.shrink_to_fit();
        }
    }
}

void TMarketCaches::mLoadFinanceFile() {
    const std::string path = ctx_.mPath(kFinanceFile);
    if (!FileExists(path)) return;
    // Cleared before the file is checked: a damaged file leaves SH and SZ without finance
    // data rather than with a stale copy.
    mClearFinanceByExc(kPrefixSH);
    mClearFinanceByExc(kPrefixSZ);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes).ok() || !FinanceHeaderOk(bytes.data(), bytes.size())) return;
    // Each record goes straight from the file's bytes to its security.
    const size_t count = (bytes.size() - kFinanceHeaderSize) / sizeof(TBASIC_FINANCE);
    const uint8_t* p = bytes.data() + kFinanceHeaderSize;
    for (size_t i = 0; i < count; ++i, p += sizeof(TBASIC_FINANCE)) {
        TBASIC_FINANCE rec;
        std::memcpy(&rec, p, sizeof rec);
        if (TCommodity* c = securities_.mGetCommByCode(FinanceFullCode(rec))) {
            c->mpCommFin.mpFinance.push_back(rec);
        }
        if (i % 500 == 0) ctx_.Notify([](TDataNotify& n) { n.mDispFinance(); });
    }
}

void TMarketCaches::mLoadPowerFile() {
    const std::string path = ctx_.mPath(kPowerFile);
    if (!FileExists(path)) return;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes).ok() || !PowerHeaderOk(bytes.data(), bytes.size())) return;
    const size_t count = (bytes.size() - kPowerHeaderSize) / kPowerRecordSize;
    const uint8_t* p = bytes.data() + kPowerHeaderSize;
    TCommodity* current = nullptr;
    for (size_t i = 0; i < count; ++i, p += kPowerRecordSize) {
        const TPowerFileRecord r = DecodePowerRecord(p);
        if (r.isSecurity) {
            // A named security starts over, so a reload does not double its events.
            current = securities_.mGetCommByCode(r.fullCode);
            if (current != nullptr) current->mpCommPower.mpPower.clear();
        } else if (current != nullptr) {
            TPower power;
            power.mDate = WireTimeToDateTime(r.time);
            power.msGive = r.give;
            power.msPei = r.pei;
            power.msPeiPrice = r.peiPrice;
            power.msProfit = r.profit;
            current->mpCommPower.mpPower.push_back(power);
        }
        if (i % 1000 == 0) ctx_.Notify([](TDataNotify& n) { n.mDispPower(); });
    }
}

bool TMarketCaches::mCacheFileValid(TDataUtilType kind) const {
    // The files are written whole, so a part record at the end, or a size other than the one
    // recorded with the mark, means the copy was cut short; loading skips what is missing,
    // but the copy must not pass for the server's current one. The header and the size
    // tell, so only the header is read.
    std::vector<uint8_t> head;
    size_t size = 0;
    const auto whole = [&size](int64_t recorded) {
        return recorded < 0 || static_cast<int64_t>(size) == recorded;
    };
    switch (kind) {
        case utFinance:
            return ReadFileHead(ctx_.mPath(kFinanceFile), kFinanceHeaderSize, &head, &size).ok() &&
                   FinanceHeaderOk(head.data(), head.size()) &&
                   (size - kFinanceHeaderSize) % sizeof(TBASIC_FINANCE) == 0 &&
                   whole(config_.Marks().financeSize);
        case utPower:
            return ReadFileHead(ctx_.mPath(kPowerFile), kPowerHeaderSize, &head, &size).ok() &&
                   PowerHeaderOk(head.data(), head.size()) &&
                   (size - kPowerHeaderSize) % kPowerRecordSize == 0 &&
                   whole(config_.Marks().powerSize);
        case utRoll:
            return FileExists(ctx_.mPath(kRollFile));
        default:
            return false;
    }
}

void TMarketCaches::mAskFile(TDataUtilType kind, std::string_view fileName) {
    TVersionMarks& marks = config_.Marks();
    uint32_t* mark = nullptr;
    uint32_t version = 0;
    switch (kind) {
        case utFinance:
            mark = &marks.finance;
            version = marks.financeVer;
            break;
        case utPower:
            mark = &marks.power;
            version = marks.powerVer;
            break;
        case utRoll:
            mark = &marks.roll;
            version = marks.rollVer;
            break;
        default:
            return;
    }
    // The server answers an equal mark with no file; without a usable cache that would leave
    // the securities without the data for good, so such a cache forgets its mark.
    if (!mCacheFileValid(kind)) *mark = 0;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeFileRequest(w, TFileRequest{*mark, version, std::string(fileName)});
    ctx_.mSendRequest(msg::kFile, 0, FileTag(kind), body);
}

bool TMarketCaches::mStoreFile(TDataUtilType kind, const TFileAnswer& answer) {
    TCachedFile f;
    if (!CachedFile(kind, &f)) return false;
    const TVersionMarks& marks = config_.Marks();
    const uint32_t mark = kind == utFinance ? marks.finance
                          : kind == utPower ? marks.power
                                            : marks.roll;
    if (!answer.hasHead || answer.mark == mark) return false;
    TStatus s = CheckDownloadSize(f.file, answer.contentLength, f.limit);
    if (s.ok()) s = WriteFileAtomicBehind(ctx_.mPath(f.file), answer.content, answer.contentLength);
    if (s.ok()) return true;
    const std::string text = s.ToString();
    ctx_.Notify([&](TDataNotify& n) { n.mRaiseError(text); });
    return false;
}

void TMarketCaches::mKeepMark(TDataUtilType kind, const TFileAnswer& answer) {
    TCachedFile f;
    if (!CachedFile(kind, &f)) return;
    TVersionMarks& marks = config_.Marks();
    switch (kind) {
        case utFinance:
            marks.finance = answer.mark;
            marks.financeVer = answer.version;
            marks.financeSize = static_cast<int64_t>(answer.contentLength);
            break;
        case utPower:
            marks.power = answer.mark;
            marks.powerVer = answer.version;
            marks.powerSize = static_cast<int64_t>(answer.contentLength);
            break;
        default:
            marks.roll = answer.mark;
            marks.rollVer = answer.version;
            break;
    }
    config_.mStoreMark32(f.markName, answer.mark, answer.version, answer.contentLength);
}
