// Short-line signals (33028) and system notices (34001). Signals are pushed as the market
// produces them: a subscription remembers the last signal it sent and each push round sends
// the ones after it.
#include <algorithm>

#include "Dispatcher.h"
#include "Handlers.h"
#include "MarketGate.h"
#include "core/ProtoAccount.h"

namespace {

// Signals a terminal shows at most (its list keeps the newest 30).
constexpr size_t kBacklog = 30;
constexpr size_t kMaxPerPush = 1000;

TShortNoticeItem Item(const TSignal& s) {
    return TShortNoticeItem{s.prefix, s.key.id, s.kind, s.hhmm, s.value};
}

std::vector<TShortNoticeItem> Items(const std::vector<TSignal>& signals, size_t from, size_t n) {
    std::vector<TShortNoticeItem> out;
    for (size_t i = from; i < signals.size() && out.size() < n; ++i)
        out.push_back(Item(signals[i]));
    return out;
}

// Position p skips the day's first p signals; count n > 0 takes at most n from there, and
// n <= 0 the newest 30 of them (what the terminal's list can show). With push, the signals
// that follow are sent as they occur.
void ShortNotice(TContext& ctx, const TRequest& req, TReply& reply) {
    TShortNoticeRequest q;
    if (!DecodeShortNoticeRequest(req.data(), req.length(), &q).ok() || q.position < 0) {
        return reply.Reject();
    }
    const std::vector<TSignal> today =
        ctx.services.market->Read([](const TMarket& m) { return m.SignalsAfter(0); });
    const size_t skip = std::min(today.size(), static_cast<size_t>(q.position));
    size_t from = skip, n = today.size() - skip;
    if (q.count > 0) {
        n = std::min(n, static_cast<size_t>(q.count));
    } else if (n > kBacklog) {
        from = today.size() - kBacklog;
        n = kBacklog;
    }
    const uint16_t family = SubscriptionFamily(req.tag());
    TSubscriptions& subs = ctx.session.subscriptions();
    if (req.attr() & msg::kAttrPush) {
        TSubscription s;
        s.type = req.type();
        s.family = static_cast<uint8_t>(family);
        s.tag = req.tag();
        // Pushes continue after the newest signal that exists now, whatever this answer held.
        s.nextSignal = today.empty() ? 0 : today.back().seq;
        if (!subs.Put(std::move(s))) return reply.Reject();
    } else {
        subs.Remove(req.type(), static_cast<uint8_t>(family));
    }
    const std::vector<TShortNoticeItem> items = Items(today, from, n);
    reply.Answer(WireBytes([&](TWireWriter& w) { EncodeShortNoticeAnswer(w, items); }));
}

void PushSignals(TContext& ctx, TSubscription& s, std::vector<TOutMessage>* out) {
    const std::vector<TSignal> fresh =
        ctx.services.market->Read([&](const TMarket& m) { return m.SignalsAfter(s.nextSignal); });
    for (size_t from = 0; from < fresh.size(); from += kMaxPerPush) {
        const std::vector<TShortNoticeItem> items = Items(fresh, from, kMaxPerPush);
        out->push_back(MakeMessage(s.type, 0, s.tag, MakeBody(WireBytes([&](TWireWriter& w) {
                                       EncodeShortNoticeAnswer(w, items);
                                   }))));
    }
    if (!fresh.empty()) s.nextSignal = fresh.back().seq;
}

void Notice(TContext& ctx, const TRequest& req, TReply& reply) {
    TNoticeRequest q;
    if (!DecodeNoticeRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    const std::optional<TNotice> n =
        ctx.services.market->Read([&](const TMarket& m) { return m.NoticeAfter(q.lastNoticeId); });
    reply.Answer(WireBytes([&](TWireWriter& w) {
        if (!n) return EncodeNoNoticeAnswer(w);
        TNoticeAnswer a;
        a.hasNotice = true;
        a.id = n->id;
        a.title = n->title;
        a.content = n->content;
        a.url = n->url;
        a.image = n->image;
        EncodeNoticeAnswer(w, a);
    }));
}

}  // namespace

void AddNoticeHandlers(TDispatcher& d) {
    d.AddPushing(msg::kShortNotice, ShortNotice, PushSignals);
    d.Add(msg::kNotice, TPool::Market, Notice);
}
