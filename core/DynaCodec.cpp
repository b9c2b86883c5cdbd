/*
 * Converts quote items between their wire form and a security's in-memory dynamic data. Prices
 * travel as integers scaled by ten to the power of the price precision, quantities in packed form,
 * and rates in hundredths. Non-index items carry up to five order-book levels. Index items reuse
 * those bytes for member statistics, read and written at dynaidx byte offsets. EncodeDynaItem
 * mirrors DecodeDynaItem field by field.
 */
#include "DynaCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// memcpy reads a value at any byte offset, whatever its alignment, without type-punning the
// buffer.
template <class T>
T ReadAt(const uint8_t* raw, size_t offset) {
    T v;
    std::memcpy(&v, raw + offset, sizeof v);
    return v;
}

template <class T>
void WriteAt(uint8_t* raw, size_t offset, T v) {
    std::memcpy(raw + offset, &v, sizeof v);
}

int32_t Hundredths(double v) {
    const double r = std::round(v * 100.0);
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

}  // namespace

void DecodeDynaItem(const TDYNAITEM& item, const TDynaContext& ctx, bool with_time,
                    TDynamicInfo* out) {
    // Fifteen prices per item: one multiplication each instead of a division. For every
    // precision the terminal meets the float result equals ScaledToPrice's (tested).
    const double unit = 1.0 / PowerOfTen(ctx.prec);
    // With prec 2, scaled 1234 gives 12.34.
    const auto price = [unit](uint32_t scaled) { return static_cast<float>(scaled * unit); };
    if (with_time) out->mTime = WireTimeToDateTime(item.time);
    out->msOpen = price(item.open);
    out->msHigh = price(item.high);
    out->msLow = price(item.low);
    // A zero last price means no trade yet, so the previous close stands in.
    out->msNew = item.last != 0 ? price(item.last) : ctx.lastClose;
    out->mi64Volume = UnpackQuantity(item.volume);
    out->mi64Amount = UnpackQuantity(item.amount);
    out->mi64InnerVol = UnpackQuantity(item.innerVol);
    // Rates arrive in hundredths; volRate 150 gives 1.5.
    out->msVolRate = item.volRate * 0.01f;
    out->msBuySellRate = item.buySellRate * 0.01f;
    out->msRiseRate = item.riseRate * 0.01f;

    if (!ctx.isIndex) {
        // Capped at 5, the size of the book arrays, whatever ctx.levels says.
        const int n = std::min<int>(ctx.levels, 5);
        for (int i = 0; i < n; ++i) {
            out->v.book.msBuyPrice[i] = price(item.v.book.buyPrice[i]);
            out->v.book.mcBuyVol[i] = item.v.book.buyVol[i];
            out->v.book.msSellPrice[i] = price(item.v.book.sellPrice[i]);
            out->v.book.mcSellVol[i] = item.v.book.sellVol[i];
        }
    } else {
        const uint8_t* raw = item.v.raw;
        for (int g = 0; g < 4; ++g) {
            out->v.index.mcUp[g] = ReadAt<uint16_t>(raw, dynaidx::kUp + 2 * g);
            out->v.index.mcDown[g] = ReadAt<uint16_t>(raw, dynaidx::kDown + 2 * g);
            out->v.index.mcPlane[g] = ReadAt<uint16_t>(raw, dynaidx::kPlane + 2 * g);
            out->v.index.mi64TotalAmnt[g] =
                UnpackQuantity(ReadAt<uint32_t>(raw, dynaidx::kTotalAmnt + 4 * g));
        }
        out->msMarketPE = ReadAt<int32_t>(raw, dynaidx::kMarketPE) * 0.01f;
        out->msMarketPB = ReadAt<int32_t>(raw, dynaidx::kMarketPB) * 0.01f;
        out->msIndexValue = static_cast<float>(ReadAt<uint32_t>(raw, dynaidx::kIndexValue) * 0.01);
        // Market values travel in units of 10000; a packed value of 5 decodes to 50000.
        out->mi64FloatMktValue =
            UnpackQuantity(ReadAt<uint32_t>(raw, dynaidx::kFloatMktVal)) * 10000;
        out->mi64TotalMktValue =
            UnpackQuantity(ReadAt<uint32_t>(raw, dynaidx::kTotalMktVal)) * 10000;
        out->msiRedGreen = ReadAt<int8_t>(raw, dynaidx::kRedGreen);
    }
    out->mcOpenInterest = item.openInterest;
    out->msSettlePrice = price(item.settlePrice);
}

TDYNAITEM EncodeDynaItem(const TDynamicInfo& d, const TDynaContext& ctx) {
    const unsigned prec = ctx.prec;
    TDYNAITEM item;
    // Zeroing first leaves padding, unused book levels and unused raw bytes at 0.
    std::memset(&item, 0, sizeof item);
    item.time = DateTimeToWireTime(d.mTime);
    item.open = PriceToScaled(d.msOpen, prec);
    item.high = PriceToScaled(d.msHigh, prec);
    item.low = PriceToScaled(d.msLow, prec);
    item.last = PriceToScaled(d.msNew, prec);
    item.volume = PackQuantity(d.mi64Volume);
    item.amount = PackQuantity(d.mi64Amount);
    item.innerVol = PackQuantity(d.mi64InnerVol);
    // volRate is unsigned, so a negative rate is written as 0, and anything above 655.35 is
    // written as 65535.
    item.volRate = static_cast<uint16_t>(std::clamp(Hundredths(d.msVolRate), 0, 65535));
    item.buySellRate = static_cast<int16_t>(std::clamp(Hundredths(d.msBuySellRate), -32768, 32767));
    item.riseRate = static_cast<int16_t>(std::clamp(Hundredths(d.msRiseRate), -32768, 32767));
    if (!ctx.isIndex) {
        const int n = std::min<int>(ctx.levels, 5);
        for (int i = 0; i < n; ++i) {
            item.v.book.buyPrice[i] = PriceToScaled(d.v.book.msBuyPrice[i], prec);
            item.v.book.buyVol[i] = d.v.book.mcBuyVol[i];
            item.v.book.sellPrice[i] = PriceToScaled(d.v.book.msSellPrice[i], prec);
            item.v.book.sellVol[i] = d.v.book.mcSellVol[i];
        }
    } else {
        uint8_t* raw = item.v.raw;
        for (int g = 0; g < 4; ++g) {
            WriteAt<uint16_t>(raw, dynaidx::kUp + 2 * g,
                              static_cast<uint16_t>(std::min<uint32_t>(d.v.index.mcUp[g], 65535)));
            WriteAt<uint16_t>(
                raw, dynaidx::kDown + 2 * g,
                static_cast<uint16_t>(std::min<uint32_t>(d.v.index.mcDown[g], 65535)));
            WriteAt<uint16_t>(
                raw, dynaidx::kPlane + 2 * g,
                static_cast<uint16_t>(std::min<uint32_t>(d.v.index.mcPlane[g], 65535)));
            WriteAt<uint32_t>(raw, dynaidx::kTotalAmnt + 4 * g,
                              PackQuantity(d.v.index.mi64TotalAmnt[g]));
        }
        WriteAt<int32_t>(raw, dynaidx::kMarketPE, Hundredths(d.msMarketPE));
        WriteAt<int32_t>(raw, dynaidx::kMarketPB, Hundredths(d.msMarketPB));
        WriteAt<uint32_t>(raw, dynaidx::kIndexValue,
                          static_cast<uint32_t>(std::max(0, Hundredths(d.msIndexValue))));
        // Integer division drops the remainder: 123456 is sent as 12 and decodes as 120000.
        WriteAt<uint32_t>(raw, dynaidx::kFloatMktVal, PackQuantity(d.mi64FloatMktValue / 10000));
        WriteAt<uint32_t>(raw, dynaidx::kTotalMktVal, PackQuantity(d.mi64TotalMktValue / 10000));
        WriteAt<int8_t>(raw, dynaidx::kRedGreen, d.msiRedGreen);
    }
    item.openInterest = d.mcOpenInterest;
    item.settlePrice = PriceToScaled(d.msSettlePrice, prec);
    return item;
}
