// TDrawToolForm: the drawing palette of the K-line page, a narrow always-on-top window of
// twenty tool spots. A click on a tool's spot toggles that tool as the program's current
// drawing tool (CurrentDrawTool, read by the price windows on every mouse event); the eraser
// toggles the same way; the bin asks "确定要清空所有图形吗？" and, on OK, lets the page delete
// every drawing of the shown security and period (OnDeleteAll). Either way the bin leaves
// no tool chosen.
//
// While the palette is shown, and while the mouse is over it, the program's mouse hook is
// off (mActiveHookMouse to every listener), so a click on the palette is not taken for a
// click on the chart; hiding or closing it sets the tool back to none and the hook on.
//
// Made by the page on first use with the caption "画线", freed with the page. Main thread.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "DrawingObj.h"
#include "shell/ZtoBaseDialogFrm.h"

class TListenerRegistry;

// One spot of the palette: its name, its hint and the tool it chooses (kDeleteAllSpot for
// the bin).
struct TDrawToolSpot {
    const char* name;
    const char16_t* hint;
    int tool;
};
constexpr int kDeleteAllSpot = -1;
extern const std::array<TDrawToolSpot, 20> kDrawToolSpots;

// The picture of the spots: hand cursor and hint over a spot, a hover and a chosen look.
class TDrawToolSpots : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSpot = 30;
    explicit TDrawToolSpots(QWidget* parent);

    // The spot under `pt`, -1 between spots.
    int SpotAt(QPoint pt) const;
    QRect SpotRect(int spot) const;
    int Selected() const { return selected_; }
    void SetSelected(int spot);
    int Hover() const { return hover_; }

  signals:
    void spotClicked(int spot);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void SetHover(int spot);

    int selected_ = -1;
    int hover_ = -1;
};

class TDrawToolForm : public TZtoBaseDialogForm {
    Q_OBJECT
  public:
    // `hooks`: told to switch the mouse hook (may be nullptr).
    TDrawToolForm(QWidget* owner, const QString& caption, TListenerRegistry* hooks);

    TDrawToolSpots* imgTools() const { return spots_; }
    // Deselects the chosen spot and leaves no tool chosen (after a tool ran).
    void mClearAllSelected();

    // The page deletes every drawing of the shown security and period.
    std::function<void()> OnDeleteAll;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void mSpotClicked(int spot);
    void mDeleteAll();
    void mHookMouse(bool on);

    TListenerRegistry* hooks_;
    TDrawToolSpots* spots_ = nullptr;
};
