// Shared pieces of the quote panels: a panel's text cell (what a cell shows and in which
// colour, kept apart from painting so hosts and tests can read it) and the few colours and
// formats the panels add to the chart style.
//
// Main thread (fonts and painting).
#pragma once

#include <QColor>
#include <QPainter>
#include <QString>

#include "ChartStyle.h"

namespace panelcolor {
inline const QColor kLabel = QColor::fromRgba(0xFFC4C4C4);
inline const QColor kAmount = QColor::fromRgba(0xFFC0C000);  // volumes and amounts
inline const QColor kLine = QColor::fromRgba(0xFF414141);
inline const QColor kBacking = QColor::fromRgba(0x88787878);
inline const QColor kBoxFill = QColor::fromRgba(0xFF1D1314);
inline const QColor kTickTime = QColor::fromRgba(0xFFC5C5C5);
}  // namespace panelcolor

// One label/value cell of a panel.
struct TPanelCell {
    QString label;
    QString text;
    QColor color = chartcolor::kUnchanged;
};

// A printf-style number ("%0.2f" and the like) as text.
QString PanelFormat(const char* format, double v);
