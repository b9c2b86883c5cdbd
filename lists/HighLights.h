// THighLights: the changed-price highlight of a quote grid. A cell whose price text changed
// is marked; it shows bright until the next fade step, dim for one more, then normal. Keys
// are (column, row) pairs of the grid, so a highlight stays with its cell while the rows
// around it are refilled.
//
// Main thread; owned by the frame whose grid it colours.
#pragma once

#include <cstdint>
#include <unordered_set>

class THighLights {
  public:
    enum TLevel { hlNone, hlHalf, hlHigh };

    // A cell changed during the fill now running.
    void mMark(int col, int row) { mTempLights.insert(Key(col, row)); }
    // After a fill: cells marked again start over, then one fade step runs.
    void mSettle();
    // One step: dim cells turn normal, bright cells turn dim, new marks turn bright. True
    // when some cell changed its look.
    bool mFade();
    void mClear();
    bool mEmpty() const {
        return mTempLights.empty() && mHighLights.empty() && mHalfLights.empty();
    }
    TLevel mLevel(int col, int row) const;

  private:
    static uint64_t Key(int col, int row) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(col)) << 32) |
               static_cast<uint32_t>(row);
    }

    std::unordered_set<uint64_t> mTempLights, mHighLights, mHalfLights;
};
