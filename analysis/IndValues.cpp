/*
 * Keeps the output storage of one indicator instance. mSetCount sizes one row per output value of
 * a catalogue record. mRows hands a calculation a TIndRows of raw pointers into that storage, and
 * the const accessors let a drawer read it back. The next mSetCount clears and rebuilds every row,
 * so pointers taken from mRows become invalid then.
 */
#include "IndValues.h"

void TIndValues::mSetCount(PTIndicator ind, int bars) {
    // Negative bar counts become 0, so every array below is simply empty.
    bars_ = std::max(bars, 0);
    const int count = ind != nullptr ? ind->mbyValCount : 0;
    rows_.clear();
    rows_.resize(static_cast<size_t>(count));
    const auto n = static_cast<size_t>(bars_);
    for (int k = 0; k < count; ++k) {
        TRow& row = rows_[static_cast<size_t>(k)];
        row.type = ind->maVal[static_cast<size_t>(k)].mbyValType;
        // make_unique<bool[]> value-initialises, so every flag starts false; both kinds of row get
        // a flag array.
        row.valid = std::make_unique<bool[]>(n);
        // A row holds either markers or floats; the other vector stays empty, which is why the
        // accessors return null for the wrong kind.
        if (row.type == DWSTICK) {
            row.marks.assign(n, TStickMark{});
        } else {
            row.values.assign(n, 0.0f);
        }
    }
}

TIndRows TIndValues::mRows() {
    // Entries past the row count keep their zero-initialised null pointers and DNON type.
    TIndRows r;
    r.miRoom = bars_;
    for (size_t k = 0; k < rows_.size(); ++k) {
        TRow& row = rows_[k];
        r.maRetType[k] = row.type;
        r.maRetBool[k] = row.valid.get();
        if (row.type == DWSTICK) {
            r.maRetMark[k] = row.marks.data();
        } else {
            r.maRetVal[k] = row.values.data();
        }
    }
    return r;
}

const float* TIndValues::mValues(int row) const {
    const TRow& r = rows_[static_cast<size_t>(row)];
    return r.type == DWSTICK ? nullptr : r.values.data();
}

const TStickMark* TIndValues::mMarks(int row) const {
    const TRow& r = rows_[static_cast<size_t>(row)];
    return r.type == DWSTICK ? r.marks.data() : nullptr;
}
