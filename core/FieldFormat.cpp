/*
 * Turns one field of a security into display text plus a colour role or icon for the quote board.
 * kFields holds one row per TFieldID, giving the value reader, the presence test, the text style
 * and the colour rule. FormatField looks up the row, sends Custom rows to FormatCustom, and
 * otherwise reads the value, shows "--" when the presence test fails, formats the value and
 * colours it from the value as shown. TFieldFace holds either text in its own buffer or a pointer
 * to a string it does not own.
 */
#include "FieldFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Commodity.h"
#include "ListKinds.h"
#include "NetTypes.h"

namespace {

// Differences within 1e-6 count as flat, so float noise does not flip a colour.
constexpr double kEpsilon = 1e-6;

bool IsStock(TCommodityType t) {
    return t == ctSTOCK || t == ctSTOCKB;
}
bool IsFutureLike(TCommodityType t) {
    return t == ctOPTION || t == ctFUTURE || t == ctFTR_IDX;
}
bool HasSettle(TCommodityType t) {
    return IsFutureLike(t) || t == ctCOMM;
}
// Finance data counts only when the first finance record has a nonzero market.
bool HasFinanceData(const TCommodity& c) {
    return !c.mpCommFin.mpFinance.empty() && c.mpCommFin.mpFinance[0].m_wMarket != 0;
}
// A security counts as traded once its last price is above zero.
bool Traded(const TCommodity& c) {
    return c.msNew() > 0;
}

// How a row turns its value into text.
enum class TStyle : uint8_t {
    Price,    // the security's price precision
    Fixed,    // `decimals` decimals
    Rounded,  // the value divided by `divisor`, to the nearest whole number
    Custom,   // text or icons of its own (FormatCustom)
};

// What decides the colour of a shown value.
enum class TColorRule : uint8_t {
    Column,       // the column's colour
    LastVsClose,  // the last price against the previous close, whatever the value
    VsClose,      // the value against the previous close
    VsZero,       // the value (as shown) against zero
    LastVs7Day,   // the last price against the close 7 days ago
    LastVs30Day,  // the last price against the close 30 days ago
    OneVsValue,   // 1 against the value: a ratio below 1 is the bullish side
    Up,
    Down,
    Flat,
};

using TRead = double (*)(const TCommodity&);
using TShown = bool (*)(const TCommodity&, double value);

// A null read is treated as the value 0 by FormatField; shown is never null outside Custom rows.
struct TFieldRow {
    TFieldID id;
    TStyle style;
    int8_t decimals;  // Fixed
    double divisor;   // Rounded
    TColorRule color;
    bool missingFlat;  // "--" in white; else in the column's colour
    TRead read;
    TShown shown;
};

// Presence rules shared by several fields.
bool Positive(const TCommodity&, double v) {
    return v > 0;
}
bool NonZero(const TCommodity&, double v) {
    return v != 0;
}
// A zero value still shows when the security has traded, for example a change of "0.00".
bool SetOrTraded(const TCommodity& c, double v) {
    return std::fabs(v) > 0 || Traded(c);
}
// Zero shows only on a traded security; a negative value never shows.
bool PositiveOrTradedZero(const TCommodity& c, double v) {
    return v > 0 || (v == 0 && Traded(c));
}
bool WithFinance(const TCommodity& c, double) {
    return HasFinanceData(c);
}
bool Never(const TCommodity&, double) {
    return false;
}

// Price rows always show "--" in white when the value is missing.
constexpr TFieldRow Price(TFieldID id, TRead read, TShown shown, TColorRule color) {
    return {id, TStyle::Price, 0, 1, color, true, read, shown};
}
constexpr TFieldRow Fixed(TFieldID id, int8_t decimals, TRead read, TShown shown,
                          TColorRule color = TColorRule::Column, bool missingFlat = false) {
    return {id, TStyle::Fixed, decimals, 1, color, missingFlat, read, shown};
}
constexpr TFieldRow Rounded(TFieldID id, double divisor, TRead read, TShown shown,
                            TColorRule color = TColorRule::Column, bool missingFlat = false) {
    return {id, TStyle::Rounded, 0, divisor, color, missingFlat, read, shown};
}
// Read and shown stay null; FormatField branches to FormatCustom before either would be called.
constexpr TFieldRow Custom(TFieldID id) {
    return {id, TStyle::Custom, 0, 1, TColorRule::Column, false, nullptr, nullptr};
}
// A finance figure in tenths of its unit.
constexpr TFieldRow FinanceTenth(TFieldID id, TRead read) {
    return Rounded(id, 10, read, WithFinance);
}

using C = const TCommodity&;

// One row per field, in TFieldID order.
constexpr TFieldRow kFields[] = {
    Custom(fidXH),
    Custom(fidName),
    Custom(fidCode),
    Price(
        fidXJ, [](C c) -> double { return c.msNew(); }, Positive, TColorRule::LastVsClose),
    Fixed(
        fidZhangFu, 2, [](C c) -> double { return c.msRisePercent(); }, SetOrTraded,
        TColorRule::LastVsClose, true),
    // Without a last price the difference would be minus the previous close.
    Price(
        fidZhangDie, [](C c) -> double { return c.msRise(); },
        [](C c, double) { return Traded(c); }, TColorRule::LastVsClose),
    Rounded(
        fidZLJLR, 10000, [](C c) -> double { return c.msInflow(); },
        [](C c, double) { return HasFundFlow(c) && c.mGetDayStat(0) != nullptr; },
        TColorRule::VsZero, true),
    Fixed(
        fid5DayZF, 2, [](C c) -> double { return c.ms7DayRisePercent(); }, SetOrTraded,
        TColorRule::LastVs7Day, true),
    Fixed(
        fid20DayZF, 2, [](C c) -> double { return c.ms30DayRisePercent(); }, SetOrTraded,
        TColorRule::LastVs30Day, true),
    Custom(fidSSHY),
    Fixed(
        fidZhangSu, 2, [](C c) -> double { return c.msRiseRate(); }, SetOrTraded,
        TColorRule::VsZero, true),
    Rounded(
        fidXS, 1, [](C c) -> double { return static_cast<double>(c.mi64ManualNewVol); }, Positive),
    Rounded(
        fidZongShou, 1, [](C c) -> double { return static_cast<double>(c.mi64Volume()); },
        Positive),
    Fixed(
        fidLB, 2, [](C c) -> double { return c.msVolRate(); }, PositiveOrTradedZero),
    Fixed(
        fidHSL, 2, [](C c) -> double { return c.msTurnover(); }, Positive),
    Rounded(
        fidZE, 10000, [](C c) -> double { return static_cast<double>(c.mi64Amount()); }, Positive),
    Price(
        fidZuoShou, [](C c) -> double { return c.msLastClose(); }, Positive, TColorRule::Flat),
    Price(
        fidJK, [](C c) -> double { return c.msOpen(); }, Positive, TColorRule::VsClose),
    Price(
        fidZG, [](C c) -> double { return c.msHigh(); }, Positive, TColorRule::VsClose),
    Price(
        fidZuiDi, [](C c) -> double { return c.msLow(); }, Positive, TColorRule::VsClose),
    Price(
        fidJJ, [](C c) -> double { return c.msAvg(); }, Positive, TColorRule::VsClose),
    Fixed(
        fidZhenFu, 2, [](C c) -> double { return c.msSwingPercent(); }, PositiveOrTradedZero),
    Price(
        fidWBuyJ, [](C c) -> double { return c.mGetBuyPrice(0); }, Positive, TColorRule::VsClose),
    Price(
        fidWSellJ, [](C c) -> double { return c.mGetSellPrice(0); }, Positive, TColorRule::VsClose),
    Rounded(
        fidNP, 1, [](C c) -> double { return static_cast<double>(c.mi64InnerVol()); }, Positive,
        TColorRule::Down, true),
    Rounded(
        fidWP, 1, [](C c) -> double { return static_cast<double>(c.mi64OuterVol()); }, Positive,
        TColorRule::Up, true),
    Fixed(
        fidNWB, 2, [](C c) -> double { return c.msInOutRate(); }, Positive, TColorRule::OneVsValue,
        true),
    Rounded(
        fidWC, 1, [](C c) -> double { return static_cast<double>(c.mnBuySellDiff()); },
        [](C c, double v) { return v != 0 || (c.mnBuy() != 0 && c.mnSell() != 0); },
        TColorRule::VsZero, true),
    Fixed(
        fidWB, 2, [](C c) -> double { return c.msBuySellRate(); },
        [](C c, double) { return c.mnBuy() >= 1 && c.mnSell() >= 1; }, TColorRule::VsZero, true),
    Rounded(
        fidZGB, 10000,
        [](C c) -> double { return static_cast<double>(c.mi64TotalIssued()) * c.mwVolUnit(); },
        [](C c, double) { return IsStock(c.meCommType()) && c.mi64TotalIssued() > 0; }),
    Rounded(
        fidLTGB, 10000,
        [](C c) -> double { return static_cast<double>(c.mi64FloatIssued()) * c.mwVolUnit(); },
        [](C c, double) { return IsStock(c.meCommType()) && c.mi64FloatIssued() > 0; }),
    Rounded(
        fidLTAG, 1, [](C c) -> double { return c.msAShare(); }, Positive),
    Rounded(
        fidLTBG, 1, [](C c) -> double { return c.msBShare(); }, Positive),
    Fixed(
        fidLTBL, 2, [](C c) -> double { return c.msFloatPercent(); },
        [](C, double v) { return v >= 0; }),
    Rounded(fidGDRS, 1, nullptr, Never),
    Rounded(fidRJCGS, 1, nullptr, Never),
    Rounded(
        fidZSZ, 10000, [](C c) -> double { return static_cast<double>(c.mi64TotalValue()); },
        Positive),
    Rounded(
        fidLTSZ, 10000, [](C c) -> double { return static_cast<double>(c.mi64FloatValue()); },
        Positive),
    Fixed(
        fidDTSYL, 2, [](C c) -> double { return c.msPE(); },
        [](C c, double v) { return v != 0 || (HasFinanceData(c) && Traded(c)); }),
    Rounded(fidJTSYL, 1, nullptr, Never),
    Fixed(
        fidSJL, 2, [](C c) -> double { return c.msPB(); },
        [](C c, double v) { return v != 0 || (HasFinanceData(c) && Traded(c)); }),
    Fixed(
        fidMGSY, 3, [](C c) -> double { return c.msEarnPS(); },
        [](C c, double v) { return v != 0 || (HasFinanceData(c) && c.mi64TotalIssued() > 0); }),
    Fixed(
        fidMGJZC, 3, [](C c) -> double { return c.msAssetPS(); },
        [](C c, double v) { return v != 0 || (HasFinanceData(c) && c.mi64TotalIssued() > 0); }),
    FinanceTenth(fidLRZE, [](C c) -> double { return c.msAllProfit(); }),
    FinanceTenth(fidJLR, [](C c) -> double { return c.msNetProfit(); }),
    Fixed(
        fidJLRZZL, 3, [](C c) -> double { return c.msProfitInc(); }, WithFinance),
    FinanceTenth(fidZCZJ, [](C c) -> double { return c.msAsset(); }),
    FinanceTenth(fidLDZC, [](C c) -> double { return c.msFloatAsset(); }),
    FinanceTenth(fidGDZC, [](C c) -> double { return c.msFixedAsset(); }),
    FinanceTenth(fidWXZC, [](C c) -> double { return c.msIntAsset(); }),
    FinanceTenth(fidZYYWSR, [](C c) -> double { return c.msMainIncome(); }),
    Fixed(
        fidZYLRL, 2, [](C c) -> double { return c.msMainProfitRate(); },
        [](C c, double) { return HasFinanceData(c) && c.msMainIncome() != 0; }),
    Fixed(
        fidZJCSYL, 2, [](C c) -> double { return c.msRONA(); }, WithFinance),
    Fixed(
        fidZCFZBL, 2, [](C c) -> double { return c.msAssetDebetRate(); },
        [](C c, double) { return HasFinanceData(c) && c.msAllDebet() != 0; }),
    FinanceTenth(fidFZHJ, [](C c) -> double { return c.msAllDebet(); }),
    FinanceTenth(fidGDQYHJ, [](C c) -> double { return c.msHolderEquity(); }),
    FinanceTenth(fidGJJ, [](C c) -> double { return c.msCapitalFund(); }),
    Fixed(
        fidMGGJJ, 3, [](C c) -> double { return c.msAccuFundPS(); }, WithFinance),
    Fixed(
        fidTZSYZB, 2, [](C c) -> double { return c.msIPIA(); },
        [](C c, double) { return HasFinanceData(c) && c.msAllProfit() != 0; }),
    Custom(fidTag),
    Custom(fidLZG),
    Custom(fidZDFB),
    Rounded(
        fidGPS, 1, [](C c) -> double { return c.mwMemberCnt; },
        [](C c, double v) { return c.meCommType() == ctINDEX && v != 0; }),
    Rounded(
        fidCC, 1, [](C c) -> double { return c.mcOpenInterest(); },
        [](C c, double v) { return IsFutureLike(c.meCommType()) && (v != 0 || Traded(c)); }),
    Rounded(
        fidZCC, 1, [](C c) -> double { return static_cast<double>(c.miPrevOpenInterest()); },
        [](C c, double v) { return IsFutureLike(c.meCommType()) && (v > 0 || Traded(c)); }),
    Rounded(
        fidZC, 1, [](C c) -> double { return static_cast<double>(c.miAddInterest()); },
        [](C c, double v) { return IsFutureLike(c.meCommType()) && (v != 0 || Traded(c)); }),
    Price(
        fidJSJ, [](C c) -> double { return c.msSettlePrice(); },
        [](C c, double v) { return HasSettle(c.meCommType()) && v > 0; }, TColorRule::VsZero),
    Price(
        fidZJSJ, [](C c) -> double { return c.msLastClose(); },
        [](C c, double v) { return HasSettle(c.meCommType()) && v > 0; }, TColorRule::Flat),
    Rounded(
        fidBuy1L, 1, [](C c) -> double { return static_cast<double>(c.mGetBuyVol(0)); }, NonZero),
    Rounded(
        fidSell1L, 1, [](C c) -> double { return static_cast<double>(c.mGetSellVol(0)); }, NonZero),
    Custom(fidDeLei),
    Custom(fidPreAlert),
};
// Together with InFieldOrder below, this keeps kFields[id] the row of field id.
static_assert(std::size(kFields) == kFieldIDCount, "one row per field");

constexpr bool InFieldOrder() {
    for (size_t i = 0; i < std::size(kFields); ++i) {
        if (kFields[i].id != static_cast<TFieldID>(i)) return false;
    }
    return true;
}
static_assert(InFieldOrder(), "rows in TFieldID order");

TColorRole ColorOf(TColorRule rule, const TCommodity& c, double shown) {
    switch (rule) {
        case TColorRule::Column:
            return TColorRole::Column;
        case TColorRule::LastVsClose:
            // The colour follows the last price against the close, not the field's own value.
            return UpDownOf(c.msLastClose(), c.msNew());
        case TColorRule::VsClose:
            return UpDownOf(c.msLastClose(), shown);
        case TColorRule::VsZero:
            return UpDownOf(0, shown);
        case TColorRule::LastVs7Day:
            return UpDownOf(c.ms7DayClose(), c.msNew());
        case TColorRule::LastVs30Day:
            return UpDownOf(c.ms30DayClose(), c.msNew());
        case TColorRule::OneVsValue:
            // The arguments are swapped: a ratio of 0.8 gives 1 - 0.8 = 0.2, which is Up.
            return UpDownOf(shown, 1.0);
        case TColorRule::Up:
            return TColorRole::Up;
        case TColorRule::Down:
            return TColorRole::Down;
        case TColorRule::Flat:
            return TColorRole::Flat;
    }
    return TColorRole::Column;
}

// Fields whose text or icon is their own.
void FormatCustom(TFieldID id, const TCommodity& c, const TFieldContext& ctx, TFieldFace* out) {
    // Writes the placeholder text "--".
    const auto missing = [out] { out->SetAscii("--"); };
    switch (id) {
        case fidXH:
            // Lists with check boxes show the check state in place of the row number.
            if (ListKind(ctx.plType).checkBoxes) {
                out->icon = c.mbChecked ? ciCheckBoxChecked : ciCheckBox;
            } else {
                out->SetInt(ctx.row);
            }
            break;
        case fidName:
            out->SetExternal(c.mstrName());
            // A name is coloured as a watchlist member only outside the watchlist view.
            if (ctx.inWatchlist && !ctx.watchlistView) out->color = TColorRole::Watchlist;
            break;
        case fidCode:
            out->SetExternal(c.mstrCode());
            break;
        case fidSSHY:
            // The first board's name, kept by that board.
            if (c.mPlanks.empty() || c.mPlanks.front() == nullptr) {
                missing();
            } else {
                out->SetExternal(c.mPlanks.front()->mstrName());
            }
            break;
        case fidLZG:
            // A non-index shows "-", and an index without a leader shows "--".
            if (c.meCommType() != ctINDEX) {
                out->SetAscii("-");
            } else if (c.mstrLeader.empty()) {
                missing();
            } else {
                out->SetExternal(c.mstrLeader);
            }
            break;
        case fidZDFB:
            if (c.meCommType() == ctINDEX) {
                // Members that are neither up nor down count as flat, floored at 0. For example 10
                // members, 4 up and 3 down give "4;3;3;".
                const int flat = std::max(0, int{c.mwMemberCnt} - c.mwUpCnt - c.mwDownCnt);
                char text[48];
                const int n = std::snprintf(text, sizeof text, "%d;%d;%d;", int{c.mwUpCnt}, flat,
                                            int{c.mwDownCnt});
                out->SetAscii(std::string_view(text, static_cast<size_t>(std::max(n, 0))));
            }
            break;
        case fidTag:
            // Tag 0 shows a pen, tags 1 to 9 a numbered icon, and any other tag no icon.
            if (c.miTag == 0) {
                out->icon = ciPen;
            } else if (c.miTag >= 1 && c.miTag <= 9) {
                out->icon = ciNumber;
                out->iconNumber = c.miTag;
            }
            break;
        case fidDeLei:
            // One entry shows a star, more than one a double arrow, and none no icon.
            if (c.mMines.size() == 1) {
                out->icon = ciStar;
            } else if (c.mMines.size() > 1) {
                out->icon = ciDoubleArrow;
            }
            break;
        case fidPreAlert:
            if (ctx.hasAlert) out->icon = ciBell;
            break;
        default:
            break;
    }
}

}  // namespace

// Returns Up when value exceeds reference by more than kEpsilon, Down when it falls short by more,
// and Flat otherwise.
TColorRole UpDownOf(double reference, double value) {
    const double d = value - reference;
    if (d > kEpsilon) return TColorRole::Up;
    if (d < -kEpsilon) return TColorRole::Down;
    return TColorRole::Flat;
}

// Fund flow exists for stocks with the SH or SZ prefix and for indexes with the plank prefix.
bool HasFundFlow(const TCommodity& c) {
    const TCommodityType t = c.meCommType();
    const uint16_t pre = c.mwExcPre();
    if (IsStock(t)) return pre == kPrefixSH || pre == kPrefixSZ;
    return t == ctINDEX && pre == kPrefixPlank;
}

// Resets text, colour and icon, so every FormatField call starts from an empty face.
void TFieldFace::Clear() {
    ext_ = nullptr;
    len_ = 0;
    utf8_ = false;
    color = TColorRole::Column;
    icon = ciNone;
    iconNumber = 0;
}

// Text longer than the buffer minus one byte is cut.
void TFieldFace::SetAscii(std::string_view text) {
    ext_ = nullptr;
    utf8_ = false;
    len_ = std::min(text.size(), sizeof buf_ - 1);
    std::memcpy(buf_, text.data(), len_);
}

// Only the pointer and length are kept, so the string has to outlive the face.
void TFieldFace::SetExternal(const std::string& utf8) {
    ext_ = utf8.data();
    len_ = utf8.size();
    utf8_ = true;
}

void TFieldFace::SetFixed(double v, int decimals) {
    ext_ = nullptr;
    utf8_ = false;
    len_ = FormatFixed(buf_, sizeof buf_, v, decimals);
}

// If conversion fails the text is empty; the terminator is always written.
void TFieldFace::SetInt(int64_t v) {
    ext_ = nullptr;
    utf8_ = false;
    const auto r = std::to_chars(buf_, buf_ + sizeof buf_ - 1, v);
    len_ = r.ec == std::errc{} ? static_cast<size_t>(r.ptr - buf_) : 0;
    buf_[len_] = '\0';
}

void FormatField(TFieldID id, const TCommodity& c, const TFieldContext& ctx, TFieldFace* out) {
    out->Clear();
    // An out-of-range id leaves the face empty.
    if (static_cast<size_t>(id) >= std::size(kFields)) return;
    const TFieldRow& row = kFields[id];
    if (row.style == TStyle::Custom) {
        FormatCustom(id, c, ctx, out);
        return;
    }
    const double v = row.read != nullptr ? row.read(c) : 0;
    if (!row.shown(c, v)) {
        out->SetAscii("--");
        // With missingFlat the "--" is white; otherwise it keeps the column colour.
        if (row.missingFlat) out->color = TColorRole::Flat;
        return;
    }
    double shown = v;
    switch (row.style) {
        case TStyle::Price:
            // Uses the security's own price precision.
            out->SetFixed(v, c.mbyPrec());
            break;
        case TStyle::Fixed:
            out->SetFixed(v, row.decimals);
            break;
        case TStyle::Rounded: {
            const int64_t n = std::llround(v / row.divisor);
            out->SetInt(n);
            // The colour follows the rounded number so that it agrees with the text. For example
            // an inflow of -4000 divided by 10000 rounds to 0 and is Flat, not Down.
            shown = static_cast<double>(n);
            break;
        }
        case TStyle::Custom:
            break;
    }
    out->color = ColorOf(row.color, c, shown);
}

// Returns the text length without the terminator and always terminates the text when cap is above
// 0.
size_t FormatFixed(char* buf, size_t cap, double v, int decimals) {
    if (cap == 0) return 0;
    // An exact conversion (std::to_chars) gives printf's digits at a fraction of its cost; a
    // board formats thousands of figures per paint.
    int n = -1;
    // Negative decimals go straight to snprintf, which treats a negative precision as if none were
    // given.
    const auto r = decimals >= 0
                       ? std::to_chars(buf, buf + cap - 1, v, std::chars_format::fixed, decimals)
                       : std::to_chars_result{buf, std::errc::invalid_argument};
    if (r.ec == std::errc{}) {
        n = static_cast<int>(r.ptr - buf);
        *r.ptr = '\0';
    } else {
        // Also reached when to_chars runs out of room. snprintf then truncates and returns the
        // full length, which the clamp below cuts to cap - 1.
        n = std::snprintf(buf, cap, "%.*f", decimals, v);
    }
    if (n <= 0) {
        buf[0] = '\0';
        return 0;
    }
    size_t len = static_cast<size_t>(n) < cap ? static_cast<size_t>(n) : cap - 1;
    // A result made only of zeros after a '-' drops the sign; for example -0.001 with 2 decimals
    // gives "0.00".
    if (buf[0] == '-') {
        bool zero = true;
        for (size_t i = 1; i < len && zero; ++i) zero = buf[i] == '0' || buf[i] == '.';
        if (zero) {
            // The shift also moves the terminator at buf[len] down one place.
            for (size_t i = 0; i < len; ++i) buf[i] = buf[i + 1];
            --len;
        }
    }
    return len;
}

// The text is limited to 63 characters by the buffer.
std::string FixedText(double v, int decimals) {
    char buf[64];
    const size_t n = FormatFixed(buf, sizeof buf, v, decimals);
    return std::string(buf, n);
}
