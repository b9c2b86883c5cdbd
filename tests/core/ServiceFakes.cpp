/*
 * Implements the headless test doubles. TManualHost keeps a list of its live timers and a manual
 * clock; due timers fire only inside Advance, and main-thread work runs only in RunQueued.
 * TFakeNet's entry points copy each init block and each request into public vectors for the test
 * to inspect. TRecordingNotify turns each quote or series call into one text line. TTempProgramDir
 * creates a temporary folder, deletes it with the object, and calls FlushWritesBehind before reads
 * and existence checks. SmallMarket and Item build fixed market and code-table data.
 */
#include "ServiceFakes.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/AtomicFile.h"
#include "core/MarketFiles.h"

// Each Timer adds itself to its host's timers_ on construction and removes itself on destruction,
// so the list holds only live timers. The destructor dereferences host, so the host must outlive
// every timer it created.
struct TManualHost::Timer : TServiceTimer {
    TManualHost* host;
    std::function<void()> tick;
    int interval = 0;
    bool active = false;
    int64_t due = 0;

    Timer(TManualHost* h, std::function<void()> t) : host(h), tick(std::move(t)) {
        host->timers_.push_back(this);
    }
    ~Timer() override { std::erase(host->timers_, this); }
    void SetInterval(int ms) override { interval = ms; }
    int Interval() const override { return interval; }
    void Start() override {
        active = true;
        // The first due time is measured from the host's clock at Start: interval 500 started at
        // now_ 1200 is due at 1700. Starting again moves the due time.
        due = host->now_ + interval;
    }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
};

namespace {

// Keeps the interval and the active flag but no callback, so nothing handed to
// TIdleHost::CreateTimer ever runs.
class TIdleTimer : public TServiceTimer {
  public:
    void SetInterval(int ms) override { interval_ = ms; }
    int Interval() const override { return interval_; }
    void Start() override { active_ = true; }
    void Stop() override { active_ = false; }
    bool IsActive() const override { return active_; }

  private:
    int interval_ = 0;
    bool active_ = false;
};

}  // namespace

std::unique_ptr<TServiceTimer> TIdleHost::CreateTimer(std::function<void()>) {
    return std::make_unique<TIdleTimer>();
}

std::unique_ptr<TServiceTimer> TManualHost::CreateTimer(std::function<void()> on_tick) {
    return std::make_unique<Timer>(this, std::move(on_tick));
}

// Each pass picks the active timer with the earliest due time at or before `end`. The strict `<`
// keeps the first in timers_ on ties. Timers with interval 0 are skipped, which keeps the loop
// finite. Example: interval 300, due 300, Advance(1000) from 0 fires at 300, 600 and 900, then
// leaves now_ at 1000.
void TManualHost::Advance(int64_t milliseconds) {
    const int64_t end = now_ + milliseconds;
    for (;;) {
        Timer* next = nullptr;
        for (Timer* t : timers_) {
            if (t->active && t->interval > 0 && t->due <= end && (!next || t->due < next->due)) {
                next = t;
            }
        }
        if (next == nullptr) break;
        now_ = next->due;
        // The next due time is set before the tick, so a tick that stops or restarts its own timer
        // has the last word.
        next->due += next->interval;
        next->tick();
    }
    now_ = end;
}

void TManualHost::RunQueued() {
    // The queue is moved out first, so work queued by a running item waits for the next RunQueued
    // instead of running in this one.
    auto work = std::move(queued_);
    queued_.clear();
    for (auto& w : work) w();
}

std::function<int32_t(const TMULSERVADDR*, TNetCallback)> TFakeNet::InitNet() {
    return [this](const TMULSERVADDR* block, TNetCallback) {
        // A null block is recorded as an empty vector; otherwise kMulServAddrSize bytes are
        // copied.
        if (block == nullptr) {
            inits.emplace_back();
        } else {
            const auto* b = reinterpret_cast<const uint8_t*>(block);
            inits.emplace_back(b, b + kMulServAddrSize);
        }
        return 0;
    };
}

std::function<int32_t(const void*)> TFakeNet::NetAsk() {
    return [this](const void* request) {
        TSentRequest r;
        // The request is read as a head followed by m_nLen body bytes.
        std::memcpy(&r.head, request, sizeof r.head);
        const auto* body = static_cast<const uint8_t*>(request) + sizeof r.head;
        r.body.assign(body, body + r.head.m_nLen);
        sent.push_back(std::move(r));
        return 0;
    };
}

std::vector<TSentRequest> TFakeNet::Of(uint16_t cmdType) const {
    std::vector<TSentRequest> out;
    for (const TSentRequest& r : sent) {
        if (r.head.m_wCmdType == cmdType) out.push_back(r);
    }
    return out;
}

namespace {

// A null security is recorded as "null" rather than dereferenced.
std::string Code(const TCommodity* c) {
    return c != nullptr ? c->mstrFullCode() : "null";
}

std::string Codes(const std::vector<TCommodity*>& list) {
    std::string out = "[";
    // A comma goes before every item but the first; an empty list gives "[]".
    for (size_t i = 0; i < list.size(); ++i) out += (i > 0 ? "," : "") + Code(list[i]);
    return out + "]";
}

}  // namespace

void TRecordingNotify::mDispTrendInfo(TCommodity* c) {
    series.push_back("trend " + Code(c));
}
void TRecordingNotify::mDispHistoryTrendInfo(TCommodity* c, bool hasData) {
    series.push_back("history " + Code(c) + (hasData ? " 1" : " 0"));
}
void TRecordingNotify::mDispKLineInfo(TCommodity* c, TKLineReqTpye kind) {
    series.push_back("kline " + Code(c) + " " + std::to_string(static_cast<int>(kind)));
}
void TRecordingNotify::mDispCJMX(TCommodity* c) {
    series.push_back("cjmx " + Code(c));
}
void TRecordingNotify::mDispDynaInfo(TCommodity* c) {
    quotes.push_back("mDispDynaInfo " + Code(c));
}
// The record is appended to `saved` in step with the "mDispDynaInfo+" lines, so the nth such line
// matches saved[n].
void TRecordingNotify::mDispDynaInfo(TCommodity* c, const TSavedCmdtRecord& before) {
    quotes.push_back("mDispDynaInfo+ " + Code(c));
    saved.push_back(before);
}
void TRecordingNotify::mDispPrimIndex() {
    quotes.push_back("mDispPrimIndex");
}
void TRecordingNotify::mDispPriceList(const std::vector<TCommodity*>& list, uint16_t reqID,
                                      uint16_t total, uint16_t pos, uint8_t count, int32_t setIndex,
                                      int32_t tabIndex) {
    quotes.push_back("mDispPriceList " + Codes(list) + " req " + std::to_string(reqID) + " total " +
                     std::to_string(total) + " pos " + std::to_string(pos) + " count " +
                     std::to_string(count) + " set " + std::to_string(setIndex) + " tab " +
                     std::to_string(tabIndex));
}
void TRecordingNotify::mDispPlankZDFB(TCommodity* board) {
    quotes.push_back("mDispPlankZDFB " + Code(board));
}
void TRecordingNotify::mDispZXList(int32_t zxIndex) {
    quotes.push_back("mDispZXList " + std::to_string(zxIndex));
}
void TRecordingNotify::mDispZSListInfo() {
    quotes.push_back("mDispZSListInfo");
}
void TRecordingNotify::mDispZSOffer() {
    quotes.push_back("mDispZSOffer");
}
void TRecordingNotify::mDispStkPlankList(TCommodity* stock) {
    quotes.push_back("mDispStkPlankList " + Code(stock));
}
void TRecordingNotify::mDispConSelList() {
    quotes.push_back("mDispConSelList");
}
void TRecordingNotify::mDispFundInfo(TCommodity* c) {
    quotes.push_back("mDispFundInfo " + Code(c));
}
void TRecordingNotify::mDispMktDyna() {
    quotes.push_back("mDispMktDyna");
}
void TRecordingNotify::mDispMarketUpDownInfo(uint16_t reqID, const std::vector<TCommodity*>& list) {
    quotes.push_back("mDispMarketUpDownInfo " + std::to_string(reqID) + " " + Codes(list));
}
void TRecordingNotify::mDispMarketUpDownInfo2(uint16_t reqID,
                                              const std::vector<TCommodity*>& list) {
    quotes.push_back("mDispMarketUpDownInfo2 " + std::to_string(reqID) + " " + Codes(list));
}

TTempProgramDir::TTempProgramDir(bool with_install) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zt_program_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the template's writable buffer is passed.
    path_ = ::mkdtemp(tmpl.data());
    if (with_install) {
        std::filesystem::copy(ZT_INSTALL_DIR, path_, std::filesystem::copy_options::recursive);
    }
}

TTempProgramDir::~TTempProgramDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void TTempProgramDir::Write(const std::string& rel, const std::string& bytes) const {
    // Parent folders are created first, so Write("CD/SH.dat", ...) works in a fresh folder. The
    // file is replaced whole.
    std::filesystem::create_directories(std::filesystem::path(File(rel)).parent_path());
    std::ofstream(File(rel), std::ios::binary) << bytes;
}

void TTempProgramDir::Write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
    Write(rel, std::string(bytes.begin(), bytes.end()));
}

std::string TTempProgramDir::Read(const std::string& rel) const {
    FlushWritesBehind();  // cached files are put in place on a worker thread
    std::ifstream in(File(rel), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool TTempProgramDir::Exists(const std::string& rel) const {
    FlushWritesBehind();
    return std::filesystem::exists(File(rel));
}

void TTempProgramDir::Remove(const std::string& rel) const {
    // A file that is not there is not an error here; std::filesystem::remove just returns false.
    std::filesystem::remove(File(rel));
}

std::vector<TExcInfo> SmallMarket() {
    std::vector<TExcInfo> out;
    // The order SH, SZ, plank gives the exchanges indices 0, 1 and 2. The plank entry gets no
    // buy/sell levels; the other two get 5.
    for (uint16_t prefix : {kPrefixSH, kPrefixSZ, kPrefixPlank}) {
        TExcInfo e;
        e.mwPrefix = prefix;
        e.mwMarketAttr = 0x0003;
        e.mbyDynaBSNum = prefix == kPrefixPlank ? 0 : 5;
        TTradeTime tt;
        tt.mpFrag = {{930, 1130}, {1300, 1500}};
        e.mpTradeTime.push_back(tt);
        out.push_back(std::move(e));
    }
    return out;
}

TCODEITEM Item(const std::string& code, const std::string& name, TCommodityType type,
               float lastClose, const std::string& pinyin) {
    // Only the code, name, pinyin, type and last close vary. Precision 2, volume unit 100 and the
    // share counts are the same for every item.
    TCodeItemFields f;
    f.code = code;
    f.name = name;
    f.pinyin = pinyin;
    f.commType = type;
    f.prec = 2;
    f.volUnit = 100;
    f.totalShares = 1000000;
    f.floatShares = 800000;
    f.lastClose = lastClose;
    return EncodeCodeItem(f);
}
