// TCommandWord: the command word that navigation buttons, menu items and hot keys carry
// (unsigned 32): bits 24-27 the command; for list commands bits 0-1 a sort type, bits 2-9 a
// field and bits 12-23 a set (watchlist) index; for commands about one security bits 16-23
// an exchange index and bits 0-15 the security's index. Words above 0x0FFFFFFF are not
// commands.
#pragma once

#include <cstdint>

#include "core/BaseTypes.h"

// The commands of bits 24-27.
enum class TCommand : uint8_t {
    None = 0,
    QuoteBoard = 1,           // the quote board of the set, with the sort
    BoardAtSecurity = 2,      // the quote board at the security, keeping set and sort
    Trend = 3,                // the intraday chart of the security, keeping set and sort
    KLine = 4,                // the K-line chart of the security, keeping set and sort
    CompanyInfo = 5,          // company information of the view's security
    SwitchChart = 6,          // intraday <-> K-line of the view's security
    Watchlist = 7,            // the watchlist view of the list, with the sort
    WatchlistAtSecurity = 8,  // the watchlist view at the security, keeping set and sort
    HotBoards = 9,            // hot boards of the set, with the sort
    Panorama = 10,
    Selection = 11,  // condition selection
    OilList = 12,
    TradeDetails = 13,      // trade details of the view's security
    Broker = 14,            // the broker's trading program (not part of this build)
    CompositeRanking = 15,  // composite ranking of the set in bits 16-23
};

struct TCommandWord {
    static constexpr uint32_t kMaxWord = 0x0FFFFFFF;

    TCommand command = TCommand::None;
    TSortType sortType = stNoSort;
    TFieldID sortField = fidXH;
    int32_t setIndex = 0;  // bits 12-23
    int32_t exchange = 0;  // bits 16-23
    int32_t security = 0;  // bits 0-15

    static bool Valid(uint32_t word) { return word <= kMaxWord; }
    static TCommandWord Decode(uint32_t word) {
        TCommandWord w;
        w.command = static_cast<TCommand>((word >> 24) & 0x0F);
        const uint32_t sort = word & 0x03;
        w.sortType = sort <= stAscend ? static_cast<TSortType>(sort) : stNoSort;
        const uint32_t field = (word >> 2) & 0xFF;
        w.sortField =
            field < static_cast<uint32_t>(kFieldIDCount) ? static_cast<TFieldID>(field) : fidXH;
        w.setIndex = static_cast<int32_t>((word >> 12) & 0xFFF);
        w.exchange = static_cast<int32_t>((word >> 16) & 0xFF);
        w.security = static_cast<int32_t>(word & 0xFFFF);
        return w;
    }
    // The word of a command without arguments.
    static uint32_t Of(TCommand command) { return static_cast<uint32_t>(command) << 24; }
    static uint32_t ListWord(TCommand command, int32_t setIndex, TFieldID field, TSortType sort) {
        return Of(command) | (static_cast<uint32_t>(setIndex & 0xFFF) << 12) |
               (static_cast<uint32_t>(field) << 2) | static_cast<uint32_t>(sort);
    }
    static uint32_t SecurityWord(TCommand command, int32_t exchange, int32_t security) {
        return Of(command) | (static_cast<uint32_t>(exchange & 0xFF) << 16) |
               static_cast<uint32_t>(security & 0xFFFF);
    }
};
