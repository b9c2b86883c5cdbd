// The cached market files of the program folder: the market base, code tables, the finance
// file and the price-adjustment file. The first byte chooses the format, the rest is the
// file. A file that decodes must re-encode to bytes that decode to as many records, and,
// when its text is what real files hold (full codes of printable ASCII), a file written from
// what was read must read back and write again to the same bytes, so a cache rewritten at
// every start never drifts. (Writing may normalise what it cannot represent, such as a
// prefix that is not two letters, so damaged text is exempt from that second check.)
#include "FuzzTarget.h"
#include "core/MarketFiles.h"

namespace {

bool Representable(const TExcInfo&) {
    return true;
}
bool Representable(const TCODEITEM&) {
    return true;
}
bool Representable(const TBASIC_FINANCE&) {
    return true;
}
bool Representable(const TPowerFileRecord& r) {
    if (!r.isSecurity) return true;
    for (unsigned char c : r.fullCode) {
        if (c <= 0x20 || c >= 0x7F) return false;
    }
    return r.fullCode.size() >= 2 && r.fullCode.size() <= 33;
}

template <class Record, class Decode, class Encode, class Touch>
void RoundTrip(const uint8_t* data, size_t size, Decode decode, Encode encode, Touch touch) {
    std::vector<Record> records;
    if (!decode(data, size, &records).ok()) {
        if (!records.empty()) fuzz::Fail("records left after a failed decode");
        return;
    }
    for (const Record& r : records) touch(r);
    const std::vector<uint8_t> once = encode(records);
    std::vector<Record> again;
    if (!decode(once.data(), once.size(), &again).ok()) fuzz::Fail("re-encoded file refused");
    if (again.size() != records.size()) fuzz::Fail("record count changed by a round trip");
    for (const Record& r : records) {
        if (!Representable(r)) return;
    }
    if (encode(again) != once) fuzz::Fail("a rewritten file changed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* file = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 4) {
        case 0:
            RoundTrip<TExcInfo>(file, length, DecodeMarketBase, EncodeMarketBase,
                                [](const TExcInfo& e) {
                                    fuzz::TouchValue(e.mwPrefix);
                                    for (const TTradeTime& t : e.mpTradeTime) {
                                        for (const TTimeFrag& f : t.mpFrag) fuzz::TouchValue(f);
                                    }
                                });
            break;
        case 1:
            RoundTrip<TCODEITEM>(file, length, DecodeCodeTableFile, EncodeCodeTableFile,
                                 [](const TCODEITEM& i) { fuzz::TouchValue(i); });
            break;
        case 2:
            RoundTrip<TBASIC_FINANCE>(
                file, length, DecodeFinanceFile, EncodeFinanceFile,
                [](const TBASIC_FINANCE& r) { fuzz::TouchText(FinanceFullCode(r)); });
            break;
        default:
            RoundTrip<TPowerFileRecord>(file, length, DecodePowerFile, EncodePowerFile,
                                        [](const TPowerFileRecord& r) {
                                            fuzz::TouchText(r.fullCode);
                                            fuzz::TouchValue(r.time);
                                        });
            break;
    }
    return 0;
}
