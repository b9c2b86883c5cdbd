// Watchlist records: TCusPlank (one self-selected list) and TZXMember (one security in it).
// Copied by value in and out of the data service's list of watchlists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TZXMember {
    std::string mstrCode;    // full code ("SH600000")
    int32_t miSelDate = 0;   // date added, YYYYMMDD
    float msCostPrice = 0;   // last price when added
    int64_t mi64Hold = 0;    // quantity held
    uint8_t mbyChange = 0;   // edit flags of the list editor
    int32_t miOriginNO = 0;  // position before an edit
};

// Change flags of TCusPlank::mbyChange.
constexpr uint8_t kZXGNew = 1;
constexpr uint8_t kZXGChanged = 8;

// Most members a cloud list sends to the server.
constexpr int kMaxCloudMembers = 42;

struct TCusPlank {
    int32_t miID = 0;  // unique within the user; the default list is 0
    std::string mstrName;
    int32_t miSetIndex = -1;  // the list's entry in the service's set list
    bool mbCloud = false;
    uint8_t mbyGroup = 0;  // server group of a cloud list
    std::vector<TZXMember> mMembers;
    int64_t mui64Ver = 0;  // version last acknowledged by the server
    uint8_t mbyChange = 0;
    std::string mstrOriginName;
};

inline constexpr const char* kDefaultZXGName = "我的自选";
