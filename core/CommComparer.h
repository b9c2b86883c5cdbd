// TCommComparer: orders securities by one quote-board field for lists sorted locally
// (watchlists and other local lists). Numbers compare by value; names and industries by
// their pinyin initials, codes by text, marks by number; fields after the mark column and
// the row number compare equal. Descending negates.
//
// Holds a cache of pinyin keys, so reuse one comparer for one sort. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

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
    const std::string& PinyinOf(const TCommodity* c, bool industry) const;

    TFieldID field_;
    TSortType sort_;
    mutable std::unordered_map<const TCommodity*, std::string> pinyin_;
};

// The value a numeric field shows for a security (the quote board's cell value before
// formatting); 0 for text fields and the always-empty ones.
double FieldSortValue(const TCommodity& c, TFieldID field);
