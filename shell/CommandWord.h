// TCommandWord: the command word that navigation buttons, menu items and hot keys carry
// (unsigned 32): bits 24-27 the command; for list commands bits 0-1 a sort type, bits 2-9 a
// field and bits 12-23 a set (watchlist) index; for commands about one security bits 16-23
// an exchange index and bits 0-15 the security's index. Words above 0x0FFFFFFF are not
// commands.
#pragma once

#include <cstdint>

#include "core/BaseTypes.h"

struct TCommandWord {
    static constexpr uint32_t kMaxWord = 0x0FFFFFFF;

    uint32_t command = 0;
    TSortType sortType = stNoSort;
    TFieldID sortField = fidXH;
    int32_t setIndex = 0;   // bits 12-23
    int32_t exchange = 0;   // bits 16-23
    int32_t security = 0;   // bits 0-15

    static bool Valid(uint32_t word) { return word <= kMaxWord; }
    static TCommandWord Decode(uint32_t word) {
        TCommandWord w;
        w.command = (word >> 24) & 0x0F;
        const uint32_t sort = word & 0x03;
        w.sortType = sort <= stAscend ? static_cast<TSortType>(sort) : stNoSort;
        const uint32_t field = (word >> 2) & 0xFF;
        w.sortField = field < static_cast<uint32_t>(kFieldIDCount) ? static_cast<TFieldID>(field) : fidXH;
        w.setIndex = static_cast<int32_t>((word >> 12) & 0xFFF);
        w.exchange = static_cast<int32_t>((word >> 16) & 0xFF);
        w.security = static_cast<int32_t>(word & 0xFFFF);
        return w;
    }
    static uint32_t ListWord(uint32_t command, int32_t setIndex, TFieldID field, TSortType sort) {
        return (command << 24) | (static_cast<uint32_t>(setIndex & 0xFFF) << 12) |
               (static_cast<uint32_t>(field) << 2) | static_cast<uint32_t>(sort);
    }
    static uint32_t SecurityWord(uint32_t command, int32_t exchange, int32_t security) {
        return (command << 24) | (static_cast<uint32_t>(exchange & 0xFF) << 16) |
               static_cast<uint32_t>(security & 0xFFFF);
    }
};
