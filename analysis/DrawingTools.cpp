/*
 * Ties the drawing palette and the text dialog to one price window's drawing layer. The palette is
 * created on first use and deletes every drawing through the layer. mAttach installs callbacks on
 * the layer, so when a tool finishes the palette is cleared and the window repainted, and a new
 * text object asks the dialog for its text. Detaching clears those callbacks.
 */
#include "DrawingTools.h"

#include "AnalysisGraphics.h"
#include "DrawToolFrm.h"
#include "DrawingLayer.h"
#include "TextAttrDlgFrm.h"

using namespace Qt::StringLiterals;

TDrawingTools::TDrawingTools(QWidget* page, TListenerRegistry* hooks)
    : page_(page), hooks_(hooks) {}

TDrawingTools::~TDrawingTools() {
    // Removes the callbacks from the layer before this object goes away; palette_ is a QPointer,
    // so it reads null if the page has already destroyed the palette.
    mAttach(nullptr, nullptr);
    delete palette_;
}

void TDrawingTools::mOpenPalette(QPoint globalTopLeft) {
    if (palette_ == nullptr) {
        palette_ = new TDrawToolForm(page_, u"画线"_s, hooks_);
        palette_->OnDeleteAll = [this] { mDeleteAll(); };
    }
    palette_->move(globalTopLeft);
    palette_->show();
    palette_->raise();
}

void TDrawingTools::mHidePalette() {
    if (palette_ != nullptr) palette_->hide();
}

bool TDrawingTools::FShowing() const {
    return palette_ != nullptr && palette_->isVisible();
}

TDOType TDrawingTools::CurrentTool() const {
    return CurrentDrawTool();
}

void TDrawingTools::mAttach(TAnalysisGraphics* window, TDrawingLayer* layer) {
    // The previous layer loses its callbacks so it never calls back on behalf of a window that is
    // no longer attached.
    if (layer_ != nullptr) {
        layer_->ToolFinished = nullptr;
        layer_->TextPrompt = nullptr;
    }
    window_ = window;
    layer_ = layer;
    if (layer_ == nullptr) return;
    layer_->ToolFinished = [this] { mOnDrawingFinished(); };
    layer_->TextPrompt = [this](QPoint pt, TDrawText* out) { return mAskText(pt, out); };
}

void TDrawingTools::mOnDrawingFinished() {
    if (palette_ != nullptr) {
        palette_->mClearAllSelected();
    } else {
        // Without a palette, the shared tool is reset here directly.
        SetCurrentDrawTool(tdtSelect);
    }
    if (window_ != nullptr) window_->update();
}

void TDrawingTools::mDeleteAll() {
    if (layer_ != nullptr) layer_->mDelAllObj();
    if (window_ != nullptr) window_->update();
}

bool TDrawingTools::mAskText(QPoint pt, TDrawText* out) {
    // The dialog belongs to the window when one is attached, and to the page otherwise.
    QWidget* owner = window_ != nullptr ? static_cast<QWidget*>(window_) : page_;
    TTextAttrDialogForm dlg(owner, u"文本样式设置"_s, hooks_);
    const QPoint at =
        window_ != nullptr ? window_->mapToGlobal(pt + window_->mCenterRect().topLeft()) : pt;
    dlg.mLocation(at.x(), at.y());
    return dlg.exec() == QDialog::Accepted && dlg.mGetTxt(out);
}
