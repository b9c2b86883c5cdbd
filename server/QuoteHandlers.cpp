// Real-time quote messages: quote lists (33009), market snapshots (33004) and statistics
// (0x8100), one security's statistics (33022, 33033), sorted pages (33008, 33019, 33027),
// index contribution (33029) and cancelling pushes (33010). Every answer is a function of
// the market and the request body, so the same functions serve push rounds. Snapshots,
// statistics and sorted sets come from the market state's cache (TMarketCache), built once
// per market change for every request.
#include <algorithm>

#include "Digest.h"
#include "Dispatcher.h"
#include "Handlers.h"
#include "MarketDates.h"
#include "MarketGate.h"
#include "Pages.h"
#include "core/ProtoQuotes.h"

namespace {

// Handlers reach the market only through the gate's Read, which gives the function a const TMarket
// and passes back what it returns.
TMarketGate& Gate(TServices& s) {
    return *s.market;
}

// Each found security is kept together with its index in the request, all of them are quoted in
// one batch, and the answer carries the request's code count. For codes A, unknown, C the items
// carry indexes 0 and 2 and the count is 3. A body that fails to decode returns false.
bool DynaList(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TDynaListRequest q;
    if (!DecodeDynaListRequest(req.data(), req.length(), &q).ok()) return false;
    std::vector<TListDynaItem> items = Gate(s).Read([&](const TMarket& m) {
        std::vector<TSecKey> keys;
        std::vector<TListDynaItem> list;
        for (size_t i = 0; i < q.codes.size(); ++i) {
            const auto key = FindSecurity(m, q.codes[i].prefix, q.codes[i].code);
            if (!key) continue;  // unknown codes get no item; the terminal skips the position
            keys.push_back(*key);
            list.push_back(TListDynaItem{static_cast<uint8_t>(i), {}});
        }
        std::vector<TDYNAITEM> quotes(keys.size());
        m.QuoteItems(keys.data(), keys.size(), quotes.data());
        for (size_t i = 0; i < list.size(); ++i) list[i].item = quotes[i];
        return list;
    });
    *out = WireBytes([&](TWireWriter& w) {
        EncodeDynaListAnswer(w, static_cast<uint8_t>(q.codes.size()), items);
    });
    return true;
}

// Takes the exchange's quotes along with the mark that Snapshot reports for them, and stores the
// encoded answer beside that mark so that ExchangeAnswer can compare it with the client's mark.
TMarketCache::TMarkedAnswer BuildSnapshot(const TMarket& m, int exc) {
    TMarketCache::TMarkedAnswer a;
    const std::vector<TDYNAITEM> items = m.Snapshot(exc, &a.mark);
    a.body = MakeBody(WireBytes(
        [&](TWireWriter& w) { EncodeMktDynaAnswer(w, m.Exchange(exc).mwPrefix, a.mark, items); }));
    return a;
}

// Copies one day's statistics into a wire record: the turnover is packed with PackQuantity and the
// order ratios are copied as they are. date_time is the midnight value the caller derived for that
// day.
TDayStatRecord StatRecord(const TSTKDayStat& st, uint32_t date_time) {
    TDayStatRecord rec{};
    rec.date = date_time;
    rec.amount = PackQuantity(st.mi64TotalAmt);
    std::copy(std::begin(st.mBuyOrderRatios), std::end(st.mBuyOrderRatios), rec.buyRatios);
    std::copy(std::begin(st.mSellOrderRatios), std::end(st.mSellOrderRatios), rec.sellRatios);
    return rec;
}

TMarketCache::TMarkedAnswer BuildStatistics(const TMarket& m, int exc) {
    // Every record carries the exchange's current date, turned into a midnight value by
    // ChinaMidnight.
    const uint32_t day = ChinaMidnight(m.Exchange(exc).mcDate);
    std::vector<TDayStatRecord> records;
    const int n = m.SecurityCount(exc);
    records.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TSecKey key{static_cast<uint16_t>(exc), static_cast<uint16_t>(i)};
        const auto st = m.DayStat(key, 0);
        // Every security keeps its place in code-table order, with or without statistics.
        records.push_back(st ? StatRecord(*st, day) : TDayStatRecord{day, 0, 0, {}, {}});
    }
    // The statistics carry no mark of their own: the mark is a digest of the records.
    TMarketCache::TMarkedAnswer a;
    a.mark = ContentMark(records.data(), records.size() * sizeof records[0]);
    a.body =
        MakeBody(WireBytes([&](TWireWriter& w) { EncodeMktCurStatAnswer(w, a.mark, records); }));
    return a;
}

// The exchange's whole answer, built once per market state and shared by every request and
// push round of it; a client that holds its mark gets the head alone.
TBody ExchangeAnswer(TServices& s, const TRequest& req, TMarketCache::TExchangeAnswer kind) {
    // A body that fails to decode, or a prefix that names no exchange, gives a null body. The
    // cache is reached through CacheLocked inside Read, and the kind picks which builder the cache
    // is handed for this exchange.
    TMarketMarkRequest q;
    if (!DecodeMarketMarkRequest(req.data(), req.length(), &q).ok()) return nullptr;
    const TMarketGate& gate = Gate(s);
    return gate.Read([&](const TMarket& m) -> TBody {
        const auto exc = ExchangeOfPrefix(m, q.prefix);
        if (!exc) return nullptr;
        const bool snapshot = kind == TMarketCache::TExchangeAnswer::Snapshot;
        const TMarketCache::TMarkedAnswer& a = gate.CacheLocked().ExchangeAnswer(
            m, kind, *exc,
            [&] { return snapshot ? BuildSnapshot(m, *exc) : BuildStatistics(m, *exc); });
        // Any difference in the mark, not only a newer one, sends the whole cached body.
        if (a.mark != q.mark) return a.body;
        return MakeBody(WireBytes([&](TWireWriter& w) {
            if (snapshot) {
                // The empty snapshot still names the client's prefix, so the head matches the
                // request.
                EncodeMktDynaAnswer(w, q.prefix, a.mark, {});
            } else {
                EncodeMktCurStatAnswer(w, a.mark, {});
            }
        }));
    });
}

TBody MktDyna(TServices& s, const TRequest& req) {
    return ExchangeAnswer(s, req, TMarketCache::TExchangeAnswer::Snapshot);
}

TBody MktCurStat(TServices& s, const TRequest& req) {
    return ExchangeAnswer(s, req, TMarketCache::TExchangeAnswer::Statistics);
}

// A request for fewer than one day is refused; more than four days are capped at four, so at most
// four records come back.
bool CommDayStat(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TCommDayStatRequest q;
    if (!DecodeCommDayStatRequest(req.data(), req.length(), &q).ok() || q.days < 1) return false;
    return Gate(s).Read([&](const TMarket& m) {
        const auto key = FindSecurity(m, q.code.prefix, q.code.code);
        if (!key) return false;
        // The d-th recent trading date is paired with DayStat offset d. A request for 10 days asks
        // for 4 dates.
        const std::vector<uint32_t> dates = RecentTradingDates(m, *key, std::min(q.days, 4));
        std::vector<TDayStatRecord> records;
        for (size_t d = 0; d < dates.size(); ++d) {
            const auto st = m.DayStat(*key, static_cast<int>(d));
            // The first day without statistics ends the list, so no day in between is skipped. A
            // known security with no statistics still gets an answer, with no records.
            if (!st) break;
            records.push_back(StatRecord(*st, ChinaMidnight(dates[d])));
        }
        *out = WireBytes([&](TWireWriter& w) { EncodeCommDayStatAnswer(w, records); });
        return true;
    });
}

bool CommMulDayStat(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TCodeEntry code;
    if (!DecodeCommMulDayStatRequest(req.data(), req.length(), &code).ok()) return false;
    return Gate(s).Read([&](const TMarket& m) {
        const auto key = FindSecurity(m, code.prefix, code.code);
        if (!key) return false;
        std::vector<TMulDayStatRecord> records;
        // The terminal adds today's statistics to each record, so the days before today
        // make up its 5, 15 and 30 days.
        for (int days : {4, 14, 29}) {
            const auto st = m.SpanStat(*key, 1, days);
            // Stopping at the first missing span keeps every record in its place: the second
            // record is always the 14-day span, never the 29-day one.
            if (!st) break;
            TMulDayStatRecord rec{};
            // Packed like the turnover of the one-day records: a month of a large cap's
            // turnover does not fit a word of yuan.
            rec.amount = PackQuantity(st->mi64TotalAmt);
            std::copy(std::begin(st->mBuyOrderRatios), std::end(st->mBuyOrderRatios),
                      rec.buyRatios);
            std::copy(std::begin(st->mSellOrderRatios), std::end(st->mSellOrderRatios),
                      rec.sellRatios);
            records.push_back(rec);
        }
        *out = WireBytes([&](TWireWriter& w) { EncodeCommMulDayStatAnswer(w, records); });
        return true;
    });
}

// Sorted hands back the numbered set in the requested order, and BuildPage cuts the page that
// begins at q.start. Only a failed decode returns false; any decoded request gets an answer.
bool TypeList(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TTypeListRequest q;
    if (!DecodeTypeListRequest(req.data(), req.length(), &q).ok()) return false;
    const TMarketGate& gate = Gate(s);
    gate.Read([&](const TMarket& m) {
        const auto sorted =
            gate.CacheLocked().Sorted(m, TSetRef::Set(q.setId), q.sortField, q.descending != 0);
        TPageHead head;
        std::vector<TPageDynaItem> items;
        BuildPage(m, *sorted, q.start, q.count, &head, &items);
        *out = WireBytes([&](TWireWriter& w) { EncodePageAnswer(w, head, items); });
        return true;
    });
    return true;
}

// Works like TypeList, but the set is the board named by its parent id and sub-index.
bool PlankMembers(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TPlankMemberRequest q;
    if (!DecodePlankMemberRequest(req.data(), req.length(), &q).ok()) return false;
    const TMarketGate& gate = Gate(s);
    gate.Read([&](const TMarket& m) {
        const auto sorted = gate.CacheLocked().Sorted(m, TSetRef::Board(q.parentId, q.subIndex),
                                                      q.sortField, q.descending != 0);
        TPageHead head;
        std::vector<TPageDynaItem> items;
        BuildPage(m, *sorted, q.start, q.count, &head, &items);
        *out = WireBytes([&](TWireWriter& w) { EncodePageAnswer(w, head, items); });
        return true;
    });
    return true;
}

// Answers with the page of a sorted set that contains the given security, and names the set it
// used. An unknown security returns false.
bool CommTypeList(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TCommTypeListRequest q;
    if (!DecodeCommTypeListRequest(req.data(), req.length(), &q).ok()) return false;
    const TMarketGate& gate = Gate(s);
    return gate.Read([&](const TMarket& m) {
        const auto key = FindSecurity(m, q.prefix, q.code);
        if (!key) return false;
        TMarketCache& cache = gate.CacheLocked();
        uint32_t set_id = static_cast<uint32_t>(q.setId);
        TSetRef set;
        // A subIndex of 0xFFFF means no board is named. A negative setId with no board leaves set
        // as the default TSetRef.
        if (q.subIndex != 0xFFFF) {
            set = TSetRef::Board(set_id, q.subIndex);
        } else if (q.setId >= 0) {
            set = TSetRef::Set(set_id);
        }
        auto holds = [&](const TSetRef& candidate) {
            const auto members = cache.Members(m, candidate);
            return std::find(members->begin(), members->end(), *key) != members->end();
        };
        // A board named by subIndex is used as it is, even when it does not hold the security.
        if (q.subIndex == 0xFFFF && !holds(set)) {
            // No set named, or one without the security: the first set of the type document
            // that lists it. The answer names the set, and the terminal switches to it.
            set = TSetRef();
            // Sets are tried in the order SetIdsLocked gives. If none holds the security, set
            // stays the default TSetRef while set_id keeps the requested value.
            for (uint32_t id : gate.SetIdsLocked()) {
                if (holds(TSetRef::Set(id))) {
                    set_id = id;
                    set = TSetRef::Set(id);
                    break;
                }
            }
        }
        const auto sorted = cache.Sorted(m, set, q.sortField, q.descending != 0);
        const auto at = std::find(sorted->keys.begin(), sorted->keys.end(), *key);
        const size_t pos =
            at == sorted->keys.end() ? 0 : static_cast<size_t>(at - sorted->keys.begin());
        // A count of 0 is treated as a page of one, which avoids dividing by zero. For position 37
        // and count 10 the page starts at 30; for count 0 it starts at 37 and BuildPage returns no
        // rows.
        const size_t per_page = std::max<size_t>(q.count, 1);
        const auto start =
            static_cast<uint16_t>(std::min<size_t>(pos / per_page * per_page, 0xFFFF));
        TPageHead head;
        std::vector<TPageDynaItem> items;
        BuildPage(m, *sorted, start, q.count, &head, &items);
        *out = WireBytes(
            [&](TWireWriter& w) { EncodeCommTypePageAnswer(w, head, set_id, q.subIndex, items); });
        return true;
    });
}

bool IndexOfUp(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TIndexOfUpRequest q;
    if (!DecodeIndexOfUpRequest(req.data(), req.length(), &q).ok()) return false;
    return Gate(s).Read([&](const TMarket& m) {
        const auto exc = ExchangeOfPrefix(m, q.prefix);
        if (!exc) return false;
        std::vector<TIndexOfUpEntry> entries;
        // The requested number and order go straight to IndexContribution, and only each entry's
        // id and value are copied into the answer.
        for (const TContribution& c : m.IndexContribution(*exc, q.wanted, q.descending != 0)) {
            entries.push_back(TIndexOfUpEntry{c.id, c.value});
        }
        *out = WireBytes([&](TWireWriter& w) { EncodeIndexOfUpAnswer(w, entries); });
        return true;
    });
}

void CancelPush(TContext& ctx, const TRequest& req, TReply& reply) {
    // A body of odd length is rejected before decoding; any other body goes to CancelTypes, which
    // acts on this connection's subscriptions.
    if (req.length() % 2 != 0) return reply.Reject();
    ctx.session.subscriptions().CancelTypes(DecodeCancelPushRequest(req.data(), req.length()));
}

}  // namespace

// Each handler is registered with its push style: ChangedItems for quote lists, WholeAnswer for
// snapshots, statistics, pages and contribution, and None for one security's statistics. The two
// answers built from the cache use AddSharedAnswer, and cancelling runs in the market pool.
void AddQuoteHandlers(TDispatcher& d) {
    d.AddAnswer(msg::kDynaList, DynaList, TPushStyle::ChangedItems);
    d.AddSharedAnswer(msg::kMktDyna, MktDyna, TPushStyle::WholeAnswer);
    d.AddSharedAnswer(msg::kMktCurStat, MktCurStat, TPushStyle::WholeAnswer);
    d.AddAnswer(msg::kCommDayStat, CommDayStat, TPushStyle::None);
    d.AddAnswer(msg::kCommMulDayStat, CommMulDayStat, TPushStyle::None);
    d.AddAnswer(msg::kTypeList, TypeList, TPushStyle::WholeAnswer);
    d.AddAnswer(msg::kPlankMember, PlankMembers, TPushStyle::WholeAnswer);
    d.AddAnswer(msg::kCommTypeList, CommTypeList, TPushStyle::WholeAnswer);
    d.AddAnswer(msg::kIndexOfUp, IndexOfUp, TPushStyle::WholeAnswer);
    d.Add(msg::kCancelPush, TPool::Market, CancelPush);
}
