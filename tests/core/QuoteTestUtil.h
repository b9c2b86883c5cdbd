// Quote items, answer bodies and request readers shared by the data-service quote tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServiceFakes.h"
#include "core/DynaCodec.h"
#include "core/ProtoQuotes.h"

// A stock quote at 10:00:00 on 2024-01-05 (prices with two decimals).
inline TDYNAITEM QuoteItem(float last, int64_t volume = 1000, int64_t amount = 0) {
    TDynamicInfo d;
    d.mTime = EncodeDate(2024, 1, 5) + EncodeTime(10, 0, 0);
    d.msOpen = d.msHigh = d.msLow = d.msNew = last;
    d.mi64Volume = volume;
    d.mi64Amount = amount;
    return EncodeDynaItem(d, TDynaContext{2, 5, false, 0});
}

inline std::vector<uint8_t> ListBody(uint8_t count, const std::vector<TListDynaItem>& items) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeDynaListAnswer(w, count, items);
    return body;
}

// The codes and field word of a sent quote-list request.
inline TDynaListRequest SentList(const TSentRequest& r) {
    TDynaListRequest q;
    EXPECT_TRUE(DecodeDynaListRequest(r.body.data(), r.body.size(), &q).ok());
    return q;
}

inline std::vector<std::string> FullCodes(const TDynaListRequest& q) {
    std::vector<std::string> out;
    for (const TCodeEntry& e : q.codes) out.push_back(e.FullCode());
    return out;
}
