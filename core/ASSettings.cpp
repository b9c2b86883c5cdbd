/*
 * Reads and writes the K-line view's settings in an XML document, and reads the indicator button
 * list. ReadASSettings starts from Defaults and takes the panel width from "UI". It then fills the
 * period, adjustment, coordinate mode, up to three windows and up to three overlay slots from "AS"
 * and "Overly", and the day count from "ZS". WriteASSettings replaces the children of "AS" and
 * "Overly" with what the settings hold, so a later read returns them in window and slot order.
 */
#include "ASSettings.h"

#include <algorithm>
#include <pugixml.hpp>

#include "XmlDocument.h"

namespace {

// Out-of-range values fall back to the default, not to the nearest bound: a KlineType of 12
// becomes 7.
int InRange(int64_t v, int lo, int hi, int def) {
    return v < lo || v > hi ? def : static_cast<int>(v);
}

}  // namespace

TASSettings TASSettings::Defaults() {
    TASSettings s;
    s.windows[0].inds = {{0, "KLINE"}, {1, "MA"}};
    s.windows[1].inds = {{1, "VOL"}};
    s.windows[2].inds = {{1, "MACD"}};
    return s;
}

bool ReadASSettings(const TXmlDocument& doc, TASSettings* out) {
    const TASSettings defaults = TASSettings::Defaults();
    *out = defaults;
    if (const pugi::xml_node ui = doc.Child("UI"))
        out->pkWidth = static_cast<int>(std::clamp<int64_t>(AttrInt(ui, "PKWidth", 210), 0, 4000));
    const pugi::xml_node as = doc.Child("AS");
    const pugi::xml_node overly = doc.Child("Overly");
    const pugi::xml_node zs = doc.Child("ZS");
    if (!as || !overly || !zs) return false;
    out->coordProperty = InRange(AttrInt(as, "CoordProperty"), 0, 2, 0);
    out->cqTag = InRange(AttrInt(as, "CQTag"), 0, 2, 0);
    out->isHideInd = AttrBool(as, "IsHideInd");
    out->kLineType = InRange(AttrInt(as, "KlineType", 7), 0, 9, 7);
    if (out->kLineType == 6) out->kLineType = 7;  // slot 6 is not used
    size_t w = 0;
    // Windows are the element children of "AS" in order, whatever their names. Children beyond the
    // third are ignored, and windows not present keep their defaults.
    for (pugi::xml_node win = as.first_child(); win && w < out->windows.size();
         win = win.next_sibling()) {
        if (win.type() != pugi::node_element) continue;
        TASWindowSetting& ws = out->windows[w];
        // The first window is always visible.
        ws.visible = w == 0 || AttrBool(win, "Visible", true);
        // A window that is present replaces its default indicators, even when it has no "Ind"
        // children.
        ws.inds.clear();
        for (pugi::xml_node ind = win.child("Ind"); ind; ind = ind.next_sibling("Ind")) {
            TASIndSetting is;
            // Any type other than 0 counts as an indicator, and an indicator without a name is
            // dropped.
            is.type = AttrInt(ind, "Type", 1) == 0 ? 0 : 1;
            is.name = AttrText(ind, "Name");
            if (is.type == 1 && is.name.empty()) continue;
            ws.inds.push_back(std::move(is));
        }
        ++w;
    }
    // The price window always has its candles first.
    auto& main = out->windows[0].inds;
    // Removing every candles entry and inserting one at the front leaves exactly one, at index 0,
    // whatever the file held.
    std::erase_if(main, [](const TASIndSetting& i) { return i.type == 0; });
    main.insert(main.begin(), TASIndSetting{0, "KLINE"});
    out->isOverly = AttrBool(overly, "IsOverly");
    size_t slot = 0;
    for (pugi::xml_node s = overly.first_child(); s && slot < out->overly.size();
         s = s.next_sibling()) {
        if (s.type() != pugi::node_element) continue;
        out->overly[slot].active = AttrBool(s, "Active");
        out->overly[slot].exchange = static_cast<int32_t>(AttrInt(s, "Exc"));
        out->overly[slot].id = static_cast<int32_t>(AttrInt(s, "ID"));
        ++slot;
    }
    // A "ZS" Day outside 1-8 gives 1.
    out->zsDay = InRange(AttrInt(zs, "Day", 1), 1, 8, 1);
    return true;
}

void WriteASSettings(TXmlDocument& doc, const TASSettings& s) {
    pugi::xml_node root = doc.root();
    if (!root) return;
    pugi::xml_node as = root.child("AS");
    if (!as) as = root.append_child("AS");
    SetAttr(as, "CoordProperty", static_cast<int64_t>(s.coordProperty));
    SetAttr(as, "CQTag", static_cast<int64_t>(s.cqTag));
    SetAttr(as, "IsHideInd", s.isHideInd ? "true" : "false");
    SetAttr(as, "KlineType", static_cast<int64_t>(s.kLineType));
    while (as.first_child()) as.remove_child(as.first_child());
    for (const TASWindowSetting& ws : s.windows) {
        pugi::xml_node win = as.append_child("Window");
        SetAttr(win, "Visible", ws.visible ? "true" : "false");
        for (const TASIndSetting& is : ws.inds) {
            pugi::xml_node ind = win.append_child("Ind");
            SetAttr(ind, "Type", static_cast<int64_t>(is.type));
            SetAttr(ind, "Name", is.name);
        }
    }
    pugi::xml_node overly = root.child("Overly");
    if (!overly) overly = root.append_child("Overly");
    SetAttr(overly, "IsOverly", s.isOverly ? "true" : "false");
    while (overly.first_child()) overly.remove_child(overly.first_child());
    for (const TASOverlySlot& slot : s.overly) {
        pugi::xml_node n = overly.append_child("Slot");
        // A slot that is inactive, or any slot while overlay is off, is written as inactive with
        // exchange and id 0.
        const bool active = s.isOverly && slot.active;
        SetAttr(n, "Active", active ? "true" : "false");
        SetAttr(n, "Exc", static_cast<int64_t>(active ? slot.exchange : 0));
        SetAttr(n, "ID", static_cast<int64_t>(active ? slot.id : 0));
    }
}

std::vector<TCommIndexEntry> ReadCommIndex(const TXmlDocument& config) {
    std::vector<TCommIndexEntry> out;
    const pugi::xml_node list = config.Child("CommIndex");
    // A missing "CommIndex" yields an empty list; an empty title takes the name.
    for (pugi::xml_node n = list.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        TCommIndexEntry e{AttrText(n, "Title"), AttrText(n, "Name")};
        if (e.name.empty()) continue;
        if (e.title.empty()) e.title = e.name;
        out.push_back(std::move(e));
    }
    return out;
}
