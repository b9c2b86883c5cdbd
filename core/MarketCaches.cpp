#include "MarketCaches.h"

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
};

bool CachedFile(TDataUtilType kind, TCachedFile* out) {
    switch (kind) {
        case utFinance:
            *out = {kFinanceFile, "FinanceCRC"};
            return true;
        case utPower:
            *out = {kPowerFile, "PowerCRC"};
            return true;
        case utRoll:
            *out = {kRollFile, "RollCRC"};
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
    std::vector<TBASIC_FINANCE> records;
    if (ReadWholeFile(path, &bytes).ok() &&
        DecodeFinanceFile(bytes.data(), bytes.size(), &records).ok()) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (TCommodity* c = securities_.mGetCommByCode(FinanceFullCode(records[i]))) {
                c->mpCommFin.mpFinance.push_back(records[i]);
            }
            if (i % 500 == 0) ctx_.Notify([](TDataNotify& n) { n.mDispFinance(); });
        }
    }
}

void TMarketCaches::mLoadPowerFile() {
    const std::string path = ctx_.mPath(kPowerFile);
    if (!FileExists(path)) return;
    std::vector<uint8_t> bytes;
    std::vector<TPowerFileRecord> records;
    if (ReadWholeFile(path, &bytes).ok() &&
        DecodePowerFile(bytes.data(), bytes.size(), &records).ok()) {
        TCommodity* current = nullptr;
        for (size_t i = 0; i < records.size(); ++i) {
            const TPowerFileRecord& r = records[i];
            if (r.isSecurity) {
                // A named security starts over, so a reload does not double its events.
                current = securities_.mGetCommByCode(r.fullCode);
                if (current != nullptr) current->mpCommPower.mpPower.clear();
            } else if (current != nullptr) {
                TPower p;
                p.mDate = WireTimeToDateTime(r.time);
                p.msGive = r.give;
                p.msPei = r.pei;
                p.msPeiPrice = r.peiPrice;
                p.msProfit = r.profit;
                current->mpCommPower.mpPower.push_back(p);
            }
            if (i % 1000 == 0) ctx_.Notify([](TDataNotify& n) { n.mDispPower(); });
        }
    }
}

bool TMarketCaches::mCacheFileValid(TDataUtilType kind) const {
    std::vector<uint8_t> bytes;
    // The files are written whole, so a part record at the end, or a size other than the one
    // recorded with the mark, means the copy was cut short; loading skips what is missing,
    // but the copy must not pass for the server's current one.
    const auto whole = [&bytes](int64_t recorded) {
        return recorded < 0 || static_cast<int64_t>(bytes.size()) == recorded;
    };
    switch (kind) {
        case utFinance: {
            std::vector<TBASIC_FINANCE> unused;
            return ReadWholeFile(ctx_.mPath(kFinanceFile), &bytes).ok() &&
                   DecodeFinanceFile(bytes.data(), bytes.size(), &unused).ok() &&
                   (bytes.size() - kFinanceHeaderSize) % sizeof(TBASIC_FINANCE) == 0 &&
                   whole(config_.Marks().financeSize);
        }
        case utPower: {
            std::vector<TPowerFileRecord> unused;
            return ReadWholeFile(ctx_.mPath(kPowerFile), &bytes).ok() &&
                   DecodePowerFile(bytes.data(), bytes.size(), &unused).ok() &&
                   (bytes.size() - kPowerHeaderSize) % kPowerRecordSize == 0 &&
                   whole(config_.Marks().powerSize);
        }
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
    const TStatus s = WriteFileAtomic(ctx_.mPath(f.file), answer.content, answer.contentLength);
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
