// The seven graphics of the intraday chart, one per region. Each reads the chart's layout,
// scale and points through its owner (TTrendGraphics::State()).
//
// Main thread only.
#pragma once

#include <QColor>
#include <QString>

#include "ZtoBaseGraphics.h"

class QPainter;

struct TTrendState;

// Common base: reaches the owner's state.
class TZtoTrendPart : public TZtoTrendBaseGraphic {
  protected:
    const TTrendState& S() const;
};

// The title strip: the name, industry, "分钟走势" with its legend and the overlays; in the
// small and history styles the latest figures.
class TZtoTitleGraphic : public TZtoTrendPart {
  protected:
    void DrawContent() override;

  private:
    void DrawNormal();
    void DrawSmall();
    void DrawHistory();
    // Draws `text` in the box from `x`, `width` wide, the strip's height; returns its right.
    int Text(int x, int width, const QString& text, const QColor& colour,
             Qt::Alignment align = Qt::AlignLeft);

    QPainter* p_ = nullptr;  // this pass's painter
};

// The price axis left of the price area, with the volume scale below it.
class TZtoPriceGraphic : public TZtoTrendPart {
  protected:
    void DrawContent() override;
};

// The percentage axis right of the price area, with the open-interest scale below it.
class TZtoRatioGraphic : public TZtoTrendPart {
  protected:
    void DrawContent() override;
};

// The price area: grid, breadth bars, call auction, price and average lines, overlays.
class TZtoTrendGraphic : public TZtoTrendPart {
  protected:
    void DrawContent() override;

  private:
    void DrawGrid();
    void DrawBreadth();
    void DrawAuction();
    void DrawLines();
    void DrawOverlays();
};

// The volume read-out of one minute above the volume area.
class TZtoVolTitleGraphic : public TZtoTrendPart {
  protected:
    void DrawContent() override;
};

// The volume bars and the open-interest line.
class TZtoVolGraphic : public TZtoTrendPart {
  protected:
    void DrawContent() override;

  private:
    void DrawFrame();
};

// The time axis: dates of the days shown and the clock times of the last one.
class TZtoTimeGraphic : public TZtoTrendPart {
  protected:
    void DrawContent() override;

  private:
    void DrawDates(int y);
    void DrawTimes(int y);
};
