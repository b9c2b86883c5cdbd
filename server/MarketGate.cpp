/*
 * Owns the market model behind one mutex. Beside it, it keeps the set ids read from the model's
 * type document, which are parsed again only when the document's mark changes. It also holds
 * lookup helpers for handlers to call inside Read.
 */
#include "MarketGate.h"

#include <pugixml.hpp>

TMarketGate::TMarketGate(std::unique_ptr<TMarket> market) : market_(std::move(market)) {
    // The lock is taken although no other thread can see the gate yet, because RefreshSetIds
    // requires it.
    std::lock_guard lock(mutex_);
    RefreshSetIds();
}

void TMarketGate::RefreshSetIds() {
    const uint16_t mark = market_->TypeDocumentMark();
    // An empty list is parsed again even under the same mark, so a document without sets is read
    // again after each Write.
    if (mark == setIdsMark_ && !setIds_.empty()) return;
    setIdsMark_ = mark;
    setIds_.clear();
    pugi::xml_document doc;
    const std::string& text = market_->TypeDocument();
    // A document that fails to parse leaves the list empty.
    if (!doc.load_buffer(text.data(), text.size())) return;
    // Sets are the elements with an "id" and a "class", wherever the document nests them.
    for (const pugi::xpath_node& n : doc.select_nodes("//*[@id and @class]")) {
        setIds_.push_back(n.node().attribute("id").as_uint());
    }
}

std::optional<int> ExchangeOfPrefix(const TMarket& m, uint16_t prefix) {
    for (int i = 0; i < m.ExchangeCount(); ++i) {
        if (m.Exchange(i).mwPrefix == prefix) return i;
    }
    return std::nullopt;
}

std::optional<TSecKey> FindSecurity(const TMarket& m, uint16_t prefix, const std::string& code) {
    // An empty code finds nothing without asking the model.
    if (code.empty()) return std::nullopt;
    return m.Find(prefix, code);
}
