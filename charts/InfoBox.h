// A chart's cursor info box: one graphic painted into the box's own picture, which the user
// can drag over the chart area (its parent). The chart sets the graphic's values, then calls
// Redraw.
//
// Main thread. The graphic belongs to the chart and must outlive the box.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

class TZtoBaseGraphic;

class TInfoBox : public QWidget {
  public:
    TInfoBox(QWidget* parent, TZtoBaseGraphic& g);
    void Redraw();
    const QImage& Bitmap() const { return bitmap_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    TZtoBaseGraphic& g_;
    QImage bitmap_;
    QPoint grab_;
};
