// Selection of indicator lines and overlays, and the mouse of the window in browsing mode:
// selecting, dragging a drawing object, and the range rectangle.
#include <QMouseEvent>

#include "AnalysisGraphics.h"
#include "ZtoKLineDrawer.h"
#include "core/Commodity.h"

namespace {

// Starting bound, in pixels, for the distance passed to each mGetDistance pick test.
constexpr float kPickDistance = 5;

}  // namespace

// Finds the line under pt without changing any selection. mSyncPass runs first so the drawers test
// against the current bars and height; with no security the hit is empty.
TASHit TAnalysisGraphics::mSelectInd2(QPoint pt) {
    TASHit hit;
    if (FCommodity == nullptr) return hit;
    mSyncPass();
    const QPointF c = pt - mCenterMainRect.topLeft();
    float overlayDist = kPickDistance;
    if (mOwner != nullptr && mOwner->mOverlying()) {
        // When several overlays report a hit, the last one in slot order is kept.
        for (int s = 0; s < kOverlaySlots; ++s) {
            TZtoKLineDrawer* o = maOverlyKLineDrawer[static_cast<size_t>(s)].get();
            if (o && o->mOverlyCommodity() != nullptr && o->mGetDistance(c, &overlayDist))
                hit.overlay = s;
        }
    }
    float lineDist = kPickDistance;
    int slot = -1, row = -1;
    for (int s = FirstSelectableSlot(); s < kSlots; ++s) {
        TZtoIndDrawer* d = maIndicator[static_cast<size_t>(s)].get();
        if (!d || d->mIndType() == ditKline) continue;
        // mGetDistance writes the row it found into miSelectLine, so that row is read before the
        // old value is put back; a hit test alone must not move the shown selection.
        const int keep = d->miSelectLine;
        if (d->mGetDistance(c, &lineDist)) {
            slot = s;
            row = d->miSelectLine;
        }
        d->miSelectLine = keep;
    }
    // The nearer wins; an overlay on a tie.
    if (slot >= 0 && (hit.overlay < 0 || lineDist < overlayDist)) {
        hit.overlay = -1;
        hit.slot = slot;
        hit.row = row;
    }
    return hit;
}

// Clears every overlay selection and every selectable indicator selection, then selects at most
// one item from the hit.
bool TAnalysisGraphics::mSelectInd(QPoint pt) {
    bool changed = false;
    for (auto& o : maOverlyKLineDrawer) {
        if (o && o->mbSelected) o->mUnSelected(), changed = true;
    }
    for (int s = FirstSelectableSlot(); s < kSlots; ++s) {
        TZtoIndDrawer* d = maIndicator[static_cast<size_t>(s)].get();
        if (d && d->mbSelected) d->mUnSelected(), changed = true;
    }
    const TASHit hit = mSelectInd2(pt);
    if (hit.overlay >= 0) {
        maOverlyKLineDrawer[static_cast<size_t>(hit.overlay)]->mSelected();
    } else if (hit.slot >= 0) {
        TZtoIndDrawer* d = maIndicator[static_cast<size_t>(hit.slot)].get();
        d->miSelectLine = hit.row;
        d->mSelected();
    }
    // Clicking empty space while nothing was selected neither repaints nor emits selectionChanged.
    if (changed || hit.Any()) {
        mDraw();
        update();
        emit selectionChanged();
    }
    return hit.Any();
}

bool TAnalysisGraphics::mSelectedKLine(QPoint pt) {
    TZtoKLineDrawer* k = mMainKLineDrawer();
    // Candles are picked only when the bars are more than 1 pixel apart.
    if (k == nullptr || mOwner == nullptr || !(mOwner->mViewport().msBarSpace > 1)) return false;
    mSyncPass();
    float d = kPickDistance;
    return k->mGetDistance(pt - mCenterMainRect.topLeft(), &d);
}

// Only a selected drawing object counts: the hand cursor over it, the arrow elsewhere.
Qt::CursorShape TAnalysisGraphics::mHitTest(QPoint pt, bool* selected) const {
    const bool hit = mDrawingLayer != nullptr && mDrawingLayer->mHasSelection() &&
                     mDrawingLayer->mHitSelected(pt - mCenterMainRect.topLeft(), *this);
    if (selected != nullptr) *selected = hit;
    return hit ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

// A left press on a drawing object in the main window starts dragging it and hides the range
// rectangle. Any other left press selects a line.
void TAnalysisGraphics::mMouseDown(Qt::MouseButton button, QPoint pt) {
    if (FCommodity == nullptr) return;
    const QPoint c = pt - mCenterMainRect.topLeft();
    if (button == Qt::LeftButton) {
        FObjDragging = false;
        if (mbMain_ && mDrawingLayer != nullptr && mDrawingLayer->mSelectAt(c, *this)) {
            FObjDragging = true;
            FNeedDrawDashBlock = false;
            update();
        } else {
            mSelectInd(pt);
        }
        FLeftMouseDown = true;
    } else if (button == Qt::RightButton) {
        FRightMouseDown = true;
    } else {
        // Other buttons return before any point is recorded.
        return;
    }
    // Both points start at the press, so a click without movement reports a zero-width range.
    FMouseClickBeginPoint = FMouseClickEndPoint = c;
}

void TAnalysisGraphics::mMouseMove(QPoint pt) {
    FMouseMove = true;
    const QPoint c = pt - mCenterMainRect.topLeft();
    // A drag in progress takes every move, even one outside the bars.
    if (FObjDragging && FLeftMouseDown) {
        mDrawingLayer->mDragTo(c, *this);
        update(mCenterMainRect);
        return;
    }
    // Moves with no button held change nothing.
    if (!FLeftMouseDown && !FRightMouseDown) return;
    if (mCenterMainRect.contains(pt)) {
        FMouseClickEndPoint = c;
        FNeedDrawDashBlock = true;
    } else {
        // Leaving the bars cancels the range selection.
        FLeftMouseDown = FRightMouseDown = false;
        FNeedDrawDashBlock = false;
    }
    update(mCenterMainRect);
}

void TAnalysisGraphics::mMouseUp(Qt::MouseButton button, QPoint pt) {
    // Computed before the flags are cleared, so only a release that matches a recorded press
    // counts as a range selection.
    const bool selecting = (button == Qt::LeftButton && FLeftMouseDown) ||
                           (button == Qt::RightButton && FRightMouseDown);
    if (button == Qt::LeftButton) FLeftMouseDown = false;
    if (button == Qt::RightButton) FRightMouseDown = false;
    // Ending a drag emits no range.
    if (FObjDragging && button == Qt::LeftButton) {
        FObjDragging = false;
        mDrawingLayer->mEndDrag();
        update(mCenterMainRect);
        return;
    }
    if (!selecting) return;
    // A release outside the bars keeps the last point recorded inside them.
    if (mCenterMainRect.contains(pt)) FMouseClickEndPoint = pt - mCenterMainRect.topLeft();
    emit rangeSelected(button, FMouseClickBeginPoint, FMouseClickEndPoint);
}

void TAnalysisGraphics::mMouseClick(QPoint pt) {
    mSelectInd(pt);
}

void TAnalysisGraphics::mDrawMouseDown(Qt::MouseButton button, QPoint pt) {
    // A drawing tool takes only a left press in the main window, in fsNormal style, with a
    // security shown; every other press falls back to browsing.
    if (button == Qt::LeftButton && mbMain_ && mStyle == fsNormal && FCommodity != nullptr &&
        mDrawingLayer != nullptr && mDrawingLayer->mToolActive()) {
        FToolDown = true;
        FNeedDrawDashBlock = false;
        mDrawingLayer->mToolDown(pt - mCenterMainRect.topLeft(), *this);
        update(mCenterMainRect);
        return;
    }
    mMouseDown(button, pt);
}

void TAnalysisGraphics::mDrawMouseMove(QPoint pt) {
    // While a tool is down, every move goes to it, whatever buttons are held.
    if (FToolDown) {
        mDrawingLayer->mToolMove(pt - mCenterMainRect.topLeft(), *this);
        update(mCenterMainRect);
        return;
    }
    mMouseMove(pt);
}

void TAnalysisGraphics::mDrawMouseUp(Qt::MouseButton button, QPoint pt) {
    // Releasing any other button while the tool is down goes to browsing handling.
    if (button == Qt::LeftButton && FToolDown) {
        FToolDown = false;
        mDrawingLayer->mToolUp(pt - mCenterMainRect.topLeft(), *this);
        update(mCenterMainRect);
        return;
    }
    mMouseUp(button, pt);
}

void TAnalysisGraphics::mDrawDashBlock(int begin, int end) {
    // begin and end are bar offsets from the first drawn bar; only the x of each point changes.
    FMouseClickBeginPoint.setX(mIdx2X(begin));
    FMouseClickEndPoint.setX(mIdx2X(end));
    FNeedDrawDashBlock = true;
    update(mCenterMainRect);
}

void TAnalysisGraphics::mClearDashBlock() {
    FNeedDrawDashBlock = false;
    update(mCenterMainRect);
}

void TAnalysisGraphics::mReDrawDashBlock() {
    FNeedDrawDashBlock = true;
    update(mCenterMainRect);
}

void TAnalysisGraphics::mousePressEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Reports the name of the first ditComm indicator, or an empty name when there is none.
        if (QuestionButtonRect().contains(pt)) {
            QString name;
            for (const auto& d : maIndicator) {
                if (d && d->mIndType() == ditComm) {
                    name = QString::fromStdString(d->mstrIndName());
                    break;
                }
            }
            emit questionClicked(name);
            return;
        }
        if (CloseButtonRect().contains(pt)) {
            OnClose();
            return;
        }
    }
    // Presses outside both buttons, and all non-left presses, go through drawing-tool handling
    // first.
    mDrawMouseDown(event->button(), pt);
}

void TAnalysisGraphics::mouseMoveEvent(QMouseEvent* event) {
    mDrawMouseMove(event->position().toPoint());
}

void TAnalysisGraphics::mouseReleaseEvent(QMouseEvent* event) {
    mDrawMouseUp(event->button(), event->position().toPoint());
}
