/*
 * Base of a security page. It builds a content area and an information panel behind a splitter,
 * keeps the list context the security was opened from, and turns quote, tick and index data into
 * panel updates. mOpen and mChangeCommodity both end in mSetComm, which either keeps the held
 * window or rebuilds it through mRebuildContext from a watchlist or a server page. OnPriceList
 * accepts only the answer carrying the last mwReqID. A private TFeed, registered on show and
 * dropped on hide, routes service notifications to the On* handlers, while AskTimer refreshes
 * server-sorted contexts.
 */
#include "CommFram.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <algorithm>

#include "StockInfoFram.h"
#include "core/CommComparer.h"
#include "core/Commodity.h"
#include "core/DataService.h"
#include "core/SeriesMerge.h"
#include "core/XmlDocument.h"

namespace {

// The indexes an index's panel lists ("指数" tab), in their order.
const std::vector<std::string>& IndexListCodes() {
    // A function-local static, so the list is built once on first use and shared afterwards.
    static const std::vector<std::string> codes = {
        "SH000001", "SZ399001", "SZ399300", "SZ399005", "SZ399006", "SZ399106", "SH000002",
        "SH000003", "SZ399003", "SH000009", "SH000010", "SH000016", "SZ399004"};
    return codes;
}

bool IsMainIndex(const std::string& code) {
    // Only these two indexes get their offer list tied to the panel's contribution tab (see
    // mAskIndexList). Every other index asks it once in mSendDeferredAsks.
    return code == "SH000001" || code == "SZ399001";
}

}  // namespace

// The frame's own ear on the data service while it is on screen.
class TCommFrame::TFeed : public TDataNotify {
  public:
    // Forwards to the frame it references. The frame owns it through mFeed and resets mFeedToken
    // on hide and in its destructor.
    explicit TFeed(TCommFrame& f) : f_(f) {}
    // count and tabIndex are dropped; OnPriceList needs only the request id, total, page start and
    // set.
    void mDispPriceList(const std::vector<TCommodity*>& list, uint16_t reqID, uint16_t total,
                        uint16_t pos, uint8_t /*count*/, int32_t setIndex,
                        int32_t /*tabIndex*/) override {
        f_.OnPriceList(list, reqID, total, pos, setIndex);
    }
    void mDispZXList(int32_t zxIndex) override { f_.OnZXList(zxIndex); }
    void mDispDynaInfo(TCommodity* c) override { f_.OnDynaInfo(c); }
    // This overload carries the record saved before the push, which OnDynaInfo needs to build a
    // tick from the difference.
    void mDispDynaInfo(TCommodity* c, const TSavedCmdtRecord& before) override {
        f_.OnDynaInfo(c, before);
    }
    void mDispCJMX(TCommodity* c) override { f_.OnCJMX(c); }
    void mDispZSListInfo() override { f_.OnZSListInfo(); }
    void mDispZSOffer() override { f_.OnZSOffer(); }
    void mMarketInitalHandledNotify(const std::vector<int32_t>& exchanges) override {
        f_.OnMarketInitalHandled(exchanges);
    }

  private:
    TCommFrame& f_;
};

TCommFrame::TCommFrame(QWidget* parent, TChildType type, TViewHost& host)
    : TZtoBaseFrame(parent, type, host), mFeed(std::make_unique<TFeed>(*this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Content stretches and the panel does not, so resizing the window changes only the content
    // width. Non-collapsible children keep the panel from being dragged down to nothing.
    splDrag = new QSplitter(Qt::Horizontal, this);
    splDrag->setHandleWidth(3);
    splDrag->setChildrenCollapsible(false);
    mContent = new QWidget(splDrag);
    pnlSI = new QWidget(splDrag);
    pnlSI->setMinimumWidth(kPanelMinWidth);
    splDrag->addWidget(mContent);
    splDrag->addWidget(pnlSI);
    splDrag->setStretchFactor(0, 1);
    splDrag->setStretchFactor(1, 0);
    layout->addWidget(splDrag);

    auto* panelLayout = new QHBoxLayout(pnlSI);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    mStockInfoFrame = new TStockInfoFrame(pnlSI, *this, host);
    panelLayout->addWidget(mStockInfoFrame);
    // Runs after both widgets are in the splitter, since setSizes sets one size per child.
    mLoadPanelWidth();
    connect(splDrag, &QSplitter::splitterMoved, this, [this] { mSavePanelWidth(); });

    // Only configured here. mSetComm and the page asks start or restart it.
    AskTimer.setInterval(kAskInterval);
    connect(&AskTimer, &QTimer::timeout, this, [this] { OnAskTimer(); });
}

TCommFrame::~TCommFrame() {
    // Drops the registration in the destructor body, before any member is destroyed, so the
    // service stops calling the listener before the frame goes.
    mFeedToken.Reset();
}

void TCommFrame::mLoadPanelWidth() {
    const pugi::xml_node ui = DS().Config().UINode();
    int width = static_cast<int>(AttrInt(ui, "PKWidth", kPanelWidth));
    // A stored width below the minimum falls back to the default 250.
    if (width < kPanelMinWidth) width = kPanelWidth;
    splDrag->setSizes({1000, width});
}

void TCommFrame::mSavePanelWidth() {
    const int width = pnlSI->width();
    // Too-narrow widths are not stored, which matches the check on loading.
    if (width < kPanelMinWidth) return;
    pugi::xml_node ui = DS().Config().UINode();
    // Creates the UI node when the configuration has none yet.
    if (!ui) ui = DS().Config().CustomXML().root().append_child("UI");
    // An unchanged width writes nothing, so repeated splitterMoved signals at the same width cost
    // nothing.
    if (AttrInt(ui, "PKWidth", -1) == width) return;
    SetAttr(ui, "PKWidth", int64_t{width});
    // The document is written on the way out with the other settings.
}

void TCommFrame::showEvent(QShowEvent* e) {
    TZtoBaseFrame::showEvent(e);
    // An active token means the listener is already registered, for example after a repeated show.
    if (mFeedToken.Active()) return;
    mFeedToken = DS().mAddListener(*mFeed);
    // A market reloaded while the page was hidden freed its security: show it again.
    TCommodity* c = Commodity();
    if (c != nullptr && mLiveCommodity() != c) {
        TCommodity* live = mLiveCommodity();
        // Clearing the window and miIndex makes mSetComm rebuild the context instead of keeping a
        // window that names freed securities.
        mCodeList.clear();
        mCommList.clear();
        miIndex = -1;
        if (live != nullptr) {
            mSetComm(live, SetIndex(), miPeriod, SortType(), SortField(), mwTotal, mwPos);
        } else {
            mStockInfoFrame->SetCommodity(nullptr);
            SetCommodity(nullptr);
        }
        return;
    }
    // A page answer that came while the page was hidden went unheard: ask it again.
    if (c != nullptr && miIndex < 0 && mbPageAsked && SetIndex() >= 0) {
        // mbNeedShow means a step was waiting for its page, so the same list position is asked
        // again; otherwise the page holding the shown security is asked.
        if (mbNeedShow) {
            mAskPageAround(mwPos);
        } else {
            mAskPageOf(c);
        }
    }
}

void TCommFrame::hideEvent(QHideEvent* e) {
    TZtoBaseFrame::hideEvent(e);
    mFeedToken.Reset();
}

void TCommFrame::mOpen(const TGoToArgs& args) {
    if (args.commodity == nullptr) return;
    // The total is clamped into the 16-bit range: 70000 becomes 65535 and negatives become 0.
    const auto total = static_cast<uint16_t>(std::clamp(args.total, 0, 65535));
    // Positions at or past kUnknownListPosition become kNoPosition, and negative positions become
    // 0.
    const uint16_t pos = args.position >= kUnknownListPosition
                             ? kNoPosition
                             : static_cast<uint16_t>(std::max(args.position, 0));
    mSetComm(args.commodity, args.setIndex, args.period, args.sortType, args.sortField, total, pos);
}

int32_t TCommFrame::WatchlistOf(int32_t setIndex) const {
    // Linear search of the watchlists; the first one whose set matches wins.
    if (setIndex < 0) return -1;
    const auto& lists = DS().ZXGs();
    for (size_t i = 0; i < lists.size(); ++i) {
        if (lists[i].miSetIndex == setIndex) return static_cast<int32_t>(i);
    }
    return -1;
}

uint8_t TCommFrame::NetField() const {
    // An unsorted set, or a sort field outside the catalogue, gives 0. OnAskTimer then skips its
    // refresh.
    if (SortType() == stNoSort) return 0;
    const auto& catalogue = DS().PLFields();
    return SortField() < catalogue.size() ? catalogue[SortField()].mbyNetField : 0;
}

void TCommFrame::mSetComm(TCommodity* security, int32_t setIndex, int32_t period,
                          TSortType sortType, TFieldID sortField, uint16_t total,
                          uint16_t position) {
    if (security == nullptr) return;
    Host().mSetViewCaption(*this, QString::fromStdString(security->mstrName()));

    const std::string code = security->mstrFullCode();
    const auto it = std::find(mCodeList.begin(), mCodeList.end(), code);
    // The window is kept only when the security is in it and the set, sort field and sort type are
    // unchanged; a set of -1 never keeps it. The position then comes from the window: page start
    // 100 and index 5 give mwPos 105.
    const bool keep = it != mCodeList.end() && setIndex != -1 && setIndex == SetIndex() &&
                      sortField == SortField() && sortType == SortType();
    if (keep) {
        miIndex = static_cast<int32_t>(it - mCodeList.begin());
        mwPos = static_cast<uint16_t>(mwPageStart + miIndex);
    } else {
        // A new context takes the caller's total and position as given; mRebuildContext below
        // replaces the window.
        SetSetIndex(setIndex);
        SetSortType(sortType);
        SetSortField(sortField);
        mwTotal = total;
        mwPos = position;
    }
    miPeriod = period;
    SetCommodity(security);
    mStockInfoFrame->SetFrameType(FrameType());
    mStockInfoFrame->SetCommodity(security);
    // -1 marks the held ticks' volume as unknown. Pushes add no ticks until OnCJMX has summed
    // them.
    mi64TickedVol = -1;
    if (security->meCommType() != ctINDEX) mStockInfoFrame->SetIndexTimer(nullptr);

    if (!keep) mRebuildContext(security);
    // start() restarts a running timer, so each shown security gets a full interval before the
    // next refresh.
    AskTimer.start();
    // Ticks and index lists go out once the page has made its own subscription, so that
    // their answers carry its tag.
    if (!mbAsksPending) {
        // The flag folds several mSetComm calls within one event-loop turn into a single deferred
        // send. The zero timer runs after the page's override has returned.
        mbAsksPending = true;
        QTimer::singleShot(0, this, [this] { mSendDeferredAsks(); });
    }
}

void TCommFrame::mSendDeferredAsks() {
    // Cleared first so a later mSetComm can schedule a new send.
    mbAsksPending = false;
    TCommodity* c = Commodity();
    if (c == nullptr) return;
    const std::string code = c->mstrFullCode();
    if (c->meCommType() == ctINDEX) {
        // For an index the panel's timer re-asks the index list. Only indexes other than the two
        // main ones ask their offer list once here.
        mStockInfoFrame->SetIndexTimer([this] { mAskIndexList(); });
        mAskIndexList();
        if (!IsMainIndex(code)) mAskIndexOffer();
        return;
    }
    mStockInfoFrame->SetIndexTimer(nullptr);
    const auto& dyna = DS().Quotes().mDynaCodeList();
    // The quote is subscribed only when the service does not already list the code, using the
    // page's QuoteKind.
    if (std::find(dyna.begin(), dyna.end(), code) == dyna.end()) {
        DS().mAskDynaInfo(QuoteKind(), code, true);
    }
    mAskCJMXInfo();
}

void TCommFrame::mAskIndexList() {
    DS().mAskZhiShuListInfo(utZSList, IndexListCodes());
    // The contribution list of the two main indexes follows only while its tab is open.
    TCommodity* c = Commodity();
    if (c != nullptr && IsMainIndex(c->mstrFullCode()) &&
        mStockInfoFrame->TabType() == TStockInfoFrame::tabGX) {
        mAskIndexOffer();
    }
}

void TCommFrame::mAskIndexOffer() {
    TCommodity* c = Commodity();
    if (c == nullptr) return;
    // The panel's offer sort picks the direction: descending only for stDescend.
    DS().mAskMktIndexOfUp(c->mwExcPre(), c->miExc(), mStockInfoFrame->OfferSortType() == stDescend);
}

void TCommFrame::mAskCJMXInfo() {
    TCommodity* c = Commodity();
    if (c == nullptr) return;
    // While the security's exchange is initialising, nothing is asked and the ticks already held
    // are shown.
    if (c->IsInitial(DS().InitialingExc())) {
        OnCJMX(c);
        return;
    }
    // With ticks held, their count goes into the request; with none held, -1 is passed.
    if (c->miCJMXNum() > 0) {
        DS().Series().mAskCJMX(c->mstrFullCode(), c->miCJMXNum(), 0x7FFFFFFF, crtNone);
    } else {
        DS().Series().mAskCJMX(c->mstrFullCode(), -1, static_cast<int32_t>(0x80000001u), crtNone);
    }
}

void TCommFrame::mRebuildContext(TCommodity* security) {
    // Resets every part of the window so no stale index or page start survives a context change.
    mCodeList.clear();
    mCommList.clear();
    miIndex = -1;
    mwPageStart = 0;
    mbNeedShow = false;
    const std::string code = security->mstrFullCode();
    const int32_t zx = WatchlistOf(SetIndex());
    if (zx >= 0) {
        const TCusPlank& list = DS().ZXGs()[static_cast<size_t>(zx)];
        // A watchlist context holds the whole list locally, sorted here when a sort is set.
        // mCodeList is built from mCommList in the same order, so the same index finds a security
        // in both lists.
        for (const TZXMember& m : list.mMembers) {
            if (TCommodity* c = DS().mGetCommByCode(m.mstrCode)) mCommList.push_back(c);
        }
        if (SortType() != stNoSort) SortCommodities(&mCommList, SortField(), SortType());
        for (TCommodity* c : mCommList) mCodeList.push_back(c->mstrFullCode());
        const auto it = std::find(mCodeList.begin(), mCodeList.end(), code);
        // Found: the total is the list size capped at 65535, and the position is the index in the
        // list.
        if (it != mCodeList.end()) {
            miIndex = static_cast<int32_t>(it - mCodeList.begin());
            mwTotal = static_cast<uint16_t>(std::min<size_t>(mCodeList.size(), 65535));
            mwPos = static_cast<uint16_t>(miIndex);
            DS().mAskZXList(zx, true);
        } else {
            // The security is not in the watchlist, so its context falls back to a server page.
            mCommList.clear();
            mCodeList.clear();
        }
    }
    if (miIndex >= 0) return;
    // A known position in a valid set asks the window around it; otherwise the server is asked for
    // the page that holds the security.
    if (mwPos != kNoPosition && SetIndex() >= 0) {
        mAskPageAround(mwPos);
    } else {
        mAskPageOf(security);
    }
}

void TCommFrame::mAskPageAround(uint16_t position) {
    const auto& sets = DS().CommSetList();
    if (SetIndex() < 0 || SetIndex() >= static_cast<int32_t>(sets.size())) return;
    // A fresh request id makes OnPriceList ignore answers to any earlier page.
    mwReqID = DS().PLReqID();
    mbPageAsked = true;
    // The window starts 37 before the position: position 50 starts at 13, while position 20 starts
    // at 0 and is not shifted.
    const uint16_t start = position > kWindowBefore ? position - kWindowBefore : 0;
    if (sets[static_cast<size_t>(SetIndex())].meCommType == ctPLANK) {
        // The plank's parent is the first entry of the set's tab, or -1 when the set has no tab or
        // the tab is empty.
        const int32_t tab = DS().mGetTabBySet(SetIndex());
        const int32_t parent = tab >= 0 && !DS().PLTabs()[static_cast<size_t>(tab)].empty()
                                   ? DS().PLTabs()[static_cast<size_t>(tab)].front()
                                   : -1;
        DS().mAskPlankMemberList(SetIndex(), parent, start, kWindowSize, NetField(), SortType(),
                                 false, mwReqID);
    } else {
        DS().mAskTypeList(SetIndex(), start, kWindowSize, NetField(), SortType(), false, mwReqID);
    }
    AskTimer.start();
}

void TCommFrame::mAskPageOf(TCommodity* security) {
    const auto& sets = DS().CommSetList();
    const int32_t set =
        SetIndex() >= 0 && SetIndex() < static_cast<int32_t>(sets.size()) ? SetIndex() : -1;
    int32_t parent = -1;
    if (set >= 0 && sets[static_cast<size_t>(set)].meCommType == ctPLANK) {
        const int32_t tab = DS().mGetTabBySet(set);
        if (tab >= 0 && !DS().PLTabs()[static_cast<size_t>(tab)].empty()) {
            parent = DS().PLTabs()[static_cast<size_t>(tab)].front();
        }
    }
    mwReqID = DS().PLReqID();
    mbPageAsked = true;
    // Asked as a list page, not under the quote subscription's tag: the page subscribes its
    // security right after showing it, which would drop an answer tied to the old tag.
    DS().mAskCommTypeList(set, parent, security, kWindowSize, NetField(), SortType(), false,
                          utPriceList, mwReqID);
    AskTimer.start();
}

void TCommFrame::OnPriceList(const std::vector<TCommodity*>& list, uint16_t reqID, uint16_t total,
                             uint16_t pos, int32_t setIndex) {
    if (!mbPageAsked || reqID != mwReqID) return;
    mCodeList.clear();
    // Null entries become empty codes, so each index still matches its list position.
    for (TCommodity* c : list) mCodeList.push_back(c != nullptr ? c->mstrFullCode() : "");
    if (setIndex >= 0) SetSetIndex(setIndex);
    mwTotal = total;
    mwPageStart = pos;
    if (mbNeedShow) {
        // The list may have shrunk since the step: the nearest security of the page stands in.
        if (list.empty()) return;
        // Example: mwPos 120 and page start 83 give idx 37. If the page now holds only 30 entries,
        // idx is clamped to 29.
        const int idx = std::clamp(int{mwPos} - int{pos}, 0, static_cast<int>(list.size()) - 1);
        if (list[static_cast<size_t>(idx)] == nullptr) return;
        // The flag is cleared before mSetComm, and mwPos takes the real position of the security
        // shown.
        mbNeedShow = false;
        mwPos = static_cast<uint16_t>(pos + idx);
        mSetComm(list[static_cast<size_t>(idx)], SetIndex(), miPeriod, SortType(), SortField(),
                 mwTotal, mwPos);
        return;
    }
    TCommodity* shown = Commodity();
    // The shown security is looked up in the new window. If it is absent, miIndex stays -1 and
    // stepping is disabled until a later answer finds it.
    miIndex = -1;
    if (shown == nullptr) return;
    const auto it = std::find(mCodeList.begin(), mCodeList.end(), shown->mstrFullCode());
    if (it == mCodeList.end()) return;
    miIndex = static_cast<int32_t>(it - mCodeList.begin());
    mwPos = static_cast<uint16_t>(pos + miIndex);
}

void TCommFrame::mChangeCommodity(int step) {
    if (miIndex < 0 || step == 0) return;
    const int size = static_cast<int>(mCodeList.size());
    // A window holding the whole list wraps inside it. Total 10, index 0 and step -1 give index 9.
    if (size >= mwTotal) {
        // The whole list is held: wrap within it.
        if (mwTotal == 0) return;
        const int total = mwTotal;
        miIndex = ((miIndex + step) % total + total) % total;
        mwPos = static_cast<uint16_t>(miIndex);
        // Held watchlist pointers are used when both lists line up; otherwise the code is looked
        // up.
        TCommodity* c = mCommList.size() == mCodeList.size()
                            ? mCommList[static_cast<size_t>(miIndex)]
                            : DS().mGetCommByCode(mCodeList[static_cast<size_t>(miIndex)]);
        if (c != nullptr) {
            mSetComm(c, SetIndex(), miPeriod, SortType(), SortField(), mwTotal, mwPos);
        }
        return;
    }
    const int next = miIndex + step;
    const int total = mwTotal;
    if (next < 0 || next >= size) {
        // Out of the window: ask the page around the new position, show it on arrival.
        miIndex = -1;
        // The position wraps over the whole list: mwPos 0, step -1 and total 500 give 499.
        mwPos = static_cast<uint16_t>(((int{mwPos} + step) % total + total) % total);
        mbNeedShow = true;
        mAskPageAround(mwPos);
        return;
    }
    TCommodity* c = DS().mGetCommByCode(mCodeList[static_cast<size_t>(next)]);
    if (c == nullptr) return;
    // Near an edge of the window (and not at the list's own end): re-centre in the background.
    const int low = 9, high = size - 10;
    const bool recentre = (miIndex > low && next <= low && mwPageStart > 0) ||
                          (miIndex < high && next >= high && mwPageStart + size < total);
    mSetComm(c, SetIndex(), miPeriod, SortType(), SortField(), mwTotal, mwPos);
    if (recentre) mAskPageAround(mwPos);
}

void TCommFrame::OnAskTimer() {
    // Refreshes only sets sorted by a server field, in a valid set.
    if (NetField() == 0 || SetIndex() < 0) return;
    const int32_t zx = WatchlistOf(SetIndex());
    if (zx >= 0) {
        // A watchlist context is refreshed by asking the watchlist again; any other context clears
        // its window and re-asks the page of the shown security.
        DS().mAskZXList(zx, true);
        return;
    }
    TCommodity* c = Commodity();
    if (c == nullptr) return;
    mCodeList.clear();
    miIndex = -1;
    mAskPageOf(c);
}

void TCommFrame::OnZXList(int32_t /*zxIndex*/) {
    mStockInfoFrame->mDraw();
}

void TCommFrame::OnDynaInfo(TCommodity* security) {
    if (security == nullptr || security != Commodity()) return;
    mStockInfoFrame->mDispDynaInfo(security);
}

void TCommFrame::OnDynaInfo(TCommodity* security, const TSavedCmdtRecord& before) {
    if (security == nullptr || security != Commodity()) return;
    mStockInfoFrame->mDispDynaInfo(security);
    // No ticks are built until the full tick answer has arrived and the baseline volume is known.
    if (!security->mbCJMXReqFinished || mi64TickedVol < 0) return;
    // One tick per push that brought new volume: the trades the held ticks do not yet count.
    // A push that moves only the price, or repeats the quote, adds none.
    const int64_t newVol = security->mi64Volume() - mi64TickedVol;
    if (newVol <= 0) {
        // A falling day volume lowers the baseline, so later rises are counted from the new value.
        if (security->mi64Volume() < mi64TickedVol) mi64TickedVol = security->mi64Volume();
        return;
    }
    TCJMXInfo t;
    t.m_time = security->mTime();
    // The tick's time never runs before the last held tick.
    if (!security->CJMXAry.empty() && t.m_time < security->CJMXAry.back().m_time) {
        t.m_time = security->CJMXAry.back().m_time;
    }
    t.msPrice = security->msNew();
    // The volume is capped at the largest 32-bit value so the cast cannot wrap.
    t.mcVolume = static_cast<uint32_t>(std::min<int64_t>(newVol, UINT32_MAX));
    const int64_t outer = security->mi64OuterVol() - before.mi64OutVol;
    const int64_t inner = security->mi64InnerVol() - before.mi64InnerVol;
    // More outer than inner volume in this push tags +1, more inner tags -1, a tie tags 0.
    // Example: outer +300 and inner +100 give +1.
    t.miTag = outer > inner ? 1 : (inner > outer ? -1 : 0);
    if (security->BaseType() == cbtFuture) {
        t.mcOpenInterest = security->mcOpenInterest();
        t.miTradeTag = mCalcTradeType(t.miTag < 0, newVol, security->mcOpenInterest(),
                                      before.mcOpenInterest, &t.miOpen, &t.miEven);
    }
    security->CJMXAry.push_back(t);
    mi64TickedVol = security->mi64Volume();
    mStockInfoFrame->mDrawTickUpdate();
    mTicksChanged();
}

void TCommFrame::OnCJMX(TCommodity* security) {
    if (security == nullptr || security != Commodity()) return;
    if (security->mbCJMXReqFinished) {
        int64_t sum = 0;
        // The baseline is the sum of the held ticks' volumes, so the next push adds only the
        // volume beyond them.
        for (const TCJMXInfo& t : security->CJMXAry) sum += t.mcVolume;
        mi64TickedVol = sum;
    }
    mStockInfoFrame->mDispCJMX(security);
    mTicksChanged();
}

void TCommFrame::OnZSListInfo() {
    mStockInfoFrame->mDispZSListInfo();
}

void TCommFrame::OnZSOffer() {
    mStockInfoFrame->mDispZSOffer();
}

void TCommFrame::OnMarketInitalHandled(const std::vector<int32_t>& exchanges) {
    TCommodity* c = Commodity();
    // Acts only when the reload covered the shown security's exchange.
    if (c == nullptr || !mIsExistInInitalExt(c->miExc(), exchanges)) return;
    // The market was reloaded: the security is found again by its code.
    TCommodity* live = mLiveCommodity();
    if (live == nullptr) return;
    mCodeList.clear();
    miIndex = -1;
    mSetComm(live, SetIndex(), miPeriod, SortType(), SortField(), mwTotal, mwPos);
}

void TCommFrame::mStopData() {
    // The refresh timer and the panel's index timer stop before the base stops its data.
    AskTimer.stop();
    mStockInfoFrame->SetIndexTimer(nullptr);
    TZtoBaseFrame::mStopData();
}

void TCommFrame::SetStockInfoFrameVisible(bool visible) {
    mStockInfoIsVisble = visible;
    pnlSI->setVisible(visible);
}

void TCommFrame::mMouseWheel(int delta, const QPoint& pos, Qt::KeyboardModifiers /*shift*/) {
    // Over the panel the wheel steps the security, a notch a step.
    if (!pnlSI->isVisible() || !pnlSI->rect().contains(pnlSI->mapFromGlobal(pos))) return;
    // 120 units make one notch: 240 gives 2 and anything below 120 gives none. Wheeling up gives a
    // positive delta, which steps back in the list.
    const int notches = delta / 120;
    if (notches != 0) mChangeCommodity(-notches);
}

void TCommFrame::mFormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    switch (key) {
        case Qt::Key_PageUp:
            mChangeCommodity(-1);
            // Setting key to 0 marks the key as handled.
            key = 0;
            break;
        case Qt::Key_PageDown:
            mChangeCommodity(1);
            key = 0;
            break;
        case Qt::Key_L:
            if (shift & Qt::ControlModifier) {
                SetStockInfoFrameVisible(!mStockInfoIsVisble);
                key = 0;
            }
            break;
        case Qt::Key_Q:
            // The intraday and K-line pages use Q themselves.
            if ((shift & Qt::ControlModifier) && FrameType() != ctTrend && FrameType() != ctKLine) {
                mStockInfoFrame->btnMarkClick();
                key = 0;
            }
            break;
        case Qt::Key_Z:
            if ((shift & Qt::AltModifier) && FrameType() != ctTrend && FrameType() != ctKLine &&
                !mStockInfoFrame->InWatchlist()) {
                mStockInfoFrame->btnZXGClick();
                key = 0;
            }
            break;
        default:
            break;
    }
}
