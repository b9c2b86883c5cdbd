/*
 * Drives the hint and yes/no dialogs through their real modal loops and checks what exec()
 * returns. Confirming, Return and Enter accept, while closing, cancelling and Escape reject. The
 * caption setter updates both the stored caption and its label.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "shell/ImageButton.h"
#include "shell/ZtoHintDialogFrm.h"
#include "shell/ZtoYesNoDialogFrm.h"

namespace {

// Runs `act` on the dialog once its modal loop is running, then returns exec()'s result.
template <typename Dialog, typename Act>
int ExecWith(Dialog& d, Act act) {
    // A zero-delay single shot runs only once the event loop turns, which is inside exec(), so act
    // sees the dialog while it is modal. act must close the dialog, or exec() never returns. Using
    // &d as the context drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, &d, [&d, act] { act(d); });
    return d.exec();
}

TEST(ZtoDialogsTest, HintDialogShowsTextAndCaption) {
    TZtoHintDialogForm d(nullptr, QStringLiteral("账号不能为空。"), QStringLiteral("提示"));
    const int r = ExecWith(d, [](TZtoHintDialogForm& f) {
        EXPECT_EQ(f.lblCaption()->text(), QStringLiteral("提示"));
        EXPECT_EQ(f.lblHint()->text(), QStringLiteral("账号不能为空。"));
        f.lblConfirm()->click();
    });
    EXPECT_EQ(r, QDialog::Accepted);

    TZtoHintDialogForm closed(nullptr, QStringLiteral("x"), QStringLiteral("提示"));
    // The close button rejects even when its signal is emitted directly rather than clicked.
    EXPECT_EQ(ExecWith(closed, [](TZtoHintDialogForm& f) { emit f.btnClose()->clicked(); }),
              QDialog::Rejected);
    // The caption can still be changed after the dialog has closed.
    closed.SetCaption(QStringLiteral("其他"));
    EXPECT_EQ(closed.mstrCaption(), QStringLiteral("其他"));
    EXPECT_EQ(closed.lblCaption()->text(), QStringLiteral("其他"));
}

TEST(ZtoDialogsTest, YesNoKeys) {
    const struct {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Return, QDialog::Accepted},
                 {Qt::Key_Enter, QDialog::Accepted},
                 {Qt::Key_Escape, QDialog::Rejected}};
    for (const auto& c : cases) {
        TZtoYesNoDialogForm d(nullptr, QStringLiteral("确定要退出吗？"), QStringLiteral("提示"));
        // The key goes to whichever button has the focus; the dialog answers it either way.
        const int r = ExecWith(d, [&c](TZtoYesNoDialogForm& f) {
            f.btnCancle()->setFocus();
            // Falls back to the dialog itself when no widget holds the focus, for example when the
            // window is not active.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, c.key);
        });
        EXPECT_EQ(r, c.result) << c.key;
    }
    TZtoYesNoDialogForm d(nullptr, QStringLiteral("q"), QStringLiteral("提示"));
    // Clicking cancel rejects, just as Escape does.
    EXPECT_EQ(ExecWith(d, [](TZtoYesNoDialogForm& f) { f.btnCancle()->click(); }),
              QDialog::Rejected);
}

}  // namespace
