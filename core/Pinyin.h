// Pinyin initials of Chinese text, for matching and sorting names the way the keyboard
// wizard does ("浦发银行" -> "PFYH"). Covers the GB2312 level-1 characters (the 3755 common
// ones, which that code page orders by pronunciation); ASCII letters and digits pass
// through upper-cased; other characters are dropped.
#pragma once

#include <string>
#include <string_view>

std::string PinyinInitials(std::string_view utf8);

// The initial of one character given as its GB2312 code (high byte << 8 | low byte), or 0
// when the character is not in level 1.
char Gb2312Initial(unsigned code);
