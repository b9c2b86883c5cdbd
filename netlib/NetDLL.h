// Exported entry points of libNetDLL.so; their contract is in core/NetApi.h.
#pragma once

#include "core/NetApi.h"

extern "C" {
int32_t InitNet(const TMULSERVADDR* servers, TNetCallback callback);
int32_t NetAsk(const void* request);
}
