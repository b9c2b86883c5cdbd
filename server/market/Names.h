// Chinese names with their pinyin initials, for the securities the model generates. Names are
// built from words whose initials are written beside them (characters with more than one
// reading, such as 行 in 银行, take the reading they have in that word), so the keyboard
// wizard finds every name by its initials.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TWord {
    std::string_view text;
    std::string_view py;  // one upper-case initial per character; digits and Latin as is
};

// Two-character words that start company names (places, brands).
const std::vector<TWord>& CompanyPrefixWords();

// Words whose initials do not follow the code-page order of their characters (a second
// reading, such as 行 read háng in 银行); the tests check every other character against
// that order.
const std::vector<TWord>& PolyphonicWords();

struct TName {
    std::string name;
    std::string py;
};

inline TName Join(const TWord& a, const TWord& b) {
    return {std::string(a.text) + std::string(b.text), std::string(a.py) + std::string(b.py)};
}
inline TName Join(const TName& a, const TWord& b) {
    return {a.name + std::string(b.text), a.py + std::string(b.py)};
}

// Initials of a text made only of Latin letters, digits and the symbols "+-*().": upper case,
// symbols dropped ("Au(T+D)" -> "AUTD").
std::string LatinInitials(std::string_view text);
