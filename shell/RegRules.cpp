/*
 * Checks registration and reset fields against PCRE2 patterns, each compiled once into a
 * function-local static on first use. TPattern owns one compiled pattern, and each Matches call
 * makes and frees its own match data, so a pattern keeps no state between matches. Lengths are
 * counted in bytes, except in the non-ASCII password case.
 */
#include "RegRules.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace regrules {
namespace {

// A compiled pattern kept for the life of the process; patterns are constants, so a
// compile failure is a programming error and the pattern then matches nothing.
class TPattern {
  public:
    explicit TPattern(const char* pattern) {
        int err = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                              PCRE2_UTF | PCRE2_UCP, &err, &offset, nullptr);
    }
    ~TPattern() { pcre2_code_free(code_); }
    TPattern(const TPattern&) = delete;
    TPattern& operator=(const TPattern&) = delete;

    bool Matches(std::string_view text) const {
        if (code_ == nullptr) return false;
        pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_, nullptr);
        // Malformed UTF-8 is reported as a failed match, never read past.
        const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                   0, md, nullptr);
        pcre2_match_data_free(md);
        // pcre2_match returns a negative code for no match or for an error, so only those count as
        // failure.
        return rc >= 0;
    }

  private:
    pcre2_code* code_ = nullptr;
};

const TPattern& AccountPattern() {
    static const TPattern p("^[A-Za-z\\x{4E00}-\\x{9FA5}][A-Za-z0-9_\\x{4E00}-\\x{9FA5}]*(?<!_)$");
    return p;
}

}  // namespace

bool IsValidAccount(std::string_view utf8) {
    // Counts bytes, not characters: each ideograph takes three bytes, so two ideographs (6 bytes)
    // pass and five (15 bytes) fail.
    return utf8.size() >= 6 && utf8.size() <= 12 && AccountPattern().Matches(utf8);
}

TPasswordCheck CheckPassword(std::string_view utf8) {
    static const TPattern charset("^[A-Za-z0-9]*$");
    if (!charset.Matches(utf8)) {
        // Characters beyond ASCII count as one each for the length rule.
        static const TPattern length("^.{6,16}$");
        // Here length is counted in characters: "abcde中" has six and gives BadCharacters, "ab!"
        // has three and gives BadLength.
        return length.Matches(utf8) ? TPasswordCheck::BadCharacters : TPasswordCheck::BadLength;
    }
    if (utf8.size() < 6 || utf8.size() > 16) return TPasswordCheck::BadLength;
    return TPasswordCheck::Ok;
}

bool IsValidMobile(std::string_view utf8) {
    static const TPattern p("^[1][3458]\\d{9}$");
    return p.Matches(utf8);
}

bool IsValidEmail(std::string_view utf8) {
    static const TPattern p("^(\\S)+[@]{1}(\\S)+[.]{1}(\\w)+$");
    return p.Matches(utf8);
}

bool IsValidResetEmail(std::string_view utf8) {
    static const TPattern p("^(\\S)+@(\\S)+\\.(\\S)+$");
    return p.Matches(utf8);
}

int PasswordStrength(std::string_view utf8) {
    if (utf8.empty()) return 0;
    bool digitsOnly = true;
    for (const char c : utf8) digitsOnly = digitsOnly && c >= '0' && c <= '9';
    const bool longer = utf8.size() > 8;
    // Eight digits give 1 and nine give 2; "abc" gives 2 and nine letters give 3.
    if (digitsOnly) return longer ? 2 : 1;
    return longer ? 3 : 2;
}

std::optional<uint32_t> ParseVerificationCode(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > 10) return std::nullopt;
    uint64_t v = 0;
    for (const char c : utf8) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    // Ten digits stay far below the 64-bit limit, so v cannot overflow; "4294967296", one past the
    // 32-bit maximum, is refused.
    if (v > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<uint32_t>(v);
}

}  // namespace regrules
