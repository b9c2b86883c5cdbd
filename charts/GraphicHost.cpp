/*
 * Keeps one RGB32 image the size of the host. Subclasses size it with mFitImage and paint regions
 * into it through mDrawRegion, and paintEvent copies only the damaged rectangle. A count of live
 * hosts releases the shared chart figures when the last host is destroyed.
 */
#include "GraphicHost.h"

#include <QPaintEvent>
#include <QPainter>

#include "ChartStyle.h"
#include "ZtoBaseGraphics.h"

namespace {

int g_hosts = 0;  // hosts alive; the shared glyph tables go with the last

}  // namespace

TGraphicHost::TGraphicHost(QWidget* parent) : QWidget(parent) {
    // The image covers every pixel: Qt need not erase behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ++g_hosts;
}

TGraphicHost::~TGraphicHost() {
    if (--g_hosts == 0) ReleaseChartFigures();
}

bool TGraphicHost::mFitImage() {
    // A control of zero width or height still gets at least a 1-pixel image: a 0×300 control gets
    // a 1×300 image.
    const QSize want = size().expandedTo(QSize(1, 1));
    if (mImage.size() == want) return false;
    mImage = QImage(want, QImage::Format_RGB32);
    mImage.fill(Qt::black);
    return true;
}

void TGraphicHost::mClearImage() {
    mImage.fill(Qt::black);
}

void TGraphicHost::mBeginPass(QPainter& p) {
    p.begin(&mImage);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void TGraphicHost::mDrawRegion(TZtoBaseGraphic& g, const QRect& r, TCommodity* c, QPainter* p) {
    if (r.isEmpty()) return;
    // Without a painter, the region is drawn again with a temporary painter, which ends when `own`
    // goes out of scope.
    if (p == nullptr) {
        if (c == nullptr) return;
        QPainter own;
        mBeginPass(own);
        mDrawRegion(g, r, c, &own);
        return;
    }
    g.SetRect(r);
    g.SetGraphics(p);
    g.SetCommodity(c);
    g.Draw();
    // The painter is cleared from the graphic after the pass, so the graphic keeps no painter
    // pointer past this call.
    g.SetGraphics(nullptr);
}

void TGraphicHost::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    // The image matches the widget's size, so the same rectangle serves as both source and target.
    p.drawImage(r, mImage, r);
}
