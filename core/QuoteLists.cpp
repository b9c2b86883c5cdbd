/*
 * Turns the type document and the quote board's tab configuration into the set list and tab lists,
 * then fills them further from server answers. mLoadTypeXML must run before mLoadPLTabs, since the
 * tabs hold positions in FCommSetList and are checked against its current size. mAskPlankSubClass
 * sends one board request per plank tab, and mApplyPlankSubClass appends or reuses board sets
 * behind each tab's parent set. mFillPlanks then maps a security's board references through those
 * tabs to board commodities. mApplyPlankSubClass and mApplyMktStkPlank return true only once all
 * expected answers have come, and counters reset by the matching ask calls track this.
 */
#include "QuoteLists.h"

#include <algorithm>

#include "AnswerTable.h"
#include "Commodity.h"
#include "ConfigStore.h"
#include "MarketFiles.h"
#include "SecurityTable.h"
#include "ServiceContext.h"
#include "WireCodec.h"

namespace {

// Prefixed to every board code received, forming the mstrCode that mFillPlanks and
// mFindPlankByCode look boards up by. A code passed to mFindPlankByCode must therefore carry this
// prefix too.
constexpr const char* kPlankCode = "B$";

// Tab kinds of "PLTabs" and "PLTabs2".
constexpr int kTabNormal = 0;
// A plank tab keeps only its first element child, as the parent set; its boards are appended later
// by mApplyPlankSubClass.
constexpr int kTabPlank = 1;
// The index of the oil tab is kept in FOilTabIdx; when several tabs have this kind, the last one
// wins.
constexpr int kTabOil = 2;

}  // namespace

// FColumns is built from the same configuration store the tabs are read from.
TQuoteLists::TQuoteLists(TServiceContext& ctx, TConfigStore& config, TSecurityTable& securities,
                         TQuoteFeed& quotes)
    : ctx_(ctx), config_(config), securities_(securities), quotes_(quotes), FColumns(config) {}

// Type-list and comm-type-list answers share mHandlePage, which tells them apart by the command
// type passed along. Plank-member answers go to mHandlePlankZDFB when their tag kind is utZDFB,
// and to mHandlePage otherwise.
void TQuoteLists::mRegisterAnswers(TAnswerTable& table) {
    table.mAdd(msg::kStkPlank, [this](const TMessageView& m) {
        mHandleStkPlank(m.head.m_nExpandInfo, DecodeStkPlankAnswer(m.body, m.length));
    });
    table.mAdd(msg::kTypeList, [this](const TMessageView& m) {
        mHandlePage(m.head.m_wCmdType, m.head.m_nExpandInfo, m.body, m.length);
    });
    table.mAdd(msg::kCommTypeList, [this](const TMessageView& m) {
        mHandlePage(m.head.m_wCmdType, m.head.m_nExpandInfo, m.body, m.length);
    });
    table.mAdd(msg::kPlankMember, [this](const TMessageView& m) {
        if (TagKind(m.head.m_nExpandInfo) == utZDFB) {
            mHandlePlankZDFB(m.head.m_nExpandInfo, m.body, m.length);
        } else {
            mHandlePage(m.head.m_wCmdType, m.head.m_nExpandInfo, m.body, m.length);
        }
    });
}

// Reads each element child of ClassRightMenu; a missing id or type becomes 0. The list is rebuilt
// from scratch on each call.
void TQuoteLists::mLoadCRMItems() {
    FCRMItems.clear();
    for (pugi::xml_node n : config_.ConfigXML().Child("ClassRightMenu").children()) {
        if (n.type() != pugi::node_element) continue;
        FCRMItems.push_back(TClsRightMnuRec{static_cast<int32_t>(AttrInt(n, "id", 0)),
                                            AttrText(n, "name"),
                                            static_cast<uint8_t>(AttrInt(n, "type", 0))});
    }
}

// Slots are reused in the order they were first handed out. Example: one load registers sets 40,
// 41 and 42. After mRestartWatchlistSets, the next load gets 40 and 41 back, and a fourth
// registration appends at the current end of FCommSetList. Each set starts with mcID 0 and type
// ctSTOCK.
int32_t TQuoteLists::mRegisterZXGSet(const std::string& name) {
    TCommSetRec rec;
    rec.mcID = 0;
    rec.mstrName = name;
    rec.meCommType = ctSTOCK;
    if (FZXGSetsUsed < FZXGSetSlots.size()) {
        const int32_t index = FZXGSetSlots[FZXGSetsUsed++];
        FCommSetList[index] = std::move(rec);
        return index;
    }
    const int32_t index = static_cast<int32_t>(FCommSetList.size());
    FCommSetList.push_back(std::move(rec));
    FZXGSetSlots.push_back(index);
    ++FZXGSetsUsed;
    return index;
}

// Resets the completion counter and the per-tab answered flags before sending, so
// mApplyPlankSubClass counts only answers to this round. Each request carries the mcID of the
// tab's parent set, and mApplyPlankSubClass reads the tab back from the low 24 bits of the tag.
bool TQuoteLists::mAskPlankSubClass() {
    FPlankLoaded = 0;
    FPlankTabAnswered.assign(FPLTabs.size(), false);
    for (int32_t tab : FPlankTabIdxes) {
        const std::vector<int32_t>& list = FPLTabs[tab];
        if (list.empty() || list[0] < 0 || list[0] >= static_cast<int32_t>(FCommSetList.size())) {
            continue;
        }
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodePlankSubClassRequest(w, TPlankSubClassRequest{FCommSetList[list[0]].mcID});
        ctx_.mSendRequest(msg::kPlankSubClass, 0, PlankSubClassTag(tab), body);
    }
    // Without plank tabs there is nothing to wait for; the chain would stall here.
    return FPlankTabIdxes.empty();
}

// A null security sends nothing. The tag carries exchange and ID, which mHandleStkPlank resolves
// with TagSmall and TagNumber.
void TQuoteLists::mAskStkPlank(const TCommodity* security) {
    if (security == nullptr) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeStkPlankRequest(w,
                          TStkPlankRequest{TCodeEntry{security->mwExcPre(), security->mstrCode()}});
    ctx_.mSendRequest(msg::kStkPlank, 0, StkPlankTag(security->miExc(), security->mwID()), body);
}

// Clears the sets and the watchlist slots first, so any earlier set index is gone after this call.
// A missing file is silent, while any other load failure raises its status text; in both cases the
// document is reset with a classdict root at the same path.
bool TQuoteLists::mLoadTypeXML() {
    FCommSetList.clear();
    FZXGSetSlots.clear();
    FZXGSetsUsed = 0;
    TXmlDocument& doc = config_.TypeXML();
    const TStatus s = doc.Load(ctx_.mPath(kTypeXmlFile));
    if (!s.ok()) {
        if (s.kind() != TStatus::Kind::NotFound) {
            const std::string text = s.ToString();
            ctx_.Notify([&](TDataNotify& n) { n.mRaiseError(text); });
        }
        doc.Reset(ctx_.mPath(kTypeXmlFile), "classdict");
        return false;
    }
    const pugi::xml_node first_area = doc.root().child("area");
    // Visits every element sibling from the first area onward, whatever its name, then group
    // children, then set children. Each set is appended in that order, so set indexes follow
    // document order.
    for (pugi::xml_node area = first_area; area; area = area.next_sibling()) {
        if (area.type() != pugi::node_element) continue;
        for (pugi::xml_node group : area.children()) {
            for (pugi::xml_node set : group.children()) {
                if (set.type() != pugi::node_element) continue;
                TCommSetRec rec;
                rec.mcID = static_cast<uint32_t>(AttrInt(set, "id", 0));
                rec.mstrName = AttrText(set, "name");
                const int64_t cls = AttrInt(set, "class", ctSTOCK);
                // A class outside 0 to kCommodityTypeCount - 1, or a missing one, becomes ctSTOCK.
                rec.meCommType = cls >= 0 && cls < kCommodityTypeCount
                                     ? static_cast<TCommodityType>(cls)
                                     : ctSTOCK;
                // Sets with either of these two names are typed ctCOMM, whatever their class
                // attribute.
                if (rec.mstrName == "美国原油" || rec.mstrName == "布伦特油")
                    rec.meCommType = ctCOMM;
                const int64_t mode = AttrInt(set, "mode", 0);
                // Only modes 3 and 4 mark a plate set; a missing mode counts as 0.
                rec.mbPlateSet = mode == 3 || mode == 4;
                FCommSetList.push_back(std::move(rec));
            }
        }
    }
    return true;
}

// Every PLTabs element gets one entry, even when its type is unknown (an empty list), so tab
// indexes follow element order. valid_set checks against the current FCommSetList, which is why
// the sets must be loaded first.
void TQuoteLists::mLoadPLTabs() {
    FPLTabs.clear();
    FPlTabs2.clear();
    FPlankTabIdxes.clear();
    FOilTabIdx = -1;
    const auto valid_set = [this](int64_t cs) {
        return cs >= 0 && cs < static_cast<int64_t>(FCommSetList.size());
    };
    for (pugi::xml_node tab : config_.ConfigXML().Child("PLTabs").children()) {
        if (tab.type() != pugi::node_element) continue;
        const int64_t type = AttrInt(tab, "type", -1);
        const int32_t index = static_cast<int32_t>(FPLTabs.size());
        std::vector<int32_t> sets;
        if (type == kTabNormal || type == kTabPlank || type == kTabOil) {
            for (pugi::xml_node child : tab.children()) {
                if (child.type() != pugi::node_element) continue;
                const int64_t cs = AttrInt(child, "csID", -1);
                if (type == kTabPlank) {
                    // A plank tab lists its parent set; the boards come from the server.
                    if (valid_set(cs)) {
                        sets.push_back(static_cast<int32_t>(cs));
                        FPlankTabIdxes.push_back(index);
                    }
                    // Only the first element child of a plank tab is read. When its csID is
                    // invalid, the tab stays empty and is not listed as a plank tab.
                    break;
                }
                if (valid_set(cs)) sets.push_back(static_cast<int32_t>(cs));
            }
            if (type == kTabOil) FOilTabIdx = index;
        }
        FPLTabs.push_back(std::move(sets));
    }
    // Parallel to PLTabs, but each entry keeps the set index together with its sName. A plank tab
    // again reads only its first element child, and nothing here is registered as a plank tab.
    for (pugi::xml_node tab : config_.ConfigXML().Child("PLTabs2").children()) {
        if (tab.type() != pugi::node_element) continue;
        const int64_t type = AttrInt(tab, "type", -1);
        std::vector<TPLTabObj> objs;
        if (type == kTabNormal || type == kTabPlank || type == kTabOil) {
            for (pugi::xml_node child : tab.children()) {
                if (child.type() != pugi::node_element) continue;
                const int64_t cs = AttrInt(child, "csID", -1);
                if (valid_set(cs)) {
                    objs.push_back(TPLTabObj{static_cast<int32_t>(cs), AttrText(child, "sName")});
                }
                if (type == kTabPlank) break;
            }
        }
        FPlTabs2.push_back(std::move(objs));
    }
}

// A linear scan over all tabs, including board sets appended to plank tabs. A set listed in
// several tabs gives the lowest tab index.
int32_t TQuoteLists::mGetTabBySet(int32_t setIndex) const {
    for (size_t t = 0; t < FPLTabs.size(); ++t) {
        const auto& sets = FPLTabs[t];
        if (std::find(sets.begin(), sets.end(), setIndex) != sets.end()) {
            return static_cast<int32_t>(t);
        }
    }
    return -1;
}

// Matches by mcID, not by position. Boards get mcID equal to their position in the board answer,
// so sub-index i finds board i of the tab.
int32_t TQuoteLists::mGetPlankByTabAndSubIdx(int32_t tab, int32_t subIndex) const {
    if (tab < 0 || tab >= static_cast<int32_t>(FPLTabs.size()) || subIndex < 0) return -1;
    for (int32_t set : FPLTabs[tab]) {
        if (set >= 0 && set < static_cast<int32_t>(FCommSetList.size()) &&
            FCommSetList[set].mcID == static_cast<uint32_t>(subIndex)) {
            return set;
        }
    }
    return -1;
}

void TQuoteLists::mFindPlankByCode(std::string_view code, int32_t* setIndex,
                                   int32_t* parentSet) const {
    *setIndex = -1;
    *parentSet = -1;
    for (int32_t tab : FPlankTabIdxes) {
        const std::vector<int32_t>& sets = FPLTabs[tab];
        // Starts at 1 to skip the tab's parent set. The match is by mstrCode, and only board sets
        // receive a code in this file.
        for (size_t i = 1; i < sets.size(); ++i) {
            if (sets[i] >= 0 && sets[i] < static_cast<int32_t>(FCommSetList.size()) &&
                FCommSetList[sets[i]].mstrCode == code) {
                *setIndex = sets[i];
                *parentSet = sets[0];
                return;
            }
        }
    }
}

// With duplicate names, the lowest index wins.
int32_t TQuoteLists::mFindSetByName(std::string_view name) const {
    for (size_t i = 0; i < FCommSetList.size(); ++i) {
        if (FCommSetList[i].mstrName == name) return static_cast<int32_t>(i);
    }
    return -1;
}

bool TQuoteLists::mApplyPlankSubClass(uint32_t tag, const std::vector<TBoardEntry>& items) {
    const uint32_t tab = tag & 0xFFFFFF;
    // Answers for tabs that are not registered plank tabs, or whose list lacks a parent set,
    // change nothing and do not count toward completion.
    if (tab >= FPLTabs.size() || FPLTabs[tab].empty() ||
        std::find(FPlankTabIdxes.begin(), FPlankTabIdxes.end(), static_cast<int32_t>(tab)) ==
            FPlankTabIdxes.end()) {
        return false;
    }
    std::vector<int32_t>& sets = FPLTabs[tab];
    // The boards of a repeated answer (after a reconnection) take the set indexes of the
    // earlier copy, so set indexes held by views stay valid.
    const std::vector<int32_t> earlier(sets.begin() + 1, sets.end());
    // Keeps only the parent set at position 0, then rebuilds the board list. Example: an earlier
    // answer placed boards at 100, 101 and 102. A new answer with four boards reuses 100 to 102
    // and appends the fourth at the end of FCommSetList. With two boards, 102 stays in the set
    // list but is no longer listed in the tab.
    sets.resize(1);
    std::string names;
    for (size_t i = 0; i < items.size(); ++i) {
        TCommSetRec rec;
        rec.mcID = static_cast<uint32_t>(i);
        rec.mstrCode = kPlankCode + items[i].code;
        rec.mstrName = items[i].name;
        rec.meCommType = ctPLANK;
        int32_t index;
        if (i < earlier.size()) {
            index = earlier[i];
            FCommSetList[index] = std::move(rec);
        } else {
            index = static_cast<int32_t>(FCommSetList.size());
            FCommSetList.push_back(std::move(rec));
        }
        sets.push_back(index);
        if (i > 0) names += ';';
        // Board names are joined with ';', for example "A;B;C".
        names += items[i].name;
    }
    std::string tab_name = FCommSetList[sets[0]].mstrName;
    // One parent-set name is mapped to another before the check. Only three parent names have
    // their joined board names stored as scope content.
    if (tab_name == "地域") tab_name = "地区";
    if (tab_name == "行业" || tab_name == "概念" || tab_name == "地区") {
        config_.mSetScopeContent(tab_name, names);
    }
    // The board display is notified for every accepted answer, repeats included.
    ctx_.Notify([](TDataNotify& n) { n.mDispPlankSubClass(); });

    // Re-sizes the flags when the tabs were reloaded after the last ask, so indexing by tab stays
    // in range.
    if (FPlankTabAnswered.size() != FPLTabs.size()) FPlankTabAnswered.assign(FPLTabs.size(), false);
    if (FPlankTabAnswered[tab]) return false;  // a repeated answer counts once
    FPlankTabAnswered[tab] = true;
    ++FPlankLoaded;
    return FPlankLoaded == static_cast<int32_t>(FPlankTabIdxes.size());
}

void TQuoteLists::mAskMktStkPlanks() {
    FExcStkPlankLoaded = 0;
    // Only exchanges 0 and 1 are asked, each tagged with its exchange number, which
    // mApplyMktStkPlank reads back from the low 24 bits. An exchange without info sends no
    // request.
    FStkPlankAnswered.assign(2, false);
    for (int32_t exchange = 0; exchange < 2; ++exchange) {
        const TExcInfo* exc = securities_.mGetExcInfo(exchange);
        if (exc == nullptr) continue;
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodeMktStkPlankRequest(w, exc->mwPrefix);
        ctx_.mSendRequest(msg::kMktStkPlank, 0, MktStkPlankTag(exchange), body);
    }
}

// For each reference, the first plank tab whose parent mcID equals parentId is used, and its board
// at subIndex + 1 (position 0 holds the parent) is looked up by code. Example: a tab [5, 100, 101]
// with subIndex 1 gives set 101. References matching no tab, or pointing past the tab's list, add
// nothing.
template <class Refs>
void TQuoteLists::mFillPlanks(TCommodity* security, const Refs& refs, int count) const {
    security->mPlanks.clear();
    for (int i = 0; i < count; ++i) {
        const TPlankRef e = refs[i];
        for (int32_t tab : FPlankTabIdxes) {
            const std::vector<int32_t>& sets = FPLTabs[tab];
            if (FCommSetList[sets[0]].mcID != e.parentId) continue;
            const size_t at = size_t{e.subIndex} + 1;
            if (at < sets.size() && sets[at] < static_cast<int32_t>(FCommSetList.size())) {
                if (TCommodity* board =
                        securities_.mGetCommByCode(FCommSetList[sets[at]].mstrCode)) {
                    security->mPlanks.push_back(board);
                }
            }
            break;
        }
    }
}

void TQuoteLists::mHandleStkPlank(uint32_t tag, TRecordSpan<TPlankRef> refs) {
    TCommodity* security = securities_.mGetCommByExcAndID(TagSmall(tag), TagNumber(tag));
    // An empty answer leaves the security's earlier memberships in place and sends no notice.
    if (security == nullptr || refs.empty()) return;
    mFillPlanks(security, refs, static_cast<int>(refs.size()));
    ctx_.Notify([security](TDataNotify& n) { n.mDispStkPlank(security); });
}

bool TQuoteLists::mApplyMktStkPlank(uint32_t tag, TRecordSpan<TPlankRefRecord> records) {
    const int32_t exchange = static_cast<int32_t>(tag & 0xFFFFFF);
    if (const TSecurityTable::TCommList* list = securities_.mGetCommList(exchange)) {
        // Record i fills the memberships of the security at position i of the exchange's list, and
        // surplus on either side is ignored. Records are applied before the exchange range check,
        // so any exchange with a list is updated.
        const size_t n = std::min(list->size(), records.size());
        for (size_t i = 0; i < n; ++i) {
            const TPlankRefRecord rec = records[i];
            mFillPlanks((*list)[i].get(), rec.refs, RefCount(rec));
        }
    }
    // The chain goes on once both SH and SZ answered; a repeated answer counts once.
    if (exchange < 0 || exchange > 1) return false;
    if (FStkPlankAnswered.size() != 2) FStkPlankAnswered.assign(2, false);
    if (FStkPlankAnswered[exchange]) return false;
    FStkPlankAnswered[exchange] = true;
    return ++FExcStkPlankLoaded == 2;
}
