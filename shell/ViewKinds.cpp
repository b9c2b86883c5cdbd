/*
 * Picks a chart draw mode from the security's base type: stocks split further by the letters of
 * their exchange prefix, and futures by which market figures their exchange reports.
 */
#include "ViewKinds.h"

#include <string>

#include "core/Commodity.h"
#include "core/NetTypes.h"

TDrawModeType DrawModeOf(const TCommodity& c) {
    switch (c.BaseType()) {
        case cbtStock: {
            const std::string letters = PrefixLetters(c.mwExcPre());
            if (letters == "HK") return dmtHK;
            if (letters == "NY" || letters == "NS") return dmtUSA;
            return dmtStock;
        }
        case cbtFuture:
            if (c.HasMarketOpenInterest()) return dmtFurtrue;
            if (c.HasMarketVOL()) return dmtOil;
            return dmtMetal;
        case cbtIndex:
            return dmtIndex;
    }
    return dmtNone;
}
