// TCommandManager: the keyboard wizard's command list. Every security (by full code and by
// each pinyin alternative), every hot key and every formula is one searchable key; typing
// matches the keys that contain the input and ranks them: exact 4-character tails first,
// exact keys next, then by entry kind (stock codes, index codes, other codes, then pinyin in
// the same order), by match position and by key.
//
// One instance lives for the whole program (created before the data service, which feeds
// it as code tables load). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BaseTypes.h"

class TCommodity;

// One target, shared by the keys that lead to it.
struct TCmdItem {
    TCommandType meCmdType = cdtHotKey;
    int32_t miExc = -1;    // exchange, -1 for commands
    int32_t miID = 0;      // security index, or the command word of a hot key
    std::string mstrCode;  // full code of a security, "" for commands
    std::string mstrName;
};
using PCmdItem = std::shared_ptr<TCmdItem>;

// One searchable key.
struct TCmdIndex {
    std::string mstrCmd;   // the key, at most 12 characters
    std::string mstrSort;  // 4-character kind prefix, then the key
    PCmdItem mpCmdItem;
    std::string mstrUpper;  // the key upper-cased, for case-blind matching
};

// Scoped: "mtNormal" is also a TMineType value.
enum class TMatchType : uint8_t {
    mtNormal,      // everything but formulas
    mtSelectComm,  // securities only
    mtAnalyze,     // everything
};

class TCommandManager {
  public:
    TCommandManager() = default;
    TCommandManager(const TCommandManager&) = delete;
    TCommandManager& operator=(const TCommandManager&) = delete;

    // A security: one key for its full code (when it has a code) and one per pinyin
    // alternative (mstrPY split at "`"). Nothing for a null security or one with neither.
    void mAddCmd(TCommandType kind, const TCommodity* security);
    // A hot key or formula: the key is the command text.
    void mAddCmd(TCommandType kind, int32_t id, std::string_view command, std::string_view code,
                 std::string_view name);
    void mDelCmdByType(TCommandType kind);
    void mDelCmdByTypeAndExc(TCommandType kind, int32_t exchange);
    void mClear();

    // Fills the match list for `input`.
    void mPrepareMatchData(std::string_view input, TMatchType match);

    int32_t miMatchNum() const { return static_cast<int32_t>(mpMatchData.size()); }
    // Entry i of the last match (0 <= i < miMatchNum()).
    const TCmdIndex& mGetMatch(int32_t i) const { return mEntries[mpMatchData[i]]; }
    int32_t Count() const { return static_cast<int32_t>(mEntries.size()); }

  private:
    void Add(std::string_view key, std::string_view prefix, const PCmdItem& item);

    std::vector<TCmdIndex> mEntries;
    std::vector<int32_t> mpMatchData;  // indexes into mEntries
};
