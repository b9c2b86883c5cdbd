#include "ZtoBaseGraphics.h"

#include <QPainter>
#include <stdexcept>

void TZtoBaseGraphic::SetGraphics(QPainter* p) {
    FGraphics = p;
    if (p != nullptr) p->setRenderHint(QPainter::Antialiasing, false);
}

void TZtoBaseGraphic::SetRect(const QRect& r) {
    FRect = r;
    FRelativeRect = QRect(0, 0, r.width(), r.height());
}

void TZtoBaseGraphic::Draw() {
    QPainter& p = *FGraphics;
    // The painter's state is saved around the content too: a graphic's pens and fonts must
    // not leak into the next graphic of the pass.
    p.save();
    p.translate(FRect.x(), FRect.y());
    p.fillRect(FRelativeRect, Qt::black);
    if (FCommodity != nullptr) DrawContent();
    p.restore();
}

void TZtoBaseGraphic::Add(TZtoBaseGraphic*) {
    throw std::logic_error("不支持该方法");
}

void TZtoBaseGraphic::Remove(TZtoBaseGraphic*) {
    throw std::logic_error("不支持该方法");
}
