// The terminal's dark look: colours shared by every window, the standard font sizes and the
// mapping of the font names the windows ask for ("宋体", "System") onto installed CJK fonts.
//
// Install() runs once on the main thread after the application object exists.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace zttheme {
inline const QColor kBackground(0, 0, 0);
inline const QColor kLine(0x41, 0x41, 0x41);
inline const QColor kTitleBar(53, 53, 53);
inline const QColor kUp(255, 85, 85);
inline const QColor kDown(56, 227, 100);
inline const QColor kText(0xE6, 0xE6, 0xE6);
inline const QColor kDimText(0x9A, 0x9A, 0x9A);
inline const QColor kAccent(0xE8, 0x4B, 0x3C);  // buttons and links of the account windows
}  // namespace zttheme

class TZtTheme {
  public:
    // Font substitutions, the application font and the standard sizes for the screen.
    static void Install();
    // The four standard sizes (index 0..3 for 12, 11, 10 and 9 points), converted so that
    // text keeps its pixel size on screens of any density.
    static int FontSize(int index);
    // The program's user-interface font at a size in points.
    static QFont UiFont(int points, bool bold = false);
    // The family that "宋体" and "System" resolve to.
    static QString CjkFamily();
};
