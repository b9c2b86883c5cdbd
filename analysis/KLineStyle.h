// Colours of the K-line chart beyond the shared chart palette (charts/ChartStyle.h).
#pragma once

#include <QColor>

namespace klinecolor {
inline const QColor kRising = QColor::fromRgba(0xFFFF5555);   // candle, volume bar, buy arrow
inline const QColor kFalling = QColor::fromRgba(0xFF00FFFF);  // candle, volume bar
inline const QColor kSell = QColor::fromRgba(0xFF38E364);     // sell arrow
inline const QColor kBottomDisc = QColor::fromRgba(0xFFE900E9);
inline const QColor kStickUp = QColor::fromRgba(0xFFFF0000);    // colour stick above zero
inline const QColor kStickDown = QColor::fromRgba(0xFF00FF00);  // at or below zero, zero line
inline const QColor kLabel = QColor::fromRgba(0xFFFFFFFF);      // highest/lowest, selection
inline const QColor kInvalid = QColor::fromRgba(0xFF5B5B5B);    // state message
inline const QColor kTag = QColor::fromRgba(0xFFC0C0C0);        // information tags
inline const QColor kCQTag = QColor::fromRgba(0xFFFF5555);      // ex-rights tags
inline const QColor kWhite = QColor::fromRgba(0xFFFFFFFF);
}  // namespace klinecolor
