/*
 * Produces live quotes, meaning prices, volumes, order books and index member statistics, for any
 * security in the simulated market. It also provides the order-size statistics of past trading
 * days. MakeQuote derives a quote from the live state, the day plan and recent bars. CachedQuote
 * keeps one quote per slot and rebuilds it only when the model's serial moves. The TMarket quote
 * queries encode those cached quotes with a context built from the code table's previous close.
 * Past days' flows are replayed once from the seed and memoized in pastFlows.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/DynaCodec.h"
#include "server/market/MarketState.h"
#include "server/market/Random.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Volume ratio (量比): volume per minute traded today against the average volume per minute
// of the last five trading days; 0 when either is unknown.
float VolumeRatio(int64_t today, int minutes, const int64_t* last, int n, int day_minutes) {
    int64_t sum = 0;
    int days = 0;
    for (int i = 0; i < n; ++i) {
        if (last[i] <= 0) continue;
        sum += last[i];
        ++days;
    }
    if (days == 0 || minutes <= 0 || day_minutes <= 0 || today <= 0) return 0;
    return static_cast<float>((static_cast<double>(today) / minutes) /
                              (static_cast<double>(sum) / days / day_minutes));
}

}  // namespace

TDynamicInfo TMarketState::MakeQuote(int slot) const {
    const TSec& s = universe->Sec(slot);
    const TLiveSec& l = live->Live(slot);
    const TSimTime now = live->Now();
    TDynamicInfo d;
    // The quote time is the last trade's time, or the current time before any trade.
    d.mTime =
        WireTimeToDateTime(static_cast<uint32_t>(std::max<TSimTime>(0, l.time > 0 ? l.time : now)));
    if (s.IsIndexLike()) {
        const TLiveIndex& x = live->Index(s.indexSlot);
        // Index quotes are always stamped with the current time, since their value moves with
        // their members.
        d.mTime = WireTimeToDateTime(static_cast<uint32_t>(std::max<TSimTime>(0, now)));
        if (x.opened) {
            // High and low are kept over the minute ends; the value now may reach past them.
            d.msOpen = static_cast<float>(x.open);
            d.msHigh = static_cast<float>(std::max(x.high, x.value));
            d.msLow = static_cast<float>(std::min(x.low, x.value));
            d.msNew = LastPrice(slot);
        }
        const int64_t vol = x.volume, amt = x.amount;
        d.mi64Volume = vol;
        d.mi64Amount = amt;
        // Indexes and boards have a volume history like any security: their bars.
        const int slot_now = live->CurrentSlot(slot);
        const TSessionDay& ses = l.plan.session;
        if (x.opened && slot_now > ses.FirstSlot()) {
            const auto& bars = history->IndexBars(s.indexSlot);
            int64_t last[5] = {};
            int n = 0;
            for (int day = l.day - 1; day >= 0 && n < 5 && day < static_cast<int>(bars.size());
                 --day) {
                last[n++] = bars[static_cast<size_t>(day)].volume;
            }
            // Elapsed minutes are counted from the session's first slot. The full day is Slots() -
            // 1 minutes, matching how the elapsed count is measured.
            d.msVolRate = VolumeRatio(vol, slot_now - ses.FirstSlot(), last, n, ses.Slots() - 1);
        }
        // Element 0 holds today's rising, falling and unchanged member counts and the turnover.
        // Element 1 holds the sealed-up, sealed-down and halted counts.
        d.v.index.mcUp[0] = static_cast<uint32_t>(x.up);
        d.v.index.mcDown[0] = static_cast<uint32_t>(x.down);
        d.v.index.mcPlane[0] = static_cast<uint32_t>(std::max(0, x.counted - x.up - x.down));
        d.v.index.mi64TotalAmnt[0] = amt;
        d.v.index.mcUp[1] = static_cast<uint32_t>(x.limitUp);
        d.v.index.mcDown[1] = static_cast<uint32_t>(x.limitDown);
        d.v.index.mcPlane[1] = static_cast<uint32_t>(x.halted);
        // With priced members, the index value field carries their equal-weighted value; otherwise
        // it carries the index value itself.
        d.msIndexValue = static_cast<float>(x.counted > 0 ? x.equal : x.value);
        d.mi64FloatMktValue = std::llround(x.floatCap);
        d.mi64TotalMktValue = std::llround(x.totalCap);
        // Breadth in percent. For example, 300 rising and 200 falling of 1000 counted gives 10.
        d.msiRedGreen = static_cast<int8_t>(x.counted > 0 ? (x.up - x.down) * 100 / x.counted : 0);
        // Market ratios from the members' earnings and book values at today's prices.
        d.msMarketPE = x.earnings > 0 ? static_cast<float>(x.totalCap / x.earnings) : 0;
        d.msMarketPB = x.book > 0 ? static_cast<float>(x.totalCap / x.book) : 0;
        return d;
    }
    const TDayPlan& p = l.plan;
    const int levels = universe->Exchanges()[s.exc].mbyDynaBSNum;
    // Open, high, low and last stay zero until the first trade of the day.
    if (l.trades > 0) {
        d.msOpen = l.open;
        d.msHigh = l.high;
        d.msLow = l.low;
        d.msNew = LastPrice(slot);
    }
    d.mi64Volume = l.volume;
    d.mi64Amount = l.amount;
    d.mi64InnerVol = l.inner;
    d.mi64NewVol = l.lastVolume;
    d.mcOpenInterest = l.openInterest;
    // Futures show a settlement price only on a traded day after the session's last close.
    if ((s.model == TModelKind::Future || s.model == TModelKind::IndexFuture) && p.traded &&
        now >= p.session.LastClose()) {
        d.msSettlePrice = p.bar.settle;
    }
    const int slot_now = live->CurrentSlot(slot);
    if (p.traded && l.trades > 0 && slot_now > p.FirstSlot()) {
        int64_t last[5] = {};
        int n = 0;
        const TBarRing& ring = universe->Sec(l.source).recentBars;
        // Scans the newest bars first and skips bars for today or later and halted days. The ratio
        // then compares against up to five real trading days.
        for (int i = 0; i < ring.size() && n < 5; ++i) {
            const TDailyBar& b = ring.Back(i);
            if (b.day >= l.day || b.halted) continue;
            last[n++] = b.volume;
        }
        d.msVolRate =
            VolumeRatio(l.volume, slot_now - p.FirstSlot(), last, n, p.session.Slots() - 1);
        // The rise rate compares the last price with the planned price five minutes earlier. The
        // start point is clamped to the first slot, so early in the session it measures the change
        // since the open.
        const int back = std::max(p.FirstSlot(), slot_now - 5);
        const float before = p.price[static_cast<size_t>(back)];
        if (before > 0) d.msRiseRate = static_cast<float>((l.last - before) / before * 100);
    }
    // Order book around the last price; a sealed limit has no other side.
    const double tick = s.TickSize();
    // The auction book shows from 900 seconds before the first open until the first trade.
    const bool auction =
        s.HasAuction() && p.traded && now >= p.session.FirstOpen() - 900 && l.trades == 0;
    if (p.traded && (l.trades > 0 || auction) && levels > 0) {
        // The book's random stream is seeded by the time grid cell. The same moment therefore
        // always produces the same book, and the book changes only when the grid cell changes.
        rnd::TStream rs(
            rnd::Hash(options.seed, s.salt, rnd::kBook, static_cast<uint64_t>(now / kGridSeconds)));
        // Depth follows the day's volume; the spread and the gaps between levels follow the
        // day's spread (wide for high prices and thin trading), varying from snapshot to
        // snapshot.
        const double base =
            std::max(1.0, static_cast<double>(p.bar.volume) / (p.session.Slots() * 6.0));
        const int spread =
            std::max(1, static_cast<int>(std::lround(p.spreadTicks * (0.6 + 0.8 * rs.Unit()))));
        const int max_gap = std::max(1, p.spreadTicks / 2);
        double bid = l.last, ask = l.last;
        // During the auction both sides start at the latest auction tick at or before now, or at
        // the reference price before the first tick.
        if (auction) {
            bid = ask = p.bar.ref;
            for (const TTickRecord& t : AuctionTicksOf(universe->Sec(l.source), p, options.seed)) {
                if (t.time <= now) bid = ask = t.price;
            }
        } else if (l.lastAtAsk) {
            bid = s.RoundTick(l.last - spread * tick);
        } else {
            ask = s.RoundTick(l.last + spread * tick);
        }
        const bool sealed_up = live->SealedUp(slot), sealed_down = live->SealedDown(slot);
        int bid_gap = 0, ask_gap = 0;
        for (int i = 0; i < levels && i < 5; ++i) {
            if (i > 0) {
                // Each deeper level moves 1 to max_gap ticks further from the first, independently
                // on each side.
                bid_gap += 1 + static_cast<int>(rs.Below(static_cast<uint32_t>(max_gap)));
                ask_gap += 1 + static_cast<int>(rs.Below(static_cast<uint32_t>(max_gap)));
            }
            const double bp = sealed_down ? 0 : s.RoundTick(bid - bid_gap * tick);
            const double ap = sealed_up ? 0 : s.RoundTick(ask + ask_gap * tick);
            // Levels outside the limit prices, or at a non-positive price, are blanked with zero
            // volume. A zero limit means no limit on that side.
            const bool bid_ok = bp > 0 && (p.down <= 0 || bp >= p.down - 1e-9);
            const bool ask_ok = ap > 0 && (p.up <= 0 || ap <= p.up + 1e-9);
            d.v.book.msBuyPrice[i] = bid_ok ? static_cast<float>(bp) : 0;
            d.v.book.msSellPrice[i] = ask_ok ? static_cast<float>(ap) : 0;
            d.v.book.mcBuyVol[i] =
                bid_ok ? static_cast<uint32_t>(base * (0.3 + 1.4 * rs.Unit())) : 0;
            d.v.book.mcSellVol[i] =
                ask_ok ? static_cast<uint32_t>(base * (0.3 + 1.4 * rs.Unit())) : 0;
            if (s.model == TModelKind::Fx) d.v.book.mcBuyVol[i] = d.v.book.mcSellVol[i] = 0;
        }
        // A sealed limit shows the seal volume, capped to 32 bits, at the first level of the side
        // it is sealed on. The other side is already blank.
        if (sealed_up)
            d.v.book.mcBuyVol[0] =
                static_cast<uint32_t>(std::min<int64_t>(0xFFFFFFFF, live->SealVolume(slot)));
        if (sealed_down)
            d.v.book.mcSellVol[0] =
                static_cast<uint32_t>(std::min<int64_t>(0xFFFFFFFF, live->SealVolume(slot)));
        double nb = 0, na = 0;
        for (int i = 0; i < levels && i < 5; ++i) {
            nb += d.v.book.mcBuyVol[i];
            na += d.v.book.mcSellVol[i];
        }
        // Order imbalance over the shown levels. For example, 3000 on the bid against 1000 on the
        // ask gives 50.
        if (nb + na > 0) d.msBuySellRate = static_cast<float>((nb - na) / (nb + na) * 100);
    }
    return d;
}

// Returns 0 before an index opens or before a security's first trade. Callers use that to tell "no
// price yet".
float TMarketState::LastPrice(int slot) const {
    const TSec& s = universe->Sec(slot);
    if (s.IsIndexLike()) {
        const TLiveIndex& x = live->Index(s.indexSlot);
        return x.opened ? static_cast<float>(x.value) : 0.0f;
    }
    const TLiveSec& l = live->Live(slot);
    return l.trades > 0 ? static_cast<float>(l.last) : 0.0f;
}

// Cache hints only; they change no result.
void TMarketState::Prefetch(int slot) const {
    const TSec& s = universe->Sec(slot);
    const TLiveSec& l = live->Live(slot);
    __builtin_prefetch(&s.model);
    __builtin_prefetch(&s.code);
    __builtin_prefetch(&l.last);
    __builtin_prefetch(&l.trades);
    __builtin_prefetch(&statics[static_cast<size_t>(slot)].msLastClose);
}

// The shallow pass fetches the records themselves. The deep pass fetches what they point to, which
// requires the shallow data to have arrived a few keys earlier.
void TMarketState::PrefetchQuote(int slot, bool deep) const {
    const TSec& s = universe->Sec(slot);
    const TLiveSec& l = live->Live(slot);
    if (!deep) {
        Prefetch(slot);
        __builtin_prefetch(&s.salt);
        // Touches the last byte of the ring object, so a ring spanning two cache lines is fetched
        // whole.
        __builtin_prefetch(reinterpret_cast<const char*>(&s.recentBars + 1) - 1);
        __builtin_prefetch(&l.plan.session);
        __builtin_prefetch(&l.plan.bar);
        __builtin_prefetch(&l.plan.price);
        __builtin_prefetch(&l.plan.traded);
        return;
    }
    // What those records point to: the newest daily bars (the volume ratio) and the day's
    // price path around the current minute (the rise rate).
    const TBarRing& ring = universe->Sec(l.source >= 0 ? l.source : slot).recentBars;
    for (int i = 0; i < std::min(ring.size(), 6); ++i) __builtin_prefetch(&ring.Back(i));
    const std::vector<float>& path = l.plan.price;
    if (!path.empty()) {
        // The price-path index is loaded - 5, clamped to the path, matching the start point the
        // rise rate reads.
        const auto at =
            static_cast<size_t>(std::clamp(l.loaded - 5, 0, static_cast<int>(path.size()) - 1));
        __builtin_prefetch(&path[at]);
    }
    if (static_cast<size_t>(slot) < quoteCache.size())
        __builtin_prefetch(&quoteCache[static_cast<size_t>(slot)], 1);
}

// The cache grows lazily to the current security count, so slots added by a listing get entries.
// Each entry is valid for one serial value. Any model change, including a mere time step, rebuilds
// a quote on its next read.
const TDynamicInfo& TMarketState::CachedQuote(int slot) const {
    if (quoteCache.size() < static_cast<size_t>(universe->SecCount())) {
        quoteCache.resize(static_cast<size_t>(universe->SecCount()));
        quoteSerial.resize(quoteCache.size(), 0);
    }
    // Rebuilt once per model change: the book depends on time as well as on trades.
    const auto i = static_cast<size_t>(slot);
    if (quoteSerial[i] != Serial()) {
        quoteCache[i] = MakeQuote(slot);
        quoteSerial[i] = Serial();
    }
    return quoteCache[i];
}

// The pointer refers to the slot's cache entry, which the next read after a model change rebuilds
// in place.
const TDynamicInfo* TMarket::Quote(TSecKey key) const {
    const int slot = state_->SlotOf(key);
    return slot < 0 ? nullptr : &state_->CachedQuote(slot);
}

TDynaContext TMarket::QuoteContext(TSecKey key) const {
    TDynaContext ctx;
    const int slot = state_->SlotOf(key);
    if (slot < 0) return ctx;
    const TSec& s = state_->universe->Sec(slot);
    ctx.prec = s.prec;
    ctx.levels = state_->universe->Exchanges()[s.exc].mbyDynaBSNum;
    ctx.isIndex = s.IsIndexLike();
    ctx.lastClose = state_->statics[static_cast<size_t>(slot)].msLastClose;
    return ctx;
}

TDYNAITEM TMarket::QuoteItem(TSecKey key) const {
    const TDynamicInfo* q = Quote(key);
    // An unknown key yields an all-zero item rather than an error.
    if (q == nullptr) {
        TDYNAITEM empty;
        std::memset(&empty, 0, sizeof empty);
        return empty;
    }
    return EncodeDynaItem(*q, QuoteContext(key));
}

// Builds the context inline instead of calling QuoteContext, so each key is looked up once.
// Unknown keys produce zeroed items in their positions, so out[] stays aligned with keys.
void TMarket::QuoteItems(const TSecKey* keys, size_t n, TDYNAITEM* out) const {
    const TMarketState& st = *state_;
    const std::vector<TExcInfo>& exchanges = st.universe->Exchanges();
    // The records of thousands of securities are not in the cache: they are fetched ahead of
    // the one being encoded, the records first, then what they point to.
    constexpr size_t kAhead = 12, kDeepAhead = 4;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const int ahead = st.SlotOf(keys[i + kAhead]);
            if (ahead >= 0) st.PrefetchQuote(ahead, false);
        }
        if (i + kDeepAhead < n) {
            const int ahead = st.SlotOf(keys[i + kDeepAhead]);
            if (ahead >= 0) st.PrefetchQuote(ahead, true);
        }
        const int slot = st.SlotOf(keys[i]);
        if (slot < 0) {
            std::memset(&out[i], 0, sizeof out[i]);
            continue;
        }
        const TSec& s = st.universe->Sec(slot);
        TDynaContext ctx;
        ctx.prec = s.prec;
        ctx.levels = exchanges[s.exc].mbyDynaBSNum;
        ctx.isIndex = s.IsIndexLike();
        ctx.lastClose = st.statics[static_cast<size_t>(slot)].msLastClose;
        out[i] = EncodeDynaItem(st.CachedQuote(slot), ctx);
    }
}

// Keys are positions 0 to n-1, the exchange's code-table order. The mark is computed with no old
// mark, so it depends only on the encoded bytes. Identical snapshots get identical nonzero marks.
std::vector<TDYNAITEM> TMarket::Snapshot(int exc, uint32_t* mark) const {
    const int n = SecurityCount(exc);
    std::vector<TSecKey> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[static_cast<size_t>(i)] =
            TSecKey{static_cast<uint16_t>(exc), static_cast<uint16_t>(i)};
    std::vector<TDYNAITEM> out(keys.size());
    QuoteItems(keys.data(), keys.size(), out.data());
    if (mark != nullptr) {
        *mark = NextMark(0, true, Crc32(out.data(), out.size() * sizeof(TDYNAITEM)), 0xFFFFFFFF);
    }
    return out;
}

// Today's flows come from the live state. A past day is replayed from its bar and day plan through
// the same trade generator, then memoized by slot and day. Days outside the calendar, halted days
// and days without a bar give empty flows.
TFlows TMarketState::DayFlows(int slot, int days_ago) const {
    const TSec& s = universe->Sec(slot);
    const TLiveSec& l = live->Live(slot);
    if (days_ago == 0) return l.flows;
    const TTradingCalendar& cal = history->CalendarOf(s);
    const int day = l.day - days_ago;
    if (day < 0 || day >= cal.DayCount()) return {};
    // The cache key packs the slot into the high 32 bits and the day into the low 32 bits.
    const uint64_t key = static_cast<uint64_t>(slot) << 32 | static_cast<uint32_t>(day);
    if (auto it = pastFlows.find(key); it != pastFlows.end()) return it->second;
    // A past day is a function of the seed: its trades are replayed once.
    TFlows flows;
    // A continuous series replays the front contract of that particular day.
    const int src = s.continuous ? history->FrontContract(s.product, day) : slot;
    const TDailyBar bar = src < 0 ? TDailyBar{} : history->BarOf(src, day);
    if (bar.day == day && !bar.halted) {
        const TSec& ss = universe->Sec(src);
        const TTradeTime& tt = universe->Exchanges()[s.exc].mpTradeTime[s.tradeTimeSet];
        const TSessionDay ses(tt, cal.Date(day), day > 0 ? cal.Date(day - 1) : 0);
        const TDayPlan plan = MakeDayPlan(ss, bar, ses, bar.openInterest, options.seed,
                                          live->ShapeOf(s.calendar, day));
        const TFlowMix mix = DayFlowMix(ss, bar, options.seed);
        TTrade trades[kMaxSlotTrades];
        for (int k = plan.FirstSlot(); k <= plan.LastSlot(); ++k) {
            const int n = SlotTrades(ss, plan, k, options.seed, trades);
            for (int i = 0; i < n; ++i) AddTrade(mix, trades[i].amount, trades[i].atAsk, &flows);
        }
    }
    // Past days never change; the cache only has to stay bounded.
    if (pastFlows.size() > 200000) pastFlows.clear();
    pastFlows.emplace(key, flows);
    return flows;
}

namespace {

// Indexes, boards and FX rates have no order-size statistics.
bool HasDayStat(const TSec& s) {
    return !s.IsIndexLike() && s.model != TModelKind::Fx;
}

}  // namespace

std::optional<TSTKDayStat> TMarket::DayStat(TSecKey key, int days_ago) const {
    return SpanStat(key, days_ago, 1);
}

// Sums days days_ago through days_ago + days - 1. For example, days_ago 1 and days 5 cover the
// five trading days before today. Negative offsets and empty spans return nullopt.
std::optional<TSTKDayStat> TMarket::SpanStat(TSecKey key, int days_ago, int days) const {
    const int slot = state_->SlotOf(key);
    if (slot < 0 || days_ago < 0 || days < 1 || !HasDayStat(state_->universe->Sec(slot)))
        return std::nullopt;
    TFlows sum;
    for (int d = days_ago; d < days_ago + days; ++d) sum.Add(state_->DayFlows(slot, d));
    return DayStatOf(sum);
}
