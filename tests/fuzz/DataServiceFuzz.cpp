// The terminal's data service fed whole answers in any order. The input is a stream of
// messages as the network library delivers them (header, then m_nLen body bytes); each is
// handed to mProcessData, the one entry point of answers. A message whose declared body runs
// past the input is handed over cut short, as a damaged block. A header of type 0xFFFF is
// no message: it moves the service's clock on by its tag (modulo two minutes) in
// milliseconds, so the start-up watchdog and other timers run between answers.
//
// The service starts connected, with the start-up chain under way (type document, market
// base and code tables asked), over a copy of the shipped program folder. Creating one costs
// milliseconds, so while fuzzing one service takes many inputs and is created afresh every
// kInputsPerService; with ZT_FUZZ_FRESH=1 in the environment every input gets a fresh one
// (the corpus runner does this, so a replayed input always meets the same service).
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzService.h"
#include "FuzzTarget.h"

namespace {

constexpr uint16_t kAdvanceClock = 0xFFFF;
constexpr int kInputsPerService = 1000;

std::unique_ptr<TFuzzService> g_service;
int g_inputs = 0;
bool g_fresh = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* fresh = std::getenv("ZT_FUZZ_FRESH");
    g_fresh = fresh != nullptr && fresh[0] == '1';
    std::atexit([] { g_service.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_service || g_fresh || ++g_inputs >= kInputsPerService) {
        g_service.reset();
        g_service = std::make_unique<TFuzzService>();
        g_inputs = 0;
    }
    TFuzzService& s = *g_service;
    while (size > 0) {
        TCMDHEAD head{};
        if (size < sizeof head) {
            s.Deliver(data, size);
            break;
        }
        std::memcpy(&head, data, sizeof head);
        if (head.m_wCmdType == kAdvanceClock) {
            s.Advance(head.m_nExpandInfo % 120000);
            data += sizeof head;
            size -= sizeof head;
            continue;
        }
        const size_t whole = sizeof head + head.m_nLen;
        const size_t block = whole <= size ? whole : size;
        // The service must read only the block it was given; a copy of exactly that many
        // bytes lets the sanitizers see any read past it.
        const std::vector<uint8_t> copy(data, data + block);
        s.Deliver(copy.data(), copy.size());
        data += block;
        size -= block;
    }
    s.Forget();
    return 0;
}
