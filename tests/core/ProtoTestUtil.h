// Helpers shared by the protocol codec tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/Protocol.h"

// Every message type of the protocol but the rejection 0x8002.
inline constexpr uint16_t kMessageTypes[] = {
    msg::kTypeXml,       msg::kMarketBase,   msg::kCodeTable,   msg::kMktDyna,
    msg::kTrend,         msg::kKLine,        msg::kCJMX,        msg::kTypeList,
    msg::kDynaList,      msg::kCancelPush,   msg::kServerInit,  msg::kFile,
    msg::kPlankSubClass, msg::kPlankMember,  msg::kStkPlank,    msg::kCommDayStat,
    msg::kMktCurStat,    msg::kCommTypeList, msg::kShortNotice, msg::kIndexOfUp,
    msg::kMktStkPlank,   msg::kHistoryMine,  msg::kCurMine,     msg::kCommMulDayStat,
    msg::kNotice,        msg::kAccUsed,      msg::kRegister,    msg::kLogin,
    msg::kGetCode,       msg::kResetPass,    msg::kSyncUpload,  msg::kSyncDownload,
    msg::kSyncDelete,
};

// The body an encoder writes.
template <class F>
std::vector<uint8_t> Body(F&& encode) {
    std::vector<uint8_t> out;
    TWireWriter w(&out);
    encode(w);
    return out;
}

// Every cut of a request body short of its full length must be refused by its decoder.
template <class Q, class Decode>
void ExpectEveryTruncationFails(const std::vector<uint8_t>& body, Decode decode) {
    for (size_t cut = 0; cut < body.size(); ++cut) {
        Q q;
        EXPECT_FALSE(decode(body.data(), cut, &q).ok()) << "cut at " << cut;
    }
}

template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}
