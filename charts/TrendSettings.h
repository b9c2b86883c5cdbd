// The intraday chart frame's saved settings in "custom.xml": element "ZS" (days shown,
// scaling mode, call-auction switch and the auction's clock times) and element "Overly"
// (overlay on or off and three slots, one "Slot" child each, filled in order).
//
// A slot is saved with the security's full code as well as its exchange and number: the
// number is a position in the exchange's code table, which a new table may re-sort, so the
// code is tried first and the number only for files written without it.
//
// Plain C++. Main thread, like the document.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/BaseTypes.h"
#include "core/Settings.h"
#include "shell/ViewKinds.h"

class TXmlDocument;

class TTrendSettings : public TSettingsSection {
  public:
    explicit TTrendSettings(TXmlDocument& custom) : TSettingsSection(custom, "ZS") {}

    // Days shown, limited to 1-8 however the file says it.
    int Day() const;
    void SetDay(int days);
    // 0 price, 1 occupancy, 2 limit; anything else reads as price.
    TZSGraphCoord CoordProperty() const;
    void SetCoordProperty(TZSGraphCoord coord);
    bool Auction() const { return ReadBool("Auction", false); }
    void SetAuction(bool on) { WriteBool("Auction", on); }
    // The call auction's clock times (HHMM); read only.
    TTimeFrag AuctionFrag() const;
    // Whether the element holds what the frame needs to read.
    bool Valid() const;
    // Writes the defaults (one day, price mode, no auction, 09:15-09:25).
    void Reset();
};

struct TOverlySlot {
    bool active = false;
    int32_t exc = 0;
    int32_t id = 0;
    std::string code;  // full code, "" when the file has none
};

class TOverlySettings : public TSettingsSection {
  public:
    static constexpr int kSlots = 3;

    explicit TOverlySettings(TXmlDocument& custom)
        : TSettingsSection(custom, "Overly"), doc_(custom) {}

    bool IsOverly() const { return ReadBool("IsOverly", false); }
    void SetIsOverly(bool on) { WriteBool("IsOverly", on); }
    // The three slots; missing children read as empty slots.
    std::array<TOverlySlot, kSlots> Slots() const;
    // Rewrites the slot children (exactly three).
    void SetSlots(const std::array<TOverlySlot, kSlots>& saved);
    // Whether the element is there with three slot children.
    bool Valid() const;
    // Overlay off, three empty slots.
    void Reset();

  private:
    TXmlDocument& doc_;
};
