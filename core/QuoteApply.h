// TQuoteApplier: applies quote items to securities. What depends on a security's exchange
// (its order-book levels, whether it reports volumes and settlement prices) is worked out
// once per exchange instead of once per item, and items are decoded inline, so a run of
// thousands of items (a market snapshot, a pushed list) costs little more than reading them.
//
// A plain value made for one run; main thread, like the securities it writes.
#pragma once

#include <algorithm>
#include <cstring>

#include "Commodity.h"
#include "DynaCodec.h"

class TQuoteApplier {
  public:
    // withTime: items set the quote time. volumeChanges: order-book volume changes are
    // worked out (TCommodity::mApplyDynaItem says how).
    TQuoteApplier(bool withTime, bool volumeChanges)
        : withTime_(withTime), volumeChanges_(volumeChanges) {
        Hoist(nullptr);
    }

    void Apply(TCommodity& c, const TDYNAITEM& item) {
        if (c.mExcInfo != exc_) Hoist(c.mExcInfo);
        if (!diffs_ || c.meCommType() == ctINDEX) {
            Decode(c, item);
            return;
        }
        TBook before;
        SaveBook(c.mBasicInfo.mDynamic, &before);
        Decode(c, item);
        VolumeChanges(c, before);
    }

  private:
    struct TBook {
        float buyPrice[5], sellPrice[5];
        uint32_t buyVol[5], sellVol[5];
    };

    void Hoist(const TExcInfo* exc) {
        exc_ = exc;
        const uint16_t attr = exc == nullptr ? 0 : exc->mwMarketAttr;
        levels_ = exc == nullptr ? 0 : std::min<uint8_t>(exc->mbyDynaBSNum, 5);
        diffs_ = volumeChanges_ && (attr & 0x1) != 0;
        settles_ = (attr & 0x8) != 0;
    }

    void Decode(TCommodity& c, const TDYNAITEM& item) const {
        const TStaticInfo& st = c.mBasicInfo.mStatic;
        TDynamicInfo& d = c.mBasicInfo.mDynamic;
        // Only an exchange with settlement prices can give a future a previous close other
        // than the stored one.
        const float lastClose = settles_ ? c.msLastClose() : st.msLastClose;
        const int64_t oldVolume = d.mi64Volume;
        const bool isIndex = st.meCommType == ctINDEX;
        DecodeDynaItem(item, TDynaContext{st.mbyPrec, levels_, isIndex, lastClose}, withTime_, &d);
        c.mi64ManualNewVol =
            NextLastTradeVolume(c.mbQuoteSeen, oldVolume, d.mi64Volume, c.mi64ManualNewVol);
        c.mbQuoteSeen = true;
    }

    // Every level, also those past the exchange's: a fixed-size copy is cheaper than a
    // counted one, and only the exchange's levels are compared.
    static void SaveBook(const TDynamicInfo& d, TBook* b) {
        std::memcpy(b->buyPrice, d.v.book.msBuyPrice, sizeof b->buyPrice);
        std::memcpy(b->buyVol, d.v.book.mcBuyVol, sizeof b->buyVol);
        std::memcpy(b->sellPrice, d.v.book.msSellPrice, sizeof b->sellPrice);
        std::memcpy(b->sellVol, d.v.book.mcSellVol, sizeof b->sellVol);
    }

    void VolumeChanges(TCommodity& c, const TBook& old) const {
        // The change at a level is measured against the old level that showed the same
        // price, so a book that shifted by one level still shows what was added or taken at
        // each price.
        const int levels = levels_;
        const auto diffAt = [levels](float price, uint32_t vol, const float* oldPrice,
                                     const uint32_t* oldVol) -> int32_t {
            if (price == 0) return 0;
            for (int j = 0; j < levels; ++j) {
                if (oldPrice[j] == price) return static_cast<int32_t>(int64_t{vol} - oldVol[j]);
            }
            return 0;
        };
        const auto& book = c.mBasicInfo.mDynamic.v.book;
        for (int i = 0; i < levels; ++i) {
            c.mnBuyVolDiff[i] =
                diffAt(book.msBuyPrice[i], book.mcBuyVol[i], old.buyPrice, old.buyVol);
            c.mnSellVolDiff[i] =
                diffAt(book.msSellPrice[i], book.mcSellVol[i], old.sellPrice, old.sellVol);
        }
    }

    bool withTime_;
    bool volumeChanges_;
    const TExcInfo* exc_ = nullptr;
    uint8_t levels_ = 0;
    bool diffs_ = false;    // volume changes on this exchange
    bool settles_ = false;  // this exchange has settlement prices
};
