/*
 * Runs a TDataService over a temporary program folder with a manual host, a fake network and a
 * recording listener. The constructor marks the service connected and starts its start-up, and
 * every Deliver or Advance then runs the host's queued work so its effects land before the next
 * input. Forget empties what the fakes recorded.
 */
#include "FuzzService.h"

#include <cstdio>
#include <cstdlib>

TFuzzService::TFuzzService() {
    TDataServiceOptions o;
    o.programDir = dir_.path();
    o.host = &host_;
    o.commands = &commands_;
    o.initNet = net_.InitNet();
    o.netAsk = net_.NetAsk();
    o.randomSeed = 7;
    // Creation failure aborts, since no input can be handled without a service.
    const TStatus s = TDataService::Create(std::move(o), &ds_);
    if (!s.ok()) {
        std::fprintf(stderr, "cannot create the data service: %s\n", s.ToString().c_str());
        std::abort();
    }
    notifyToken_ = ds_->mAddListener(notify_);
    // The connected bit is set before mInitial so the start-up chain sends its requests.
    ds_->SetmiStatus(ds_->miStatus() | dsbit::kConnected);
    ds_->mInitial();
    // Runs whatever mInitial queued on the host before the first input arrives.
    host_.RunQueued();
}

TFuzzService::~TFuzzService() {
    notifyToken_.Reset();
    ds_.reset();  // saves its documents into the folder, which goes next
}

void TFuzzService::Deliver(const uint8_t* block, size_t size) {
    // The size is narrowed to 32 bits for mProcessData.
    ds_->mProcessData(block, static_cast<uint32_t>(size));
    host_.RunQueued();
}

void TFuzzService::Advance(int64_t milliseconds) {
    host_.Advance(milliseconds);
    host_.RunQueued();
}

void TFuzzService::Forget() {
    net_.Clear();
    net_.inits.clear();
    notify_.calls.clear();
    notify_.initalNotified.clear();
    notify_.initalHandled.clear();
    notify_.errors.clear();
    notify_.hints.clear();
    notify_.restartHints.clear();
    notify_.downloadResults.clear();
    notify_.quotes.clear();
    notify_.saved.clear();
}
