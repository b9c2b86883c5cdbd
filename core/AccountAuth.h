// Account credentials as the terminal keeps and sends them: the password digest that
// replaces the typed password everywhere, the authentication string that web pages receive,
// and the "Auth.dat" file in the program folder from which they build it.
//
// Plain functions without state; safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "Status.h"

// The salt is part of the contract with the server: four lower-case letters, ":", four
// digits ("abcd:1234"). It is read from the configuration, never built in.
bool IsValidSalt(std::string_view salt);

// 32 lower-case hexadecimal digits of the MD5 of `bytes`.
std::string Md5Hex(std::string_view bytes);

// MD5 of the password text (UTF-8) followed by the salt, as 32 lower-case hex digits.
// InvalidArgument when the salt is not of the required form.
TStatus PasswordDigest(std::string_view password, std::string_view salt, std::string* digest);

// Base64 (RFC 4648, "=" padding) with a CR LF between lines of 76 output characters.
std::string Base64Lines(std::string_view bytes);

// Form-style URL encoding: letters, digits, "-", "." and "_" stay, a blank becomes "+",
// every other byte becomes "%XX" in upper-case hex.
std::string UrlEncode(std::string_view bytes);

// The authentication parameter of the web pages: the user name as the ANSI code page can
// express it, ":" and the digest, in UTF-8, Base64 with line breaks, URL-encoded.
std::string AuthString(std::string_view user_name, std::string_view digest);

// Contents of "Auth.dat" (code page 936, CR LF line ends): line 1 the authentication string,
// empty when the trimmed user name is empty; line 2 the trimmed user name.
std::string AuthFileText(std::string_view user_name, std::string_view digest);

// Writes "Auth.dat" into `folder` atomically, readable and writable by its owner only: the
// authentication string lets anyone who reads it act as the user on the web pages.
TStatus WriteAuthFile(const std::string& folder, std::string_view user_name,
                      std::string_view digest);

// Removes "Auth.dat" from `folder` (OK when there is none). The file is needed only while
// the program runs; removed at exit, and at start when a killed run left it behind, the
// digest does not stay on disk.
TStatus RemoveAuthFile(const std::string& folder);

// Leading and trailing blanks (space, tab, CR, LF) removed.
std::string TrimBlanks(std::string_view text);

inline constexpr const char* kAuthFileName = "Auth.dat";
