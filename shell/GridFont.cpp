#include "GridFont.h"

#include <QGlyphRun>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>

namespace {

// What numbers, ratios, distributions and signs are written with.
constexpr char kTabledChars[] = "0123456789.-+%;:,/() ";

}  // namespace

TGridFont::TGridFont(const QFont& font) : font_(font), metrics_(font) {
    // Decorations are drawn by the text layout only; such fonts take the usual path.
    if (font.underline() || font.strikeOut()) return;
    // Figures are drawn crisp, without smoothing, as a terminal's quote board shows them;
    // it also makes the many small glyphs of a full page several times cheaper to draw.
    QFont crisp = font;
    crisp.setStyleStrategy(QFont::NoAntialias);
    raw_ = QRawFont::fromFont(crisp);
    if (!raw_.isValid()) return;
    const QString chars = QString::fromLatin1(kTabledChars);
    const QList<quint32> glyphs = raw_.glyphIndexesForString(chars);
    if (glyphs.size() != chars.size()) return;
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < chars.size(); ++i) {
        // A missing glyph would come from a fallback font: leave the character out.
        if (glyphs[i] == 0 && chars[i] != QLatin1Char(' ')) continue;
        const char16_t ch = chars[i].unicode();
        glyph_[ch] = glyphs[i];
        advance_[ch] = advances[i].x();
    }
    tabled_ = true;
}

bool TGridFont::Tabled(const QString& text) const {
    if (!tabled_) return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 128 || (glyph_[u] == 0 && u != u' ')) return false;
    }
    return true;
}

int TGridFont::Width(const QString& text) const {
    if (!Tabled(text)) return metrics_.horizontalAdvance(text);
    qreal w = 0;
    for (QChar c : text) w += advance_[c.unicode()];
    return qRound(w);
}

QString TGridFont::Fit(const QString& text, int width) const {
    if (Width(text) <= width) return text;
    return metrics_.elidedText(text, Qt::ElideRight, std::max(0, width));
}

void TGridFont::DrawRightAligned(QPainter& p, int right, int y, const QString& text) const {
    if (!Tabled(text)) {
        p.drawText(QPoint(right - metrics_.horizontalAdvance(text), y), text);
        return;
    }
    QVarLengthArray<quint32, 32> glyphs;
    QVarLengthArray<QPointF, 32> positions;
    qreal x = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        glyphs.append(glyph_[u]);
        positions.append(QPointF(x, 0));
        x += advance_[u];
    }
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setRawData(glyphs.constData(), positions.constData(), static_cast<int>(glyphs.size()));
    p.drawGlyphRun(QPointF(right - x, y), run);
}
