// TAccountSync: watchlists (element "ZXGs" of "custom.xml", one "Item" per account) and the
// strategy catalogue ("CFG/catalog.dat", one "Catalog" per account). Only the current
// account's part of either document is read or written.
#include <algorithm>
#include <cstdio>

#include "AccountSync.h"
#include "ConfigStore.h"
#include "QuoteLists.h"

namespace {

// Stands in for an empty account name in ImportZX, so a logged-out user has its own import mark.
constexpr const char* kGuest = "guest";

// %.6g keeps six significant digits without trailing zeros; for example, 12.5f is written as
// "12.5" and 0.1f as "0.1".
std::string FloatText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
    return buf;
}

// A missing attribute reads as 0.0.
float AttrFloat(const pugi::xml_node& n, const char* name) {
    return n.attribute(name).as_float(0.0f);
}

// Writes one member as a comm element with code, date, price and hold; mLoadZXGs reads the same
// four attributes back.
void WriteMember(pugi::xml_node comm, const TZXMember& m) {
    SetAttr(comm, "code", m.mstrCode);
    SetAttr(comm, "date", int64_t{m.miSelDate});
    SetAttr(comm, "price", FloatText(m.msCostPrice));
    SetAttr(comm, "hold", m.mi64Hold);
}

// Lists are matched on the decimal text of their id attribute.
pugi::xml_node FindZXG(const pugi::xml_node& item, int32_t id) {
    return ChildByAttr(item, "id", std::to_string(id));
}

}  // namespace

// Finds the account's Item under ZXGs by its UserName. With create false, a missing ZXGs or Item
// gives a null node. With create true, both are appended as needed, with ZXGs added to the
// document's root node.
pugi::xml_node TAccountSync::mUserZXGItem(bool create) {
    pugi::xml_node zxgs = config_.CustomXML().Child("ZXGs");
    if (!zxgs) {
        if (!create) return {};
        zxgs = config_.CustomXML().root().append_child("ZXGs");
    }
    pugi::xml_node item = ChildByAttr(zxgs, "UserName", mAccountName());
    if (!item && create) {
        item = zxgs.append_child("Item");
        SetAttr(item, "UserName", mAccountName());
    }
    return item;
}

// Rebuilds FZXGs and the quote list sets. With no ZXGs element it stops with no lists at all.
// Otherwise it reads the account's lists and, when none has id 0, adds a default list and any of
// the numbered lists 1-5 that are not stored.
void TAccountSync::mLoadZXGs() {
    FZXGs.clear();
    lists_.mRestartWatchlistSets();
    if (!config_.CustomXML().Child("ZXGs")) return;
    const pugi::xml_node item = mUserZXGItem(false);
    for (pugi::xml_node z : item.children("ZXG")) {
        TCusPlank list;
        list.mbCloud = AttrBool(z, "isCloud", false);
        // Only cloud lists read group and version; local lists keep the defaults.
        if (list.mbCloud) {
            list.mbyGroup = static_cast<uint8_t>(AttrInt(z, "group", 0));
            list.mui64Ver = AttrInt(z, "ver", 0);
        }
        list.miID = static_cast<int32_t>(AttrInt(z, "id", 0));
        list.mstrName = AttrText(z, "name");
        for (pugi::xml_node comm : z.children("comm")) {
            // A comm element without a code is skipped.
            if (!comm.attribute("code")) continue;
            TZXMember m;
            m.mstrCode = AttrText(comm, "code");
            m.miSelDate = static_cast<int32_t>(AttrInt(comm, "date", 0));
            m.msCostPrice = AttrFloat(comm, "price");
            m.mi64Hold = AttrInt(comm, "hold", 0);
            list.mMembers.push_back(std::move(m));
        }
        list.miSetIndex = lists_.mRegisterZXGSet(list.mstrName);
        // Cloud lists come first.
        if (list.mbCloud) {
            // Each cloud list goes to the front, so cloud lists end up in reverse file order. A
            // file holding cloud lists A then B gives B, A, and mFindCloudZXG then finds B first
            // for a shared group.
            FZXGs.insert(FZXGs.begin(), std::move(list));
        } else {
            FZXGs.push_back(std::move(list));
        }
    }
    const bool has_default =
        std::any_of(FZXGs.begin(), FZXGs.end(), [](const TCusPlank& l) { return l.miID == 0; });
    if (has_default) return;

    TCusPlank def;
    def.miID = 0;
    def.mstrName = kDefaultZXGName;
    // The default list is a cloud list of group 0 only when an account name is set, which is what
    // mStartDownloads looks for; for a logged-out user it stays local.
    def.mbCloud = !mAccountName().empty();
    def.mbyGroup = 0;
    def.miSetIndex = lists_.mRegisterZXGSet(def.mstrName);
    FZXGs.insert(FZXGs.begin(), std::move(def));
    // mSetZXG creates the account's Item if it is missing, so the lookup that follows finds a real
    // node.
    mSetZXG(0);
    const pugi::xml_node stored = mUserZXGItem(false);
    // Each of ids 1-5 missing from the stored Item adds a list with the next free id. With only
    // the default list (id 0) present, j=1 gets id 1, j=2 gets id 2, and so on.
    for (int32_t j = 1; j <= 5; ++j) {
        if (FindZXG(stored, j)) continue;
        TCusPlank list;
        list.miID = GetNewZXGID();
        list.mstrName = "自选" + std::to_string(j);
        list.mbyChange = kZXGNew;
        list.miSetIndex = lists_.mRegisterZXGSet(list.mstrName);
        FZXGs.push_back(std::move(list));
    }
    // Every list marked new or changed is written and its mark cleared, including the lists just
    // added.
    for (size_t i = 0; i < FZXGs.size(); ++i) {
        if (FZXGs[i].mbyChange & (kZXGNew | kZXGChanged)) {
            mSetZXG(static_cast<int32_t>(i));
            FZXGs[i].mbyChange = 0;
        }
    }
}

// Replaces the stored list's comm children with the members in memory and sets id, name and
// isCloud. Group, userName and ver are written only for cloud lists. The Item and ZXG elements are
// created when missing, and an out-of-range index does nothing.
void TAccountSync::mSetZXG(int32_t listIndex) {
    if (listIndex < 0 || listIndex >= static_cast<int32_t>(FZXGs.size())) return;
    const TCusPlank& list = FZXGs[listIndex];
    pugi::xml_node item = mUserZXGItem(true);
    pugi::xml_node z = FindZXG(item, list.miID);
    if (!z) z = item.append_child("ZXG");
    while (pugi::xml_node c = z.child("comm")) z.remove_child(c);
    for (const TZXMember& m : list.mMembers) WriteMember(z.append_child("comm"), m);
    SetAttr(z, "id", int64_t{list.miID});
    SetAttr(z, "name", list.mstrName);
    SetAttr(z, "isCloud", int64_t{list.mbCloud ? 1 : 0});
    if (list.mbCloud) {
        SetAttr(z, "group", int64_t{list.mbyGroup});
        SetAttr(z, "userName", mAccountName());
        SetAttr(z, "ver", list.mui64Ver);
    }
}

// Only the stored element is removed; FZXGs itself is left unchanged.
void TAccountSync::mDelZXG(int32_t listIndex) {
    if (listIndex < 0 || listIndex >= static_cast<int32_t>(FZXGs.size())) return;
    pugi::xml_node item = mUserZXGItem(false);
    if (pugi::xml_node z = FindZXG(item, FZXGs[listIndex].miID)) item.remove_child(z);
}

// Appends a single comm element to the stored list and leaves its other members as they are. The
// cloud flag is not used.
void TAccountSync::mAddZXGNode(bool /*cloud*/, int32_t listID, const TZXMember& member) {
    pugi::xml_node z = FindZXG(mUserZXGItem(false), listID);
    if (!z) {
        // A list that was never stored is stored whole (the caller added the member to it).
        for (size_t i = 0; i < FZXGs.size(); ++i) {
            if (FZXGs[i].miID == listID) mSetZXG(static_cast<int32_t>(i));
        }
        return;
    }
    WriteMember(z.append_child("comm"), member);
}

// Removes the stored member element whose code matches fullCode; FZXGs is not touched.
void TAccountSync::mDelZXGNode(bool /*cloud*/, int32_t listID, std::string_view fullCode) {
    pugi::xml_node z = FindZXG(mUserZXGItem(false), listID);
    if (pugi::xml_node comm = ChildByAttr(z, "code", fullCode)) z.remove_child(comm);
}

// Returns one more than the highest id in FZXGs, never less than 1. For example, ids 0, 1 and 4
// give 5, and no lists give 1.
int32_t TAccountSync::GetNewZXGID() const {
    int32_t top = 0;
    for (const TCusPlank& l : FZXGs) top = std::max(top, l.miID);
    return top + 1;
}

// True when ImportZX has a child named after the account, or after kGuest when logged out.
bool TAccountSync::mGetEnteredZX() const {
    const std::string name = mAccountName().empty() ? kGuest : mAccountName();
    return static_cast<bool>(ChildByAttr(config_.CustomXML().Child("ImportZX"), "name", name));
}

void TAccountSync::mSetEnteredZX() {
    pugi::xml_node import = config_.CustomXML().Child("ImportZX");
    // Nothing is recorded without an ImportZX element, and an account already recorded is not
    // added twice.
    if (!import || mGetEnteredZX()) return;
    SetAttr(import.append_child("user"), "name", mAccountName().empty() ? kGuest : mAccountName());
}

// Replaces FCtlg's members with the account's Catalog from CFG/catalog.dat. When the account has
// no Catalog, the catalogue is reset and an empty Catalog element with version 0 is appended for
// it.
void TAccountSync::mLoadCatalog() {
    if (!FCtlg) FCtlg = std::make_unique<TCatalog>();
    FCtlg->mstrUserName = mAccountName();
    FCtlg->mMembers.clear();
    const pugi::xml_node node =
        ChildByAttr(config_.CatalogXML().root(), "UserName", mAccountName());
    if (!node) {
        FCtlg->mReset();
        pugi::xml_node c = config_.CatalogXML().root().append_child("Catalog");
        SetAttr(c, "UserName", mAccountName());
        SetAttr(c, "Group", int64_t{FCtlg->mbyGroup});
        SetAttr(c, "Order", "");
        SetAttr(c, "Ver", int64_t{0});
        return;
    }
    // A missing Group attribute reads as 1 and a missing Ver as 0. Each Item's text becomes the
    // strategy's mDate.
    FCtlg->mbyGroup = static_cast<uint8_t>(AttrInt(node, "Group", 1));
    FCtlg->mstrOder = AttrText(node, "Order");
    FCtlg->mui64Ver = static_cast<uint64_t>(AttrInt(node, "Ver", 0));
    for (pugi::xml_node n : node.children("Item")) {
        auto m = std::make_unique<TCtlgMember>();
        m->mstrName = AttrText(n, "Name");
        m->mbyGroupID = static_cast<uint8_t>(AttrInt(n, "GroupID", 0));
        m->mui64Ver = AttrInt(n, "Ver", 0);
        m->mDate = n.text().get();
        FCtlg->mMembers.push_back(std::move(m));
    }
}

// Saves under FCtlg's stored user name, which was set at load, so the catalogue goes back to the
// account it was loaded for. Items are rewritten from memory, so members removed by mAskDeleteCtlg
// leave the file here.
TStatus TAccountSync::mSaveCtlgToXML() {
    if (!FCtlg) return TStatus::OK();
    pugi::xml_node node = ChildByAttr(config_.CatalogXML().root(), "UserName", FCtlg->mstrUserName);
    if (!node) {
        node = config_.CatalogXML().root().append_child("Catalog");
        SetAttr(node, "UserName", FCtlg->mstrUserName);
    }
    SetAttr(node, "Group", int64_t{FCtlg->mbyGroup});
    SetAttr(node, "Order", FCtlg->mstrOder);
    SetAttr(node, "Ver", std::to_string(FCtlg->mui64Ver));
    while (pugi::xml_node c = node.child("Item")) node.remove_child(c);
    for (const auto& m : FCtlg->mMembers) {
        pugi::xml_node n = node.append_child("Item");
        SetAttr(n, "GroupID", int64_t{m->mbyGroupID});
        SetAttr(n, "Name", m->mstrName);
        SetAttr(n, "Ver", m->mui64Ver);
        n.text().set(m->mDate.c_str());
    }
    return config_.CatalogXML().Save();
}
