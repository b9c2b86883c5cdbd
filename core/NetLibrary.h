// TNetLibrary: the network library, loaded at run time and called through the two entry
// points it exports. A missing library or entry point is reported by Load() and leaves the
// object unloaded, so the terminal can stay offline and say why; calls on an unloaded
// library are refused.
//
// Owned by the data service; used on the main thread only.
#pragma once

#include <string>

#include "NetApi.h"
#include "Status.h"

class TNetLibrary {
  public:
    TNetLibrary() = default;
    ~TNetLibrary();  // disconnects, then unloads
    TNetLibrary(const TNetLibrary&) = delete;
    TNetLibrary& operator=(const TNetLibrary&) = delete;

    TStatus Load(const std::string& path);
    void Unload();
    bool loaded() const { return init_net_ != nullptr && net_ask_ != nullptr; }

    // -1 when the library is not loaded; otherwise what the library answers.
    int32_t InitNet(const TMULSERVADDR* servers, TNetCallback callback);
    int32_t NetAsk(const void* request);

  private:
    void* handle_ = nullptr;
    TInitNetProc init_net_ = nullptr;
    TNetAskProc net_ask_ = nullptr;
};
