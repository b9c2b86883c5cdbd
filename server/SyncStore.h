// TSyncStore: a user's cloud objects, by object (0 watchlist, 1 strategy catalogue) and group,
// each with a version that grows by one with every upload or deletion. Tables live in the
// account database; calls are serialised by the account store's mutex. Thread-safe.
//
// Download semantics (what the terminal's answer handling expects):
//   nothing stored, or a deleted member the client does not hold -> result 32 (nothing);
//   the client already holds the stored version                    -> result 32;
//   a catalogue member deleted since the client got it -> result 0 with group 0xFF, which
//     differs from the group asked and makes the terminal drop its copy;
//   otherwise result 0 with the stored name, version and payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TAccountStore;

namespace syncr {
constexpr uint8_t kOk = 0;
constexpr uint8_t kDenied = 1;      // name and digest do not log in
constexpr uint8_t kBadRequest = 2;  // object, group or payload out of range
constexpr uint8_t kNothing = 32;
constexpr uint8_t kStoreError = 100;
constexpr uint8_t kGoneGroup = 0xFF;
constexpr uint8_t kMaxCatalogGroup = 10;
constexpr size_t kMaxCatalogText = 64 * 1024;
}  // namespace syncr

class TSyncStore {
  public:
    explicit TSyncStore(TAccountStore* accounts);  // creates its table when missing
    TSyncStore(const TSyncStore&) = delete;
    TSyncStore& operator=(const TSyncStore&) = delete;

    struct TUploadResult {
        uint8_t result = syncr::kOk;
        int64_t version = 0;
    };
    // `payload` is the member records of a watchlist or the text of a catalogue group.
    TUploadResult Upload(int64_t user, uint8_t object, uint8_t group, const std::string& name,
                         const std::vector<uint8_t>& payload);

    struct TDownload {
        uint8_t result = syncr::kNothing;
        uint8_t group = 0;
        int64_t version = 0;
        std::string name;
        std::vector<uint8_t> payload;
    };
    TDownload Download(int64_t user, uint8_t object, uint8_t group, int64_t held_version);

    // Deletes catalogue member `group` (1..10): kOk, or kNothing when none is stored.
    uint8_t DeleteCatalogMember(int64_t user, uint8_t group);

  private:
    TAccountStore* accounts_;
};
