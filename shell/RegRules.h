// The field rules of the registration and password-reset windows, on UTF-8 text: account
// names, passwords, mobile numbers, e-mail addresses, the password strength meter and the
// verification code. Patterns run through PCRE2 in UTF mode.
//
// Plain functions; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace regrules {

// 6 to 12 UTF-8 bytes; starts with a letter (A-Z, a-z) or an ideograph U+4E00..U+9FA5; then
// letters, ideographs, digits or "_"; does not end with "_". The caller trims.
bool IsValidAccount(std::string_view utf8);

enum class TPasswordCheck { Ok, BadLength, BadCharacters };
// 6 to 16 characters, letters and digits only.
TPasswordCheck CheckPassword(std::string_view utf8);

// "1", then 3, 4, 5 or 8, then nine digits.
bool IsValidMobile(std::string_view utf8);
// Non-blanks, "@", non-blanks, ".", word characters: the whole text, not a part of it.
bool IsValidEmail(std::string_view utf8);
// The reset window's address form: non-blanks "@" non-blanks "." non-blanks.
bool IsValidResetEmail(std::string_view utf8);

// 0 nothing typed, 1 weak, 2 medium, 3 strong.
int PasswordStrength(std::string_view utf8);

// The verification code as an unsigned 32-bit number; nothing when it is not one.
std::optional<uint32_t> ParseVerificationCode(std::string_view utf8);

}  // namespace regrules
