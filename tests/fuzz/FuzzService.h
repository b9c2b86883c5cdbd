// The terminal's data service as the fuzz target and the seed generator run it: over a fresh
// copy of the shipped program folder, with a manual clock, a recording network library and
// a recording host, connected and with the start-up chain under way (type document, market
// base and code tables asked).
#pragma once

#include <memory>

#include "core/DataService.h"
#include "core/KBWizard.h"
#include "tests/core/ServiceFakes.h"

class TFuzzService {
  public:
    TFuzzService();
    ~TFuzzService();
    TFuzzService(const TFuzzService&) = delete;
    TFuzzService& operator=(const TFuzzService&) = delete;

    // One block as the network library hands it over, then the work it queued.
    void Deliver(const uint8_t* block, size_t size);
    void Advance(int64_t milliseconds);
    // Drops what the fakes recorded, so a long run keeps its memory flat.
    void Forget();

    TDataService& ds() { return *ds_; }
    TFakeNet& net() { return net_; }

  private:
    TTempProgramDir dir_;
    TManualHost host_;
    TFakeNet net_;
    TRecordingNotify notify_;
    TCommandManager commands_;
    std::unique_ptr<TDataService> ds_;
    TListenerToken notifyToken_;  // leaves the registry before the service goes
};
