#include <algorithm>
#include <cmath>
#include <limits>

#include "core/DynaCodec.h"
#include "server/market/MarketState.h"
#include "server/market/Random.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TDynamicInfo TMarketState::MakeQuote(int slot) const {
    const TSec& s = universe->Sec(slot);
    const TLiveSec& l = live->Live(slot);
    const TSimTime now = live->Now();
    TDynamicInfo d;
    d.mTime = WireTimeToDateTime(static_cast<uint32_t>(std::max<TSimTime>(0, l.time > 0 ? l.time : now)));
    if (s.IsIndexLike()) {
        const TLiveIndex& x = live->Index(s.indexSlot);
        d.mTime = WireTimeToDateTime(static_cast<uint32_t>(std::max<TSimTime>(0, now)));
        if (x.opened) {
            d.msOpen = static_cast<float>(x.open);
            d.msHigh = static_cast<float>(x.high);
            d.msLow = static_cast<float>(x.low);
            d.msNew = static_cast<float>(x.value);
        }
        int64_t vol = 0, amt = 0;
        for (int m : universe->Indexes()[static_cast<size_t>(s.indexSlot)].members) {
            vol += live->Live(m).volume;
            amt += live->Live(m).amount;
        }
        d.mi64Volume = vol;
        d.mi64Amount = amt;
        d.v.index.mcUp[0] = static_cast<uint32_t>(x.up);
        d.v.index.mcDown[0] = static_cast<uint32_t>(x.down);
        d.v.index.mcPlane[0] = static_cast<uint32_t>(std::max(0, x.counted - x.up - x.down));
        d.v.index.mi64TotalAmnt[0] = amt;
        d.v.index.mcUp[1] = static_cast<uint32_t>(x.limitUp);
        d.v.index.mcDown[1] = static_cast<uint32_t>(x.limitDown);
        d.v.index.mcPlane[1] = static_cast<uint32_t>(x.halted);
        d.msIndexValue = static_cast<float>(x.counted > 0 ? x.prev * x.eq / x.counted : x.value);
        d.mi64FloatMktValue = std::llround(x.floatCap);
        d.mi64TotalMktValue = std::llround(x.totalCap);
        d.msiRedGreen = static_cast<int8_t>(x.counted > 0 ? (x.up - x.down) * 100 / x.counted : 0);
        // Market ratios from the members' earnings and book values at today's prices.
        double earn = 0, book = 0;
        for (int m : universe->Indexes()[static_cast<size_t>(s.indexSlot)].members) {
            const TSec& ms = universe->Sec(m);
            const double shares = static_cast<double>(ms.cursor.totalShares) * ms.lot;
            if (ms.eps0 > 0) earn += ms.eps0 * static_cast<double>(ms.totalShares0) * ms.lot;
            book += ms.eps0 > 0 ? ms.eps0 * static_cast<double>(ms.totalShares0) * ms.lot / ms.roe : shares * 0.5;
        }
        d.msMarketPE = earn > 0 ? static_cast<float>(x.totalCap / earn) : 0;
        d.msMarketPB = book > 0 ? static_cast<float>(x.totalCap / book) : 0;
        return d;
    }
    const TDayPlan& p = l.plan;
    const int levels = universe->Exchanges()[s.exc].mbyDynaBSNum;
    if (l.trades > 0) {
        d.msOpen = l.open;
        d.msHigh = l.high;
        d.msLow = l.low;
        d.msNew = l.last;
    }
    d.mi64Volume = l.volume;
    d.mi64Amount = l.amount;
    d.mi64InnerVol = l.inner;
    d.mi64NewVol = l.lastVolume;
    d.mcOpenInterest = l.openInterest;
    if ((s.model == TModelKind::Future || s.model == TModelKind::IndexFuture) && p.traded &&
        now >= p.session.LastClose()) {
        d.msSettlePrice = p.bar.settle;
    }
    const int slot_now = live->CurrentSlot(slot);
    if (p.traded && l.trades > 0 && slot_now > p.FirstSlot()) {
        // Volume ratio: volume per minute against the average of the last five days.
        int64_t sum = 0;
        int n = 0;
        for (auto it = universe->Sec(l.source).recentBars.rbegin(); it != universe->Sec(l.source).recentBars.rend() && n < 5; ++it) {
            if (it->day >= l.day || it->halted) continue;
            sum += it->volume;
            ++n;
        }
        const int minutes = std::max(1, slot_now - p.FirstSlot());
        if (n > 0 && sum > 0) {
            d.msVolRate = static_cast<float>((static_cast<double>(l.volume) / minutes) /
                                             (static_cast<double>(sum) / n / (p.session.Slots() - 1)));
        }
        const int back = std::max(p.FirstSlot(), slot_now - 5);
        const float before = p.price[static_cast<size_t>(back)];
        if (before > 0) d.msRiseRate = static_cast<float>((l.last - before) / before * 100);
    }
    // Order book around the last price; a sealed limit has no other side.
    const double tick = s.TickSize();
    const bool auction = s.HasAuction() && p.traded && now >= p.session.FirstOpen() - 900 && l.trades == 0;
    if (p.traded && (l.trades > 0 || auction) && levels > 0) {
        rnd::TStream rs(rnd::Hash(options.seed, s.salt, rnd::kBook, static_cast<uint64_t>(now / kGridSeconds)));
        const double base = std::max(1.0, static_cast<double>(p.bar.volume) / (p.session.Slots() * 6.0));
        double bid = l.last, ask = l.last;
        if (auction) {
            bid = ask = p.bar.ref;
            for (const TTickRecord& t : AuctionTicksOf(universe->Sec(l.source), p, options.seed)) {
                if (t.time <= now) bid = ask = t.price;
            }
        } else if (l.lastAtAsk) {
            bid = l.last - tick;
        } else {
            ask = l.last + tick;
        }
        const bool sealed_up = live->SealedUp(slot), sealed_down = live->SealedDown(slot);
        for (int i = 0; i < levels && i < 5; ++i) {
            const double bp = sealed_down ? 0 : bid - i * tick;
            const double ap = sealed_up ? 0 : ask + i * tick;
            const bool bid_ok = bp > 0 && (p.down <= 0 || bp >= p.down - 1e-9);
            const bool ask_ok = ap > 0 && (p.up <= 0 || ap <= p.up + 1e-9);
            d.v.book.msBuyPrice[i] = bid_ok ? static_cast<float>(bp) : 0;
            d.v.book.msSellPrice[i] = ask_ok ? static_cast<float>(ap) : 0;
            d.v.book.mcBuyVol[i] = bid_ok ? static_cast<uint32_t>(base * (0.3 + 1.4 * rs.Unit())) : 0;
            d.v.book.mcSellVol[i] = ask_ok ? static_cast<uint32_t>(base * (0.3 + 1.4 * rs.Unit())) : 0;
            if (s.model == TModelKind::Fx) d.v.book.mcBuyVol[i] = d.v.book.mcSellVol[i] = 0;
        }
        if (sealed_up) d.v.book.mcBuyVol[0] = static_cast<uint32_t>(std::min<int64_t>(0xFFFFFFFF, live->SealVolume(slot)));
        if (sealed_down) d.v.book.mcSellVol[0] = static_cast<uint32_t>(std::min<int64_t>(0xFFFFFFFF, live->SealVolume(slot)));
        double nb = 0, na = 0;
        for (int i = 0; i < levels && i < 5; ++i) {
            nb += d.v.book.mcBuyVol[i];
            na += d.v.book.mcSellVol[i];
        }
        if (nb + na > 0) d.msBuySellRate = static_cast<float>((nb - na) / (nb + na) * 100);
    }
    return d;
}

const TDynamicInfo* TMarket::Quote(TSecKey key) const {
    const int slot = state_->SlotOf(key);
    if (slot < 0) return nullptr;
    auto& cache = state_->quoteCache;
    auto& serial = state_->quoteSerial;
    if (cache.size() < static_cast<size_t>(state_->universe->SecCount())) {
        cache.resize(static_cast<size_t>(state_->universe->SecCount()));
        serial.resize(cache.size(), 0);
    }
    // Rebuilt once per model change: the book depends on time as well as on trades.
    if (serial[static_cast<size_t>(slot)] != ChangeSerial()) {
        cache[static_cast<size_t>(slot)] = state_->MakeQuote(slot);
        serial[static_cast<size_t>(slot)] = ChangeSerial();
    }
    return &cache[static_cast<size_t>(slot)];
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
    if (q == nullptr) {
        TDYNAITEM empty;
        std::memset(&empty, 0, sizeof empty);
        return empty;
    }
    return EncodeDynaItem(*q, QuoteContext(key));
}

std::vector<TDYNAITEM> TMarket::Snapshot(int exc, uint32_t* mark) const {
    std::vector<TDYNAITEM> out;
    const int n = SecurityCount(exc);
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(QuoteItem(TSecKey{static_cast<uint16_t>(exc), static_cast<uint16_t>(i)}));
    if (mark != nullptr) {
        *mark = NextMark(0, true, Crc32(out.data(), out.size() * sizeof(TDYNAITEM)), 0xFFFFFFFF);
    }
    return out;
}

std::optional<TSTKDayStat> TMarket::DayStat(TSecKey key, int days_ago) const {
    const int slot = state_->SlotOf(key);
    if (slot < 0 || days_ago < 0 || days_ago > 3) return std::nullopt;
    const TSec& s = state_->universe->Sec(slot);
    if (s.IsIndexLike() || s.model == TModelKind::Fx) return std::nullopt;
    TSTKDayStat st;
    auto ratios = [](const int64_t buy[3], const int64_t sell[3], int64_t total, TSTKDayStat* out) {
        for (int i = 0; i < 3; ++i) {
            out->mBuyOrderRatios[i] = static_cast<uint16_t>(total > 0 ? std::llround(1000.0 * buy[i] / total) : 0);
            out->mSellOrderRatios[i] = static_cast<uint16_t>(total > 0 ? std::llround(1000.0 * sell[i] / total) : 0);
        }
    };
    if (days_ago == 0) {
        const TLiveSec& l = state_->live->Live(slot);
        st.mi64TotalAmt = l.amount;
        ratios(l.flowBuy, l.flowSell, l.amount, &st);
        return st;
    }
    // Earlier days: the flows of that day's trades.
    const TLiveSec& l = state_->live->Live(slot);
    const TTradingCalendar& cal = state_->history->CalendarOf(s);
    const int day = l.day - days_ago;
    if (day < 0 || day >= cal.DayCount()) return st;
    const int src = l.source >= 0 ? l.source : slot;
    const TDailyBar bar = state_->history->BarOf(src, day);
    if (bar.day != day || bar.halted) return st;
    const TTradeTime& tt = state_->universe->Exchanges()[s.exc].mpTradeTime[s.tradeTimeSet];
    const TSessionDay ses(tt, cal.Date(day), day > 0 ? cal.Date(day - 1) : 0);
    const TDayPlan plan = MakeDayPlan(state_->universe->Sec(src), bar, ses, bar.openInterest, state_->options.seed,
                                      rnd::Hash(state_->options.seed, rnd::kIntraShape, static_cast<uint64_t>(s.calendar), static_cast<uint64_t>(day)));
    int64_t buy[3] = {}, sell[3] = {};
    for (int k = plan.FirstSlot(); k <= plan.LastSlot(); ++k) {
        for (const TTrade& t : SlotTrades(state_->universe->Sec(src), plan, k, state_->options.seed)) {
            int64_t* f = t.atAsk ? buy : sell;
            if (t.amount >= 1'000'000) f[0] += t.amount;
            if (t.amount >= 200'000) f[1] += t.amount;
            if (t.amount < 40'000) f[2] += t.amount;
        }
    }
    st.mi64TotalAmt = bar.amount;
    ratios(buy, sell, bar.amount, &st);
    return st;
}
