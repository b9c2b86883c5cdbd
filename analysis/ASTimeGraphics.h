// TASTimeGraphics: the time axis below the K-line chart's windows: the period's name at the
// left and the dates (or times) of the drawn bars under them, at the same x as the windows
// draw their bars. It reads the frame through TASOwner, like the windows.
//
// The frame redraws it after every change of the bars, the zoom or the scroll (mRefresh);
// a resize redraws it by itself. Main thread only.
#pragma once

#include <memory>

#include "ASOwner.h"
#include "charts/GraphicHost.h"

class TCommodity;
class TZtoBaseGraphic;

class TASTimeGraphics : public TGraphicHost {
    Q_OBJECT
  public:
    static constexpr int kHeight = 18;

    TASTimeGraphics(QWidget* parent, TASOwner* owner);
    ~TASTimeGraphics() override;

    TASOwner* Owner() const { return mOwner; }
    TCommodity* Commodity() const { return FCommodity; }
    void SetCommodity(TCommodity* c) { FCommodity = c; }

    // Draws into the image (black without a security) and shows it.
    void mDraw();
    void mRefresh();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    TASOwner* mOwner;
    TCommodity* FCommodity = nullptr;
    std::unique_ptr<TZtoBaseGraphic> mGraphic;
};
