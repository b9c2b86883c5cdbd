// TServiceContext: what every family of the data service shares: the program folder, the
// host's timers, the keyboard wizard's command list, the listeners, the status bits, the
// request numbers of lists and pages, and the one request buffer through which every
// request leaves.
//
// Owned by TDataService, which outlives its families. Main thread only: the request buffer
// is reused by the next request, so requests are built and sent one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Listeners.h"
#include "ServiceHost.h"

class TCommandManager;

// Bits of the status word (miStatus).
namespace dsbit {
constexpr int32_t kConnected = 0x0001;
constexpr int32_t kTypeXML = 0x0002;       // security-set tree loaded
constexpr int32_t kMarketBase = 0x0004;    // exchanges loaded
constexpr int32_t kCodeTables = 0x0008;    // every code table arrived
constexpr int32_t kPlankClasses = 0x0010;  // boards of every plank tab arrived
constexpr int32_t kFinance = 0x0020;
constexpr int32_t kPower = 0x0040;
constexpr int32_t kZXGs = 0x0080;      // watchlists downloaded
constexpr int32_t kCatalog = 0x0100;   // strategy catalogue downloaded
constexpr int32_t kStkPlank = 0x0200;  // stock-to-board membership of SH and SZ
constexpr int32_t kLoggedIn = 0x0400;
constexpr int32_t kLoggingIn = 0x0800;
constexpr int32_t kReload = 0x1000;      // local data must be (re)loaded
constexpr int32_t kServerInit = 0x2000;  // a server re-initialisation is running
constexpr int32_t kDisconnectMask = 0x2FFF;
}  // namespace dsbit

constexpr size_t kAskBufSize = 8192;

class TServiceContext {
  public:
    using TNetAsk = std::function<int32_t(const void*)>;
    using TTrace = std::function<void(std::string_view)>;

    TServiceContext(std::string programDir, TServiceHost& host, TCommandManager* commands,
                    TTrace trace);
    TServiceContext(const TServiceContext&) = delete;
    TServiceContext& operator=(const TServiceContext&) = delete;

    const std::string& ProgramDir() const { return programDir_; }
    // A file or folder of the program folder.
    std::string mPath(std::string_view relative) const;
    TServiceHost& Host() const { return host_; }
    // The wizard's command list, fed as tables load; nullptr when there is none.
    TCommandManager* Commands() const { return commands_; }
    void Trace(std::string_view text) const;

    // ---- Status bits (dsbit) ----
    int32_t Status() const { return status_; }
    void SetStatus(int32_t status) { status_ = status; }
    void SetBits(int32_t bits) { status_ |= bits; }
    void ClearBits(int32_t bits) { status_ &= ~bits; }
    bool Has(int32_t bits) const { return (status_ & bits) == bits; }
    // The connection is down, so the start-up chain must stop.
    bool mCanBreakInit() const { return (status_ & dsbit::kConnected) == 0; }

    // ---- Listeners ----
    TListenerRegistry& Listeners() { return listeners_; }
    // Tells every listener: Notify([&](TDataNotify& n) { n.mDispMktDyna(); }).
    template <class F>
    void Notify(F&& tell) {
        listeners_.Each(std::forward<F>(tell));
    }

    // ---- Requests ----
    void SetNetAsk(TNetAsk ask) { netAsk_ = std::move(ask); }
    bool CanSend() const { return static_cast<bool>(netAsk_); }
    // Fills the request buffer with the header and `body` and hands it to the library.
    // False when the body does not fit the buffer or the library is unavailable.
    bool mSendRequest(uint16_t cmdType, uint16_t attr, uint32_t tag, std::span<const uint8_t> body);
    // The next request number of a list or page (PLReqID), counting on and wrapping; 0xFFFF
    // never names a request, so views keep it for "none asked".
    uint16_t mNextRequestID() {
        if (nextRequestID_ == 0xFFFF) nextRequestID_ = 0;
        return nextRequestID_++;
    }

  private:
    std::string programDir_;
    TServiceHost& host_;
    TCommandManager* commands_;
    TTrace trace_;
    int32_t status_ = dsbit::kReload;
    TListenerRegistry listeners_;
    TNetAsk netAsk_;
    uint16_t nextRequestID_ = 0;
    std::array<uint8_t, kAskBufSize> askBuf_{};
};
