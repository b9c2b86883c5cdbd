/*
 * Resolves one CJK font family and caches it, maps the legacy font names onto it, scales four
 * standard point sizes by the primary screen's logical DPI, and sets the application font and dark
 * palette. CjkFamily and Install share the cached family. FontSize reads g_sizes, which hold the
 * unscaled values until Install runs.
 */
#include "ZtTheme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// Unscaled defaults, used until Install replaces them; index 3 is also the application font's
// size.
int g_sizes[4] = {12, 11, 10, 9};
// Empty until CjkFamily first resolves it, so the font-database search runs once per process.
QString g_family;

}  // namespace

QString TZtTheme::CjkFamily() {
    if (!g_family.isEmpty()) return g_family;
    const QStringList families = QFontDatabase::families();
    for (const QString& want :
         {u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s, u"Noto Serif CJK SC"_s}) {
        if (families.contains(want)) {
            g_family = want;
            return g_family;
        }
    }
    // No preferred face is installed: the current application font's family is cached instead, so
    // faces installed later are not picked up.
    g_family = QApplication::font().family();
    return g_family;
}

void TZtTheme::Install() {
    const QString family = CjkFamily();
    // The windows name the fonts of their original platform; both map onto the CJK face.
    QFont::insertSubstitution(u"宋体"_s, family);
    QFont::insertSubstitution(u"System"_s, family);
    QFont::insertSubstitution(u"微软雅黑"_s, family);

    // Sizes are chosen for 96 pixels per inch; integer multiply-divide as the views expect.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    const int base[4] = {12, 11, 10, 9};
    // Sizes shrink as DPI grows, so pixel height stays as at 96: at 120 dpi, 12 * 96 / 120 = 9
    // (9.6 truncated). The dpi > 0 test avoids dividing by zero.
    for (int i = 0; i < 4; ++i) g_sizes[i] = dpi > 0 ? base[i] * 96 / dpi : base[i];

    QFont app(family);
    app.setPointSize(g_sizes[3]);
    QApplication::setFont(app);

    QPalette pal;
    pal.setColor(QPalette::Window, zttheme::kBackground);
    pal.setColor(QPalette::WindowText, zttheme::kText);
    pal.setColor(QPalette::Base, QColor(0x1C, 0x1C, 0x1C));
    pal.setColor(QPalette::Text, zttheme::kText);
    pal.setColor(QPalette::Button, zttheme::kTitleBar);
    pal.setColor(QPalette::ButtonText, zttheme::kText);
    pal.setColor(QPalette::PlaceholderText, zttheme::kDimText);
    pal.setColor(QPalette::Highlight, QColor(0x3A, 0x5F, 0x9F));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(pal);
}

int TZtTheme::FontSize(int index) {
    // Out-of-range indexes clamp to the 12-point or 9-point slot.
    return g_sizes[qBound(0, index, 3)];
}

QFont TZtTheme::UiFont(int points, bool bold) {
    // The size is used as given and not rescaled, so callers pass a FontSize value to follow the
    // screen.
    QFont f(CjkFamily());
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}
