// The navigation bar as element "Navigate" of "config.xml" describes it: one navigation
// button per child element ("Name", "Tag", "GroupIndex", optional "ActionIndex", "Color",
// "SelectedColor"); a child with children has a tool bar, whose items are "ImageButton"
// ("Caption", "Img", "Tag", "ActionIndex", "Width"), "Separator" ("Width") and
// "ButtonGroup" ("Width", "Left", "Caption", "Tag", "ActionIndex" and menu items with
// "Caption", "GroupIndex", "Tag", "ActionIndex"). Read by the configuration family; the
// shell builds the widgets (shell/NavigateBar.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TXmlDocument;

struct TNavMenuItem {
    std::string caption;
    int64_t tag = -1;
    int actionIndex = -1;
    int groupIndex = 0;  // above 0: a checkable entry of the group's menu
};

struct TNavBarItem {
    enum class TKind : uint8_t { ImageButton, Separator, ButtonGroup, Other };
    TKind kind = TKind::Other;
    std::string caption;
    std::string picture;  // "Img", with "/" between folders
    int64_t tag = -1;
    int actionIndex = -1;
    int width = 0;  // 0: the item's own
    int left = 0;   // 0: after the item before
    std::vector<TNavMenuItem> menu;
};

struct TNavButtonDef {
    std::string name;
    int64_t tag = -1;
    int groupIndex = 0;
    int actionIndex = -1;              // -1: none
    std::string color, selectedColor;  // as written; see NavColor (shell/NavigateBar.h)
    bool hasToolbar = false;           // the element has children
    std::vector<TNavBarItem> items;
};

// The buttons of "Navigate" in document order; none when the element is missing.
std::vector<TNavButtonDef> ReadNavigate(const TXmlDocument& config);
