#include "Pinyin.h"

#include <cctype>
#include <cstdint>

#include "TextCodec.h"

namespace {

// First GB2312 code of each initial in level 1 (0xB0A1-0xD7F9); level 1 is sorted by
// pronunciation, so a character's initial is that of the last boundary not above it.
// I, U and V begin no syllable.
struct Boundary {
    unsigned code;
    char initial;
};
constexpr Boundary kBoundaries[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};
constexpr unsigned kLevel1Last = 0xD7F9;

}  // namespace

char Gb2312Initial(unsigned code) {
    if (code < kBoundaries[0].code || code > kLevel1Last) return 0;
    char initial = 0;
    for (const Boundary& b : kBoundaries) {
        if (code < b.code) break;
        initial = b.initial;
    }
    return initial;
}

std::string PinyinInitials(std::string_view utf8) {
    const std::string gb = Utf8ToAnsi(utf8);
    std::string out;
    for (size_t i = 0; i < gb.size();) {
        const auto b = static_cast<unsigned char>(gb[i]);
        if (b < 0x80) {
            if (std::isalnum(b)) out.push_back(static_cast<char>(std::toupper(b)));
            ++i;
            continue;
        }
        if (i + 1 >= gb.size()) break;
        const unsigned code = (unsigned{b} << 8) | static_cast<unsigned char>(gb[i + 1]);
        if (const char c = Gb2312Initial(code)) out.push_back(c);
        i += 2;
    }
    return out;
}
