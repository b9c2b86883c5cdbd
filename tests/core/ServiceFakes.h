// Test doubles for running the data service headless: a host whose timers fire only when
// the test advances its manual clock, a network library that records requests (and can
// refuse them), a notification receiver that records every call, and a temporary program
// folder filled from install/.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DataNotify.h"
#include "core/DataService.h"
#include "core/NetTypes.h"
#include "core/ServiceHost.h"

// A host whose timers never fire and whose main-thread work runs at once: for callers that
// drive the service by its answers alone.
class TIdleHost : public TServiceHost {
  public:
    std::unique_ptr<TServiceTimer> CreateTimer(std::function<void()> on_tick) override;
    void RunOnMainThread(std::function<void()> work) override { work(); }
};

class TManualHost : public TServiceHost {
  public:
    std::unique_ptr<TServiceTimer> CreateTimer(std::function<void()> on_tick) override;
    void RunOnMainThread(std::function<void()> work) override {
        queued_.push_back(std::move(work));
    }

    // Moves the clock on, firing every timer that comes due, in time order.
    void Advance(int64_t milliseconds);
    void RunQueued();
    int64_t now() const { return now_; }

  private:
    struct Timer;
    friend struct Timer;
    std::vector<Timer*> timers_;
    std::vector<std::function<void()>> queued_;
    int64_t now_ = 0;
};

struct TSentRequest {
    TCMDHEAD head{};
    std::vector<uint8_t> body;
};

class TFakeNet {
  public:
    // Entry points bound to this object, for TDataServiceOptions.
    std::function<int32_t(const TMULSERVADDR*, TNetCallback)> InitNet();
    std::function<int32_t(const void*)> NetAsk();

    std::vector<TSentRequest> sent;
    // Copies of the server blocks handed to InitNet (empty vector for a disconnect).
    std::vector<std::vector<uint8_t>> inits;
    // Requests of one message type, in order.
    std::vector<TSentRequest> Of(uint16_t cmdType) const;
    void Clear() { sent.clear(); }
};

class TRecordingNotify : public TDataNotify {
  public:
    std::map<std::string, int> calls;
    std::vector<std::vector<int32_t>> initalNotified, initalHandled;
    std::vector<std::string> errors, hints, restartHints;
    std::vector<int32_t> downloadResults;

    int Count(const std::string& name) const {
        auto it = calls.find(name);
        return it == calls.end() ? 0 : it->second;
    }

    void mDispTypeXML() override { ++calls["mDispTypeXML"]; }
    void mDispMarketInfo() override { ++calls["mDispMarketInfo"]; }
    void mDispCodeTable() override { ++calls["mDispCodeTable"]; }
    void mDispPlankSubClass() override { ++calls["mDispPlankSubClass"]; }
    void mDispFinance() override { ++calls["mDispFinance"]; }
    void mDispPower() override { ++calls["mDispPower"]; }
    void mDispRoll() override { ++calls["mDispRoll"]; }
    void mDispStkPlank(TCommodity*) override { ++calls["mDispStkPlank"]; }
    void mAfterInit() override { ++calls["mAfterInit"]; }
    void mMarketInitalNotify(const std::vector<int32_t>& e) override {
        initalNotified.push_back(e);
    }
    void mMarketInitalHandledNotify(const std::vector<int32_t>& e) override {
        initalHandled.push_back(e);
    }
    void mRestartLogin(std::string_view hint) override { restartHints.emplace_back(hint); }
    void mRaiseError(std::string_view text) override { errors.emplace_back(text); }
    void mShowHint(std::string_view text) override { hints.emplace_back(text); }
    void mDispUploadZX(int32_t) override { ++calls["mDispUploadZX"]; }
    void mDispDownloadZX(int32_t result) override { downloadResults.push_back(result); }

    // Quote notifications in order, as text: the operation, then its arguments, securities
    // by full code ("mDispDynaInfo SH600000"; lists as "[SH600000,SZ000001]").
    std::vector<std::string> quotes;
    std::vector<TSavedCmdtRecord> saved;  // the records of mDispDynaInfo(security, record)
    void mDispDynaInfo(TCommodity* c) override;
    void mDispDynaInfo(TCommodity* c, const TSavedCmdtRecord& before) override;
    void mDispPrimIndex() override;
    void mDispPriceList(const std::vector<TCommodity*>& list, uint16_t reqID, uint16_t total,
                        uint16_t pos, uint8_t count, int32_t setIndex, int32_t tabIndex) override;
    void mDispPlankZDFB(TCommodity* board) override;
    void mDispZXList(int32_t zxIndex) override;
    void mDispZSListInfo() override;
    void mDispZSOffer() override;
    void mDispStkPlankList(TCommodity* stock) override;
    void mDispConSelList() override;
    void mDispFundInfo(TCommodity* c) override;
    void mDispMktDyna() override;
    void mDispMarketUpDownInfo(uint16_t reqID, const std::vector<TCommodity*>& list) override;
    void mDispMarketUpDownInfo2(uint16_t reqID, const std::vector<TCommodity*>& list) override;
};

// A temporary program folder, removed with the object.
class TTempProgramDir {
  public:
    // Copies install/ into it when `with_install` is set.
    explicit TTempProgramDir(bool with_install = true);
    ~TTempProgramDir();
    TTempProgramDir(const TTempProgramDir&) = delete;
    TTempProgramDir& operator=(const TTempProgramDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& rel) const { return path_ + "/" + rel; }
    void Write(const std::string& rel, const std::string& bytes) const;
    void Write(const std::string& rel, const std::vector<uint8_t>& bytes) const;
    std::string Read(const std::string& rel) const;
    bool Exists(const std::string& rel) const;
    void Remove(const std::string& rel) const;

  private:
    std::string path_;
};

// A small market: SH (index 0), SZ (1) and B$ (2), the shared trade times.
std::vector<TExcInfo> SmallMarket();

// One code-table item.
TCODEITEM Item(const std::string& code, const std::string& name, TCommodityType type,
               float lastClose = 10.0f, const std::string& pinyin = "");
