/*
 * Moves cell marks through three sets at each step: the marks of the fill now running, the bright
 * cells and the dim cells; a cell's level is the brightest set that holds it.
 */
#include "HighLights.h"

void THighLights::mSettle() {
    // A cell marked again leaves the older sets, so it fades from bright once more rather than
    // from dim.
    for (uint64_t k : mTempLights) {
        mHighLights.erase(k);
        mHalfLights.erase(k);
    }
    mFade();
}

bool THighLights::mFade() {
    const bool changed = !mEmpty();
    mHalfLights = std::move(mHighLights);
    mHighLights = std::move(mTempLights);
    mTempLights.clear();
    return changed;
}

void THighLights::mClear() {
    mTempLights.clear();
    mHighLights.clear();
    mHalfLights.clear();
}

THighLights::TLevel THighLights::mLevel(int col, int row) const {
    if (mEmpty()) return hlNone;
    const uint64_t k = Key(col, row);
    if (mTempLights.count(k) || mHighLights.count(k)) return hlHigh;
    if (mHalfLights.count(k)) return hlHalf;
    return hlNone;
}
