// Series messages: intraday trend and average line (33005), K-line bars (33006), trade and
// call-auction ticks (33007), information marks of past days (33031) and of today (33032).
// Long answers go in several packets, oldest data first, every packet but the last flagged
// 0x0008, so the terminal can merge each as it arrives.
#include "Digest.h"
#include "Dispatcher.h"
#include "Handlers.h"
#include "SeriesQueries.h"
#include "core/ProtoSeries.h"

namespace {

// K-line rows per packet: 4500 bars go out as 2000, 2000 and 500, in the order Shape returns them.
constexpr size_t kBarsPerPacket = 2000;
// Tick rows per packet; each tick packet also carries the position just past its last row.
constexpr size_t kTicksPerPacket = 4000;

TSeriesCode Code(const TCodeEntry& e) {
    return TSeriesCode{e.prefix, e.code};
}

// An empty code selects the average line of the prefix's headline index. Its minutes carry a
// scaled average and an indicator in place of volume, amount and open interest.
void Trend(TContext& ctx, const TRequest& req, TReply& reply) {
    TTrendRequest q;
    if (!DecodeTrendRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    const bool average = q.code.code.empty();
    TTrendRows rows;
    if (!ReadTrend(*ctx.services.market, Code(q.code), q.day, average, &rows)) {
        return reply.Reject();
    }
    if (!rows.hasDay) {
        // A day the security did not trade: an empty body clears that day in the terminal.
        return reply.Answer(std::vector<uint8_t>());
    }
    if (average) {
        std::vector<TAverageMinute> minutes;
        minutes.reserve(rows.minutes.size());
        for (const TMinuteRow& r : rows.minutes) {
            TAverageMinute a{};
            a.average = PriceToScaled(r.price, rows.prec);
            a.change = r.indicator;
            minutes.push_back(a);
        }
        return reply.Answer(WireBytes(
            [&](TWireWriter& w) { EncodeAverageAnswer(w, rows.dayTime, rows.interval, minutes); }));
    }
    std::vector<TTrendMinute> minutes;
    minutes.reserve(rows.minutes.size());
    for (const TMinuteRow& r : rows.minutes) {
        minutes.push_back(TTrendMinute{PriceToScaled(r.price, rows.prec), PackQuantity(r.volume),
                                       PackQuantity(r.amount), r.openInterest});
    }
    reply.Answer(WireBytes(
        [&](TWireWriter& w) { EncodeTrendAnswer(w, rows.dayTime, rows.interval, minutes); }));
}

void KLine(TContext& ctx, const TRequest& req, TReply& reply) {
    TKLineRequest q;
    if (!DecodeKLineRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    // The value 2 is only a default: ReadKLine sets prec before it returns true, and on false the
    // request is rejected.
    uint8_t prec = 2;
    std::vector<TBarRow> rows;
    if (!ReadKLine(*ctx.services.market, Code(q.code), q.period, q.start, q.bars, &prec, &rows)) {
        return reply.Reject();
    }
    std::vector<std::vector<uint8_t>> packets;
    size_t i = 0;
    // The do-while gives an empty result one packet with no bars, and AnswerPackets sends that
    // packet with attribute 0.
    do {
        std::vector<TKLineBar> bars;
        for (; i < rows.size() && bars.size() < kBarsPerPacket; ++i) {
            const TBarRow& r = rows[i];
            bars.push_back(TKLineBar{
                r.time, PriceToScaled(r.open, prec), PriceToScaled(r.high, prec),
                PriceToScaled(r.low, prec), PriceToScaled(r.close, prec), PackQuantity(r.volume),
                PackQuantity(r.amount), r.openInterest, PriceToScaled(r.settle, prec)});
        }
        packets.push_back(WireBytes([&](TWireWriter& w) { EncodeKLineAnswer(w, q.period, bars); }));
    } while (i < rows.size());
    reply.AnswerPackets(std::move(packets));
}

void Ticks(TContext& ctx, const TRequest& req, TReply& reply) {
    TCJMXRequest q;
    if (!DecodeCJMXRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    uint8_t prec = 2;
    uint32_t first = 0;
    std::vector<TTickRow> rows;
    // The low byte of the request tag picks the tick kind: 0 for today's ticks, 1 for the call
    // auction. Any other value makes ReadTicks return false, so the request is rejected.
    const int kind = static_cast<int>(req.tag() & 0xFF);
    if (!ReadTicks(*ctx.services.market, Code(q.code), kind, q.position, q.count, &prec, &first,
                   &rows)) {
        return reply.Reject();
    }
    std::vector<std::vector<uint8_t>> packets;
    size_t i = 0;
    do {
        std::vector<TTickItem> ticks;
        for (; i < rows.size() && ticks.size() < kTicksPerPacket; ++i) {
            const TTickRow& r = rows[i];
            // The ask flag and the price share one 32-bit field. The flag bit is cleared from the
            // scaled price and then set again only for ticks at the ask.
            const uint32_t price = PriceToScaled(r.price, prec) & ~kTickAtAsk;
            ticks.push_back(TTickItem{r.time, price | (r.atAsk ? kTickAtAsk : 0u),
                                      PackQuantity(r.volume), r.openInterest});
        }
        // Gives the position just past this packet's rows. With first 100 and 4000 rows in the
        // first packet it is 4100, and with 6000 rows the second packet says 6100.
        const auto next = static_cast<int32_t>(first + i);
        packets.push_back(WireBytes([&](TWireWriter& w) { EncodeCJMXAnswer(w, next, ticks); }));
    } while (i < rows.size());
    reply.AnswerPackets(std::move(packets));
}

// Copies mark rows into the wire item type and keeps their order.
std::vector<TInfoMarkItem> Marks(const std::vector<TMarkRow>& rows) {
    std::vector<TInfoMarkItem> out;
    out.reserve(rows.size());
    for (const TMarkRow& r : rows) out.push_back(TInfoMarkItem{r.date, r.kind, r.id, r.title});
    return out;
}

void HistoryMine(TContext& ctx, const TRequest& req, TReply& reply) {
    THistoryMineRequest q;
    if (!DecodeHistoryMineRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    std::vector<TMarkRow> rows;
    if (!ReadMarks(*ctx.services.market, Code(q.code), false, &rows)) return reply.Reject();
    std::vector<TInfoMarkItem> marks = Marks(rows);
    // The terminal's mark is 16 bits: a digest of the marks, so it changes with them.
    const std::vector<uint8_t> all =
        WireBytes([&](TWireWriter& w) { EncodeCurMineAnswer(w, marks); });
    // The digest covers the marks encoded in the today-answer format. The same mark list therefore
    // gives the same 16-bit mark whatever the client sent.
    const uint16_t mark = ContentMark16(all.data(), all.size());
    // When the client's mark matches, the answer still carries the mark but with an empty list.
    if (mark == q.mark) marks.clear();  // the client holds these
    reply.Answer(WireBytes([&](TWireWriter& w) { EncodeHistoryMineAnswer(w, mark, marks); }));
}

void CurMine(TContext& ctx, const TRequest& req, TReply& reply) {
    TCurMineRequest q;
    if (!DecodeCurMineRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    std::vector<TMarkRow> rows;
    if (!ReadMarks(*ctx.services.market, Code(q.code), true, &rows)) return reply.Reject();
    // Today's marks are always sent in full, with no mark to compare.
    reply.Answer(WireBytes([&](TWireWriter& w) { EncodeCurMineAnswer(w, Marks(rows)); }));
}

}  // namespace

// Registers all five series handlers on the market pool, because each one reads
// ctx.services.market.
void AddSeriesHandlers(TDispatcher& d) {
    d.Add(msg::kTrend, TPool::Market, Trend);
    d.Add(msg::kKLine, TPool::Market, KLine);
    d.Add(msg::kCJMX, TPool::Market, Ticks);
    d.Add(msg::kHistoryMine, TPool::Market, HistoryMine);
    d.Add(msg::kCurMine, TPool::Market, CurMine);
}
