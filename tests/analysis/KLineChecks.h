// What the K-line chart's tests share: the engine's own figures, searches for titles and
// labels in a rendered window, and a fixture with a crafted market and a full chart.
#pragma once

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <cmath>
#include <span>

#include "KLineFixture.h"
#include "analysis/ZtoKLineDrawer.h"

class TGridFont;

// Row `row` of indicator `name` at `bar`, computed by the engine on the frame's bars.
float EngineValue(const char* name, int row, const TFakeASOwner& o, const TCommodity* c, int bar,
                  std::span<const TKLineInfo> index = {});
QFont TitleFont();
// Whether the title of `w` shows "caption:value" in `colour`: the caption as shaped text, the
// figures right after it.
bool TitleShows(const TAnalysisGraphics& w, const QString& caption, const QString& value,
                const QColor& colour);
// Where the glyphs of `text` (crisp figures) appear in `r`, whatever lies between their
// strokes (a label drawn over candles); a null rectangle when nowhere.
QRect FindInk(const QImage& img, const QRect& r, const TGridFont& font, const QString& text,
              const QColor& colour);

// A crafted market and the price, VOL and MACD windows over the time axis.
class TKLineChartTest : public ::testing::Test {
  protected:
    TKLineMarket market;
    TKLineChart chart{ShippedEngine()};
    TCommodity* stock = market.Stock();

    const QImage& Img(TAnalysisGraphics* w) const { return w->Image(); }
    // Window x of the centre of drawn bar `k` / absolute bar `i`.
    int X(TAnalysisGraphics* w, int k) const { return w->mCenterRect().left() + w->mIdx2X(k); }
    int XOf(TAnalysisGraphics* w, int i) const { return X(w, i - w->mPass().win.first); }
    // Window y of a price in the price window.
    int Y(float price) const {
        return chart.main->mCenterRect().top() +
               static_cast<int>(std::lrint(chart.main->mMainKLineDrawer()->mLPtoDP(price)));
    }
    const TKLineInfo& Bar(int i) const { return chart.owner.bars[static_cast<size_t>(i)]; }
};
