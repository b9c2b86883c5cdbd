/*
 * Implements the cache as a list of rendered images keyed by text and RGB colour. Draw and Width
 * call Get, which returns a stored image or renders a new one on black, and Blit copies it cut at
 * the limit. The list is emptied whole once it holds 256 entries.
 */
#include "ASTextCache.h"

#include <QPainter>
#include <algorithm>

#include "charts/ChartStyle.h"
#include "shell/GridFont.h"

namespace {

constexpr size_t kMaxEntries = 256;

}  // namespace

TASTextCache::TASTextCache(const QFont& font) : font_(font), metrics_(font) {}

// With a glyph table, widths and drawing come from the table, while the font and metrics still
// give the line height.
TASTextCache::TASTextCache(const TGridFont& figures)
    : figures_(&figures), font_(figures.Font()), metrics_(figures.Metrics()) {}

template <typename TText>
const TASTextCache::TEntry& TASTextCache::Get(TText text, const QColor& colour) {
    const QRgb rgb = colour.rgb();
    // Matching uses rgb(), which drops alpha, so two colours that differ only in alpha share an
    // entry.
    for (const TEntry& e : entries_)
        if (e.colour == rgb && e.text == text) return e;
    // Clearing the list, like the push_back below, can invalidate earlier entry references.
    // Callers use the returned entry before the next Get.
    if (entries_.size() >= kMaxEntries) entries_.clear();
    const QString s = text.toString();
    const int w =
        std::max(1, figures_ != nullptr ? figures_->Width(s) : metrics_.horizontalAdvance(s));
    QImage img(w, std::max(1, metrics_.height()), QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setPen(colour);
        if (figures_ != nullptr) {
            DrawFiguresBox(p, *figures_, img.rect(), Qt::AlignLeft | Qt::AlignTop, s);
        } else {
            p.setFont(font_);
            p.drawText(QPoint(0, metrics_.ascent()), s);
        }
    }
    entries_.push_back(TEntry{s, rgb, std::move(img)});
    return entries_.back();
}

int TASTextCache::Blit(QPainter& p, int x, int top, int limit, const TEntry& e) {
    const int w = e.image.width();
    // Only the part left of limit is copied, but the full width is returned, so callers move past
    // the text even when it is cut.
    const int shown = std::min(w, limit - x);
    if (shown > 0) p.drawImage(QPoint(x, top), e.image, QRect(0, 0, shown, e.image.height()));
    return w;
}

int TASTextCache::Draw(QPainter& p, int x, int top, int limit, QStringView text,
                       const QColor& colour) {
    if (text.isEmpty()) return 0;
    return Blit(p, x, top, limit, Get(text, colour));
}

int TASTextCache::Draw(QPainter& p, int x, int top, int limit, QLatin1StringView text,
                       const QColor& colour) {
    if (text.isEmpty()) return 0;
    return Blit(p, x, top, limit, Get(text, colour));
}

int TASTextCache::Width(QLatin1StringView text, const QColor& colour) {
    return text.isEmpty() ? 0 : Get(text, colour).image.width();
}
