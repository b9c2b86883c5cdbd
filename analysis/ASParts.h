// The graphics of an analysis chart window, each painting one region from its owning
// window's drawers: title strip, left axis and centre of the price window and of an
// assistant window, and the price window's information-tag and ex-rights strips.
#pragma once

#include <QColor>
#include <QString>

#include "ASTextCache.h"
#include "charts/ZtoBaseGraphics.h"
#include "core/BaseTypes.h"

class QPainter;
class TGridFont;
class TZtoIndDrawer;

// Writes the title texts of a window left to right; stops at `limit`. Names and captions come
// from the strip's text cache, figures from the glyph table.
class TASTitleWriter {
  public:
    TASTitleWriter(QPainter& p, TASTextCache& cache, int x, int limit, int height);
    // Draws `text` in `colour` and moves on by its width plus `gap`.
    void Text(const QString& text, const QColor& colour, int gap = 0);
    // "caption:value" in `colour`, then `gap`.
    void Value(const QString& caption, const QString& value, const QColor& colour, int gap);
    // Draws `text` in a box at least `minWidth` wide.
    void Box(const QString& text, const QColor& colour, int minWidth);
    // A drawer's name, parameters and its values at `bar`.
    void Indicator(const TZtoIndDrawer& d, int bar, bool macdRed, int decimals);
    void Skip(int dx) { x_ += dx; }
    int X() const { return x_; }

  private:
    QPainter& p_;
    TASTextCache& cache_;
    const TGridFont& figures_;
    int x_;
    int limit_;
    int h_;
};

class TZtoMainASTitleGraphic : public TZtoASBaseGraphic {
  public:
    TZtoMainASTitleGraphic();

  protected:
    void DrawContent() override;

  private:
    TASTextCache cache_;
};

class TZtoAssASTitleGraphic : public TZtoASBaseGraphic {
  public:
    TZtoAssASTitleGraphic();

  protected:
    void DrawContent() override;

  private:
    TASTextCache cache_;
};

class TZtoMainASPriceGraphic : public TZtoASBaseGraphic {
  protected:
    void DrawContent() override;
};

class TZtoAssASPriceGraphic : public TZtoASBaseGraphic {
  protected:
    void DrawContent() override;
};

class TZtoMainASCenterGraphic : public TZtoASBaseGraphic {
  protected:
    void DrawContent() override;
};

class TZtoAssASCenterGraphic : public TZtoASBaseGraphic {
  protected:
    void DrawContent() override;
};

class TZtoMainMineGraphic : public TZtoASBaseGraphic {
  protected:
    void DrawContent() override;
};

class TZtoMainCQTagGraphic : public TZtoASBaseGraphic {
  protected:
    void DrawContent() override;
};

// Help ("?") and close ("×") icons of a title, 15 x 15 at `x`.
void DrawQuestionIcon(QPainter& p, int x, int y);
void DrawCloseIcon(QPainter& p, int x, int y);
// Period names of the titles by K-line slot ("日线"), adjustment names ("前复权").
QString PeriodTitle(int kType);
QString CQTitle(TCQType mode);
