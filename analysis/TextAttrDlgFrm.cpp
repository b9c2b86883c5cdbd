/*
 * Builds the text-object dialog: a font family, an editable size, a colour swatch and a one-line
 * text memo, with OK and Cancel. mSetTxt loads a TDrawText into the controls, and mGetTxt reads
 * them back. OK accepts only when mGetTxt succeeds. The colour is kept in colour_ in the layout
 * WindowsColour builds, and drawpaint::Colour converts it for the swatch and the colour picker.
 * showEvent turns listeners' mouse hooks off once and done turns them back on, with hookOff_
 * pairing the two calls.
 */
#include "TextAttrDlgFrm.h"

#include <QColorDialog>
#include <QComboBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "DrawPaint.h"
#include "core/Listeners.h"
#include "shell/ZtoHintDialogFrm.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kClient(293, 254);
// Sizes a text object can take; larger ones are drawn at the painter's limit anyway.
constexpr int kMinPoints = 1;
constexpr int kMaxPoints = 99;

// Red goes in bits 0-7, green in bits 8-15 and blue in bits 16-23. For example, QColor(255, 128,
// 0) becomes 0x0080FF.
uint32_t WindowsColour(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

QLabel* Caption(const QString& text, QWidget* parent, QPoint at) {
    auto* l = new QLabel(text, parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    l->setPalette(pal);
    l->move(at);
    return l;
}

}  // namespace

TTextAttrDialogForm::TTextAttrDialogForm(QWidget* owner, const QString& caption,
                                         TListenerRegistry* hooks)
    : TZtoBaseDialogForm(owner, caption), hooks_(hooks) {
    setFixedSize(kClient);
    QWidget* body = pnlCenter();

    Caption(u"字体"_s, body, {16, 17});
    cbbFontFamily_ = new QComboBox(body);
    cbbFontFamily_->setObjectName(u"cbbFontFamily"_s);
    cbbFontFamily_->addItems({u"宋体"_s, u"楷体"_s, u"黑体"_s, u"仿宋"_s});
    cbbFontFamily_->setCurrentIndex(0);
    cbbFontFamily_->setGeometry(50, 12, 90, 24);

    Caption(u"字号"_s, body, {156, 17});
    cbbFontSize_ = new QComboBox(body);
    cbbFontSize_->setObjectName(u"cbbFontSize"_s);
    cbbFontSize_->setEditable(true);
    cbbFontSize_->addItems({u"6"_s, u"8"_s, u"10"_s, u"12"_s, u"14"_s, u"16"_s});
    cbbFontSize_->setCurrentIndex(2);
    // A size is a whole number of points; anything else cannot be typed.
    cbbFontSize_->setValidator(new QIntValidator(kMinPoints, kMaxPoints, cbbFontSize_));
    cbbFontSize_->setGeometry(190, 12, 86, 24);

    Caption(u"颜色"_s, body, {16, 52});
    shpColor_ = new QWidget(body);
    shpColor_->setObjectName(u"shpColor"_s);
    shpColor_->setGeometry(50, 48, 28, 22);
    shpColor_->setAutoFillBackground(true);
    shpColor_->setCursor(Qt::PointingHandCursor);
    shpColor_->installEventFilter(this);
    SetColour(kDrawYellow);

    mmoText_ = new QPlainTextEdit(body);
    mmoText_->setObjectName(u"mmoText"_s);
    mmoText_->setGeometry(16, 82, kClient.width() - 34, 84);
    mmoText_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves the focus instead of inserting a tab character.
    mmoText_->setTabChangesFocus(true);
    mmoText_->installEventFilter(this);
    connect(mmoText_, &QPlainTextEdit::textChanged, this, &TTextAttrDialogForm::mLimitText);

    btnOK_ = MakeDialogButton(u"确定"_s, body);
    btnOK_->setObjectName(u"btnOK"_s);
    btnOK_->move(50, 178);
    btnCancle_ = MakeDialogButton(u"取消"_s, body);
    btnCancle_->setObjectName(u"btnCancle"_s);
    btnCancle_->move(156, 178);
    connect(btnOK_, &QPushButton::clicked, this, &TTextAttrDialogForm::mOK);
    connect(btnCancle_, &QPushButton::clicked, this, &QDialog::reject);
}

void TTextAttrDialogForm::SetColour(uint32_t windowsColour) {
    // Only the low 24 colour bits are kept, whatever the caller passes in the top byte.
    colour_ = windowsColour & 0xFFFFFF;
    QPalette pal = shpColor_->palette();
    pal.setColor(QPalette::Window, drawpaint::Colour(colour_));
    shpColor_->setPalette(pal);
}

void TTextAttrDialogForm::mLocation(int ax, int ay) {
    // The dialog's top-left corner goes 45 pixels left of and 10 pixels above the given point.
    move(ax - 45, ay - 10);
}

bool TTextAttrDialogForm::mGetTxt(TDrawText* out) const {
    const QString text = mmoText_->toPlainText().trimmed();
    // A false return leaves *out unchanged. Text that is only spaces counts as empty.
    if (text.isEmpty()) return false;
    bool whole = false;
    const int points = cbbFontSize_->currentText().trimmed().toInt(&whole);
    // The trimmed size must parse as a whole number from 1 to 99; for example, "12 " passes and
    // "12.5" fails.
    if (!whole || points < kMinPoints || points > kMaxPoints) return false;
    out->text = text;
    out->colour = colour_;
    out->fontSize = points;
    out->fontName = cbbFontFamily_->currentText();
    return true;
}

void TTextAttrDialogForm::mSetTxt(const TDrawText& in) {
    mmoText_->setPlainText(in.text);
    SetColour(in.colour);
    // An editable combo shows the number even when it is not one of the listed sizes.
    cbbFontSize_->setCurrentText(QString::number(in.fontSize));
    const int family = cbbFontFamily_->findText(in.fontName);
    // An unknown family name keeps the current selection.
    if (family >= 0) cbbFontFamily_->setCurrentIndex(family);
}

void TTextAttrDialogForm::mOK() {
    TDrawText probe;
    // Invalid input keeps the dialog open without a message.
    if (mGetTxt(&probe)) accept();
}

void TTextAttrDialogForm::mPickColour() {
    const QColor c = QColorDialog::getColor(drawpaint::Colour(colour_), this, windowTitle(),
                                            QColorDialog::DontUseNativeDialog);
    // Cancelling the picker returns an invalid colour, so the colour stays as it was.
    if (c.isValid()) SetColour(WindowsColour(c));
}

void TTextAttrDialogForm::mLimitText() {
    // Typed or pasted: one line, no longer than the file keeps, cut between characters.
    const QString now = mmoText_->toPlainText();
    QString kept = now;
    // Line breaks become spaces before the length cut, so pasted text stays on one line.
    kept.replace(u'\n', u' ').replace(u'\r', u' ').replace(QChar::ParagraphSeparator, u' ');
    kept = CutToUnits(kept, kMaxUnits);
    // Returning when nothing changed avoids resetting the text and moving the cursor to the end on
    // every keystroke.
    if (kept == now) return;
    const QSignalBlocker block(mmoText_);
    mmoText_->setPlainText(kept);
    mmoText_->moveCursor(QTextCursor::End);
}

void TTextAttrDialogForm::mHookMouse(bool on) {
    if (hooks_ != nullptr) hooks_->Each([on](TDataNotify& n) { n.mActiveHookMouse(on); });
}

void TTextAttrDialogForm::showEvent(QShowEvent* event) {
    TZtoBaseDialogForm::showEvent(event);
    // hookOff_ makes repeated show events turn the hook off only once.
    if (!hookOff_) {
        hookOff_ = true;
        mHookMouse(false);
    }
    mmoText_->setFocus();
}

void TTextAttrDialogForm::done(int result) {
    // done runs for OK, Cancel and closing alike, so the hook is restored on every way out.
    if (hookOff_) {
        hookOff_ = false;
        mHookMouse(true);
    }
    TZtoBaseDialogForm::done(result);
}

bool TTextAttrDialogForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == shpColor_) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            mPickColour();
            // The left press is consumed so the swatch does nothing else with it.
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == mmoText_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return and Enter are dropped before the memo sees them, so no line break is ever
            // typed.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    // The title strip and the body drag the window.
    return TZtoBaseDialogForm::eventFilter(watched, event);
}
