// The drawings of one price window: painting, selection, dragging, deletion and the tools.
#include "DrawingLayer.h"

#include <QPainter>

namespace {

// Written by the palette, read on every mouse event of every price window.
TDOType gDrawTool = tdtSelect;

// Kinds a tool places and then carries with the mouse rather than stretches.
bool PlacedByMove(TDOType t) {
    // Used by mToolMove: these kinds are carried whole by mMove, keeping the press offsets that
    // mLBtnDown recorded, while every other kind has its second anchor stretched by mShapeForming.
    return t == tdtText || t == tdtHorLine || t == tdtArwUp || t == tdtArwDn || t == tdtFiboLn ||
           t == tdtStar;
}

}  // namespace

TDOType CurrentDrawTool() {
    return gDrawTool;
}

void SetCurrentDrawTool(TDOType tool) {
    gDrawTool = tool;
}

TDrawingLayer::TDrawingLayer(TDODoc* store) : mStore(store) {}

void TDrawingLayer::mResetDODoc(std::string fullCode, uint8_t kType) {
    mCode = std::move(fullCode);
    mKType = kType;
    mObjSelected = nullptr;
    mNewObj.reset();
    mToolPressed = mDragging = false;
}

TDrawingDoc* TDrawingLayer::Doc() const {
    // An empty code means no security is bound yet, so the store is not searched; otherwise the
    // document is looked up on each call by code and period rather than cached.
    return mCode.empty() ? nullptr : mStore->mFindDrawingDoc(mCode, mKType);
}

TDrawingObj* TDrawingLayer::Selected() const {
    // Only an object still in the bound document counts.
    const TDrawingDoc* doc = Doc();
    // mObjSelected is a raw pointer, so it is checked against the document's list on every use; an
    // object the document no longer lists reads as no selection.
    return mObjSelected != nullptr && doc != nullptr && doc->IndexOf(mObjSelected) >= 0
               ? mObjSelected
               : nullptr;
}

TDrawingDoc* TDrawingLayer::mDocForDrawing() {
    TDrawingDoc* doc = Doc();
    // A document is registered only when the first object is about to be stored, so a window
    // nobody has drawn on leaves nothing in the store.
    if (doc == nullptr) doc = mStore->mAddDocItem(mKType, std::make_unique<TDrawingDoc>(mCode));
    return doc;
}

void TDrawingLayer::mDropEmptyDoc() {
    const TDrawingDoc* doc = Doc();
    // Keeps the store free of empty documents, so Doc() returning nullptr and having no drawings
    // mean the same.
    if (doc != nullptr && doc->Count() == 0) mStore->mRemoveDocItem(mKType, doc);
}

bool TDrawingLayer::mDelCurObj() {
    TDrawingObj* sel = Selected();
    // Cleared before the removal so the layer holds no pointer to an object that has left the
    // document.
    mObjSelected = nullptr;
    if (sel == nullptr) return false;
    // Doc() is not null here, because Selected() answers non-null only while a bound document
    // lists the object.
    Doc()->mRemove(sel);
    mDropEmptyDoc();
    return true;
}

void TDrawingLayer::mDelAllObj() {
    mObjSelected = nullptr;
    mNewObj.reset();
    // The whole document is unregistered at once instead of removing objects one by one.
    if (const TDrawingDoc* doc = Doc()) mStore->mRemoveDocItem(mKType, doc);
}

bool TDrawingLayer::mKeyDown(int key, const TASCoordMap& map) {
    TDrawingObj* sel = Selected();
    return sel != nullptr && sel->mKeyDown(map, key);
}

void TDrawingLayer::mPaint(QPainter& p, const TASCoordMap& map) {
    // Drawing order: stored objects, then the object being formed, then the focus handles on top.
    p.save();
    if (const TDrawingDoc* doc = Doc())
        for (const auto& o : doc->Items()) o->mDraw(p, map);
    if (mNewObj != nullptr) mNewObj->mDraw(p, map);
    if (const TDrawingObj* sel = Selected()) sel->mDrawFocus(p, map);
    p.restore();
}

bool TDrawingLayer::mSelectAt(QPoint pt, const TASCoordMap& map) {
    const TDrawingDoc* doc = Doc();
    // Besides picking, mHitTest chooses between a handle resize and a whole move, and mLBtnDown
    // records the offsets; both must run before mDragTo.
    mObjSelected = doc != nullptr ? doc->mPickSearch(map, pt) : nullptr;
    if (mObjSelected == nullptr) return false;
    mObjSelected->mHitTest(map, pt);
    mObjSelected->mLBtnDown(map, pt);
    return true;
}

void TDrawingLayer::mDragTo(QPoint pt, const TASCoordMap& map) {
    TDrawingObj* sel = Selected();
    if (sel == nullptr) return;
    sel->mbForming = true;
    sel->mLBtnMove(map, pt);
    mDragging = true;
}

void TDrawingLayer::mEndDrag() {
    TDrawingObj* sel = Selected();
    // mLBtnUp runs only after at least one mDragTo, so a click that selects without moving
    // finishes no gesture.
    if (sel != nullptr && mDragging) sel->mLBtnUp();
    if (sel != nullptr) sel->mbForming = false;
    mDragging = false;
}

bool TDrawingLayer::mHitSelected(QPoint pt, const TASCoordMap& map) const {
    const TDrawingObj* sel = Selected();
    return sel != nullptr && sel->mPickTest(map, pt);
}

bool TDrawingLayer::mToolActive() const {
    return gDrawTool != tdtSelect;
}

void TDrawingLayer::mEraseAt(QPoint pt, const TASCoordMap& map) {
    TDrawingDoc* doc = Doc();
    TDrawingObj* hit = doc != nullptr ? doc->mPickSearch(map, pt) : nullptr;
    if (hit == nullptr) return;
    // The selection is dropped before the removal so it cannot point at the erased object.
    if (hit == mObjSelected) mObjSelected = nullptr;
    doc->mRemove(hit);
    mDropEmptyDoc();
}

void TDrawingLayer::mFinishTool() {
    // Tools are single-use: the shared tool goes back to select for every price window.
    gDrawTool = tdtSelect;
    mToolPressed = false;
    if (ToolFinished) ToolFinished();
}

void TDrawingLayer::mToolDown(QPoint pt, const TASCoordMap& map) {
    const TDOType tool = gDrawTool;
    // Without a bound security the press is ignored and mToolPressed stays false, so later moves
    // do nothing.
    if (tool == tdtSelect || mCode.empty()) return;
    mToolPressed = true;
    if (tool == tdtEraser) {
        mEraseAt(pt, map);
        return;
    }
    mObjSelected = nullptr;
    mNewObj = TDrawingDoc::mCreateDO(tool, map, pt, 1, psSolid, kDrawYellow);
    if (mNewObj == nullptr) return;
    // Records the press offsets that mMove needs for kinds carried by the mouse.
    mNewObj->mLBtnDown(map, pt);
    mNewObj->mbForming = true;
    if (tool != tdtText) return;
    // A text object is asked for its text at once and kept only with one.
    std::unique_ptr<TDrawingObj> obj = std::move(mNewObj);
    auto* box = static_cast<TTextBox*>(obj.get());
    TDrawText text;
    // Text made only of whitespace, such as "  ", counts as cancelled.
    if (TextPrompt && TextPrompt(pt, &text) && !text.text.trimmed().isEmpty()) {
        box->mSetText(map, text);
        box->mbForming = false;
        mObjSelected = box;
        mDocForDrawing()->mAddItem(std::move(obj));
    }
    // The tool is reset whether the text was kept or dropped.
    mFinishTool();
}

void TDrawingLayer::mToolMove(QPoint pt, const TASCoordMap& map) {
    // Moves after a press that used no tool are ignored; with the eraser, every object under the
    // dragging mouse is removed.
    if (!mToolPressed) return;
    if (gDrawTool == tdtEraser) {
        mEraseAt(pt, map);
        return;
    }
    if (mNewObj == nullptr) return;
    if (PlacedByMove(mNewObj->mObjType)) {
        mNewObj->mMove(map, pt);
    } else {
        mNewObj->mShapeForming(map, pt);
    }
}

void TDrawingLayer::mToolUp(QPoint, const TASCoordMap& map) {
    if (gDrawTool == tdtSelect) return;
    if (mNewObj != nullptr) {
        // Taken out first so mNewObj is empty whatever the verdict; an invalid object is freed at
        // the end of the block.
        std::unique_ptr<TDrawingObj> obj = std::move(mNewObj);
        obj->mbForming = false;
        // Runs before mVerifyValid so a shape drawn right to left is stored with its first anchor
        // on the left.
        obj->mLBtnUp();
        // A figure that would not show (a line on a single bar) is not kept.
        if (obj->mVerifyValid(map)) {
            mObjSelected = obj.get();
            mDocForDrawing()->mAddItem(std::move(obj));
        }
    }
    // Reached even when no object was formed, so a press and release always end the tool.
    mFinishTool();
}
