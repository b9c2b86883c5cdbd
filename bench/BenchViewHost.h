// The view host of a view measured alone: it hands out the data service and ignores every
// navigation, command and hook.
#pragma once

#include "shell/ViewHost.h"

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
