/*
 * Holds the fixed table of built-in indicator calculations and finds an entry either by its exact
 * name or by its TIndCalc ordinal. For example, BOLL writes 3 rows and reads 2 parameters. Its
 * zeroParams of 0b10 lets parameter 1 be 0, while parameter 0 must be at least 1.
 */
#include "BuiltinInds.h"

namespace {

// In the order the names are compared; the index is the TIndCalc ordinal.
constexpr TBuiltinSpec kBuiltins[] = {
    {"MA", TIndCalc::MA, 6, 0, 6, 0},         {"VOL", TIndCalc::VOL, 4, 0, 3, 0},
    {"MACD", TIndCalc::MACD, 3, 0, 3, 0},     {"KDJ", TIndCalc::KDJ, 3, 0, 3, 0},
    {"RSI", TIndCalc::RSI, 3, 0, 3, 0},       {"BOLL", TIndCalc::BOLL, 3, 0, 2, 0b10},
    {"W&R", TIndCalc::WR, 2, 0, 2, 0},        {"OBV", TIndCalc::OBV, 2, 0, 1, 0},
    {"BIAS", TIndCalc::BIAS, 3, 0, 3, 0},     {"BRAR", TIndCalc::BRAR, 2, 0, 1, 0},
    {"CCI", TIndCalc::CCI, 1, 0, 1, 0},       {"DMI", TIndCalc::DMI, 4, 0, 2, 0},
    {"CR", TIndCalc::CR, 5, 0, 5, 0},         {"PSY", TIndCalc::PSY, 2, 0, 2, 0},
    {"BBI", TIndCalc::BBI, 1, 0, 4, 0},       {"KD", TIndCalc::KD, 2, 0, 3, 0},
    {"DMA", TIndCalc::DMA, 2, 0, 3, 0},       {"TRIX", TIndCalc::TRIX, 2, 0, 2, 0},
    {"金钱线", TIndCalc::JQX, 8, 0, 0, 0},    {"牛股侦探", TIndCalc::NGZT, 6, 0b110000, 0, 0},
    {"翻倍起航", TIndCalc::FBQH, 8, 0, 0, 0}, {"先锋量能", TIndCalc::XFLN, 9, 0b100011110, 0, 0},
    {"飞龙在天", TIndCalc::FLZT, 5, 0, 0, 0},
};
// BuiltinSpec indexes the table with no bounds check, so the table's length is fixed to
// kBuiltinIndCount at compile time.
static_assert(std::size(kBuiltins) == kBuiltinIndCount);

}  // namespace

// A linear scan comparing bytes exactly, with no case folding; a name not in the table gives
// nullptr.
const TBuiltinSpec* FindBuiltin(std::string_view name) {
    for (const TBuiltinSpec& b : kBuiltins) {
        if (name == b.name) return &b;
    }
    return nullptr;
}

const TBuiltinSpec& BuiltinSpec(TIndCalc calc) {
    return kBuiltins[static_cast<int>(calc)];
}
