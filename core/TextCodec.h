// Conversion between UTF-8 (the program's text in memory and every answer of the quote
// server) and code page 936 (the "ANSI" text that requests carry). Thread-safe: each thread
// keeps its own converters.
#pragma once

#include <string>
#include <string_view>

enum class TTextEncoding { Utf8, Ansi };

// Characters that code page 936 cannot express become '?'; malformed UTF-8 bytes too.
std::string Utf8ToAnsi(std::string_view utf8);

// Bytes that are not valid code page 936 become U+FFFD.
std::string AnsiToUtf8(std::string_view ansi);

// Replaces every malformed UTF-8 sequence with U+FFFD so that text from the wire can be
// shown and stored without surprises further on.
std::string SanitizeUtf8(std::string_view bytes);
