/*
 * Holds one constant TListKind row per list kind. A compile-time check puts each row at the index
 * equal to its kind, with no kind missing, so ListKind finds a row by indexing with the kind.
 */
#include "ListKinds.h"

#include <iterator>

namespace {

// kind, special set slot, special columns, user columns, pane, stretch, server sort, fund
// flow, check boxes.
constexpr TListKind kKinds[] = {
    {pltNormal, false, false, true, false, false, true, true, false},
    {pltZXG, false, false, true, false, false, false, true, false},
    {pltPlate, true, true, false, false, false, true, true, false},
    {pltStkPlank, true, true, false, true, false, false, false, false},
    {pltInteFuture, true, true, false, true, true, true, false, false},
    {pltIntePlate, true, true, false, true, true, true, true, false},
    {pltInteZXG, true, true, false, true, true, false, false, false},
    {pltPlateMember, true, false, false, false, false, true, true, false},
    {pltMiniPlateMem, true, false, false, true, false, true, true, false},
    {pltMultiMember, false, false, false, false, false, true, false, false},
    {pltConSel, false, false, false, false, false, false, false, true},
};

constexpr bool InKindOrder() {
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        if (kKinds[i].kind != static_cast<TPLType>(i)) return false;
    }
    // The count check catches a row missing at the end, which the loop alone would not.
    return std::size(kKinds) == pltConSel + 1;
}
static_assert(InKindOrder(), "one row per list kind, in TPLType order");

}  // namespace

const TListKind& ListKind(TPLType kind) {
    // A kind at or past the table's end reads as the pltNormal row rather than outside the array.
    return kind < std::size(kKinds) ? kKinds[kind] : kKinds[pltNormal];
}
