// TDrawingLayer: the user's drawings on one price window. It binds the document of the shown
// security and period from the store, paints its objects over the window's image, selects,
// drags and deletes them, and runs the drawing tools: a press creates an object of the
// current tool, the drag shapes it, the release finishes it (kept when valid, and the
// document is registered with the store on the first one), and the tool is reset.
//
// The K-line page owns one per price window and:
//   - after a security or period is shown:    mResetDODoc(fullCode, kType)
//   - Delete:                                  mDelCurObj()
//   - the palette's "clear all":               mDelAllObj()
//   - arrow keys, before its own handling:     mKeyDown(key, window) (true: used)
//   - the text dialog:                         TextPrompt, asked for a new text object
//   - the palette's buttons after a tool ran:  ToolFinished
// and the window forwards its mouse through TASDrawingLayer. The current tool is one value
// for the whole program (CurrentDrawTool), written by the palette. TDrawingTools
// (DrawingTools.h) binds TextPrompt, ToolFinished and "clear all" to the palette and the
// text dialog.
//
// The store outlives the layer. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ASDrawingSeam.h"
#include "DrawingDoc.h"
#include "DrawingKinds.h"

// The drawing tool chosen on the palette; tdtSelect when none.
TDOType CurrentDrawTool();
void SetCurrentDrawTool(TDOType tool);

class TDrawingLayer : public TASDrawingLayer {
  public:
    explicit TDrawingLayer(TDODoc* store);
    TDrawingLayer(const TDrawingLayer&) = delete;
    TDrawingLayer& operator=(const TDrawingLayer&) = delete;

    // Binds the drawings of `fullCode` on period `kType` and clears the selection.
    void mResetDODoc(std::string fullCode, uint8_t kType);
    const std::string& Code() const { return mCode; }
    uint8_t KLineType() const { return mKType; }
    // The bound document; nullptr before the first drawing.
    TDrawingDoc* Doc() const;
    TDrawingObj* Selected() const;
    // The object being drawn with a tool, nullptr when none.
    const TDrawingObj* Forming() const { return mNewObj.get(); }

    // Deletes the selected object (the document goes with its last one); true when one was.
    bool mDelCurObj();
    // Deletes every drawing of the security and period.
    void mDelAllObj();
    // Arrow keys on the selected object; true when it used the key.
    bool mKeyDown(int key, const TASCoordMap& map);

    // Asks the text of a new text object at `pt` (centre coordinates); false drops it.
    std::function<bool(QPoint pt, TDrawText* text)> TextPrompt;
    // Called after a tool has run and been reset.
    std::function<void()> ToolFinished;

    // ---- TASDrawingLayer ----
    void mPaint(QPainter& p, const TASCoordMap& map) override;
    bool mSelectAt(QPoint pt, const TASCoordMap& map) override;
    bool mHasSelection() const override { return Selected() != nullptr; }
    void mDragTo(QPoint pt, const TASCoordMap& map) override;
    void mEndDrag() override;
    bool mHitSelected(QPoint pt, const TASCoordMap& map) const override;
    bool mToolActive() const override;
    void mToolDown(QPoint pt, const TASCoordMap& map) override;
    void mToolMove(QPoint pt, const TASCoordMap& map) override;
    void mToolUp(QPoint pt, const TASCoordMap& map) override;

  private:
    // The bound document, registered with the store when it has none yet.
    TDrawingDoc* mDocForDrawing();
    // Unregisters and frees the bound document once it holds nothing.
    void mDropEmptyDoc();
    void mEraseAt(QPoint pt, const TASCoordMap& map);
    void mFinishTool();

    TDODoc* mStore;
    std::string mCode;
    uint8_t mKType = 0;
    TDrawingObj* mObjSelected = nullptr;
    std::unique_ptr<TDrawingObj> mNewObj;
    bool mToolPressed = false;
    bool mDragging = false;
};
