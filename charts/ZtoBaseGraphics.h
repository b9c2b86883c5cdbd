// TZtoBaseGraphic: one region of a chart or quote panel (a title strip, an axis, a price
// area, an order book). A graphic owns no window: its host hands it a rectangle of the
// host's off-screen image, a painter on that image and a security, and the graphic paints
// its rectangle when asked.
//
// Calling order, once per pass: (owner, for owner-bound graphics) -> SetRect ->
// SetGraphics -> SetCommodity -> Draw. The painter is valid only during the pass; the
// graphic never keeps it beyond. The security is not owned: the host sets a new one (or
// nullptr) before the old one is freed.
//
// Main thread only.
#pragma once

#include <QRect>

class QPainter;
class TCommodity;

class TZtoBaseGraphic {
  public:
    TZtoBaseGraphic() = default;
    virtual ~TZtoBaseGraphic() = default;
    TZtoBaseGraphic(const TZtoBaseGraphic&) = delete;
    TZtoBaseGraphic& operator=(const TZtoBaseGraphic&) = delete;

    TCommodity* Commodity() const { return FCommodity; }
    // Stores the security; nothing is painted until Draw.
    virtual void SetCommodity(TCommodity* c) { FCommodity = c; }

    // The surface of this pass; anti-aliasing is switched off on it (figures and lines are
    // drawn crisp, and it is much cheaper).
    void SetGraphics(QPainter* p);
    // The graphic's place in the host's image; painting uses local coordinates, (0, 0) at
    // the rectangle's top-left corner.
    void SetRect(const QRect& r);
    const QRect& Rect() const { return FRect; }
    const QRect& RelativeRect() const { return FRelativeRect; }

    // Paints the graphic: moves the origin to the rectangle, fills it black, paints the
    // content when a security is set, and leaves the painter as it found it.
    // REQUIRES: SetGraphics in this pass.
    void Draw();

    // A composite interface kept for hosts that ask; no graphic has children.
    virtual int Count() const { return 0; }
    virtual TZtoBaseGraphic* GetChilds(int) const { return nullptr; }
    // Both throw std::logic_error("不支持该方法"); the graphic is unchanged.
    virtual void Add(TZtoBaseGraphic* graphic);
    virtual void Remove(TZtoBaseGraphic* graphic);

  protected:
    // Paints the content in local coordinates, inside RelativeRect(). Called only with a
    // security set. Pens, brushes and fonts set here end with the pass.
    virtual void DrawContent() {}

    QPainter& G() const { return *FGraphics; }

  private:
    TCommodity* FCommodity = nullptr;
    QPainter* FGraphics = nullptr;
    QRect FRect;
    QRect FRelativeRect;
};

// A graphic bound to the chart that owns it and whose scale it reads. Setting the owner
// calls DoUpdate, where a graphic may refresh what it caches of its owner.
template <typename TOwner>
class TZtoOwnedGraphic : public TZtoBaseGraphic {
  public:
    TOwner* Owner() const { return FOwner; }
    void SetOwner(TOwner* owner) {
        FOwner = owner;
        DoUpdate();
    }

  protected:
    virtual void DoUpdate() {}

  private:
    TOwner* FOwner = nullptr;
};

// The owner-bound bases of the intraday chart and of the analysis chart.
class TTrendGraphics;
class TAnalysisGraphics;
using TZtoTrendBaseGraphic = TZtoOwnedGraphic<TTrendGraphics>;
using TZtoASBaseGraphic = TZtoOwnedGraphic<TAnalysisGraphics>;
