/*
 * Routes each request by type to a registered entry and keeps subscribed answers current. An entry
 * either runs its own handler or computes an answer body with a push style. For a styled type,
 * Dispatch stores a subscription with the answer as its baseline, or clears the family's
 * subscription on a one-off request. Each push round, Push walks the session's subscriptions and
 * takes the shared answer from TPushRound, which computes each distinct type and request once. It
 * sends only what changed: a whole answer whose digest moved, or just the differing list items.
 */
#include "Dispatcher.h"

#include <cstring>
#include <mutex>

#include "Digest.h"
#include "core/Protocol.h"

namespace {

constexpr size_t kListHead = 3;  // field word, count
constexpr size_t kListItem = sizeof(TListDynaItem);
constexpr size_t kItemBytes = sizeof(TDYNAITEM);

// Records every item of a quote-list answer as sent.
void RememberItems(TSubscription& s, const std::vector<uint8_t>& body) {
    // Clears a table of 256 slots, one per possible position byte, so positions absent from body
    // count as never sent. The loop bound leaves out a trailing partial item.
    s.lastItems.assign(256 * kItemBytes, 0);
    s.itemSent.assign(256, 0);
    for (size_t off = kListHead; off + kListItem <= body.size(); off += kListItem) {
        const uint8_t pos = body[off];
        std::memcpy(&s.lastItems[pos * kItemBytes], &body[off + 1], kItemBytes);
        s.itemSent[pos] = 1;
    }
}

// The items of `body` that differ from what was last sent, as a quote-list answer; empty
// when nothing changed.
std::vector<uint8_t> ChangedItems(TSubscription& s, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    if (body.size() < kListHead) return out;
    // Subscriptions not baselined by RememberItems get their empty table here, on first use.
    if (s.itemSent.size() != 256) RememberItems(s, {});
    for (size_t off = kListHead; off + kListItem <= body.size(); off += kListItem) {
        const uint8_t pos = body[off];
        uint8_t* last = &s.lastItems[pos * kItemBytes];
        if (s.itemSent[pos] && std::memcmp(last, &body[off + 1], kItemBytes) == 0) continue;
        // The first changed item brings body's three head bytes. With items at positions 0, 1 and
        // 2 and only 1 different, out is that head plus item 1, and slot 1 now holds the new
        // bytes.
        if (out.empty()) out.assign(body.begin(), body.begin() + kListHead);
        out.insert(out.end(), body.begin() + off, body.begin() + off + kListItem);
        std::memcpy(last, &body[off + 1], kItemBytes);
        s.itemSent[pos] = 1;
    }
    return out;
}

}  // namespace

// entries_[type] creates or reuses an entry and sets only these fields, so fields from an earlier
// registration of the same type remain.
void TDispatcher::Add(uint16_t type, TPool pool, THandlerFn fn) {
    THandlerEntry& e = entries_[type];
    e.pool = pool;
    e.handle = std::move(fn);
}

void TDispatcher::AddAnswer(uint16_t type, TAnswerFn fn, TPushStyle style) {
    AddSharedAnswer(
        type,
        [fn = std::move(fn)](TServices& services, const TRequest& req) -> TBody {
            std::vector<uint8_t> body;
            if (!fn(services, req, &body)) return nullptr;
            return MakeBody(std::move(body));
        },
        style);
}

void TDispatcher::AddSharedAnswer(uint16_t type, TSharedAnswerFn fn, TPushStyle style) {
    THandlerEntry& e = entries_[type];
    e.pool = TPool::Market;
    e.answer = std::move(fn);
    e.style = style;
}

void TDispatcher::AddPushing(uint16_t type, THandlerFn fn, TPushFn push) {
    THandlerEntry& e = entries_[type];
    e.pool = TPool::Market;
    e.handle = std::move(fn);
    e.push = std::move(push);
}

const THandlerEntry* TDispatcher::Find(uint16_t type) const {
    const auto it = entries_.find(type);
    return it == entries_.end() ? nullptr : &it->second;
}

TPool TDispatcher::PoolOf(uint16_t type) const {
    const THandlerEntry* e = Find(type);
    return e ? e->pool : TPool::Market;
}

void TDispatcher::Dispatch(TContext& ctx, const TRequest& req, TReply& reply) const {
    const THandlerEntry* e = Find(req.type());
    if (!e) {
        reply.Reject();
        return;
    }
    if (e->handle) {
        e->handle(ctx, req, reply);
        return;
    }
    TBody body = e->answer(ctx.services, req);
    if (!body) {
        reply.Reject();
        return;
    }
    if (e->style != TPushStyle::None) {
        TSubscriptions& subs = ctx.session.subscriptions();
        const uint8_t family = SubscriptionFamily(req.tag());
        // With the push attribute, the answer becomes the baseline (its digest, or per-item
        // copies), so the first round sends only later changes. If Put refuses, the request is
        // rejected and the answer dropped.
        if (req.attr() & msg::kAttrPush) {
            TSubscription s;
            s.type = req.type();
            s.family = family;
            s.tag = req.tag();
            s.request = req.body;
            if (e->style == TPushStyle::ChangedItems) {
                RememberItems(s, *body);
            } else {
                s.lastDigest = BodyDigest(*body);
            }
            if (!subs.Put(std::move(s))) {
                reply.Reject();
                return;
            }
        } else {
            // A one-off request replaces the subscription of its family, as the terminal
            // drops answers of the list it replaced.
            subs.Remove(req.type(), family);
        }
    }
    reply.Answer(std::move(body));
}

void TDispatcher::Push(TContext& ctx, TPushRound& round, std::vector<TOutMessage>* out) const {
    for (TSubscription& s : ctx.session.subscriptions().all()) {
        const THandlerEntry* e = Find(s.type);
        if (!e) continue;
        if (e->push) {
            e->push(ctx, s, out);
            continue;
        }
        // Equal type and request yield the same shared body for every connection this round. A
        // null body skips the subscription.
        const TPushRound::TResult answer = round.Answer(s.type, s.request, *e);
        if (!answer.body) continue;
        if (e->style == TPushStyle::ChangedItems) {
            std::vector<uint8_t> changed = ChangedItems(s, *answer.body);
            if (!changed.empty()) {
                out->push_back(MakeMessage(s.type, 0, s.tag, MakeBody(std::move(changed))));
            }
        } else {
            if (answer.digest == s.lastDigest) continue;
            s.lastDigest = answer.digest;
            out->push_back(MakeMessage(s.type, 0, s.tag, answer.body));
        }
    }
}

struct TPushRound::TEntry {
    std::once_flag once;
    TResult result;
};

TPushRound::TResult TPushRound::Answer(uint16_t type, const std::vector<uint8_t>& request,
                                       const THandlerEntry& entry) {
    // The key is the type's two bytes in host order followed by the request bytes, so equal
    // requests from any connection share one slot.
    std::string key(reinterpret_cast<const char*>(&type), sizeof type);
    key.append(request.begin(), request.end());
    std::shared_ptr<TEntry> slot;
    {
        std::lock_guard lock(mutex_);
        auto& e = cache_[key];
        if (!e) e = std::make_shared<TEntry>();
        slot = e;
    }
    // The mutex guards only the map. The answer runs under call_once outside it, so different keys
    // compute in parallel while callers of the same key wait for the first. The built request
    // carries only type, length and body.
    std::call_once(slot->once, [&] {
        TRequest req;
        req.head.m_wCmdType = type;
        req.head.m_nLen = static_cast<uint32_t>(request.size());
        req.body = request;
        slot->result.body = entry.answer(*services_, req);
        // Every subscriber compares the same digest; it is taken once, not per connection.
        if (slot->result.body && entry.style == TPushStyle::WholeAnswer)
            slot->result.digest = BodyDigest(*slot->result.body);
    });
    return slot->result;
}

size_t TPushRound::distinctAnswers() {
    std::lock_guard lock(mutex_);
    return cache_.size();
}
