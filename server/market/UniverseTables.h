// Fixed tables of the universe: exchanges and trade times, industries, concepts, regions,
// well-known stocks, indexes, fund themes, futures products, metals and rates.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/BaseTypes.h"
#include "server/market/Names.h"

struct TExchangeRow {
    char a, b;
    uint16_t attr;
    uint8_t levels;
    std::vector<std::vector<TTimeFrag>> sets;
};
const std::vector<TExchangeRow>& ExchangeRows();

struct TIndustryRow {
    TWord name;
    std::vector<TWord> suffixes;  // name endings of its companies
    double beta, sigma;
};
const std::vector<TIndustryRow>& IndustryRows();
const std::vector<TWord>& ConceptRows();
const std::vector<TWord>& RegionRows();

// A real, well-known stock: exchange 0/1, code, name, initials, industry row, price at
// 2019 (or issue price), total shares in hundred millions, listing date when after 2019.
struct TFamousRow {
    int exc;
    std::string_view code;
    TWord name;
    int industry;
    double price;
    double shares;
    uint32_t listed;
};
const std::vector<TFamousRow>& FamousRows();

// Indexes: exchange, code, name, members rule, base level.
enum class TIndexRule : uint8_t {
    ShComposite,
    ShA,
    ShB,
    ShTop,
    ShNext,
    StarTop,
    SzA,
    SzB,
    SzTop,
    SmeTop,
    SmeAll,
    ChiNextTop,
    ChiNextAll,
    BothTop,
    BothNext,
};
struct TIndexRow {
    int exc;
    std::string_view code;
    TWord name;
    TIndexRule rule;
    int skip, count;  // for Top/Next rules: members by float value from `skip`, `count` many
    double base;
};
const std::vector<TIndexRow>& IndexRows();

// Fund themes: name stem and the index code followed (full code).
struct TFundTheme {
    TWord stem;
    std::string_view tracks;
};
const std::vector<TFundTheme>& FundThemes();
const std::vector<TWord>& FundCompanies();

struct TFutureRow {
    int group;              // 60 index, 61 Shanghai, 62 Dalian, 63 Zhengzhou
    std::string_view root;  // "IF", "cu", "SR"
    TWord name;             // "沪深", "沪铜"
    double level;           // price level at the history start
    uint8_t prec;
    int tick;  // in units of 10^-prec
    double limit;
    uint8_t tradeSet;         // trade-time set of SF
    std::string_view months;  // contract months, e.g. "159" = Jan, May, Sep; "*" monthly
    std::string_view index;   // index followed (index futures)
};
const std::vector<TFutureRow>& FutureRows();

struct TSimpleRow {
    std::string_view code;
    TWord name;
    double level;
    double sigma;
    int group;  // FE: 80 base rates, 81 cross rates
};
const std::vector<TSimpleRow>& MetalRows();
const std::vector<TSimpleRow>& RateRows();
