// The analysis chart window: drawers, layout and painting. Calculation and scales are in
// AnalysisGraphicsCalc.cpp, coordinates in AnalysisGraphicsCoord.cpp, the mouse in
// AnalysisGraphicsMouse.cpp.
#include "AnalysisGraphics.h"

#include <QPainter>
#include <QResizeEvent>

#include "ASParts.h"
#include "ZtoKLineDrawer.h"
#include "core/Commodity.h"
#include "shell/ViewKinds.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
    // Both names are compared as QStrings ignoring case, so "ma" and "MA" match.
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

template <typename T>
std::unique_ptr<TZtoBaseGraphic> Make(TAnalysisGraphics* owner) {
    // The region graphic is linked back to this window before it is ever drawn.
    auto g = std::make_unique<T>();
    g->SetOwner(owner);
    return g;
}

}  // namespace

TAnalysisGraphics::TAnalysisGraphics(QWidget* parent, TZBInterface* engine, TASOwner* owner,
                                     bool main, TFrameStyle style)
    : TGraphicHost(parent), mEngine(engine), mOwner(owner), mbMain_(main), mStyle(style) {
    mPass_.main = main;
    // Only the price window gets the mine and ex-rights strip graphics. In an assistant window
    // they stay null, and DrawRegion skips them.
    if (main) {
        mTitleGph = Make<TZtoMainASTitleGraphic>(this);
        mPriceGph = Make<TZtoMainASPriceGraphic>(this);
        mCenterGph = Make<TZtoMainASCenterGraphic>(this);
        mMineGph = Make<TZtoMainMineGraphic>(this);
        mCQTagGph = Make<TZtoMainCQTagGraphic>(this);
    } else {
        mTitleGph = Make<TZtoAssASTitleGraphic>(this);
        mPriceGph = Make<TZtoAssASPriceGraphic>(this);
        mCenterGph = Make<TZtoAssASCenterGraphic>(this);
    }
    // Mouse tracking makes Qt send move events without a pressed button, which hover selection
    // needs.
    setMouseTracking(true);
}

TAnalysisGraphics::~TAnalysisGraphics() = default;

void TAnalysisGraphics::SetCommodity(TCommodity* c) {
    FCommodity = c;
    // Pressed and dragging state is cleared, so a gesture begun on the previous security cannot
    // continue on the new one.
    FMouseMove = FLeftMouseDown = FRightMouseDown = false;
    FObjDragging = false;
    mPass_.comm = c;
}

// ---- Drawers ----

void TAnalysisGraphics::mAddIndInGph(TDrawingIndTyp type, const std::string& name) {
    // The new drawer takes the first empty slot. With all four slots full, the call returns
    // without adding anything.
    for (auto& d : maIndicator) {
        if (d) continue;
        // K-line drawers get their own type; mMainKLineDrawer checks this type in slot 0 before
        // casting.
        if (type == ditKline) {
            d = std::make_unique<TZtoKLineDrawer>(name, this);
        } else {
            d = std::make_unique<TZtoIndDrawer>(name, this);
        }
        return;
    }
}

void TAnalysisGraphics::mChangeIndGph(TDrawingIndTyp type, const std::string& name) {
    // Clearing first guarantees the new drawer lands in slot 0.
    mClearIndGph();
    mAddIndInGph(type, name);
}

void TAnalysisGraphics::mRmvInd(int slot) {
    // An out-of-range slot is ignored.
    if (slot >= 0 && slot < kSlots) maIndicator[static_cast<size_t>(slot)].reset();
}

void TAnalysisGraphics::mRmvInd(const std::string& name) {
    for (auto& d : maIndicator)
        if (d && SameName(d->mstrIndName(), name)) d.reset();
}

void TAnalysisGraphics::mClearIndGph() {
    for (auto& d : maIndicator) d.reset();
}

int TAnalysisGraphics::mRmvIndBySelected(std::string* name) {
    // The scan starts at FirstSelectableSlot, so the price window's candles in slot 0 are never
    // removed this way. The image is redrawn and a paint is queued.
    for (int s = FirstSelectableSlot(); s < kSlots; ++s) {
        auto& d = maIndicator[static_cast<size_t>(s)];
        if (!d || !d->mbSelected) continue;
        if (name != nullptr) *name = d->mstrIndName();
        d.reset();
        mDraw();
        update();
        return s;
    }
    return -1;
}

void TAnalysisGraphics::mAddOverlyKLine(int slot) {
    // Out-of-range slots are ignored; a valid slot replaces any overlay drawer already there.
    if (slot < 0 || slot >= kOverlaySlots) return;
    maOverlyKLineDrawer[static_cast<size_t>(slot)] =
        std::make_unique<TZtoKLineDrawer>("KLINE", this, true, slot);
}

void TAnalysisGraphics::mDelOverlyKLine(int slot) {
    if (slot >= 0 && slot < kOverlaySlots) maOverlyKLineDrawer[static_cast<size_t>(slot)].reset();
}

void TAnalysisGraphics::mDelAllOverlyKLine() {
    for (auto& o : maOverlyKLineDrawer) o.reset();
}

// Unlike mRmvIndBySelected, this does not redraw; the caller must refresh.
int TAnalysisGraphics::mRmvOverlyBySelected() {
    for (int s = 0; s < kOverlaySlots; ++s) {
        auto& o = maOverlyKLineDrawer[static_cast<size_t>(s)];
        if (o && o->mbSelected) {
            o.reset();
            return s;
        }
    }
    return -1;
}

TZtoIndDrawer* TAnalysisGraphics::Drawer(int slot) const {
    // An out-of-range slot answers nullptr, the same as an empty slot.
    return slot >= 0 && slot < kSlots ? maIndicator[static_cast<size_t>(slot)].get() : nullptr;
}

TZtoKLineDrawer* TAnalysisGraphics::OverlyDrawer(int slot) const {
    return slot >= 0 && slot < kOverlaySlots ? maOverlyKLineDrawer[static_cast<size_t>(slot)].get()
                                             : nullptr;
}

TZtoKLineDrawer* TAnalysisGraphics::mMainKLineDrawer() const {
    // The static_cast is sound only because slot 0's type was just checked as ditKline.
    if (!mbMain_ || !maIndicator[0] || maIndicator[0]->mIndType() != ditKline) return nullptr;
    return static_cast<TZtoKLineDrawer*>(maIndicator[0].get());
}

int TAnalysisGraphics::DrawerCount() const {
    int n = 0;
    for (const auto& d : maIndicator) n += d ? 1 : 0;
    return n;
}

// ---- Layout ----

void TAnalysisGraphics::mCalcAllRects() {
    // For a 600 x 300 price window: title (0,0,600,18), axis (0,18,68,282), mine strip
    // (69,19,531,10), centre (69,29,531,260), ex-rights strip (69,289,531,11).
    mFitImage();
    const int w = width();
    const int h = height();
    auto box = [](int l, int t, int r, int b) {
        // A window too small for a region gets an empty rectangle rather than a negative size.
        return r > l && b > t ? QRect(l, t, r - l, b - t) : QRect();
    };
    if (mbMain_) {
        mTopTitleRect = box(0, 0, w, kTitleHeight);
        mLeftScaleRect = box(0, kTitleHeight, kAxisWidth, h);
        mMainMineInfoRect = box(kCenterLeft, kTitleHeight + 1, w, kTitleHeight + 1 + kMineHeight);
        mCenterMainRect = box(kCenterLeft, kTitleHeight + 1 + kMineHeight, w, h - kCQHeight);
        mMainCQTagInfoRect = box(kCenterLeft, h - kCQHeight, w, h);
    } else {
        // In an assistant window the title starts right of the axis, and the axis runs the full
        // height.
        mTopTitleRect = box(kCenterLeft, 0, w, kTitleHeight);
        mLeftScaleRect = box(0, 0, kAxisWidth, h);
        mCenterMainRect = box(kCenterLeft, kTitleHeight, w, h);
        mMainMineInfoRect = mMainCQTagInfoRect = QRect();
    }
    const int lines = mbMain_ ? miHorMainASLineCount : miHorAssAsLineCount;
    // The centre is split into lines + 1 bands; a 260 px centre with 3 lines gives 65.
    msInteverHeight_ = static_cast<float>(mCenterMainRect.height()) / static_cast<float>(lines + 1);
    mPass_.height = static_cast<float>(mCenterMainRect.height());
}

QRect TAnalysisGraphics::QuestionButtonRect() const {
    const int w = width();
    // These rectangles match where the title strips draw their 15 x 15 icons; the price window has
    // no close button.
    return mbMain_ ? QRect(w - 15, 0, 15, 15) : QRect(w - 28, 0, 15, 15);
}

QRect TAnalysisGraphics::CloseButtonRect() const {
    return mbMain_ ? QRect() : QRect(width() - 15, 0, 15, 15);
}

void TAnalysisGraphics::resizeEvent(QResizeEvent* event) {
    TGraphicHost::resizeEvent(event);
    // Layout comes before drawing, because DrawRegion paints into the rectangles it sets.
    mCalcAllRects();
    mScaleBeforeDraw(false);
    mDraw();
}

// ---- Painting ----

void TAnalysisGraphics::DrawRegion(TZtoBaseGraphic* g, const QRect& r, QPainter* p) {
    // A null graphic (an assistant window's strips) is skipped.
    if (g != nullptr) mDrawRegion(*g, r, FCommodity, p);
}

void TAnalysisGraphics::DrawPass(QPainter& p) {
    // The title is drawn last, after the strips, the centre and the axis.
    if (mbMain_) {
        DrawRegion(mMineGph.get(), mMainMineInfoRect, &p);
        DrawRegion(mCQTagGph.get(), mMainCQTagInfoRect, &p);
    }
    DrawRegion(mCenterGph.get(), mCenterMainRect, &p);
    DrawRegion(mPriceGph.get(), mLeftScaleRect, &p);
    DrawRegion(mTitleGph.get(), mTopTitleRect, &p);
}

void TAnalysisGraphics::mDraw() {
    mFitImage();
    // Without a security the image is blanked and the tag hot spots are emptied, so old tags can
    // no longer be hit.
    if (FCommodity == nullptr) {
        mClearImage();
        mCQPointAry.clear();
        mMinePointAry.clear();
        return;
    }
    // The owner's current state is taken before any region paints.
    mSyncPass();
    QPainter p;
    mBeginPass(p);
    DrawPass(p);
}

void TAnalysisGraphics::mDrawTopTitleRect(QPainter* p) {
    // Each single-region draw syncs too, because it can run without a full pass, as mRefreshTitle
    // does.
    mSyncPass();
    DrawRegion(mTitleGph.get(), mTopTitleRect, p);
}

void TAnalysisGraphics::mDrawLeftScaleRect(QPainter* p) {
    mSyncPass();
    DrawRegion(mPriceGph.get(), mLeftScaleRect, p);
}

void TAnalysisGraphics::mDrawCenterMainRect(QPainter* p) {
    mSyncPass();
    DrawRegion(mCenterGph.get(), mCenterMainRect, p);
}

void TAnalysisGraphics::mDrawMainMineRect(QPainter* p) {
    mSyncPass();
    DrawRegion(mMineGph.get(), mMainMineInfoRect, p);
}

void TAnalysisGraphics::mDrawMainCQTagRect(QPainter* p) {
    mSyncPass();
    DrawRegion(mCQTagGph.get(), mMainCQTagInfoRect, p);
}

void TAnalysisGraphics::mRefresh(bool recalc) {
    if (recalc) {
        mCalcBeforeDraw();
    } else {
        // Without recalculation, the drawn bars are still rescanned for their range.
        mScaleBeforeDraw(true);
    }
    mDraw();
    update();
}

void TAnalysisGraphics::mRefreshTitle() {
    // Only the title is redrawn (on its own painter) and only its rectangle is updated.
    mDrawTopTitleRect();
    update(mTopTitleRect);
}

void TAnalysisGraphics::paintEvent(QPaintEvent* event) {
    TGraphicHost::paintEvent(event);
    // The range rectangle and drawing objects are painted straight onto the widget after the
    // image, on each paint. This happens only in a normal-style price window with a security.
    if (!mbMain_ || mStyle != fsNormal || FCommodity == nullptr) return;
    if (!FNeedDrawDashBlock && mDrawingLayer == nullptr) return;
    QPainter p(this);
    p.setClipRect(mCenterMainRect);
    // Clipping and translating to the centre lets the stored points and the layer work in centre
    // coordinates.
    p.translate(mCenterMainRect.topLeft());
    if (FNeedDrawDashBlock) {
        p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // normalized() lets the drag run in any direction.
        p.drawRect(QRect(FMouseClickBeginPoint, FMouseClickEndPoint).normalized());
    }
    if (mDrawingLayer != nullptr) mDrawingLayer->mPaint(p, *this);
}

void TAnalysisGraphics::OnClose() {
    hide();
    emit closed();
}
