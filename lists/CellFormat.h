// How one quote-board cell reads on screen: the field-format table of core
// (core/FieldFormat.h) turned into Qt text and colours. Worked out from the column's field
// and the row's security each time the cell is painted, so nothing per cell has to be kept
// up to date.
//
// Pure functions of their arguments; main thread only because securities are.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

#include "core/BaseTypes.h"
#include "core/FieldFormat.h"

struct TField;
class TCommodity;

namespace plcolor {
inline const QColor kUp(255, 85, 85);
inline const QColor kDown(56, 227, 100);
inline const QColor kWhite(255, 255, 255);
inline const QColor kWatchlist(10, 254, 252);
}  // namespace plcolor

// What the cell needs to know beyond the security.
using TCellContext = TFieldContext;

struct TCellFace {
    QString text;
    QColor color;
    TCellIcon icon = ciNone;
    int iconNumber = 0;  // 1-9 with ciNumber
};

// The colour of a role; the column's colour is the field's font colour.
QColor RoleColor(TColorRole role, const TField& field);
// Red when `value` is above `reference` by more than 1e-6, green when below, else white.
QColor GetUpDownColor(double reference, double value);
// A Windows colour value (0x00BBGGRR) as a colour.
QColor WindowsColor(int32_t bgr);
// The quote-board kind of column set a commodity type shows.
TListFieldsType GetListFieldsType(TCommodityType type);
// Fills `out` for the field of `field` and the security `c`.
void FormatCell(const TField& field, const TCommodity& c, const TCellContext& ctx, TCellFace* out);
