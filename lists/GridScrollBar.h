// TGridScrollBar: the quote board's own scroll bar, painted dark to match the grid. It only
// shows where the grid is and reports what the user does with it: dragging the thumb gives a
// position, clicking the track on either side of the thumb a direction. The grid's owner
// decides what a position or a track click means.
//
// Main thread; a child of the frame that owns the grid.
#pragma once

#include <QWidget>

class TGridScrollBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kThickness = 14;

    TGridScrollBar(QWidget* parent, Qt::Orientation orientation);

    // The view is at `value` within [minimum, maximum]; `page` of `total` units are visible
    // (the thumb's length follows their ratio).
    void SetState(int value, int minimum, int maximum, int page, int total);
    int Value() const { return value_; }
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    // Thumb start and length along the bar, in pixels.
    int ThumbStart() const;
    int ThumbLength() const;
    // Pixels the thumb can travel.
    int Track() const;
    bool Dragging() const { return dragOffset_ >= 0; }

  signals:
    void dragged(int value);
    // -1: the track before the thumb was clicked, +1: after it.
    void trackClicked(int direction);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int Length() const;
    int Along(const QPoint& p) const;
    // The track's first pixel: the thumb's place at the minimum.
    int TrackStart() const;

    Qt::Orientation orientation_;
    int value_ = 0, min_ = 0, max_ = 0, page_ = 1, total_ = 1;
    int dragOffset_ = -1;  // press point within the thumb while dragging
};
