// THistory's state as bytes: every security's cursor, recent closes and bars, last day and
// resolved rights, and every index bar. Plain records copied as they are: the bytes belong to
// this build of the model on this machine, and Agrees() checks them against the model.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "server/market/History.h"

namespace {

// Cursors, bar rings and bars are written with Put and read with memcpy as raw bytes, which is
// defined only for trivially copyable types.
static_assert(std::is_trivially_copyable_v<TDailyCursor>);
static_assert(std::is_trivially_copyable_v<TDailyBar>);
static_assert(std::is_trivially_copyable_v<TBarRing>);

// Appends v's bytes in this machine's layout and byte order.
template <class T>
void Put(std::vector<uint8_t>* out, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out->insert(out->end(), p, p + sizeof(T));
}

// Reads records from a byte span, refusing to read past its end.
class TReader {
  public:
    explicit TReader(const std::vector<uint8_t>& b) : p_(b.data()), end_(b.data() + b.size()) {}
    template <class T>
    bool Get(T* v) {
        // With fewer than sizeof(T) bytes left it fails without moving, so a truncated file is
        // refused.
        if (static_cast<size_t>(end_ - p_) < sizeof(T)) return false;
        std::memcpy(v, p_, sizeof(T));
        p_ += sizeof(T);
        return true;
    }
    // True only when every byte has been consumed; Restore rejects trailing bytes.
    bool Done() const { return p_ == end_; }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Uses exact float equality, because a replay of the same model must reproduce the stored bar bit
// for bit.
bool SameBar(const TDailyBar& a, const TDailyBar& b) {
    return a.day == b.day && a.ref == b.ref && a.open == b.open && a.high == b.high &&
           a.low == b.low && a.close == b.close && a.up == b.up && a.down == b.down &&
           a.volume == b.volume && a.amount == b.amount && a.halted == b.halted;
}

}  // namespace

// Layout: the two stepped days and the security and index counts come first. Then, per security,
// its cursor, bar ring, last day, rights count with each event's cash10 and peiPrice, and its
// recent closes. Last comes each index's bar count followed by its bars.
std::vector<uint8_t> THistory::Save() const {
    std::vector<uint8_t> out;
    Put(&out, int32_t{china_day_});
    Put(&out, int32_t{fx_day_});
    Put(&out, static_cast<uint32_t>(u_->SecCount()));
    Put(&out, static_cast<uint32_t>(index_bars_.size()));
    for (const TSec& s : u_->Secs()) {
        Put(&out, s.cursor);
        Put(&out, s.recentBars);
        Put(&out, int32_t{s.lastDay});
        Put(&out, static_cast<uint32_t>(s.rights.size()));
        for (const TRightsEvent& ev : s.rights) {
            Put(&out, ev.cash10);
            Put(&out, ev.peiPrice);
        }
        const auto* closes = reinterpret_cast<const uint8_t*>(s.recentCloses.data());
        out.insert(out.end(), closes, closes + s.recentCloses.size() * sizeof(float));
    }
    for (const auto& bars : index_bars_) {
        Put(&out, static_cast<uint32_t>(bars.size()));
        for (const TDailyBar& b : bars) Put(&out, b);
    }
    return out;
}

bool THistory::Restore(const std::vector<uint8_t>& bytes) {
    TReader r(bytes);
    int32_t china = 0, fx = 0;
    uint32_t secs = 0, indexes = 0;
    if (!r.Get(&china) || !r.Get(&fx) || !r.Get(&secs) || !r.Get(&indexes)) return false;
    if (secs != static_cast<uint32_t>(u_->SecCount()) || indexes != index_bars_.size())
        return false;
    // A day of -1 is accepted: nothing has been stepped yet.
    if (china < -1 || china >= china_->DayCount() || fx < -1 || fx >= weekdays_->DayCount())
        return false;
    // Read everything aside first: a damaged file changes nothing.
    struct TSecState {
        TDailyCursor cursor;
        TBarRing ring;
        int32_t lastDay = 0;
        std::vector<std::pair<int64_t, int64_t>> rights;
        std::vector<float> closes;
    };
    std::vector<TSecState> state(secs);
    for (uint32_t i = 0; i < secs; ++i) {
        TSecState& st = state[i];
        uint32_t n = 0;
        if (!r.Get(&st.cursor) || !r.Get(&st.ring) || !r.Get(&st.lastDay) || !r.Get(&n))
            return false;
        // The rights events themselves come from the universe and only their resolved amounts are
        // stored, so the counts must match for each value to land on its own event.
        if (n != u_->Sec(static_cast<int>(i)).rights.size()) return false;
        st.rights.resize(n);
        for (auto& ev : st.rights) {
            if (!r.Get(&ev.first) || !r.Get(&ev.second)) return false;
        }
        // Exactly kCloseRing closes are read for each security.
        st.closes.resize(TSec::kCloseRing);
        for (float& c : st.closes) {
            if (!r.Get(&c)) return false;
        }
        if (st.ring.size() < 0 || st.ring.size() > TBarRing::kSize) return false;
    }
    std::vector<std::vector<TDailyBar>> bars(indexes);
    for (auto& list : bars) {
        uint32_t n = 0;
        // An index has at most one bar per China day, which bounds what a damaged count can make
        // this allocate.
        if (!r.Get(&n) || n > static_cast<uint32_t>(china_->DayCount())) return false;
        list.resize(n);
        for (TDailyBar& b : list) {
            if (!r.Get(&b)) return false;
        }
    }
    if (!r.Done()) return false;
    // Every check has passed and nothing below can fail, so the pass changes all at once or not at
    // all.
    for (uint32_t i = 0; i < secs; ++i) {
        TSec& s = u_->Sec(static_cast<int>(i));
        TSecState& st = state[i];
        s.cursor = st.cursor;
        s.recentBars = st.ring;
        s.lastDay = st.lastDay;
        for (size_t k = 0; k < s.rights.size(); ++k) {
            s.rights[k].cash10 = st.rights[k].first;
            s.rights[k].peiPrice = st.rights[k].second;
        }
        s.recentCloses = std::move(st.closes);
    }
    index_bars_ = std::move(bars);
    china_day_ = china;
    fx_day_ = fx;
    return true;
}

bool THistory::Agrees() const {
    // Nothing has been stepped yet, so there is nothing to compare.
    if (china_day_ < 0) return true;
    // A sample of the securities the pass steps, replayed from their first day.
    constexpr int kSample = 16;
    for (int i = 0; i < kSample && !free_.empty(); ++i) {
        // Picks are spread evenly: with 1000 free slots, i = 1 takes entry 62. With fewer than 16
        // free slots some picks repeat.
        const int slot = free_[static_cast<size_t>(i) * free_.size() / kSample];
        const TSec& s = u_->Sec(slot);
        const int end = std::min(china_day_, s.lastDay);
        // Futures, and securities not yet listed by the last day stepped, are skipped.
        if (s.model == TModelKind::Future || end < s.listDay) continue;
        const TStepContext ctx = Context(s);
        TDailyCursor c;
        TDailyBar last;
        // Replays with a fresh cursor from the listing day (0 if listed before the history starts)
        // to the earlier of the last day stepped and the security's last day.
        for (int d = std::max(0, s.listDay); d <= end; ++d) last = StepDay(s, c, d, ctx);
        if (s.recentBars.empty() || !SameBar(s.recentBars.Back(), last)) return false;
        if (c.close != s.cursor.close || c.garch != s.cursor.garch || c.volume != s.cursor.volume ||
            c.totalShares != s.cursor.totalShares || c.streak != s.cursor.streak) {
            return false;
        }
    }
    // Every index's last bar from its members' last bars.
    const int d = china_day_;
    for (size_t k = 0; k < index_bars_.size(); ++k) {
        const TIndexDef& def = u_->Indexes()[k];
        const auto& bars = index_bars_[k];
        if (bars.empty() || bars.back().day != d) return false;
        TIndexSums sums;
        for (int m : def.members) {
            const TSec& ms = u_->Sec(m);
            // Only members listed on day d whose newest bar is of day d add to the sums.
            if (d < ms.listDay || d > ms.lastDay || ms.recentBars.empty() ||
                ms.recentBars.Back().day != d)
                continue;
            AddMember(def, MemberDay(ms, ms.recentBars.Back(), d), &sums);
        }
        // The previous bar's close, or the base for an index's first bar.
        const double prev = bars.size() >= 2 ? bars[bars.size() - 2].close : def.base;
        if (!SameBar(IndexBar(d, prev, sums), bars.back())) return false;
    }
    return true;
}
