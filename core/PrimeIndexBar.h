// The headline index bar of the main window: for each of the first three headline indexes
// (Shanghai, Shenzhen, growth board) the texts of its cell and their colour, so that the
// window only paints. Plain data; main thread (it reads the data service).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TDataService;

struct TRgb {
    uint8_t r = 255, g = 255, b = 255;
    bool operator==(const TRgb&) const = default;
};

constexpr TRgb kPrimeUpColor{255, 85, 85};
constexpr TRgb kPrimeDownColor{56, 227, 100};
constexpr TRgb kPrimeFlatColor{255, 255, 255};
constexpr int kPrimeIndexCells = 3;

struct TPrimeIndexCell {
    std::string label;  // "沪", "深", "创"
    std::string code;   // full code
    bool hasQuote = false;
    std::string price;             // last price, two decimals; "--" until a quote arrived
    std::string change;            // last - previous close, two decimals
    std::string percent;           // "1.23%", or "-" without a previous close
    std::string amount;            // turnover in hundred millions: "1234.5亿"
    int direction = 0;             // 1 up, -1 down, 0 unchanged (beyond 0.000001 either way)
    TRgb color = kPrimeFlatColor;  // of price, change and percent
};

// The figures of one index formatted for the bar.
TPrimeIndexCell FormatPrimeIndex(const std::string& label, const std::string& code, double last,
                                 double previousClose, double amount);

// The cells of the first three headline indexes; an index the code tables do not know, or
// one without a quote yet, shows "--" in white.
std::vector<TPrimeIndexCell> PrimeIndexCells(const TDataService& ds);
