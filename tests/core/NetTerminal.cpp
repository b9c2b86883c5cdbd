/*
 * Drives one data service over the real network library, the way the main and login windows would.
 * The constructor points config.xml at the test port, loads the library, ties the event queue's
 * wake-up to a condition variable and creates the service with Ask as its send hook. PumpUntil
 * then hands queued events to Handle on the caller's thread; Handle feeds answers to mProcessData
 * and reacts to a connection or its loss. Ask logs every request and, once a hold rule fires,
 * stops passing requests on. Connect and Start begin the start-up chain, which TNotify's
 * mDispLogin and mAfterInit carry on.
 */
#include "NetTerminal.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// The main window's and login window's side of the notifications the chain depends on.
class TNetTerminal::TNotify : public TRecordingNotify {
  public:
    explicit TNotify(TNetTerminal* term) : term_(term) {}
    // Counts the call, then lets the terminal start initialisation if the login was accepted.
    void mDispLogin(int32_t result) override {
        ++calls["mDispLogin"];
        term_->OnLogin(result);
    }
    void mAfterInit() override {
        // Keeps the base recording, so that afterInits and Start see this call.
        TRecordingNotify::mAfterInit();
        // The login attempt ends with the start-up.
        term_->ds().SetmiStatus(term_->ds().miStatus() & ~dsbit::kLoggingIn);
    }

  private:
    TNetTerminal* term_;
};

// Reads the whole config and rewrites every port="digits" attribute to the given port, so all
// servers listed there point at the same test port.
void PointConfigAtPort(const std::string& programDir, uint16_t port) {
    const std::string path = programDir + "/config.xml";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string config = std::regex_replace(text.str(), std::regex("port=\"[0-9]+\""),
                                                  "port=\"" + std::to_string(port) + "\"");
    // A folder already pointed at the server keeps its file as it is.
    if (config != text.str()) std::ofstream(path, std::ios::binary | std::ios::trunc) << config;
}

// Order matters here. The folder and its config are ready before the library loads. The queue's
// wake-up is set before Install. The service is created last, with hooks back into this terminal.
// If the library or the service fails, status_ keeps the reason and the later steps are skipped.
TNetTerminal::TNetTerminal(uint16_t port, TTerminalOptions options)
    : notify_(std::make_unique<TNotify>(this)) {
    if (options.programDir.empty()) {
        ownDir_ = std::make_unique<TTempProgramDir>();
        dir_ = ownDir_->path();
    } else {
        dir_ = options.programDir;
    }
    PointConfigAtPort(dir_, port);

    status_ = lib_.Load(ZT_NETLIB_PATH);
    if (!status_.ok()) return;
    queue_.SetWakeup([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
        wake_.notify_all();
    });
    queue_.Install();
    TDataServiceOptions o;
    o.programDir = dir_;
    o.host = &host_;
    o.commands = &commands_;
    // The service reaches the network only through these two hooks, so every request passes
    // through Ask, where it can be logged or held.
    o.initNet = [this](const TMULSERVADDR* a, TNetCallback cb) { return lib_.InitNet(a, cb); };
    o.netAsk = [this](const void* request) { return Ask(request); };
    // A fixed seed makes the service's random choices repeat from run to run.
    o.randomSeed = 1;
    status_ = TDataService::Create(std::move(o), &ds_);
    if (!status_.ok()) return;
    // The listener is registered before mBeforeInit, so any notification raised from then on
    // reaches TNotify.
    notifyToken_ = ds_->mAddListener(*notify_);
    ds_->mBeforeInit();
}

TNetTerminal::~TNetTerminal() {
    // Disconnects first, so that no callback runs into a queue that is going away.
    ds_.reset();
    queue_.Uninstall();
}

TRecordingNotify& TNetTerminal::notify() {
    return *notify_;
}

int TNetTerminal::afterInits() const {
    return notify_->Count("mAfterInit");
}

void TNetTerminal::SetAccount(std::string userName, std::string digest) {
    userName_ = std::move(userName);
    digest_ = std::move(digest);
}

// Copies the header and m_nLen body bytes into the log, then applies the hold rule. A matching
// request with holdPass_ at zero turns holding_ on; otherwise it counts holdPass_ down. Once
// holding, every request of any type is logged and returns 0 without reaching the library.
// Example: HoldFrom(t, 1) lets the first t request through and holds from the second on.
int32_t TNetTerminal::Ask(const void* request) {
    TSentRequest r;
    std::memcpy(&r.head, request, sizeof r.head);
    const auto* body = static_cast<const uint8_t*>(request) + sizeof r.head;
    r.body.assign(body, body + r.head.m_nLen);
    if (holdArmed_ && r.head.m_wCmdType == holdType_) {
        if (holdPass_ == 0) {
            holding_ = true;
        } else {
            --holdPass_;
        }
    }
    sent_.push_back(std::move(r));
    if (holding_) return 0;
    return lib_.NetAsk(request);
}

void TNetTerminal::OnLogin(int32_t result) {
    // The login window starts the initialisation once the account is accepted.
    if (result == 0) ds_->mInitial();
}

// An answer's header is logged only when at least a header's worth of bytes came. Its byte count
// is always added, and it is always passed to mProcessData, even when shorter than a header.
void TNetTerminal::Handle(const TNetEvent& e) {
    switch (e.kind) {
        case kNetAnswer:
            if (e.data.size() >= sizeof(TCMDHEAD)) {
                TCMDHEAD head;
                std::memcpy(&head, e.data.data(), sizeof head);
                received_.push_back(head);
            }
            bytesReceived_ += e.data.size();
            ds_->mProcessData(e.data.data(), static_cast<uint32_t>(e.data.size()));
            break;
        case kNetConnected:
            connected_ = true;
            // The connected bit is set before mInitial or mAskLogin, so the chain starts with the
            // service already marked connected.
            ds_->SetmiStatus(ds_->miStatus() | dsbit::kConnected);
            if (e.data.size() >= sizeof(TSERVADDR)) {
                TSERVADDR addr;
                std::memcpy(&addr, e.data.data(), sizeof addr);
                ds_->SetmAddrConnected(addr);
            }
            // A guest starts the chain as soon as the connection stands; an account logs in.
            if (userName_.empty()) {
                ds_->mInitial();
            } else {
                ds_->mAskLogin(userName_, digest_);
            }
            break;
        case kNetLost:
            connected_ = false;
            // mDisconnect runs only while the connected bit is set, so a second loss report does
            // nothing more.
            if (ds_->miStatus() & dsbit::kConnected) ds_->mDisconnect();
            break;
        default:
            break;
    }
}

// Drains every queued event before each check of done, so done sees the effect of all events that
// were waiting. A deadline that has already passed still gets one drain and one check. Returns
// false once the deadline passes without done holding.
bool TNetTerminal::PumpUntil(const std::function<bool()>& done, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        for (const TNetEvent& e : queue_.TakeAll()) Handle(e);
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        // Waits at most 50 ms at a time, and never past the deadline.
        std::unique_lock<std::mutex> lock(mutex_);
        // The wake-up comes only for an event on an empty queue, so look again now and then.
        wake_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(50)),
                         [this] { return woken_; });
        // Cleared under the lock, so the next wait sees only a later wake-up.
        woken_ = false;
    }
}

void TNetTerminal::PumpFor(int ms) {
    // A condition that never holds makes PumpUntil run until its deadline.
    PumpUntil([] { return false; }, ms);
}

bool TNetTerminal::Connect() {
    if (!status_.ok()) return false;
    if (!userName_.empty()) {
        // As the login window's attempt: the account is set and the attempt flagged first.
        ds_->SetmUserInfo(TUserInfo{userName_, digest_, 0});
        // Without an account, no login flag is set and the guest path in Handle applies.
        ds_->SetmiStatus(ds_->miStatus() | dsbit::kLoggingIn);
    }
    return ds_->mConnect().ok();
}

bool TNetTerminal::Start(int timeout_ms) {
    // The count is taken before connecting, so a second Start waits for a new mAfterInit rather
    // than succeeding on the old count.
    const int before = afterInits();
    if (!Connect()) return false;
    return PumpUntil([&] { return afterInits() > before; }, timeout_ms);
}

size_t TNetTerminal::Received(uint16_t type) const {
    size_t n = 0;
    // The comparison adds 1 or 0 to the count.
    for (const TCMDHEAD& h : received_) n += h.m_wCmdType == type;
    return n;
}

std::vector<TSentRequest> TNetTerminal::SentOf(uint16_t type) const {
    std::vector<TSentRequest> out;
    for (const TSentRequest& r : sent_) {
        if (r.head.m_wCmdType == type) out.push_back(r);
    }
    return out;
}

void TNetTerminal::ClearLog() {
    sent_.clear();
    received_.clear();
    // Connection state and any hold rule stay as they are.
    bytesReceived_ = 0;
}

void TNetTerminal::HoldFrom(uint16_t type, size_t pass) {
    holdType_ = type;
    holdPass_ = pass;
    holdArmed_ = true;
    // Clearing holding_ lets requests through again until this rule's own count is reached.
    holding_ = false;
}

void TNetTerminal::ReleaseHold() {
    // Later requests reach the library again; those logged while holding are not sent again.
    holdArmed_ = false;
    holding_ = false;
}
