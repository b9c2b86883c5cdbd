/*
 * Reads and writes the intraday chart's two settings elements and checks every value read: days
 * are clamped, unknown modes read as price, and bad auction times fall back to defaults. Slot
 * children are read in document order and always rewritten as a full set of kSlots, which is what
 * the overlay's Valid() checks.
 */
#include "TrendSettings.h"

#include <algorithm>

#include "core/XmlDocument.h"

namespace {

constexpr const char* kSlotName = "Slot";

}  // namespace

int TTrendSettings::Day() const {
    // A file value of 0 reads as 1, and 20 reads as 8.
    return static_cast<int>(std::clamp<int64_t>(ReadInt("Day", 1), 1, 8));
}

void TTrendSettings::SetDay(int days) {
    WriteInt("Day", std::clamp(days, 1, 8));
}

TZSGraphCoord TTrendSettings::CoordProperty() const {
    const int64_t v = ReadInt("CoordProperty", 0);
    return v == 1   ? TZSGraphCoord::cordOcc
           : v == 2 ? TZSGraphCoord::cordLimit
                    : TZSGraphCoord::cordPrice;
}

void TTrendSettings::SetCoordProperty(TZSGraphCoord coord) {
    WriteInt("CoordProperty", static_cast<int>(coord));
}

TTimeFrag TTrendSettings::AuctionFrag() const {
    TTimeFrag f;
    const int64_t open = ReadInt("AuctionStart", 915);
    const int64_t close = ReadInt("AuctionEnd", 925);
    // Clock times only; a damaged value falls back to the exchanges' 09:15-09:25.
    const auto clock = [](int64_t v) { return v >= 0 && v < 2400 && v % 100 < 60; };
    const bool ok = clock(open) && clock(close) && open < close;
    f.mwOpen = static_cast<uint16_t>(ok ? open : 915);
    f.mwClose = static_cast<uint16_t>(ok ? close : 925);
    return f;
}

bool TTrendSettings::Valid() const {
    return Exists();
}

void TTrendSettings::Reset() {
    SetDay(1);
    SetCoordProperty(TZSGraphCoord::cordPrice);
    SetAuction(false);
    WriteInt("AuctionStart", 915);
    WriteInt("AuctionEnd", 925);
}

std::array<TOverlySlot, TOverlySettings::kSlots> TOverlySettings::Slots() const {
    std::array<TOverlySlot, kSlots> out{};
    size_t i = 0;
    // At most three children are read, and any extra ones are ignored.
    for (pugi::xml_node n = doc_.Child("Overly").child(kSlotName); n && i < out.size();
         n = n.next_sibling(kSlotName), ++i) {
        TOverlySlot& s = out[i];
        s.active = AttrBool(n, "Active", false);
        s.exc = static_cast<int32_t>(AttrInt(n, "Exc", 0));
        s.id = static_cast<int32_t>(AttrInt(n, "ID", 0));
        s.code = AttrText(n, "Code");
    }
    return out;
}

void TOverlySettings::SetSlots(const std::array<TOverlySlot, kSlots>& saved) {
    SetIsOverly(IsOverly());  // makes the element when missing
    pugi::xml_node el = doc_.Child("Overly");
    while (pugi::xml_node n = el.child(kSlotName)) el.remove_child(n);
    for (const TOverlySlot& s : saved) {
        pugi::xml_node n = el.append_child(kSlotName);
        SetAttr(n, "Active", s.active ? "true" : "false");
        SetAttr(n, "Exc", static_cast<int64_t>(s.exc));
        SetAttr(n, "ID", static_cast<int64_t>(s.id));
        // The code is written only for an active slot that has one, so other slots carry just
        // their flags and numbers.
        if (s.active && !s.code.empty()) SetAttr(n, "Code", s.code);
    }
}

bool TOverlySettings::Valid() const {
    pugi::xml_node el = doc_.Child("Overly");
    if (!el) return false;
    int n = 0;
    for (pugi::xml_node c = el.child(kSlotName); c; c = c.next_sibling(kSlotName)) ++n;
    return n == kSlots;
}

void TOverlySettings::Reset() {
    SetIsOverly(false);
    // An array of default slots, so three inactive slot children are written.
    SetSlots({});
}
