// TGraphicHost: the control a chart or panel paints through. It owns an image of its own
// size, lets its graphics paint their regions on it, and its paint handler only copies the
// image to the screen, so nothing flickers and a repaint costs one copy.
//
// Regions that are hidden have an empty rectangle and are neither cleared nor drawn.
//
// Main thread only.
#pragma once

#include <QImage>
#include <QWidget>

class QPainter;
class TCommodity;
class TZtoBaseGraphic;

class TGraphicHost : public QWidget {
    Q_OBJECT
  public:
    explicit TGraphicHost(QWidget* parent);
    ~TGraphicHost() override;
    TGraphicHost(const TGraphicHost&) = delete;
    TGraphicHost& operator=(const TGraphicHost&) = delete;

    // The off-screen picture, always the control's size after a layout.
    const QImage& Image() const { return mImage; }

  protected:
    // Makes the image the control's size (black); true when its size changed.
    bool mFitImage();
    // Fills the whole image black.
    void mClearImage();
    // Paints one region: SetRect, SetGraphics, SetCommodity, Draw. An empty rectangle paints
    // nothing. Without a painter, a temporary one on the image is used, and only when a
    // security is given.
    void mDrawRegion(TZtoBaseGraphic& g, const QRect& r, TCommodity* c, QPainter* p);
    // A painter on the image for one pass.
    void mBeginPass(QPainter& p);

    void paintEvent(QPaintEvent* event) override;

  private:
    QImage mImage;
};
