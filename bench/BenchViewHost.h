// The view host of a view measured alone: it hands out the data service and ignores every
// navigation, command and hook. TBenchService makes that data service, offline, over a copy
// of the shipped program folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/DataService.h"
#include "shell/ViewHost.h"
#include "tests/core/ServiceFakes.h"

class TBenchViewHost : public TViewHost {
  public:
    explicit TBenchViewHost(TDataService& ds) : ds_(ds) {}
    TDataService& DataService() override { return ds_; }
    void mGoTo(const TGoToArgs&) override {}
    void mCmdExec(uint32_t) override {}
    bool mHasView(TChildType) const override { return false; }
    int32_t FXQSetIndex() const override { return -1; }
    void SetFXQSetIndex(int32_t) override {}
    void mFocusKBWizEdit() override {}
    void mActiveKeyHook(bool) override {}
    void mActiveMouseHook(bool) override {}

  private:
    TDataService& ds_;
};

// A data service started on a copy of the shipped program folder (`name` under the temporary
// folder), with no network, and the view host that hands it out; the copy goes with it.
// `connected`: the start-up loads what needs a connection too (the board's column sets).
struct TBenchService {
    std::string dir;
    TIdleHost host;
    std::unique_ptr<TDataService> ds;
    std::unique_ptr<TBenchViewHost> views;

    TBenchService(const char* name, bool connected) {
        dir = (std::filesystem::temp_directory_path() / name).string();
        std::filesystem::remove_all(dir);
        std::filesystem::copy(ZT_INSTALL_DIR, dir, std::filesystem::copy_options::recursive);
        TDataServiceOptions o;
        o.programDir = dir;
        o.host = &host;
        o.initNet = [](const TMULSERVADDR*, TNetCallback) { return 0; };
        o.netAsk = [](const void*) { return 0; };
        if (!TDataService::Create(std::move(o), &ds).ok()) std::abort();
        if (connected) ds->SetmiStatus(ds->miStatus() | dsbit::kConnected);
        ds->mInitial();
        views = std::make_unique<TBenchViewHost>(*ds);
    }
    ~TBenchService() {
        views.reset();
        ds.reset();
        std::filesystem::remove_all(dir);
    }
    TBenchService(const TBenchService&) = delete;
    TBenchService& operator=(const TBenchService&) = delete;
};
