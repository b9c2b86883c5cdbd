// How a field of a security reads on screen, without Qt: the quote board's cells, the
// headline index bar and every panel that shows the same figures. One table holds a row per
// field (FieldFormat.cpp): how to read the value, its decimals (fixed, or the security's
// price precision), the colour role, and what shows when the value is missing. Figures never
// show a minus sign on a value that rounds to zero ("0.00", never "-0.00").
//
// The UI maps colour roles to its colours (lists/CellFormat.h). Plain functions; main thread
// only because securities are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "BaseTypes.h"

class TCommodity;

// What a shown value's colour means.
enum class TColorRole : uint8_t {
    Column,     // the column's own font colour
    Up,         // red: above its reference
    Down,       // green: below it
    Flat,       // white: on it, or a missing value of a coloured field
    Watchlist,  // a name some watchlist holds
};

// Up when `value` is above `reference` by more than 0.000001, Down when below, else Flat.
TColorRole UpDownOf(double reference, double value);

// The pictures a cell can show after its text.
enum TCellIcon : uint8_t {
    ciNone,
    ciPen,
    ciNumber,
    ciStar,
    ciDoubleArrow,
    ciBell,
    ciCheckBox,
    ciCheckBoxChecked
};

// What a cell needs to know beyond the security.
struct TFieldContext {
    int row = 0;  // grid row, 1 for the first data row
    TPLType plType = pltNormal;
    bool watchlistView = false;  // the list shows a watchlist (names keep their colour)
    bool inWatchlist = false;    // some watchlist holds the security
    bool hasAlert = false;       // an alert names the security
};

// The face of one field: text, colour role and icon. Its text lies in the face itself or in
// the security (names, codes), so it is read before either changes.
class TFieldFace {
  public:
    std::string_view Text() const {
        return ext_ != nullptr ? std::string_view(ext_, len_) : std::string_view(buf_, len_);
    }
    // The text may hold non-ASCII characters (UTF-8); figures are ASCII.
    bool Utf8() const { return utf8_; }
    TColorRole color = TColorRole::Column;
    TCellIcon icon = ciNone;
    int iconNumber = 0;  // 1-9 with ciNumber

    void Clear();
    void SetAscii(std::string_view text);
    // Text of the security's, shown as it is.
    void SetExternal(const std::string& utf8);
    // `v` with `decimals` decimals.
    void SetFixed(double v, int decimals);
    void SetInt(int64_t v);

  private:
    char buf_[64] = {};
    const char* ext_ = nullptr;
    size_t len_ = 0;
    bool utf8_ = false;
};

// Fills `out` for field `id` of security `c`.
void FormatField(TFieldID id, const TCommodity& c, const TFieldContext& ctx, TFieldFace* out);

// Writes `v` with `decimals` decimals into `buf` (at most `cap` - 1 characters and a NUL)
// without a minus sign on a value that rounds to zero; returns the length written.
size_t FormatFixed(char* buf, size_t cap, double v, int decimals);
std::string FixedText(double v, int decimals);

// The main-force flow column has a value for it: SH and SZ stocks and boards.
bool HasFundFlow(const TCommodity& c);
