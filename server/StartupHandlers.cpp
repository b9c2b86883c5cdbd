// The start-up chain: type document (33001), market base (33002), code tables (33003), the
// three files (33013), boards of a plank tab (33018) and memberships of one stock (33020) or
// of a whole exchange (33030). Versioned content goes out only when the client's mark is not
// the current one (the market base always, as the terminal compares its marks itself).
#include "Dispatcher.h"
#include "Handlers.h"
#include "MarketGate.h"
#include "core/ProtoStartup.h"

namespace {

// Every handler here reads the market through this, so TServices.market must be set.
TMarketGate& Gate(TServices& s) {
    return *s.market;
}

// A body that does not decode returns false. Otherwise the answer always carries the current mark,
// and the document itself only when the client's mark differs, else an empty string.
bool TypeXml(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TTypeXmlRequest q;
    if (!DecodeTypeXmlRequest(req.data(), req.length(), &q).ok()) return false;
    Gate(s).Read([&](const TMarket& m) {
        const uint16_t mark = m.TypeDocumentMark();
        *out = WireBytes([&](TWireWriter& w) {
            EncodeTypeXmlAnswer(w, mark, mark == q.mark ? std::string() : m.TypeDocument());
        });
        return true;
    });
    return true;
}

// Takes nothing from the request and always sends the current mark with the whole market base.
bool MarketBase(TServices& s, const TRequest&, std::vector<uint8_t>* out) {
    Gate(s).Read([&](const TMarket& m) {
        *out = WireBytes(
            [&](TWireWriter& w) { EncodeMarketBaseAnswer(w, m.MarketBaseMark(), m.MarketBase()); });
        return true;
    });
    return true;
}

bool CodeTable(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TCodeTableRequest q;
    if (!DecodeCodeTableRequest(req.data(), req.length(), &q).ok()) return false;
    // The prefix must name an exchange, else false and no answer; with the client's mark current,
    // the answer keeps the table's mark and date but lists no items.
    return Gate(s).Read([&](const TMarket& m) {
        const auto exc = ExchangeOfPrefix(m, q.prefix);
        if (!exc) return false;
        const TCodeTable& table = m.CodeTable(*exc);
        // An empty list that outlives the call, so the conditional can yield a reference either to
        // it or to table.items.
        static const std::vector<TCODEITEM> kNone;
        *out = WireBytes([&](TWireWriter& w) {
            EncodeCodeTableAnswer(w, q.prefix, table.mark, table.date,
                                  table.mark == q.mark ? kNone : table.items);
        });
        return true;
    });
}

bool File(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TFileRequest q;
    if (!DecodeFileRequest(req.data(), req.length(), &q).ok()) return false;
    // Only three file names are served; any other name returns false.
    return Gate(s).Read([&](const TMarket& m) {
        const TMarkedBytes* f = nullptr;
        if (q.name == "full.FIN") {
            f = &m.FinanceFile();
        } else if (q.name == "full.PWR") {
            f = &m.PowerFile();
        } else if (q.name == "rollinfo.txt") {
            f = &m.RollFile();
        } else {
            return false;
        }
        // When the marks agree, the answer carries mark and version with a null pointer and length
        // 0.
        const bool current = f->mark == q.mark;
        *out = WireBytes([&](TWireWriter& w) {
            EncodeFileAnswer(w, f->mark, f->version, current ? nullptr : f->bytes.data(),
                             current ? 0 : f->bytes.size());
        });
        return true;
    });
}

// The result of Read is ignored; the handler returns true once the body decodes.
bool PlankSubClass(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TPlankSubClassRequest q;
    if (!DecodePlankSubClassRequest(req.data(), req.length(), &q).ok()) return false;
    Gate(s).Read([&](const TMarket& m) {
        // A set that is not a plank tab has no boards: an empty answer still lets the
        // terminal count the tab as done.
        std::vector<TBoardEntry> boards;
        for (const TBoardInfo& b : m.PlankBoards(q.parentId)) boards.push_back({b.code, b.name});
        *out = WireBytes([&](TWireWriter& w) { EncodePlankSubClassAnswer(w, boards); });
        return true;
    });
    return true;
}

// Each board the security belongs to becomes one parent id and sub-index pair, in the order
// StockBoards gives.
std::vector<TPlankRef> Refs(const TMarket& m, TSecKey key) {
    std::vector<TPlankRef> refs;
    for (const TBoardRef& b : m.StockBoards(key)) refs.push_back(TPlankRef{b.parentId, b.subIndex});
    return refs;
}

bool StkPlank(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    TStkPlankRequest q;
    if (!DecodeStkPlankRequest(req.data(), req.length(), &q).ok()) return false;
    return Gate(s).Read([&](const TMarket& m) {
        // An unknown prefix or code returns false.
        const auto key = FindSecurity(m, q.code.prefix, q.code.code);
        if (!key) return false;
        *out = WireBytes([&](TWireWriter& w) { EncodeStkPlankAnswer(w, Refs(m, *key)); });
        return true;
    });
}

bool MktStkPlank(TServices& s, const TRequest& req, std::vector<uint8_t>* out) {
    uint16_t prefix = 0;
    if (!DecodeMktStkPlankRequest(req.data(), req.length(), &prefix).ok()) return false;
    return Gate(s).Read([&](const TMarket& m) {
        const auto exc = ExchangeOfPrefix(m, prefix);
        if (!exc) return false;
        // One list per security of the exchange, indexed 0 to SecurityCount-1; security i is
        // addressed as TSecKey{exchange, i}, so an exchange of 3 securities yields lists for keys
        // 0, 1 and 2.
        std::vector<std::vector<TPlankRef>> all(static_cast<size_t>(m.SecurityCount(*exc)));
        for (size_t i = 0; i < all.size(); ++i) {
            all[i] = Refs(m, TSecKey{static_cast<uint16_t>(*exc), static_cast<uint16_t>(i)});
        }
        *out = WireBytes([&](TWireWriter& w) { EncodeMktStkPlankAnswer(w, all); });
        return true;
    });
}

}  // namespace

void AddStartupHandlers(TDispatcher& d) {
    d.AddAnswer(msg::kTypeXml, TypeXml, TPushStyle::None);
    d.AddAnswer(msg::kMarketBase, MarketBase, TPushStyle::None);
    d.AddAnswer(msg::kCodeTable, CodeTable, TPushStyle::None);
    d.AddAnswer(msg::kFile, File, TPushStyle::None);
    d.AddAnswer(msg::kPlankSubClass, PlankSubClass, TPushStyle::None);
    d.AddAnswer(msg::kStkPlank, StkPlank, TPushStyle::None);
    d.AddAnswer(msg::kMktStkPlank, MktStkPlank, TPushStyle::None);
}
