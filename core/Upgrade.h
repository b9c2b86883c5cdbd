// Program upgrades left in the program folder: "upgrade/zentaro" replaces "zentaro" at the
// next start, but only when "upgrade/zentaro.sig" is a valid Ed25519 signature of it under
// the release key the configuration names. An upgrade that cannot be verified is never
// installed and is left in place for the user to inspect.
//
// Plain functions; called once on the main thread during start-up.
#pragma once

#include <string>
#include <string_view>

struct TUpgradeResult {
    enum Kind { None, Applied, Refused } status = None;
    std::string message;
};

// `publicKeyBase64`: the 32-byte Ed25519 public key, Base64. The replacement is written
// atomically with mode 0755; the upgrade files are removed once it is in place.
TUpgradeResult ApplyPendingUpgrade(const std::string& programDir, std::string_view publicKeyBase64);

// Base64 (RFC 4648) decoding; false for malformed text. Blanks and line breaks are skipped.
bool DecodeBase64(std::string_view text, std::string* out);

inline constexpr const char* kProgramFile = "zentaro";
