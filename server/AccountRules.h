// The terminal's rules for account fields, checked again on the server because a request
// may come from any client: user names, mobile numbers, e-mail addresses and digests.
#pragma once

#include <string>

// 6 to 12 UTF-8 bytes; first a letter (A-Z, a-z) or a CJK ideograph U+4E00..U+9FA5; then
// letters, ideographs, digits or "_"; not ending with "_".
bool ValidUserName(const std::string& name);

// Eleven digits starting with 13, 14, 15 or 18.
bool ValidMobile(const std::string& mobile);

// Something@something.word without blanks, at most 36 bytes (the request's field).
bool ValidEmail(const std::string& email);

// The key under which names and e-mail addresses are unique: ASCII letters folded to lower
// case (names are case-insensitive; ideographs have no case).
std::string FoldKey(const std::string& text);
