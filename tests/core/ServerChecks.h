// Checks of core's integration tests that look past the data service: what the server
// serves (asked directly, with the protocol codecs), accounts made directly with it, the
// market a start-up built as comparable text, and the files of a program folder.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/DataService.h"

// What the server serves at this moment, asked over a connection of its own with the
// protocol codecs (independently of the data service), in the shape of the terminal's cache
// files. ok is false when an answer did not come.
struct TServedFile {
    uint32_t mark = 0;
    uint32_t version = 0;
    std::vector<uint8_t> bytes;
};
struct TServedMarket {
    bool ok = false;
    uint16_t typeMark = 0;
    std::string typeDocument;  // "classdict.xml"
    uint16_t baseMark = 0;
    std::vector<uint8_t> marketBase;  // "marketbase.dat"
    std::vector<uint16_t> prefixes;   // exchanges in market-base order
    std::vector<uint32_t> tableMarks;
    std::vector<std::vector<uint8_t>> tableFiles;  // "CD/<letters>.dat" of each exchange
    TServedFile finance, power;                    // "Finance/full.FIN", "Finance/full.PWR"
};
TServedMarket AskServedMarket(uint16_t port);

// A user name no other test of this process uses.
std::string NewUserName();
// Registers the account directly with the server; true when it was accepted.
bool RegisterAccount(uint16_t port, const std::string& name, const std::string& digest);

// The market a start-up built, as comparable text: every security by exchange in list
// order (full code, mwID, name, kind, boards), its finance records and rights events (as
// digests), the sets and the quote-board tabs.
struct TMarketShape {
    size_t codes = 0;
    std::string securities, finance, power, sets, tabs;
};
TMarketShape ShapeOf(const TDataService& ds);
// The first fault a start-up must never leave (a position and mwID that disagree, a lookup
// that misses or names another object, a security listed twice, a board listed twice for
// one security), or "" when there is none.
std::string UniverseFault(const TDataService& ds);

// "" when the texts are equal, else both texts around their first difference.
std::string FirstDifference(const std::string& a, const std::string& b);
// "" when both markets have the same securities, sets, tabs, finance and rights, else the
// first part that differs and where.
std::string ShapeDifference(const TMarketShape& a, const TMarketShape& b);

// Regular files under `dir`, relative to it.
std::set<std::string> ListFiles(const std::string& dir);
std::vector<uint8_t> ReadBytes(const std::string& path);
