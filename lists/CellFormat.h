// How one quote-board cell reads: its text, font colour and icon, worked out from the
// column's field and the row's security each time the cell is painted, so that nothing per
// cell has to be kept up to date.
//
// Pure functions of their arguments; main thread only because securities are.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

#include "core/BaseTypes.h"

struct TField;
class TCommodity;

namespace plcolor {
inline const QColor kUp(255, 85, 85);
inline const QColor kDown(56, 227, 100);
inline const QColor kWhite(255, 255, 255);
inline const QColor kWatchlist(10, 254, 252);
}  // namespace plcolor

// The pictures a cell can show after its text.
enum TCellIcon : uint8_t {
    ciNone, ciPen, ciNumber, ciStar, ciDoubleArrow, ciBell, ciCheckBox, ciCheckBoxChecked
};

// What the cell needs to know beyond the security.
struct TCellContext {
    int row = 0;                 // grid row, 1 for the first data row
    TPLType plType = pltNormal;
    bool watchlistView = false;  // the frame shows a watchlist (names keep their colour)
    bool inWatchlist = false;    // some watchlist holds the security
    bool hasAlert = false;       // an alert names the security
};

struct TCellFace {
    QString text;
    QColor color;
    TCellIcon icon = ciNone;
    int iconNumber = 0;  // 1-9 with ciNumber
};

// Red when `value` is above `reference` by more than 1e-6, green when below, else white.
QColor GetUpDownColor(double reference, double value);
// A Windows colour value (0x00BBGGRR) as a colour.
QColor WindowsColor(int32_t bgr);
// The main-force flow column has a value for it: SH and SZ stocks and boards.
bool HasFundFlow(const TCommodity& c);
// The quote-board kind of column set a commodity type shows.
TListFieldsType GetListFieldsType(TCommodityType type);
// Fills `out` for the field of `field` and the security `c`; the colour starts as the
// column's font colour and the rules of the field override it.
void FormatCell(const TField& field, const TCommodity& c, const TCellContext& ctx, TCellFace* out);
