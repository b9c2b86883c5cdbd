/*
 * Checks that each pinyin-initials string in the name tables agrees with its characters. An
 * expected string is rebuilt from the UTF-8 text: listed polyphonic words are taken whole, and
 * each other CJK character is looked up by its GB2312 code. The result is then compared letter by
 * letter. Company first words are also checked to be two characters with two initials.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "core/TextCodec.h"
#include "server/market/Names.h"
#include "server/market/UniverseTables.h"

namespace {

// Initial of a GB2312 level-1 character: that level is ordered by pinyin.
char GbInitial(std::string_view utf8_char) {
    // A character that does not convert to exactly two bytes gets '?', which the test leaves
    // unchecked.
    const std::string gb = Utf8ToAnsi(utf8_char);
    if (gb.size() != 2) return '?';
    // The two bytes form a big-endian 16-bit code so it can be compared with the table's range
    // starts.
    const int code = (static_cast<unsigned char>(gb[0]) << 8) | static_cast<unsigned char>(gb[1]);
    static const struct {
        int from;
        char letter;
    } kStarts[] = {{0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'},
                   {0xB7A2, 'F'}, {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'},
                   {0xC0AC, 'L'}, {0xC2E8, 'M'}, {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'},
                   {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'}, {0xCBFA, 'T'}, {0xCDDA, 'W'},
                   {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'}, {0xD7FA, '?'}};
    char letter = '?';
    // The starts ascend and the loop never breaks, so the last start at or below the code wins;
    // codes below the first start stay '?'.
    for (const auto& s : kStarts) {
        if (code >= s.from) letter = s.letter;
    }
    return letter;
}

// Expected initials: polyphonic words as listed, other characters by code-page order.
std::string Expected(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        bool matched = false;
        // Listed words are tried first at each position and the first match is taken, so they
        // override the per-character lookup.
        for (const TWord& w : PolyphonicWords()) {
            if (text.substr(i, w.text.size()) == w.text) {
                out += w.py;
                i += w.text.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        const auto c = static_cast<unsigned char>(text[i]);
        // ASCII letters and digits keep their place in upper case; spaces and punctuation add no
        // initial.
        if (c < 0x80) {
            if (std::isalnum(c)) out.push_back(static_cast<char>(std::toupper(c)));
            ++i;
        } else {
            // A non-ASCII byte is taken as the start of a three-byte UTF-8 character, the width of
            // CJK characters in the basic plane.
            out.push_back(GbInitial(text.substr(i, 3)));
            i += 3;
        }
    }
    return out;
}

TEST(Names, EveryWordsInitialsMatchItsCharacters) {
    std::vector<TWord> words = CompanyPrefixWords();
    for (const auto& row : IndustryRows()) {
        words.push_back(row.name);
        words.insert(words.end(), row.suffixes.begin(), row.suffixes.end());
    }
    for (const auto& w : ConceptRows()) words.push_back(w);
    for (const auto& w : RegionRows()) words.push_back(w);
    for (const auto& f : FamousRows()) words.push_back(f.name);
    for (const auto& r : IndexRows()) words.push_back(r.name);
    for (const auto& f : FundThemes()) words.push_back(f.stem);
    for (const auto& f : FundCompanies()) words.push_back(f);
    for (const auto& f : FutureRows()) words.push_back(f.name);
    for (const auto& f : RateRows()) words.push_back(f.name);
    // Characters outside the pinyin-ordered level ('?') are taken as written.
    for (const TWord& w : words) {
        const std::string expected = Expected(w.text);
        // Lengths must match even where letters go unchecked, so a missing or extra initial still
        // fails.
        ASSERT_EQ(expected.size(), w.py.size()) << w.text;
        for (size_t i = 0; i < expected.size(); ++i) {
            if (expected[i] != '?') {
                EXPECT_EQ(expected[i], w.py[i]) << w.text;
            }
        }
    }
}

// Short names of ST stocks keep a company's first word, which is two characters with two
// initials.
TEST(Names, CompanyFirstWordsAreTwoCharacters) {
    for (const TWord& w : CompanyPrefixWords()) {
        // Six UTF-8 bytes are two three-byte CJK characters.
        EXPECT_EQ(w.text.size(), 6u) << w.text;
        EXPECT_EQ(w.py.size(), 2u) << w.text;
    }
}

}  // namespace
