// TCatalog: the user's catalogue of saved stock-selection strategies (groups 1-10) with its
// display order and version, synchronised with the account server and stored in
// "CFG/catalog.dat". Group 0 stands for the catalogue itself. Owned by the data service.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TCtlgMember {
    int64_t mui64Ver = 0;    // server version of the member
    std::string mstrName;    // strategy name
    uint8_t mbyGroupID = 0;  // 1-10
    std::string mDate;       // the strategy's content (a JSON document)
};

class TCatalog {
  public:
    TCatalog() = default;
    TCatalog(const TCatalog&) = delete;
    TCatalog& operator=(const TCatalog&) = delete;

    std::string mstrUserName;
    uint8_t mbyGroup = 1;  // stored only
    std::string mstrOder;  // group numbers in display order, each followed by ";"
    uint64_t mui64Ver = 0;
    std::vector<std::unique_ptr<TCtlgMember>> mMembers;

    // The member of a group, or nullptr.
    TCtlgMember* mFindMember(int group) const {
        for (const auto& m : mMembers) {
            if (m->mbyGroupID == group) return m.get();
        }
        return nullptr;
    }
    // Back to an empty catalogue of group 1.
    void mReset() {
        mbyGroup = 1;
        mstrOder.clear();
        mui64Ver = 0;
        mMembers.clear();
    }
};
