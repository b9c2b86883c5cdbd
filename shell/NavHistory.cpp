/*
 * Keeps the back and forward list as a vector of entries plus the current index, with -1 meaning
 * empty. Adding an entry cuts off the forward part and caps the length. mNav only asks the owner's
 * callback to re-open a neighbour. The owner then moves the index with mMoveForward or
 * mMoveBackward, and may overwrite the current entry with mUpdateFootPrint.
 */
#include "NavHistory.h"

void TNavHistory::mAddFootPrint(const TFootPrint& entry) {
    // Keeping miIndex + 1 items drops every forward entry; with miIndex at -1 the vector empties.
    // Example: 5 entries at index 2 keep 3, the push makes 4, index becomes 3.
    mItems.resize(static_cast<size_t>(miIndex + 1));
    mItems.push_back(entry);
    // Each add pushes exactly one entry, so one erase from the front brings the list back to 30.
    if (Count() > kMaxEntries) mItems.erase(mItems.begin());
    miIndex = Count() - 1;
}

void TNavHistory::mUpdateFootPrint(const TFootPrint& entry) {
    if (miIndex >= 0 && miIndex < Count()) mItems[static_cast<size_t>(miIndex)] = entry;
}

bool TNavHistory::mMoveForward() {
    if (!CanForward()) return false;
    ++miIndex;
    return true;
}

bool TNavHistory::mMoveBackward() {
    if (!CanBack()) return false;
    --miIndex;
    return true;
}

void TNavHistory::mNav(TGotoType direction) {
    int target = miIndex;
    if (direction == gtBackward && CanBack()) {
        target = miIndex - 1;
    } else if (direction == gtForward && CanForward()) {
        target = miIndex + 1;
    } else {
        return;
    }
    // A copy: the navigation updates the current entry while it runs.
    const TFootPrint entry = mItems[static_cast<size_t>(target)];
    if (mOpen) mOpen(entry, direction);
}

void TNavHistory::mClear() {
    mItems.clear();
    miIndex = -1;
}
