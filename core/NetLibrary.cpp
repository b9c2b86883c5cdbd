/*
 * Loads the network library with dlopen and resolves its two entry points. Until both resolve,
 * every call is refused with -1. Unload disconnects before it releases the library.
 */
#include "NetLibrary.h"

#include <dlfcn.h>

TNetLibrary::~TNetLibrary() {
    Unload();
}

TStatus TNetLibrary::Load(const std::string& path) {
    // Loading again first disconnects and releases any previous library.
    Unload();
    // RTLD_LOCAL keeps the library's symbols from resolving anything of the program's.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* err = dlerror();
        return TStatus::Unavailable("cannot load the network library " + path + ": " +
                                    (err ? err : "unknown error"));
    }
    init_net_ = reinterpret_cast<TInitNetProc>(dlsym(handle_, "InitNet"));
    net_ask_ = reinterpret_cast<TNetAskProc>(dlsym(handle_, "NetAsk"));
    if (!loaded()) {
        // When both entry points are missing, the message names InitNet.
        const std::string missing = init_net_ == nullptr ? "InitNet" : "NetAsk";
        Unload();
        return TStatus::Unavailable("the network library " + path + " has no entry point " +
                                    missing);
    }
    return TStatus::OK();
}

void TNetLibrary::Unload() {
    // Under the InitNet contract, no callback is running once this returns, so no library thread
    // runs code that dlclose is about to unmap.
    if (init_net_ != nullptr) init_net_(nullptr, nullptr);
    init_net_ = nullptr;
    net_ask_ = nullptr;
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

int32_t TNetLibrary::InitNet(const TMULSERVADDR* servers, TNetCallback callback) {
    return init_net_ != nullptr ? init_net_(servers, callback) : -1;
}

int32_t TNetLibrary::NetAsk(const void* request) {
    return net_ask_ != nullptr ? net_ask_(request) : -1;
}
