// TCellFaceCache: the drawn faces of one quote-grid column. A board shows the same few
// texts in the same few colours over and over (prices, "--", percentages), and drawing
// glyphs is by far the dearest part of its paint: each distinct text, pen and background
// is drawn once into a small opaque picture, and every cell that shows it is a copy of that
// picture.
//
// Main thread. The font must outlive the cache.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;
class TGridFont;

class TCellFaceCache {
  public:
    explicit TCellFaceCache(const TGridFont& font) : font_(font) {}
    TCellFaceCache(const TCellFaceCache&) = delete;
    TCellFaceCache& operator=(const TCellFaceCache&) = delete;

    // Draws `text` in `pen` with its right end at x `right` and its baseline `baseline`
    // below the cell's top, over the cell's background `back`: the picture is opaque and
    // covers the band of the cell the glyphs reach, so the cell must already be filled with
    // `back`.
    void Draw(QPainter& p, const QRect& cell, int right, int baseline, const QString& text,
              const QColor& pen, const QColor& back);
    int Count() const { return static_cast<int>(faces_.size()); }

  private:
    struct TKey {
        QString text;
        QRgb pen;
        QRgb back;
        int height;
        int baseline;
        bool operator==(const TKey&) const = default;
        friend size_t qHash(const TKey& k, size_t seed) {
            return qHashMulti(seed, k.text, k.pen, k.back, k.height, k.baseline);
        }
    };
    struct TFace {
        QImage image;
        int left;  // x of the picture's left edge from the text's right end
        int top;   // y of its top edge in the cell
    };

    const TGridFont& font_;
    QHash<TKey, TFace> faces_;
    qreal dpr_ = 0;                                   // device pixel ratio the faces were drawn for
    QImage::Format format_ = QImage::Format_Invalid;  // and the pixel format
};
