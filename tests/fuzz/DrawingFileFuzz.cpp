// The drawing file "CFG/ztocfg.dat": any bytes read into a store. Whatever was read (a
// damaged file keeps what was read before the damage) must write out as a file that reads
// back whole and writes again to the same bytes, so a store saved at every exit never
// drifts or grows.
#include "FuzzTarget.h"
#include "analysis/DrawingDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TDODoc store("");
    (void)store.mDecode(data, size);
    const std::vector<uint8_t> once = store.mEncode();
    TDODoc again("");
    if (!again.mDecode(once.data(), once.size()).ok())
        fuzz::Fail("a written store reads back damaged");
    if (again.ObjectCount() != store.ObjectCount()) fuzz::Fail("objects lost through a save");
    if (again.mEncode() != once) fuzz::Fail("a store written twice differs");
    fuzz::g_sink = fuzz::g_sink + once.size();
    return 0;
}
