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

#include "Hooks.h"
#include "KBWizPanel.h"
#include "Main.h"
#include "NavHistory.h"
#include "ZtoBaseFrame.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

namespace {

bool IsTextInput(const QWidget* w) {
    if (w == nullptr) return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

bool IsWizardKey(int key, Qt::KeyboardModifiers shift) {
    if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

// Views that follow the pointer even over their child controls.
bool TakesMouse(TChildType kind) {
    return kind == ctTrend || kind == ctKLine || kind == ctCJMX || kind == ctTJXG;
}

}  // namespace

void TMainFrm::mActiveKeyHook(bool on) { mKeyHook->SetActive(on); }
void TMainFrm::mActiveMouseHook(bool on) { mMouseHook->SetActive(on); }
void TMainFrm::mFocusKBWizEdit() { KBWizEdit_->setFocus(Qt::OtherFocusReason); }

void TMainFrm::wheelEvent(QWheelEvent* event) {
    // A turn that no control used reaches the window: the view on screen gets it.
    if (mCurrChild_) {
        mCurrChild_->mMouseWheel(event->angleDelta().y(), event->globalPosition().toPoint(),
                                 event->modifiers());
    }
    event->accept();
}

bool TMainFrm::OnKeyHook(QWindow* window, QEvent* event) {
    if (window != windowHandle()) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    int key = ke->key();
    const Qt::KeyboardModifiers shift = ke->modifiers() & ~Qt::KeypadModifier;
    QWidget* focus = QApplication::focusWidget();
    const bool inputFocused = IsTextInput(focus);
    if (event->type() == QEvent::KeyRelease) {
        if (!inputFocused && mCurrChild_) mCurrChild_->mFormKeyUp(key, shift);
        return false;
    }

    // The wizard's list keys, while its panel is open.
    if (KBWizPanel_->isVisible()) {
        switch (key) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: return KBWizPanel_->mListKey(key);
            case Qt::Key_Return:
            case Qt::Key_Enter: mRunKBWizSelection(); return true;
            case Qt::Key_Escape: mResetKBWiz(); return true;
            default: break;
        }
    }

    // Typing a code or pinyin anywhere opens the wizard; the key then lands in its edit.
    if (!inputFocused && IsWizardKey(key, shift) &&
        !(mCurrChild_ && mCurrChild_->mClaimsKey(key, shift))) {
        mShowKBWiz();
        return false;
    }
    if (mGlobalKey(key, shift, inputFocused)) return true;
    if (inputFocused || mCurrChild_ == nullptr) return false;
    mCurrChild_->mFormKeyDown(key, shift);
    return ke->key() == Qt::Key_PageUp || ke->key() == Qt::Key_PageDown ||
           ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right;
}

bool TMainFrm::mGlobalKey(int key, Qt::KeyboardModifiers shift, bool inputFocused) {
    const bool plain = (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    if (shift == Qt::AltModifier) {
        if (key >= Qt::Key_1 && key <= Qt::Key_8) {
            mOpenChart(ctTrend, mCurrentSecurity(), key - Qt::Key_0);
            return true;
        }
        if (key == Qt::Key_X) {
            MinimizeToTray();
            return true;
        }
        return false;
    }
    if (shift == Qt::ControlModifier && key == Qt::Key_T) {
        mCmdExec(11u << 24);
        return true;
    }
    if (!plain) return false;
    switch (key) {
        case Qt::Key_F1: mCmdExec(13u << 24); return true;
        case Qt::Key_F3: mOpenChart(ctKLine, ds_.mGetCommByCode("SH000001"), -1); return true;
        case Qt::Key_F4: mOpenChart(ctKLine, ds_.mGetCommByCode("SZ399001"), -1); return true;
        case Qt::Key_F5: mCmdExec(6u << 24); return true;
        case Qt::Key_F6: mCmdExec(7u << 24); return true;
        case Qt::Key_F8: {
            const int period = mCurrChild_ && mCurrChild_->FrameType() == ctKLine
                                   ? (mCurrChild_->mPeriod() + 1) % 10
                                   : 5;
            mOpenChart(ctKLine, mCurrentSecurity(), period);
            return true;
        }
        case Qt::Key_F10: mCmdExec(5u << 24); return true;
        case Qt::Key_F12: mCmdExec(14u << 24); return true;
        default: break;
    }
    if (inputFocused) return false;
    const bool claimed = mCurrChild_ && mCurrChild_->mClaimsKey(key, shift);
    switch (key) {
        case Qt::Key_Backspace:
            if (claimed) return false;
            mNavHistory->mNav(gtBackward);
            return true;
        case Qt::Key_Escape:
            if (claimed) {
                int k = key;
                mCurrChild_->mFormKeyDown(k, shift);
                return true;
            }
            if (mVTabControl->ItemIndex() > 0) mVTabControl->mRemoveTab(mVTabControl->ItemIndex());
            return true;
        case Qt::Key_Home: {
            const TChildType kind = mCurrChild_ ? mCurrChild_->FrameType() : ctHomePage;
            if (kind == ctKLine || kind == ctPriceList) return false;
            TGoToArgs a;
            a.kind = ctHomePage;
            mGoTo(a);
            return true;
        }
        default: return false;
    }
}

bool TMainFrm::OnMouseHook(QWindow* window, QEvent* event) {
    if (window != windowHandle()) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint global = me->globalPosition().toPoint();
    const bool press = event->type() == QEvent::MouseButtonPress &&
                       (me->button() == Qt::LeftButton || me->button() == Qt::RightButton);
    if (press && KBWizPanel_->isVisible()) {
        // A click outside the panel and its edit closes the wizard.
        const QPoint at = mapFromGlobal(global);
        const QRect edit(KBWizArea_->mapTo(this, QPoint(0, 0)), KBWizArea_->size());
        if (!KBWizPanel_->geometry().contains(at) && !edit.contains(at)) mResetKBWiz();
    }
    if (mCurrChild_ == nullptr || !TakesMouse(mCurrChild_->FrameType())) return false;
    switch (event->type()) {
        case QEvent::MouseMove:
            if (global != mbMousePoint) {
                mbMousePoint = global;
                mCurrChild_->mMouseMove(global);
            }
            break;
        case QEvent::MouseButtonPress: mCurrChild_->mMouseDown(me->button(), global); break;
        case QEvent::MouseButtonRelease: mCurrChild_->mMouseUp(me->button(), global); break;
        case QEvent::MouseButtonDblClick: mCurrChild_->mDoubleClick(global); break;
        default: break;
    }
    return false;  // the controls under the pointer still get their clicks
}

void TMainFrm::mShowKBWiz() {
    if (!KBWizPanel_->isVisible()) {
        const QPoint edit = KBWizArea_->mapTo(this, QPoint(0, 0));
        const int x = std::clamp(edit.x(), 0, std::max(0, width() - KBWizPanel_->width()));
        KBWizPanel_->move(x, statusLine_->mapTo(this, QPoint(0, 0)).y() - KBWizPanel_->height());
        KBWizPanel_->show();
        KBWizPanel_->raise();
        mActiveMouseHook(true);
    }
    KBWizEdit_->setFocus(Qt::OtherFocusReason);
    KBWizEdit_->end(false);
}

void TMainFrm::mOnKBWizEdit(const QString& text) {
    const bool analysis = mCurrChild_ && mCurrChild_->FrameType() == ctKLine;
    KBWizPanel_->mSetInput(text, analysis ? TMatchType::mtAnalyze : TMatchType::mtNormal);
    // Typing straight into the edit opens the panel too.
    if (!text.isEmpty() && !KBWizPanel_->isVisible()) mShowKBWiz();
}

void TMainFrm::mResetKBWiz() {
    KBWizEdit_->blockSignals(true);
    KBWizEdit_->clear();
    KBWizEdit_->blockSignals(false);
    KBWizPanel_->List().mClear();
    KBWizPanel_->mRefresh();
    KBWizPanel_->hide();
    if (mCurrChild_) {
        mCurrChild_->setFocus(Qt::OtherFocusReason);
    } else {
        mainPanel_->setFocus(Qt::OtherFocusReason);
    }
}

void TMainFrm::mRunKBWizSelection() {
    const TKBWizEntry* selected = KBWizPanel_->List().mSelected();
    const TKBWizEntry entry = selected ? *selected : TKBWizEntry{};
    mResetKBWiz();
    if (entry.item) mKBWizExec(entry);
}

void TMainFrm::mKBWizExec(const TKBWizEntry& entry) {
    const TCmdItem& item = *entry.item;
    TZtoBaseFrame* cur = mCurrChild_;
    switch (item.meCmdType) {
        case cdtCommodity: {
            const TCommodity* c = ds_.mGetCommByCode(item.mstrCode);
            if (c == nullptr) return;
            // The security view on screen shows the new security; else the K-line chart.
            const TChildType kind = cur && (cur->FrameType() == ctTrend || cur->FrameType() == ctKLine ||
                                            cur->FrameType() == ctF10 || cur->FrameType() == ctCJMX)
                                        ? cur->FrameType()
                                        : ctKLine;
            if (kind == ctF10 || kind == ctCJMX) {
                TGoToArgs a;
                a.kind = kind;
                a.exchange = c->miExc();
                a.security = c->mwID();
                a.setIndex = cur->SetIndex();
                a.sortType = cur->SortType();
                a.sortField = cur->SortField();
                mGoTo(a);
            } else {
                mOpenChart(kind, c, -1);
            }
            return;
        }
        case cdtFormula:
            if (cur && cur->FrameType() == ctKLine) cur->mShowIndicator(QString::fromStdString(entry.key));
            return;
        case cdtPlank: return;
        case cdtHotKey: break;
    }
    if (item.miID != 0) {
        mCmdExec(static_cast<uint32_t>(item.miID));
        return;
    }
    const std::string& key = entry.key;
    const char* index = key == "03" || key == "999999" ? "SH000001"
                        : key == "04"                  ? "SZ399001"
                        : key == "999998"              ? "SH000002"
                        : key == "999997"              ? "SH000003"
                                                       : nullptr;
    if (index != nullptr) {
        mOpenChart(ctKLine, ds_.mGetCommByCode(index), -1);
    } else if (key == "08") {
        const int period = cur && cur->FrameType() == ctKLine ? (cur->mPeriod() + 1) % 10 : 5;
        mOpenChart(ctKLine, mCurrentSecurity(), period);
    } else if (key.size() == 2 && key >= "91" && key <= "98") {
        mOpenChart(ctKLine, mCurrentSecurity(), (key[1] - '0') % 10 - 1);
    }
}
