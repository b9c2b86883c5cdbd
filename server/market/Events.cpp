/*
 * Keeps one trading day's signals in the order added, numbered upwards from a per-day base, so
 * clients can ask for those newer than a number they have seen.
 */
#include "server/market/Events.h"

#include <algorithm>

void TSignalBook::StartDay(int day) {
    signals_.clear();
    base_ = (static_cast<uint64_t>(day) + 1) << 24;
}

void TSignalBook::Add(TSecKey key, uint16_t prefix, uint8_t kind, uint16_t hhmm, int32_t value) {
    TSignal s;
    s.seq = base_ + signals_.size() + 1;
    s.key = key;
    s.prefix = prefix;
    s.kind = kind;
    s.hhmm = hhmm;
    s.value = value;
    signals_.push_back(s);
}

std::vector<TSignal> TSignalBook::After(uint64_t seq) const {
    // Appending keeps seq sorted, which upper_bound needs.
    auto it = std::upper_bound(signals_.begin(), signals_.end(), seq,
                               [](uint64_t v, const TSignal& s) { return v < s.seq; });
    return std::vector<TSignal>(it, signals_.end());
}
