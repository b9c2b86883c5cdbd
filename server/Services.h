// The shared services that message handlers work with. Owned by TServer; handlers get it by
// reference through TContext. Each service documents its own thread-safety.
#pragma once

struct TServerOptions;
class TAccountStore;
class TSyncStore;
class TMarketGate;
class TCodeLog;

struct TServices {
    const TServerOptions* options = nullptr;
    TAccountStore* accounts = nullptr;
    TSyncStore* sync = nullptr;
    TMarketGate* market = nullptr;
    TCodeLog* codes = nullptr;  // verification codes; none issued are delivered without it
};
