// TNavigator: the command words, one handler per command. A handler says whether this build
// can run its command (the views it opens exist) and runs it; mCmdExec and mCmdAvailable
// only look the command up. A new command is one enum value and one row.
#include "CommandWord.h"
#include "Navigator.h"
#include "ZtoBaseFrame.h"
#include "core/DataService.h"

// The handlers, befriended by the navigator.
struct TCommandHandlers {
    using TAvailable = bool (*)(const TNavigator&);
    using TRun = void (*)(TNavigator&, const TCommandWord&);
    struct TEntry {
        TCommand command;
        TAvailable available;
        TRun run;
    };

    static bool Has(const TNavigator& n, TChildType kind) { return n.mHasView(kind); }
    static bool HasTrend(const TNavigator& n) { return Has(n, ctTrend); }
    static bool HasKLine(const TNavigator& n) { return Has(n, ctKLine); }
    static bool HasCharts(const TNavigator& n) { return Has(n, ctTrend) && Has(n, ctKLine); }

    // The arguments every command starts from: its own sort.
    static TGoToArgs Args(const TCommandWord& w) {
        TGoToArgs a;
        a.sortType = w.sortType;
        a.sortField = w.sortField;
        return a;
    }
    // Commands about one security keep the list and sort of the view on screen.
    static void KeepList(const TNavigator& n, TGoToArgs* a) {
        const TZtoBaseFrame* cur = n.mCurrChild();
        a->setIndex = cur ? cur->SetIndex() : -1;
        a->sortType = cur ? cur->SortType() : stNoSort;
        a->sortField = cur ? cur->SortField() : fidXH;
    }
    // The security the word names, or nullptr.
    static const TCommodity* Named(TNavigator& n, const TCommandWord& w) {
        return w.security <= 0xFFFF
                   ? n.ds_.mGetCommByExcAndID(w.exchange, static_cast<uint16_t>(w.security))
                   : nullptr;
    }
    // A list view of the set (watchlist) in bits 12-23.
    static void OpenList(TNavigator& n, const TCommandWord& w, TChildType kind) {
        TGoToArgs a = Args(w);
        a.kind = kind;
        a.setIndex = w.setIndex;
        n.mGoTo(a);
    }
    // A list view at the security of the word, keeping the view's list and sort.
    static void OpenListAt(TNavigator& n, const TCommandWord& w, TChildType kind) {
        TGoToArgs a = Args(w);
        a.kind = kind;
        KeepList(n, &a);
        a.exchange = w.exchange;
        a.security = w.security;
        n.mGoTo(a);
    }
    // A page of the view's security (SH600000 when it has none), keeping list and position.
    static void OpenSecurityPage(TNavigator& n, const TCommandWord& w, TChildType kind) {
        TGoToArgs a = Args(w);
        a.kind = kind;
        KeepList(n, &a);
        if (const TCommodity* c = n.mCurrentSecurity()) {
            a.exchange = c->miExc();
            a.security = c->mwID();
        }
        if (const TZtoBaseFrame* cur = n.mCurrChild()) a.position = cur->mListPos();
        n.mGoTo(a);
    }
    static void Open(TNavigator& n, const TCommandWord& w, TChildType kind) {
        TGoToArgs a = Args(w);
        a.kind = kind;
        n.mGoTo(a);
    }

    static const TEntry* Find(TCommand command);
};

namespace {

using H = TCommandHandlers;

const H::TEntry kCommands[] = {
    {TCommand::QuoteBoard, [](const TNavigator& n) { return H::Has(n, ctPriceList); },
     [](TNavigator& n, const TCommandWord& w) { H::OpenList(n, w, ctPriceList); }},
    {TCommand::BoardAtSecurity, [](const TNavigator& n) { return H::Has(n, ctPriceList); },
     [](TNavigator& n, const TCommandWord& w) { H::OpenListAt(n, w, ctPriceList); }},
    {TCommand::Trend, H::HasTrend,
     [](TNavigator& n, const TCommandWord& w) { n.mOpenChart(ctTrend, H::Named(n, w), -1); }},
    {TCommand::KLine, H::HasKLine,
     [](TNavigator& n, const TCommandWord& w) { n.mOpenChart(ctKLine, H::Named(n, w), -1); }},
    {TCommand::CompanyInfo, [](const TNavigator& n) { return H::Has(n, ctF10); },
     [](TNavigator& n, const TCommandWord& w) { H::OpenSecurityPage(n, w, ctF10); }},
    {TCommand::SwitchChart, H::HasCharts,
     [](TNavigator& n, const TCommandWord&) {
         const TZtoBaseFrame* cur = n.mCurrChild();
         n.mOpenChart(cur && cur->FrameType() == ctTrend ? ctKLine : ctTrend, n.mCurrentSecurity(),
                      -1);
     }},
    {TCommand::Watchlist, [](const TNavigator& n) { return H::Has(n, ctZXG); },
     [](TNavigator& n, const TCommandWord& w) { H::OpenList(n, w, ctZXG); }},
    {TCommand::WatchlistAtSecurity, [](const TNavigator& n) { return H::Has(n, ctZXG); },
     [](TNavigator& n, const TCommandWord& w) { H::OpenListAt(n, w, ctZXG); }},
    {TCommand::HotBoards, [](const TNavigator& n) { return H::Has(n, ctHotPlate); },
     [](TNavigator& n, const TCommandWord& w) { H::OpenList(n, w, ctHotPlate); }},
    {TCommand::Panorama, [](const TNavigator& n) { return H::Has(n, ctIntegrate); },
     [](TNavigator& n, const TCommandWord& w) { H::Open(n, w, ctIntegrate); }},
    {TCommand::Selection, [](const TNavigator& n) { return H::Has(n, ctTJXG); },
     [](TNavigator& n, const TCommandWord& w) { H::Open(n, w, ctTJXG); }},
    {TCommand::OilList, [](const TNavigator& n) { return H::Has(n, ctMultiOil); },
     [](TNavigator& n, const TCommandWord& w) { H::Open(n, w, ctMultiOil); }},
    {TCommand::TradeDetails, [](const TNavigator& n) { return H::Has(n, ctCJMX); },
     [](TNavigator& n, const TCommandWord& w) { H::OpenSecurityPage(n, w, ctCJMX); }},
    {TCommand::CompositeRanking, [](const TNavigator& n) { return H::Has(n, ctCompositeSort); },
     [](TNavigator& n, const TCommandWord& w) {
         TGoToArgs a = H::Args(w);
         a.kind = ctCompositeSort;
         a.setIndex = w.exchange;  // bits 16-23
         n.mGoTo(a);
     }},
    // TCommand::None does nothing; TCommand::Broker starts a program this build lacks.
};

}  // namespace

const TCommandHandlers::TEntry* TCommandHandlers::Find(TCommand command) {
    for (const TEntry& e : kCommands) {
        if (e.command == command) return &e;
    }
    return nullptr;
}

bool TNavigator::mCmdAvailable(uint32_t word) const {
    if (!TCommandWord::Valid(word)) return false;
    const TCommandHandlers::TEntry* e = TCommandHandlers::Find(TCommandWord::Decode(word).command);
    return e != nullptr && e->available(*this);
}

void TNavigator::mCmdExec(uint32_t word) {
    if (!TCommandWord::Valid(word)) return;
    FCurCmd = word;
    const TCommandWord w = TCommandWord::Decode(word);
    if (const TCommandHandlers::TEntry* e = TCommandHandlers::Find(w.command)) e->run(*this, w);
}
