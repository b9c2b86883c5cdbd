// TDataService: security sets from the type document, quote-board tabs, the boards of the
// plank tabs and the boards each security belongs to.
#include <algorithm>

#include "DataService.h"
#include "MarketFiles.h"

namespace {

// Put before every board code from the server; mFindPlankByCode matches against these prefixed
// codes.
constexpr const char* kPlankCode = "B$";

// Tab kinds of "PLTabs" and "PLTabs2".
constexpr int kTabNormal = 0;
// Other type values still get an empty FPLTabs entry, so tab indexes stay equal to element
// positions.
constexpr int kTabPlank = 1;
constexpr int kTabOil = 2;

}  // namespace

// Clears the sets and watchlist slots first, so a failed load leaves them empty. A missing file
// fails silently; any other load error is reported. After a failure the document is reset to an
// empty one with root "classdict".
bool TDataService::mLoadTypeXML() {
    FCommSetList.clear();
    FZXGSetSlots.clear();
    FZXGSetsUsed = 0;
    const TStatus s = mTypeXML.Load(mPath(kTypeXmlFile));
    if (!s.ok()) {
        if (s.kind() != TStatus::Kind::NotFound) Notify().mRaiseError(s.ToString());
        mTypeXML.Reset(mPath(kTypeXmlFile), "classdict");
        return false;
    }
    const pugi::xml_node first_area = mTypeXML.root().child("area");
    // Starts at the first "area" child and then takes every following element sibling, whatever
    // its name. Each element two levels below becomes one TCommSetRec in document order, so a
    // set's index is its position here.
    for (pugi::xml_node area = first_area; area; area = area.next_sibling()) {
        if (area.type() != pugi::node_element) continue;
        for (pugi::xml_node group : area.children()) {
            for (pugi::xml_node set : group.children()) {
                if (set.type() != pugi::node_element) continue;
                TCommSetRec rec;
                rec.mcID = static_cast<uint32_t>(AttrInt(set, "id", 0));
                rec.mstrName = AttrText(set, "name");
                const int64_t cls = AttrInt(set, "class", ctSTOCK);
                // A class outside [0, kCommodityTypeCount) falls back to ctSTOCK; for example
                // class -1 gives ctSTOCK.
                rec.meCommType = cls >= 0 && cls < kCommodityTypeCount
                                     ? static_cast<TCommodityType>(cls)
                                     : ctSTOCK;
                // Two named sets are forced to ctCOMM whatever their class says.
                if (rec.mstrName == "美国原油" || rec.mstrName == "布伦特油") rec.meCommType = ctCOMM;
                const int64_t mode = AttrInt(set, "mode", 0);
                rec.mbPlateSet = mode == 3 || mode == 4;
                FCommSetList.push_back(std::move(rec));
            }
        }
    }
    return true;
}

// Reads the tab lists from the configuration. Every set index kept is checked against
// FCommSetList, so mLoadTypeXML has to run first.
void TDataService::mLoadPLTabs() {
    FPLTabs.clear();
    FPlTabs2.clear();
    FPlankTabIdxes.clear();
    FOilTabIdx = -1;
    const auto valid_set = [this](int64_t cs) {
        return cs >= 0 && cs < static_cast<int64_t>(FCommSetList.size());
    };
    for (pugi::xml_node tab : mConfigXML.Child("PLTabs").children()) {
        if (tab.type() != pugi::node_element) continue;
        const int64_t type = AttrInt(tab, "type", -1);
        const int32_t index = static_cast<int32_t>(FPLTabs.size());
        std::vector<int32_t> sets;
        if (type == kTabNormal || type == kTabPlank || type == kTabOil) {
            for (pugi::xml_node child : tab.children()) {
                if (child.type() != pugi::node_element) continue;
                const int64_t cs = AttrInt(child, "csID", -1);
                // A plank tab keeps only its first element child. The loop breaks after that child
                // even when its csID is invalid, and in that case the tab stays empty and is not
                // listed as a plank tab.
                if (type == kTabPlank) {
                    // A plank tab lists its parent set; the boards come from the server.
                    if (valid_set(cs)) {
                        sets.push_back(static_cast<int32_t>(cs));
                        FPlankTabIdxes.push_back(index);
                    }
                    break;
                }
                if (valid_set(cs)) sets.push_back(static_cast<int32_t>(cs));
            }
            // With several oil tabs, the last one wins.
            if (type == kTabOil) FOilTabIdx = index;
        }
        FPLTabs.push_back(std::move(sets));
    }
    // PLTabs2 is kept apart from FPLTabs and carries the display names. A plank tab there also
    // keeps at most its first element child.
    for (pugi::xml_node tab : mConfigXML.Child("PLTabs2").children()) {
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

// Linear search that returns the first tab listing setIndex, or -1. Board sets appended by
// mHandlePlankSubClass are found too.
int32_t TDataService::mGetTabBySet(int32_t setIndex) const {
    for (size_t t = 0; t < FPLTabs.size(); ++t) {
        const auto& sets = FPLTabs[t];
        if (std::find(sets.begin(), sets.end(), setIndex) != sets.end()) {
            return static_cast<int32_t>(t);
        }
    }
    return -1;
}

// Compares subIndex with each listed set's mcID. Boards receive their answer position as mcID, so
// for a plank tab subIndex 0 finds the first board. Returns a set index, not a position in the
// tab.
int32_t TDataService::mGetPlankByTabAndSubIdx(int32_t tab, int32_t subIndex) const {
    if (tab < 0 || tab >= static_cast<int32_t>(FPLTabs.size()) || subIndex < 0) return -1;
    for (int32_t set : FPLTabs[tab]) {
        if (set >= 0 && set < static_cast<int32_t>(FCommSetList.size()) &&
            FCommSetList[set].mcID == static_cast<uint32_t>(subIndex)) {
            return set;
        }
    }
    return -1;
}

// Both outputs start at -1, so a caller reads -1 when nothing matches. Only plank tabs are
// searched, from position 1 to skip the parent set.
void TDataService::mFindPlankByCode(std::string_view code, int32_t* setIndex,
                                    int32_t* parentSet) const {
    *setIndex = -1;
    *parentSet = -1;
    for (int32_t tab : FPlankTabIdxes) {
        const std::vector<int32_t>& sets = FPLTabs[tab];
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

// Returns the first set with exactly this name, or -1.
int32_t TDataService::mFindSetByName(std::string_view name) const {
    for (size_t i = 0; i < FCommSetList.size(); ++i) {
        if (FCommSetList[i].mstrName == name) return static_cast<int32_t>(i);
    }
    return -1;
}

// Answers are ignored while mCanBreakInit holds.
void TDataService::mHandlePlankSubClass(uint32_t tag, const std::vector<TBoardEntry>& items) {
    if (mCanBreakInit()) return;
    // The low 24 bits of the tag are the tab index; for example tag 0x01000003 gives tab 3.
    // Answers for tabs that are not plank tabs are dropped.
    const uint32_t tab = tag & 0xFFFFFF;
    if (tab >= FPLTabs.size() || FPLTabs[tab].empty() ||
        std::find(FPlankTabIdxes.begin(), FPlankTabIdxes.end(), static_cast<int32_t>(tab)) ==
            FPlankTabIdxes.end()) {
        return;
    }
    std::vector<int32_t>& sets = FPLTabs[tab];
    // The boards of a repeated answer (after a reconnection) take the set indexes of the
    // earlier copy, so set indexes held by views stay valid.
    const std::vector<int32_t> earlier(sets.begin() + 1, sets.end());
    // Position 0 keeps the parent set; the boards are rebuilt after it.
    sets.resize(1);
    std::string names;
    for (size_t i = 0; i < items.size(); ++i) {
        TCommSetRec rec;
        // mcID is the board's position in the answer. mFillPlanks and mGetPlankByTabAndSubIdx rely
        // on this as the sub index.
        rec.mcID = static_cast<uint32_t>(i);
        rec.mstrCode = kPlankCode + items[i].code;
        rec.mstrName = items[i].name;
        rec.meCommType = ctPLANK;
        int32_t index;
        // Boards beyond the earlier count are appended as new sets at the end of FCommSetList.
        if (i < earlier.size()) {
            index = earlier[i];
            FCommSetList[index] = std::move(rec);
        } else {
            index = static_cast<int32_t>(FCommSetList.size());
            FCommSetList.push_back(std::move(rec));
        }
        sets.push_back(index);
        // The board names are joined with ';', for example "A;B;C".
        if (i > 0) names += ';';
        names += items[i].name;
    }
    std::string tab_name = FCommSetList[sets[0]].mstrName;
    // One tab name is mapped to another before the check below. For three tab names, the joined
    // board names go into the Content attribute of the panel with that name under the scope node.
    if (tab_name == "地域") tab_name = "地区";
    if (tab_name == "行业" || tab_name == "概念" || tab_name == "地区") {
        const pugi::xml_node scope = ChildByAttr(CSSNode(), "Name", "范围");
        pugi::xml_node panel = ChildByAttr(scope, "Name", tab_name);
        if (panel) SetAttr(panel, "Content", names);
    }
    // Views are notified on every answer, repeated answers included.
    Notify().mDispPlankSubClass();

    // Rebuilt when FPLTabs has changed size since mAskPlankSubClass.
    if (FPlankTabAnswered.size() != FPLTabs.size()) FPlankTabAnswered.assign(FPLTabs.size(), false);
    if (FPlankTabAnswered[tab]) return;  // a repeated answer counts once
    FPlankTabAnswered[tab] = true;
    ++FPlankLoaded;
    // When every plank tab has answered once, the chain moves on.
    if (FPlankLoaded == static_cast<int32_t>(FPlankTabIdxes.size())) mOnPlankClassesLoaded();
}

// Marks the board classes as loaded, resets the per-exchange counters and asks exchanges 0 and 1
// for their board references.
void TDataService::mOnPlankClassesLoaded() {
    FStatus |= dsbit::kPlankClasses;
    FExcStkPlankLoaded = 0;
    FStkPlankAnswered.assign(2, false);
    mAskMktStkPlank(0);
    mAskMktStkPlank(1);
}

// Replaces the security's board list. Each reference names a parent set ID and a sub index. The
// matching plank tab's sets[subIndex + 1] is resolved to a board commodity through its code; for
// example subIndex 0 gives sets[1], the first board of that tab's answer. References with no
// matching tab, an out-of-range index or no commodity are dropped.
template <class Refs>
void TDataService::mFillPlanks(TCommodity* security, const Refs& refs, int count) const {
    security->mPlanks.clear();
    for (int i = 0; i < count; ++i) {
        const TPlankRef e = refs[i];
        for (int32_t tab : FPlankTabIdxes) {
            const std::vector<int32_t>& sets = FPLTabs[tab];
            if (FCommSetList[sets[0]].mcID != e.parentId) continue;
            const size_t at = size_t{e.subIndex} + 1;
            if (at < sets.size() && sets[at] < static_cast<int32_t>(FCommSetList.size())) {
                if (TCommodity* board = mGetCommByCode(FCommSetList[sets[at]].mstrCode)) {
                    security->mPlanks.push_back(board);
                }
            }
            // Only the first plank tab whose parent ID matches is used.
            break;
        }
    }
}

void TDataService::mHandleStkPlank(uint32_t tag, TRecordSpan<TPlankRef> refs) {
    TCommodity* security = mGetCommByExcAndID(TagSmall(tag), TagNumber(tag));
    // An unknown security or an empty reference list leaves the existing boards as they were.
    if (security == nullptr || refs.empty()) return;
    mFillPlanks(security, refs, static_cast<int>(refs.size()));
    Notify().mDispStkPlank(security);
}

void TDataService::mHandleMktStkPlank(uint32_t tag, TRecordSpan<TPlankRefRecord> records) {
    if (mCanBreakInit()) return;
    const int32_t exchange = static_cast<int32_t>(tag & 0xFFFFFF);
    if (const TCommList* list = mGetCommList(exchange)) {
        // Records are matched to the exchange's securities by position; only as many as both sides
        // hold are filled.
        const size_t n = std::min(list->size(), records.size());
        for (size_t i = 0; i < n; ++i) {
            const TPlankRefRecord rec = records[i];
            mFillPlanks((*list)[i].get(), rec.refs, RefCount(rec));
        }
    }
    // The chain goes on once both SH and SZ answered; a repeated answer counts once.
    if (exchange < 0 || exchange > 1) return;
    if (FStkPlankAnswered.size() != 2) FStkPlankAnswered.assign(2, false);
    if (FStkPlankAnswered[exchange]) return;
    FStkPlankAnswered[exchange] = true;
    if (++FExcStkPlankLoaded != 2) return;
    FStatus |= dsbit::kStkPlank;
    // A server-triggered re-initialisation clears its bit and reports FExcSrvInit instead of
    // continuing the user start-up.
    if (FStatus & dsbit::kServerInit) {
        FStatus &= ~dsbit::kServerInit;
        Notify().mMarketInitalHandledNotify(FExcSrvInit);
    } else if (!FUserInfo.strUserName.empty()) {
        // The watchlist download that follows ends the start-up of a logged-in user. With
        // no cloud list of group 0 (a default list that was made local) there is nothing to
        // download, and waiting for an answer would hang the start-up.
        FAfterInitPending = true;
        mAskDownloadCtlg(127);
        if (mFindCloudZXG(0) >= 0) {
            mAskDownloadZX(0);
        } else {
            FStatus |= dsbit::kZXGs;
            mFinishStartup();
        }
    } else {
        // Without a user name the start-up ends here.
        Notify().mAfterInit();
    }
}
