// TCellFaceCache: the drawn faces of one quote-grid column. A board shows the same few
// texts in the same few colours over and over (prices, "--", percentages), and drawing
// glyphs is by far the dearest part of its paint: each distinct text, pen and background
// is drawn once into a small opaque picture, and every cell that shows it is a copy of that
// picture.
//
// TFaceTarget: where the faces of one paint go. When the painter draws into a 32-bit image
// with no more than a whole-pixel translation, faces are copied straight into the image's
// rows inside the paint's clip, without a trip through the painter for each cell.
//
// Main thread. The font must outlive the cache; a target lives for one paint, while its
// painter draws.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;
class TGridFont;

class TFaceTarget {
  public:
    // `clip`: the part of the painter's surface this paint may touch, in its coordinates.
    TFaceTarget(QPainter& p, const QRect& clip);

    qreal Dpr() const { return dpr_; }
    QImage::Format Format() const { return format_; }
    // True when faces are copied into the image directly.
    bool Direct() const { return bits_ != nullptr; }
    // Copies the part `src` (in `image`'s pixels) of `image` to `at` in painter coordinates,
    // inside the clip. Direct() only.
    void Copy(const QImage& image, const QRect& src, const QPoint& at) const;
    // Fills `rect` (painter coordinates) inside the clip with an opaque colour: straight into
    // the image when Direct() and the painter clips (a clip of many rectangles, such as a
    // push's changed cells, makes the painter's fills slow), else through the painter.
    void Fill(QPainter& p, const QRect& rect, const QColor& color) const;

  private:
    qreal dpr_ = 1;
    QImage::Format format_ = QImage::Format_RGB32;
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    QPoint offset_;            // painter coordinates to image pixels
    bool clipped_ = false;     // the painter clips, or the window system does
    std::vector<QRect> clip_;  // in image pixels
};

class TCellFaceCache {
  public:
    explicit TCellFaceCache(const TGridFont& font) : font_(font) {}
    TCellFaceCache(const TCellFaceCache&) = delete;
    TCellFaceCache& operator=(const TCellFaceCache&) = delete;

    // Draws `text` in `pen` with its right end at x `right` and its baseline `baseline`
    // below the cell's top, over the cell's background `back`: the picture is opaque and
    // covers the band of the cell the glyphs reach, so the cell must already be filled with
    // `back`. Nothing is drawn outside the cell. `target` is the paint's target, made from
    // the same painter; without one, the painter draws the face. With `fit` at 0 or more the
    // face shows the text cut to that width (TGridFont::Fit), worked out once per face.
    void Draw(QPainter& p, const QRect& cell, int right, int baseline, const QString& text,
              const QColor& pen, const QColor& back, const TFaceTarget* target = nullptr,
              int fit = -1);
    int Count() const { return static_cast<int>(faces_.size()); }

  private:
    struct TFace {
        QString text;
        QRgb pen = 0;
        QRgb back = 0;
        int height = 0;
        int baseline = 0;
        int fit = -1;
        QImage image;
        int left = 0;  // x of the picture's left edge from the text's right end
        int top = 0;   // y of its top edge in the cell
    };

    // Faces by a hash of what they show; a face whose hash another one shares is drawn
    // again in its place.
    const TGridFont& font_;
    QHash<size_t, TFace> faces_;
    qreal dpr_ = 0;                                   // device pixel ratio the faces were drawn for
    QImage::Format format_ = QImage::Format_Invalid;  // and the pixel format
};
