// Output arrays of one indicator instance: what a calculation writes and a drawer reads.
//
// TIndRows is the caller's set of pointers handed to TZBInterface::mGetIndValsEx, one entry
// per row; TIndValues owns such a set, sized to a catalogue record and a bar count (the
// drawers, the command-line tool and the tests hold one per indicator shown).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "Indicator.h"

// Float rows use maRetVal, marker rows (DWSTICK) maRetMark; both use maRetBool. Every
// non-null array has room for miRoom entries. A null array is a row the caller does not
// keep; a calculation then computes it for its own use only.
struct TIndRows {
    std::array<float*, kMaxIndVals> maRetVal{};
    std::array<bool*, kMaxIndVals> maRetBool{};
    std::array<TStickMark*, kMaxIndVals> maRetMark{};
    std::array<CHJDataType, kMaxIndVals> maRetType{};
    int miRoom = 0;
};

class TIndValues {
  public:
    TIndValues() = default;
    TIndValues(const TIndValues&) = delete;
    TIndValues& operator=(const TIndValues&) = delete;

    // One row per output value of `ind` (none for nullptr) with room for `bars` bars; rows
    // start with no value, not valid and without markers.
    void mSetCount(PTIndicator ind, int bars);

    TIndRows mRows();
    int mBars() const { return bars_; }
    int mRowCount() const { return static_cast<int>(rows_.size()); }
    CHJDataType mType(int row) const { return rows_[row].type; }
    // Null for a marker row.
    const float* mValues(int row) const;
    const bool* mValid(int row) const { return rows_[row].valid.get(); }
    // Null for a float row.
    const TStickMark* mMarks(int row) const;

  private:
    struct TRow {
        CHJDataType type = DNON;
        std::vector<float> values;
        std::unique_ptr<bool[]> valid;
        std::vector<TStickMark> marks;
    };
    std::vector<TRow> rows_;
    int bars_ = 0;
};
