/*
 * Reads the Navigate element of a configuration document into button definitions. Each element
 * child becomes a button, and each element child of a button becomes a bar item. A ButtonGroup
 * item also gathers its element children as menu entries. A missing attribute takes the default
 * passed in: -1 for tags and action indices, 0 for the others.
 */
#include "NavigateConfig.h"

#include <string_view>

#include "XmlDocument.h"

namespace {

int Int(const pugi::xml_node& n, const char* name, int def) {
    return static_cast<int>(AttrInt(n, name, def));
}

TNavBarItem ReadItem(const pugi::xml_node& item) {
    TNavBarItem out;
    const std::string_view kind = item.name();
    // Any other element name still becomes an item, with the kind Other.
    out.kind = kind == "ImageButton"   ? TNavBarItem::TKind::ImageButton
               : kind == "Separator"   ? TNavBarItem::TKind::Separator
               : kind == "ButtonGroup" ? TNavBarItem::TKind::ButtonGroup
                                       : TNavBarItem::TKind::Other;
    out.caption = AttrText(item, "Caption");
    // Picture paths in the documents use "\" between folders.
    out.picture = AttrText(item, "Img");
    // Backslashes become forward slashes, so "a\b.png" reads as "a/b.png".
    for (char& c : out.picture) {
        if (c == '\\') c = '/';
    }
    out.tag = AttrInt(item, "Tag", -1);
    out.actionIndex = Int(item, "ActionIndex", -1);
    out.width = Int(item, "Width", 0);
    out.left = Int(item, "Left", 0);
    // Only a ButtonGroup reads its children, as menu entries.
    if (out.kind != TNavBarItem::TKind::ButtonGroup) return out;
    for (const pugi::xml_node& m : item.children()) {
        // Only element nodes are read; text and comment nodes are skipped.
        if (m.type() != pugi::node_element) continue;
        out.menu.push_back(TNavMenuItem{AttrText(m, "Caption"), AttrInt(m, "Tag", -1),
                                        Int(m, "ActionIndex", -1), Int(m, "GroupIndex", 0)});
    }
    return out;
}

}  // namespace

std::vector<TNavButtonDef> ReadNavigate(const TXmlDocument& config) {
    std::vector<TNavButtonDef> buttons;
    for (const pugi::xml_node& n : config.Child("Navigate").children()) {
        if (n.type() != pugi::node_element) continue;
        TNavButtonDef b;
        b.name = AttrText(n, "Name");
        b.tag = AttrInt(n, "Tag", -1);
        b.groupIndex = Int(n, "GroupIndex", 0);
        // A button without the ActionIndex attribute gets -1.
        b.actionIndex = n.attribute("ActionIndex") ? Int(n, "ActionIndex", -1) : -1;
        b.color = AttrText(n, "Color");
        b.selectedColor = AttrText(n, "SelectedColor");
        // Any first child counts here, of any node type, so hasToolbar can be true while `items`,
        // which takes only elements, stays empty.
        b.hasToolbar = static_cast<bool>(n.first_child());
        for (const pugi::xml_node& item : n.children()) {
            if (item.type() == pugi::node_element) b.items.push_back(ReadItem(item));
        }
        buttons.push_back(std::move(b));
    }
    return buttons;
}
