// TDrawingTools: the drawing tools as the K-line page uses them. It owns the palette (made on
// first use with the caption "画线") and binds the price window's drawing layer to it and to
// the text dialog:
//   the "画线" label:               mOpenPalette(below the label) / mHidePalette()
//   route the mouse to drawing:     FShowing()
//   the current tool:               CurrentTool()
//   a tool has run:                 the layer calls ToolFinished -> the palette clears
//   the palette's bin, after OK:    the layer deletes every drawing of the security and
//                                   period, the window repaints
//   a new text object:              the layer asks TextPrompt -> the text dialog
//                                   "文本样式设置" at the click
//
// The page owns it; the window and the layer outlive it or are detached first (mAttach with
// nullptr). Main thread.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <memory>

#include "DrawToolFrm.h"
#include "DrawingObj.h"

class QWidget;
class TAnalysisGraphics;
class TDrawingLayer;
class TListenerRegistry;
struct TDrawText;

class TDrawingTools : public QObject {
    Q_OBJECT
  public:
    // `page`: the palette's and dialogs' owner; `hooks`: told to switch the mouse hook (may
    // be nullptr).
    TDrawingTools(QWidget* page, TListenerRegistry* hooks);
    ~TDrawingTools() override;

    // Shows the palette with its top-left at `globalTopLeft`.
    void mOpenPalette(QPoint globalTopLeft);
    void mHidePalette();
    // The palette, nullptr before its first use.
    TDrawToolForm* Palette() const { return palette_; }
    bool FShowing() const;
    TDOType CurrentTool() const;

    // Binds the price window and its layer (nullptr detaches).
    void mAttach(TAnalysisGraphics* window, TDrawingLayer* layer);
    // After a tool ran: no tool chosen, the window repainted.
    void mOnDrawingFinished();
    // Every drawing of the shown security and period deleted, the window repainted.
    void mDeleteAll();
    // The text dialog for a new text object at `pt` (the window's centre coordinates);
    // false when it was cancelled.
    bool mAskText(QPoint pt, TDrawText* out);

  private:
    QWidget* page_;
    TListenerRegistry* hooks_;
    QPointer<TDrawToolForm> palette_;  // a child of the page
    TAnalysisGraphics* window_ = nullptr;
    TDrawingLayer* layer_ = nullptr;
};
