// TTextAttrDialogForm: asks the text, colour, font and size of a new text object on the
// K-line chart. The text is one line of at most 60 UTF-16 units (what the drawing file
// holds), Enter does not break it; OK closes only when the text, trimmed, is not empty and
// the size is a whole number of points; Cancel closes. A left click on the colour swatch
// opens the colour dialog.
//
// Showing it switches the program's mouse hook off (mActiveHookMouse to every listener) and
// puts the focus into the text; closing switches the hook on. Made for each new text
// object and freed after it closes. Main thread.
#pragma once

#include "DrawingKinds.h"
#include "shell/ZtoBaseDialogFrm.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TListenerRegistry;

class TTextAttrDialogForm : public TZtoBaseDialogForm {
    Q_OBJECT
  public:
    static constexpr int kMaxUnits = TTextBox::kTextUnits;

    // `hooks`: told to switch the mouse hook (may be nullptr).
    TTextAttrDialogForm(QWidget* owner, const QString& caption, TListenerRegistry* hooks);

    // Places the dialog by the click at (ax, ay), screen coordinates.
    void mLocation(int ax, int ay);
    // The trimmed text, the colour, the font's name and size; false when the text is empty
    // or the size is not a whole number.
    bool mGetTxt(TDrawText* out) const;
    // Fills the controls from an existing text object.
    void mSetTxt(const TDrawText& in);
    // The swatch's colour (a Windows colour).
    uint32_t Colour() const { return colour_; }
    void SetColour(uint32_t windowsColour);

    QComboBox* cbbFontFamily() const { return cbbFontFamily_; }
    QComboBox* cbbFontSize() const { return cbbFontSize_; }
    QWidget* shpColor() const { return shpColor_; }
    QPlainTextEdit* mmoText() const { return mmoText_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancle() const { return btnCancle_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void mOK();
    void mPickColour();
    void mLimitText();
    void mHookMouse(bool on);

    TListenerRegistry* hooks_;
    uint32_t colour_ = kDrawYellow;
    QComboBox* cbbFontFamily_ = nullptr;
    QComboBox* cbbFontSize_ = nullptr;
    QWidget* shpColor_ = nullptr;
    QPlainTextEdit* mmoText_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancle_ = nullptr;
    bool hookOff_ = false;
};
