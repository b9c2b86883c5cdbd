// TMainFrm: the input hooks, the keyboard wizard and the global keys.
//
// The keyboard hook sees every key pressed in the main window before the control with the
// focus does: letters and digits typed where no text input has the focus open the wizard
// and land in its edit; the wizard's list keys go to its list; the global keys of the
// terminal run and are swallowed; every other key goes to the view's mFormKeyDown.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include "CommandWord.h"
#include "Hooks.h"
#include "KBWizPanel.h"
#include "Main.h"
#include "NavHistory.h"
#include "Navigator.h"
#include "ZtoBaseFrame.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

namespace {

// Counts as typed-text input only an editable combo box, a line edit, a text edit, a plain text
// edit or any spin box. A null focus or a read-only combo is no input, so the wizard, the view and
// Backspace, Escape and Home still get their keys there.
bool IsTextInput(const QWidget* w) {
    if (w == nullptr) return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// Only digits and letters with no Ctrl, Alt or Meta start the wizard. Shift is allowed, so Shift+A
// qualifies, while Alt+1 or Ctrl+T are left for mGlobalKey.
bool IsWizardKey(int key, Qt::KeyboardModifiers shift) {
    if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

// Views that follow the pointer even over their child controls.
bool TakesMouse(TChildType kind) {
    // Only these kinds get moves, presses, releases and double clicks forwarded by OnMouseHook;
    // every other view gets the pointer through normal Qt delivery alone.
    return kind == ctTrend || kind == ctKLine || kind == ctCJMX || kind == ctTJXG;
}

}  // namespace

void TMainFrm::mActiveKeyHook(bool on) {
    mKeyHook->SetActive(on);
}
void TMainFrm::mActiveMouseHook(bool on) {
    mMouseHook->SetActive(on);
}
void TMainFrm::mFocusKBWizEdit() {
    KBWizEdit_->setFocus(Qt::OtherFocusReason);
}

// The vertical step of angleDelta (120 per notch on a common wheel) goes to the view with the
// global pointer position and the modifiers.
void TMainFrm::wheelEvent(QWheelEvent* event) {
    // A turn that no control used reaches the window: the view on screen gets it.
    if (mCurrChild()) {
        mCurrChild()->mMouseWheel(event->angleDelta().y(), event->globalPosition().toPoint(),
                                  event->modifiers());
    }
    // Accepted even with no view on screen, so the turn is not passed on any further.
    event->accept();
}

// Returning true swallows the key before the focused control sees it; false lets it go on. Keys
// for any other window, such as a dialog, pass untouched.
bool TMainFrm::OnKeyHook(QWindow* window, QEvent* event) {
    if (window != windowHandle()) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    int key = ke->key();
    // Clearing the keypad modifier makes numeric-pad keys compare like the main row: keypad 5
    // arrives as Key_5 with KeypadModifier and still counts as a wizard key.
    const Qt::KeyboardModifiers shift = ke->modifiers() & ~Qt::KeypadModifier;
    QWidget* focus = QApplication::focusWidget();
    const bool inputFocused = IsTextInput(focus);
    // Releases are never swallowed. The view hears mFormKeyUp only when no text input has the
    // focus, which matches when it hears mFormKeyDown.
    if (event->type() == QEvent::KeyRelease) {
        if (!inputFocused && mCurrChild()) mCurrChild()->mFormKeyUp(key, shift);
        return false;
    }

    // The wizard's list keys, while its panel is open.
    if (KBWizPanel_->isVisible()) {
        // While the panel is open, the list keys, Return/Enter and Escape belong to it. mListKey
        // decides whether a list key is swallowed, and letters fall through to keep reaching the
        // edit.
        switch (key) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                return KBWizPanel_->mListKey(key);
            case Qt::Key_Return:
            case Qt::Key_Enter:
                mRunKBWizSelection();
                return true;
            case Qt::Key_Escape:
                mResetKBWiz();
                return true;
            default:
                break;
        }
    }

    // Typing a code or pinyin anywhere opens the wizard; the key then lands in its edit.
    if (!inputFocused && IsWizardKey(key, shift) &&
        !(mCurrChild() && mCurrChild()->mClaimsKey(key, shift))) {
        // Returns false so the pressed key continues into the edit that mShowKBWiz has just
        // focused, making it the first character of the search. A view that claims the key keeps
        // it instead.
        mShowKBWiz();
        return false;
    }
    // Global keys come after the wizard, so a plain letter or digit outside an input never reaches
    // them unless the view claims it.
    if (mGlobalKey(key, shift, inputFocused)) return true;
    if (inputFocused || mCurrChild() == nullptr) return false;
    // After the view has the key, paging and left/right arrows are swallowed so a focused list or
    // scroll control does not move as well; every other key still reaches the focused control.
    mCurrChild()->mFormKeyDown(key, shift);
    return ke->key() == Qt::Key_PageUp || ke->key() == Qt::Key_PageDown ||
           ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right;
}

bool TMainFrm::mGlobalKey(int key, Qt::KeyboardModifiers shift, bool inputFocused) {
    const bool plain = (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    // The match is on exactly Alt, so Alt+Shift+1 is not a global key. Alt+1 to Alt+8 pass key -
    // Key_0 to mOpenChart, so Alt+3 gives 3.
    if (shift == Qt::AltModifier) {
        if (key >= Qt::Key_1 && key <= Qt::Key_8) {
            navigator_->mOpenChart(ctTrend, navigator_->mCurrentSecurity(), key - Qt::Key_0);
            return true;
        }
        if (key == Qt::Key_X) {
            MinimizeToTray();
            return true;
        }
        return false;
    }
    if (shift == Qt::ControlModifier && key == Qt::Key_T) {
        navigator_->mCmdExec(TCommandWord::Of(TCommand::Selection));
        return true;
    }
    // The function keys need no Ctrl, Alt or Meta but allow Shift, and they run even while a text
    // input has the focus.
    if (!plain) return false;
    switch (key) {
        case Qt::Key_F1:
            navigator_->mCmdExec(TCommandWord::Of(TCommand::TradeDetails));
            return true;
        case Qt::Key_F3:
            navigator_->mOpenChart(ctKLine, ds_.mGetCommByCode("SH000001"), -1);
            return true;
        case Qt::Key_F4:
            navigator_->mOpenChart(ctKLine, ds_.mGetCommByCode("SZ399001"), -1);
            return true;
        case Qt::Key_F5:
            navigator_->mCmdExec(TCommandWord::Of(TCommand::SwitchChart));
            return true;
        case Qt::Key_F6:
            navigator_->mCmdExec(TCommandWord::Of(TCommand::Watchlist));
            return true;
        case Qt::Key_F8: {
            // On a K-line view F8 steps the period, wrapping modulo 10 (period 9 gives 0). From
            // any other view it opens a K-line with period 5.
            const int period = mCurrChild() && mCurrChild()->FrameType() == ctKLine
                                   ? (mCurrChild()->mPeriod() + 1) % 10
                                   : 5;
            navigator_->mOpenChart(ctKLine, navigator_->mCurrentSecurity(), period);
            return true;
        }
        case Qt::Key_F10:
            navigator_->mCmdExec(TCommandWord::Of(TCommand::CompanyInfo));
            return true;
        case Qt::Key_F12:
            navigator_->mCmdExec(TCommandWord::Of(TCommand::Broker));
            return true;
        default:
            break;
    }
    // The keys below act only outside text inputs, and a view that claims one of them gets it
    // first.
    if (inputFocused) return false;
    const bool claimed = mCurrChild() && mCurrChild()->mClaimsKey(key, shift);
    switch (key) {
        case Qt::Key_Backspace:
            if (claimed) return false;
            navigator_->NavHistory()->mNav(gtBackward);
            return true;
        case Qt::Key_Escape:
            if (claimed) {
                int k = key;
                mCurrChild()->mFormKeyDown(k, shift);
                return true;
            }
            // The selected tab is closed unless it is tab 0, the home page, or no tab is selected
            // (-1). Escape is swallowed either way.
            if (TVirtualTabControl* tabs = navigator_->VTabControl(); tabs->ItemIndex() > 0) {
                tabs->mRemoveTab(tabs->ItemIndex());
            }
            return true;
        case Qt::Key_Home: {
            const TChildType kind = mCurrChild() ? mCurrChild()->FrameType() : ctHomePage;
            // On K-line and quote-board views, Home stays with the view, as does a claimed Home.
            // Elsewhere it goes to the home page.
            if (claimed || kind == ctKLine || kind == ctPriceList) return false;
            TGoToArgs a;
            a.kind = ctHomePage;
            navigator_->mGoTo(a);
            return true;
        }
        default:
            return false;
    }
}

// Watches only and never swallows: returns false on every path.
bool TMainFrm::OnMouseHook(QWindow* window, QEvent* event) {
    if (window != windowHandle()) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint global = me->globalPosition().toPoint();
    const bool press = event->type() == QEvent::MouseButtonPress &&
                       (me->button() == Qt::LeftButton || me->button() == Qt::RightButton);
    // A left or right press while the panel is open is mapped into window coordinates. It is then
    // tested against the panel's geometry and the rectangle of KBWizArea_.
    if (press && KBWizPanel_->isVisible()) {
        // A click outside the panel and its edit closes the wizard.
        const QPoint at = mapFromGlobal(global);
        const QRect edit(KBWizArea_->mapTo(this, QPoint(0, 0)), KBWizArea_->size());
        if (!KBWizPanel_->geometry().contains(at) && !edit.contains(at)) mResetKBWiz();
    }
    if (mCurrChild() == nullptr || !TakesMouse(mCurrChild()->FrameType())) return false;
    switch (event->type()) {
        case QEvent::MouseMove:
            // Repeated moves at the same global point reach the view once. mbMousePoint holds the
            // last point forwarded.
            if (global != mbMousePoint) {
                mbMousePoint = global;
                mCurrChild()->mMouseMove(global);
            }
            break;
        case QEvent::MouseButtonPress:
            mCurrChild()->mMouseDown(me->button(), global);
            break;
        case QEvent::MouseButtonRelease:
            mCurrChild()->mMouseUp(me->button(), global);
            break;
        case QEvent::MouseButtonDblClick:
            mCurrChild()->mDoubleClick(global);
            break;
        default:
            break;
    }
    return false;  // the controls under the pointer still get their clicks
}

void TMainFrm::mShowKBWiz() {
    if (!KBWizPanel_->isVisible()) {
        const QPoint edit = KBWizArea_->mapTo(this, QPoint(0, 0));
        // Aligns the panel's left edge with the edit, but keeps the panel inside the window. With
        // a width of 1000, a panel of 300 and the edit at 850, x is 700. A panel wider than the
        // window sits at 0.
        const int x = std::clamp(edit.x(), 0, std::max(0, width() - KBWizPanel_->width()));
        // The panel's bottom edge meets the top of the status line.
        KBWizPanel_->move(x, statusLine_->mapTo(this, QPoint(0, 0)).y() - KBWizPanel_->height());
        KBWizPanel_->show();
        KBWizPanel_->raise();
        // The mouse hook is switched on so a click outside the panel can close it.
        mActiveMouseHook(true);
    }
    // Focus and caret go to the end even when the panel was already open, so the key that follows
    // is appended.
    KBWizEdit_->setFocus(Qt::OtherFocusReason);
    KBWizEdit_->end(false);
}

void TMainFrm::mOnKBWizEdit(const QString& text) {
    const bool analysis = mCurrChild() && mCurrChild()->FrameType() == ctKLine;
    // On a K-line view the input is matched in analysis mode; everywhere else in normal mode.
    KBWizPanel_->mSetInput(text, analysis ? TMatchType::mtAnalyze : TMatchType::mtNormal);
    // Typing straight into the edit opens the panel too.
    if (!text.isEmpty() && !KBWizPanel_->isVisible()) mShowKBWiz();
}

void TMainFrm::mResetKBWiz() {
    // Signals are blocked while clearing, so emptying the edit emits no text-change signal.
    KBWizEdit_->blockSignals(true);
    KBWizEdit_->clear();
    KBWizEdit_->blockSignals(false);
    KBWizPanel_->List().mClear();
    KBWizPanel_->mRefresh();
    KBWizPanel_->hide();
    // Focus returns to the view on screen, or to the main panel when there is none.
    if (mCurrChild()) {
        mCurrChild()->setFocus(Qt::OtherFocusReason);
    } else {
        mainPanel_->setFocus(Qt::OtherFocusReason);
    }
}

void TMainFrm::mRunKBWizSelection() {
    const TKBWizEntry* selected = KBWizPanel_->List().mSelected();
    // The entry is copied before mResetKBWiz clears the list the pointer points into. No
    // selection, or an entry with no item, only closes the wizard.
    const TKBWizEntry entry = selected ? *selected : TKBWizEntry{};
    mResetKBWiz();
    if (entry.item) navigator_->mKBWizExec(entry);
}
