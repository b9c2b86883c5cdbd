/*
 * Turns the first headline indexes of the data service into cells that are ready to paint. An
 * index with a quote goes through FormatPrimeIndex, and anything else becomes a "--" placeholder.
 */
#include "PrimeIndexBar.h"

#include <cstdio>

#include "DataService.h"
#include "FieldFormat.h"

namespace {

// A last price below this counts as no quote yet.
constexpr double kEpsilon = 0.000001;

std::string Fixed(double v, int decimals) {
    return FixedText(v, decimals);
}

}  // namespace

TPrimeIndexCell FormatPrimeIndex(const std::string& label, const std::string& code, double last,
                                 double previousClose, double amount) {
    TPrimeIndexCell cell;
    cell.label = label;
    cell.code = code;
    cell.hasQuote = true;
    const double change = last - previousClose;
    const TColorRole role = UpDownOf(previousClose, last);
    // Direction follows the colour role from UpDownOf, and the colour follows the direction.
    cell.direction = role == TColorRole::Up ? 1 : (role == TColorRole::Down ? -1 : 0);
    cell.color = cell.direction > 0   ? kPrimeUpColor
                 : cell.direction < 0 ? kPrimeDownColor
                                      : kPrimeFlatColor;
    cell.price = Fixed(last, 2);
    cell.change = Fixed(change, 2);
    // For example, a last of 3050 over 3000 gives change "50.00" and percent "1.67%".
    cell.percent = previousClose == 0 ? "-" : Fixed(change * 100.0 / previousClose, 2) + "%";
    // Turnover is shown in units of 1e8 with one decimal: 123456789012 gives "1234.6亿".
    cell.amount = Fixed(amount / 1e8, 1) + "亿";
    return cell;
}

std::vector<TPrimeIndexCell> PrimeIndexCells(const TDataService& ds) {
    std::vector<TPrimeIndexCell> cells;
    const std::vector<TPrimeIndex>& indexes = ds.PrimeIdxes();
    for (size_t i = 0; i < indexes.size() && i < kPrimeIndexCells; ++i) {
        const TPrimeIndex& p = indexes[i];
        const TCommodity* c = ds.mGetCommByCode(p.mstrCode);
        if (c == nullptr || c->msNew() < kEpsilon) {
            // The placeholder keeps hasQuote false, the flat colour and empty change, percent and
            // amount texts.
            TPrimeIndexCell empty;
            empty.label = p.mstrShortName;
            empty.code = p.mstrCode;
            empty.price = "--";
            cells.push_back(std::move(empty));
            continue;
        }
        cells.push_back(FormatPrimeIndex(p.mstrShortName, p.mstrCode, c->msNew(), c->msLastClose(),
                                         static_cast<double>(c->mi64Amount())));
    }
    return cells;
}
