// The boundary between the terminal and the network library: the signatures of the two
// entry points and of the event callback, and the event kinds. The library implements
// them (netlib/); the terminal looks them up by name (TNetLibrary).
//
// InitNet(servers, callback) closes any current connection and starts connecting to the
// servers of the block (m_nNum of them, 1 to 3, tried in order) on the library's own I/O
// thread. InitNet(nullptr, nullptr) only closes; when it returns no callback is running or
// will run. InitNet must not be called from inside the callback.
//
// NetAsk(request) queues one request: a TCMDHEAD followed by m_nLen body bytes. The bytes are
// copied before it returns. Requests queued while connecting are sent once connected.
//
// The callback runs on the library's thread with (kind, data, length):
//   0  one complete answer (header and body, contiguous); data is valid during the call only
//   1  connected; data is the TSERVADDR reached
//   2  connection lost, or no server could be reached; data is the TSERVADDR concerned
//   3  other status; data is a short ASCII text
// Both entry points return 0 on success and a negative value when the call was refused.
#pragma once

#include <cstdint>

#include "NetTypes.h"

extern "C" {
using TNetCallback = void (*)(int32_t kind, const void* data, uint32_t length);
using TInitNetProc = int32_t (*)(const TMULSERVADDR* servers, TNetCallback callback);
using TNetAskProc = int32_t (*)(const void* request);
}

enum TNetEventKind : int32_t {
    kNetAnswer = 0,
    kNetConnected = 1,
    kNetLost = 2,
    kNetStatus = 3,
};

// File name of the library in the program folder.
inline constexpr const char* kNetLibraryFile = "libNetDLL.so";
