// Quote items (TDYNAITEM) to and from the in-memory dynamic data of a security. Decoding
// covers the fields a quote sets; order-book differences and the saved record are the
// business of whoever applies the quote to a security.
#pragma once

#include <algorithm>
#include <cstring>

#include "BaseTypes.h"
#include "WireCodec.h"

struct TDynaContext {
    uint8_t prec = 2;      // price decimals of the security
    uint8_t levels = 5;    // order-book levels its exchange sends (at most 5)
    bool isIndex = false;  // index items carry member statistics instead of a book
    float lastClose = 0;   // taken as the last price when the item has none
};

// 10^-prec for prec 0..9: a scaled price costs one multiplication. Each entry is the double
// nearest 10^-prec, as 1.0 / PowerOfTen(prec) is, so the prices equal ScaledToPrice's.
inline constexpr double kPriceUnit[10] = {1.0,  0.1,  0.01, 0.001, 0.0001,
                                          1e-5, 1e-6, 1e-7, 1e-8,  1e-9};
inline double PriceUnit(unsigned prec) {
    return kPriceUnit[prec < 10 ? prec : 9];
}

// Copies one item from message bytes. In fixed 16-byte pieces: a plain copy of the item's
// odd size becomes a slow string move on common processors, and items come by the thousand.
inline void ReadDynaItem(const uint8_t* raw, TDYNAITEM* out) {
    auto* dst = reinterpret_cast<unsigned char*>(out);
    constexpr size_t kWhole = sizeof(TDYNAITEM) / 16 * 16;
    for (size_t off = 0; off < kWhole; off += 16) std::memcpy(dst + off, raw + off, 16);
    std::memcpy(dst + kWhole, raw + kWhole, sizeof(TDYNAITEM) - kWhole);
}

// An index item's member statistics, market ratios and values into `out`.
void DecodeIndexStats(const TDYNAITEM& item, TDynamicInfo* out);

// Writes every field the item carries into `out`; mTime only when `with_time`.
// Order-book levels at and beyond ctx.levels are left as they were. Inline: quotes are
// applied by the thousand per answer.
[[gnu::always_inline]] inline void DecodeDynaItem(const TDYNAITEM& item, const TDynaContext& ctx,
                                                  bool with_time, TDynamicInfo* out) {
    const double unit = PriceUnit(ctx.prec);
    const auto price = [unit](uint32_t scaled) { return static_cast<float>(scaled * unit); };
    if (with_time) out->mTime = WireTimeToDateTime(item.time);
    out->msOpen = price(item.open);
    out->msHigh = price(item.high);
    out->msLow = price(item.low);
    out->msNew = item.last != 0 ? price(item.last) : ctx.lastClose;
    out->mi64Volume = UnpackQuantity(item.volume);
    out->mi64Amount = UnpackQuantity(item.amount);
    out->mi64InnerVol = UnpackQuantity(item.innerVol);
    out->msVolRate = item.volRate * 0.01f;
    out->msBuySellRate = item.buySellRate * 0.01f;
    out->msRiseRate = item.riseRate * 0.01f;
    if (!ctx.isIndex) {
        const int n = std::min<int>(ctx.levels, 5);
        for (int i = 0; i < n; ++i) {
            out->v.book.msBuyPrice[i] = price(item.v.book.buyPrice[i]);
            out->v.book.mcBuyVol[i] = item.v.book.buyVol[i];
            out->v.book.msSellPrice[i] = price(item.v.book.sellPrice[i]);
            out->v.book.mcSellVol[i] = item.v.book.sellVol[i];
        }
    } else {
        DecodeIndexStats(item, out);
    }
    out->mcOpenInterest = item.openInterest;
    out->msSettlePrice = price(item.settlePrice);
}

// The item for `d` (prices scaled by ctx.prec, quantities packed); ctx.lastClose is unused.
TDYNAITEM EncodeDynaItem(const TDynamicInfo& d, const TDynaContext& ctx);
