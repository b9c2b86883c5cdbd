// The K-line view's settings in "custom.xml": the "AS" element (period, adjustment,
// coordinate mode, indicator lines hidden, and per window its visibility and indicators),
// the overlay slots of "Overly", the intraday day count of "ZS" the view's day menu
// shows and the information panel's width ("PKWidth" of "UI"). Read once when the view is
// made and written when it is torn down.
//
// Main thread, like the document.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TXmlDocument;

struct TASIndSetting {
    int type = 1;  // 0 the candles, 1 an indicator
    std::string name;
};

struct TASWindowSetting {
    bool visible = true;
    std::vector<TASIndSetting> inds;
};

struct TASOverlySlot {
    bool active = false;
    int32_t exchange = 0;
    int32_t id = 0;
};

struct TASSettings {
    int coordProperty = 0;  // 0 normal, 1 percentage, 2 logarithmic
    int cqTag = 0;          // 0 none, 1 forward, 2 backward
    bool isHideInd = false;
    int kLineType = 7;  // period slot
    std::array<TASWindowSetting, 3> windows;
    bool isOverly = false;
    std::array<TASOverlySlot, 3> overly;
    int zsDay = 1;      // days of the intraday chart, 1-8
    int pkWidth = 210;  // "PKWidth" of "UI": the information panel's width

    // The shipped defaults: daily candles with MA, VOL and MACD below.
    static TASSettings Defaults();
};

// One button of the indicator row: "Title" and "Name" of an "Index" child of "CommIndex".
struct TCommIndexEntry {
    std::string title, name;
};
// The indicator row of "config.xml" ("CommIndex"), in document order; entries without a
// name are skipped.
std::vector<TCommIndexEntry> ReadCommIndex(const TXmlDocument& config);

// False when "AS", "Overly" or "ZS" is missing (the view then says the configuration is
// damaged); values out of range are brought back to the defaults.
bool ReadASSettings(const TXmlDocument& doc, TASSettings* out);
// Rewrites "AS" and "Overly" in the document in memory; the caller saves.
void WriteASSettings(TXmlDocument& doc, const TASSettings& s);
