// Quote items (TDYNAITEM) to and from the in-memory dynamic data of a security. Decoding
// covers the fields a quote sets; order-book differences and the saved record are the
// business of whoever applies the quote to a security.
#pragma once

#include "BaseTypes.h"

struct TDynaContext {
    uint8_t prec = 2;      // price decimals of the security
    uint8_t levels = 5;    // order-book levels its exchange sends (at most 5)
    bool isIndex = false;  // index items carry member statistics instead of a book
    float lastClose = 0;   // taken as the last price when the item has none
};

// Writes every field the item carries into `out`; mTime only when `with_time`.
// Order-book levels at and beyond ctx.levels are left as they were.
void DecodeDynaItem(const TDYNAITEM& item, const TDynaContext& ctx, bool with_time,
                    TDynamicInfo* out);

// The item for `d` (prices scaled by ctx.prec, quantities packed); ctx.lastClose is unused.
TDYNAITEM EncodeDynaItem(const TDynamicInfo& d, const TDynaContext& ctx);
