// TDataService: the finance and price-adjustment files (and the ticker file, which travels
// by the same request): caching by mark, loading into the securities.
#include "AtomicFile.h"
#include "DataService.h"
#include "MarketFiles.h"

void TDataService::mClearFinanceByExc(uint16_t prefix) {
    if (const TCommList* list = mGetMktCommoditList(prefix)) {
        for (const auto& c : *list) {
            c->mpCommFin.mpFinance.clear();
            c->mpCommFin.mpFinance.shrink_to_fit();
        }
    }
}

void TDataService::mClearPowerByExc(uint16_t prefix) {
    if (const TCommList* list = mGetMktCommoditList(prefix)) {
        for (const auto& c : *list) {
            c->mpCommPower.mpPower.clear();
            c->mpCommPower.mpPower.shrink_to_fit();
        }
    }
}

void TDataService::mLoadFinanceFile() {
    const std::string path = mPath(kFinanceFile);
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
            if (TCommodity* c = mGetCommByCode(FinanceFullCode(records[i]))) {
                c->mpCommFin.mpFinance.push_back(records[i]);
            }
            if (i % 500 == 0) Notify().mDispFinance();
        }
    }
    if (mCanBreakInit()) mStopWatchdog();
}

void TDataService::mLoadPowerFile() {
    const std::string path = mPath(kPowerFile);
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
                current = mGetCommByCode(r.fullCode);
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
            if (i % 1000 == 0) Notify().mDispPower();
        }
    }
    if (mCanBreakInit()) mStopWatchdog();
}

bool TDataService::mCacheFileValid(TDataUtilType kind) const {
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
            return ReadWholeFile(mPath(kFinanceFile), &bytes).ok() &&
                   DecodeFinanceFile(bytes.data(), bytes.size(), &unused).ok() &&
                   (bytes.size() - kFinanceHeaderSize) % sizeof(TBASIC_FINANCE) == 0 &&
                   whole(FinanceFileSize);
        }
        case utPower: {
            std::vector<TPowerFileRecord> unused;
            return ReadWholeFile(mPath(kPowerFile), &bytes).ok() &&
                   DecodePowerFile(bytes.data(), bytes.size(), &unused).ok() &&
                   (bytes.size() - kPowerHeaderSize) % kPowerRecordSize == 0 &&
                   whole(PowerFileSize);
        }
        case utRoll: return FileExists(mPath(kRollFile));
        default: return false;
    }
}

void TDataService::mHandleFile(uint32_t tag, const TFileAnswer& answer) {
    const TDataUtilType kind = static_cast<TDataUtilType>(TagKind(tag));
    struct TCachedFile {
        const char* file;
        const char* markName;
        uint32_t* mark;
        uint32_t* version;
    };
    TCachedFile f{};
    switch (kind) {
        case utFinance: f = {kFinanceFile, "FinanceCRC", &mcFinanceCRC, &mcFinanceVer}; break;
        case utPower: f = {kPowerFile, "PowerCRC", &mcPowerCRC, &mcPowerVer}; break;
        case utRoll: f = {kRollFile, "RollCRC", &mcRollCRC, &mcRollVer}; break;
        default: return;
    }
    const char* file = f.file;
    const char* mark_name = f.markName;
    uint32_t* mark = f.mark;
    uint32_t* version = f.version;
    bool changed = answer.hasHead && answer.mark != *mark;
    if (changed) {
        const TStatus s = WriteFileAtomic(mPath(file), answer.content, answer.contentLength);
        if (!s.ok()) {
            // Without the new copy on disk the old mark stays, so the file is asked again.
            Notify().mRaiseError(s.ToString());
            changed = false;
        }
    }
    const auto keep_mark = [&] {
        if (!changed) return;
        *mark = answer.mark;
        *version = answer.version;
        mStoreMark32(mark_name, *mark, *version, answer.contentLength);
        if (kind == utFinance) FinanceFileSize = static_cast<int64_t>(answer.contentLength);
        if (kind == utPower) PowerFileSize = static_cast<int64_t>(answer.contentLength);
    };
    switch (kind) {
        case utFinance:
            mLoadFinanceFile();
            if (mCanBreakInit()) {
                mStopWatchdog();
                return;
            }
            keep_mark();
            FStatus |= dsbit::kFinance;
            mAskFile(utPower, "full.PWR");
            break;
        case utPower:
            mLoadPowerFile();
            if (mCanBreakInit()) {
                mStopWatchdog();
                return;
            }
            keep_mark();
            FStatus |= dsbit::kPower;
            if ((FStatus & dsbit::kServerInit) && (FStatus & dsbit::kPlankClasses)) {
                FStatus &= ~dsbit::kServerInit;
                Notify().mMarketInitalHandledNotify(FExcSrvInit);
            } else {
                mAskPlankSubClass();
            }
            break;
        default:
            if (changed) {
                keep_mark();
                Notify().mDispRoll();
            }
            break;
    }
}
