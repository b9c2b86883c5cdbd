// TCommComparer: orders securities by one quote-board field for lists sorted locally
// (watchlists and other local lists). Numbers compare by value; names and industries by
// their pinyin initials, codes by text, marks by number; fields after the mark column and
// the row number compare equal. Descending negates.
//
// SortCommodities gives the same order as std::stable_sort with a comparer, with each
// security's key taken once per sort instead of once per comparison. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "BaseTypes.h"

class TCommodity;

class TCommComparer {
  public:
    TCommComparer(TFieldID field, TSortType sort) : field_(field), sort_(sort) {}

    // -1, 0 or 1. A null security sorts after every real one.
    int Compare(const TCommodity* a, const TCommodity* b) const;
    // Strict weak order for std::stable_sort.
    bool operator()(const TCommodity* a, const TCommodity* b) const { return Compare(a, b) < 0; }

  private:
    TFieldID field_;
    TSortType sort_;
};

// Orders `list` as std::stable_sort(list, TCommComparer(field, sort)) does: null entries
// last, equal keys in their order.
void SortCommodities(std::vector<TCommodity*>* list, TFieldID field, TSortType sort);

// The value a numeric field shows for a security (the quote board's cell value before
// formatting); 0 for text fields and the always-empty ones.
double FieldSortValue(const TCommodity& c, TFieldID field);
