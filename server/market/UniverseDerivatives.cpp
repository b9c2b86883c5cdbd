/*
 * Adds dated futures contracts for each future row, then metals and exchange rates. Each future
 * row registers a TProduct and walks months, encoded as year*12 + month - 1, from a year before
 * the history's first month to a year past its last. A contract is added for each listed month
 * whose trading window overlaps the calendar, and index futures also get a continuous contract.
 * Metal rows share one product for all gold codes, and rate rows run on the weekday calendar.
 */
#include <algorithm>
#include <cstdio>

#include "server/market/Sessions.h"
#include "server/market/UniverseBuilder.h"

namespace {

// Third Friday of a month (index futures expire then).
uint32_t ThirdFriday(int year, int month) {
    const uint32_t first = static_cast<uint32_t>(year * 10000 + month * 100 + 1);
    const int wd = YmdWeekday(first);
    // Days from the 1st to the first Friday, taking 5 as Friday in YmdWeekday's numbering, plus
    // two weeks. A month starting on weekday 3 gives 1 + 2 + 14 = 17.
    const int day = 1 + (5 - wd + 7) % 7 + 14;
    return static_cast<uint32_t>(year * 10000 + month * 100 + day);
}

bool MonthListed(std::string_view months, int month) {
    // "*" and "q" accept every month. Otherwise months holds one character per month, 1 to 9 then
    // A to C, so November is 'B'.
    if (months == "*" || months == "q") return true;
    const char c =
        month < 10 ? static_cast<char>('0' + month) : static_cast<char>('A' + month - 10);
    return months.find(c) != std::string_view::npos;
}

int AddMonths(int ym, int n) {  // ym = year * 12 + month - 1
    return ym + n;
}

}  // namespace

void TUniverseBuilder::AddFutures() {
    const uint32_t first = china_.Date(0);
    const uint32_t last = china_.Date(china_.DayCount() - 1);
    const int ym_first =
        static_cast<int>(first / 10000) * 12 + static_cast<int>(first / 100 % 100) - 1;
    // ym_last reaches 12 months past the last trading month, so contracts expiring after the
    // history still list within it.
    const int ym_last =
        static_cast<int>(last / 10000) * 12 + static_cast<int>(last / 100 % 100) - 1 + 12;
    for (const TFutureRow& row : FutureRows()) {
        TProduct product;
        product.root = std::string(row.root);
        product.level = row.level;
        product.sigma = row.group == 60 ? 0.0 : 0.013;
        product.index = row.index.empty() ? -1 : ResolveIndex(row.index);
        const int p = static_cast<int>(u_->products_.size());
        u_->products_.push_back(product);
        const bool index_future = row.group == 60;
        // Index futures expire on the third Friday, other futures on the 15th.
        auto expiry_of = [&](int ym) {
            const int y = ym / 12, m = ym % 12 + 1;
            return index_future ? ThirdFriday(y, m)
                                : static_cast<uint32_t>(y * 10000 + m * 100 + 15);
        };
        auto base = [&](int slot) {
            TSec& s = u_->Sec(slot);
            s.SetPrec(row.prec);
            s.tick = row.tick;
            s.lot = 1;
            // row.limit is a fraction: 0.1 becomes 10.
            s.limitPct = static_cast<int>(std::lround(row.limit * 100));
            s.tradeTimeSet = row.tradeSet;
            s.product = p;
            s.track = product.index;
            s.initPrice = row.level;
            s.sigma = index_future ? 0.002 : 0.004;
            s.openInterest0 = index_future ? 60000 : 150000;
            s.floatShares0 = s.openInterest0;
            s.totalShares0 = s.openInterest0;
            s.turnover = index_future ? 0.8 : 0.6;
        };
        const TCommodityType type = index_future ? ctFTR_IDX : ctFUTURE;
        const TModelKind model = index_future ? TModelKind::IndexFuture : TModelKind::Future;
        for (int ym = ym_first - 12; ym <= ym_last; ++ym) {
            const int month = ym % 12 + 1;
            if (!MonthListed(row.months, month)) continue;
            const bool quarter = month % 3 == 0;
            // Months of lead before expiry at which a contract lists: 12 by default, 3 for "*"
            // products, and for index futures 8 in quarter months and 2 otherwise.
            int lead = 12;
            if (row.months == "*") lead = 3;
            if (index_future) lead = quarter ? 8 : 2;
            const uint32_t expiry = expiry_of(ym);
            // A contract lists the day after the contract lead months earlier expires. With a lead
            // of 2, a month's contract lists the day after the one two months before it expires.
            const uint32_t listed = AddDays(expiry_of(AddMonths(ym, -lead)), 1);
            const int last_day = china_.IndexOnOrBefore(expiry);
            // Contracts expiring before the calendar starts or listing after it ends are skipped.
            if (last_day < 0) continue;
            const int list_day = china_.IndexOnOrAfter(listed);
            if (list_day >= china_.DayCount()) continue;
            char digits[8];
            const int yy = (ym / 12) % 100;
            std::snprintf(digits, sizeof digits, "%02d%02d", yy, month);
            // Group 63 drops the first year digit, so "1203" becomes "203" in the code; the name
            // keeps all four digits.
            std::string code = std::string(row.root) + (row.group == 63 ? digits + 1 : digits);
            const std::string upper = LatinInitials(row.root);
            TName name = {std::string(row.name.text) + digits, std::string(row.name.py) + digits};
            if (row.name.py == upper) name.py = upper + digits;
            const int slot = NewSec(kExcSF, code, name, type, model);
            base(slot);
            TSec& s = u_->Sec(slot);
            s.listDay = std::max(0, list_day);
            s.firstTradeDay = s.listDay;
            s.expiryDay = s.lastDay = last_day;
        }
        if (index_future) {
            // The continuous contract is coded root + "0001" and gets no list, expiry or last day
            // from the loop above.
            const int slot =
                NewSec(kExcSF, std::string(row.root) + "0001",
                       {std::string(row.name.text) + "主连", std::string(row.name.py) + "ZL"}, type,
                       model);
            base(slot);
            u_->Sec(slot).continuous = true;
        }
    }
}

void TUniverseBuilder::AddMetalsAndRates() {
    // gold holds the product slot of the first gold row, and every code containing "Au" reuses it.
    // Each other metal row makes its own product rooted at its first two characters.
    int gold = -1;
    for (const TSimpleRow& row : MetalRows()) {
        const std::string code(row.code);
        const bool is_gold = code.find("Au") != std::string::npos;
        int p = is_gold ? gold : -1;
        if (p < 0) {
            TProduct product;
            product.root = is_gold ? "Au" : code.substr(0, 2);
            product.level = row.level;
            product.sigma = row.sigma;
            p = static_cast<int>(u_->products_.size());
            u_->products_.push_back(product);
            if (is_gold) gold = p;
        }
        const int slot =
            NewSec(kExcSG, code, {std::string(row.name.text), std::string(row.name.py)}, ctCOMM,
                   TModelKind::Metal);
        TSec& s = u_->Sec(slot);
        s.SetPrec(2);
        s.tick = 1;
        s.lot = 1;
        s.limitPct = 0;
        s.product = p;
        s.initPrice = row.level;
        s.sigma = 0.0015;
        s.floatShares0 = s.totalShares0 = 40000;
        s.turnover = 0.5;
    }
    for (const TSimpleRow& row : RateRows()) {
        const int slot = NewSec(kExcFE, std::string(row.code),
                                {std::string(row.name.text), std::string(row.name.py)}, ctEXCHANGE,
                                TModelKind::Fx);
        TSec& s = u_->Sec(slot);
        s.SetPrec(4);
        s.tick = 1;
        s.lot = 1;
        s.limitPct = 0;
        // Rates trade on the weekday calendar rather than the China one.
        s.calendar = TCalendarKind::Weekdays;
        s.initPrice = row.level;
        s.sigma = row.sigma;
        s.beta = 0;
        s.turnover = 0;
    }
}
