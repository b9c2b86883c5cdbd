// The text dialog: what OK accepts, the one-line text cut to what the file keeps, the colour
// swatch, the mouse hook and where the dialog opens.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "DrawToolTestUtil.h"
#include "analysis/TextAttrDlgFrm.h"
#include "core/Listeners.h"

namespace {

// Each test gets a fresh dialog wired to its own listener registry, with a recorder subscribed so
// the mouse hook's switching can be observed. Members initialise in declaration order, so hooks
// and rec must stay above token and dlg, which are built from them.
class TextAttrDlgFrmTest : public ::testing::Test {
  protected:
    TListenerRegistry hooks;
    THookRecorder rec;
    TListenerToken token = hooks.mAdd(rec);
    TTextAttrDialogForm dlg{nullptr, QStringLiteral("文本样式设置"), &hooks};

    // exec() with `act` run inside its loop; the result.
    template <typename Act>
    int Run(Act act) {
        // exec() blocks in its own event loop, so the action is queued on a zero timer and runs
        // only once that loop is spinning. The result is whatever exec() returns after the action
        // closes the dialog.
        QTimer::singleShot(0, &dlg, [this, act] { act(); });
        return dlg.exec();
    }
};

TEST_F(TextAttrDlgFrmTest, StartsWithSongTenPointsYellow) {
    TDrawText t;
    dlg.mmoText()->setPlainText(QStringLiteral("x"));
    // mGetTxt succeeds only with some text in the editor, so one character is set before the
    // defaults are read.
    ASSERT_TRUE(dlg.mGetTxt(&t));
    EXPECT_EQ(t.fontName, QStringLiteral("宋体"));
    EXPECT_EQ(t.fontSize, 10);
    EXPECT_EQ(t.colour, kDrawYellow);
    EXPECT_EQ(dlg.size(), QSize(293, 254));
    EXPECT_EQ(dlg.cbbFontFamily()->count(), 4);
    EXPECT_EQ(dlg.cbbFontSize()->count(), 6);
}

TEST_F(TextAttrDlgFrmTest, OKClosesOnlyWithTextAndAWholeSize) {
    struct Case {
        const char* text;
        const char* size;
        bool ok;
    } cases[] = {
        {"", "10", false},      {"   ", "10", false},   {" \t ", "12", false}, {"支撑", "10", true},
        {" 支撑 ", "16", true}, {"支撑", "1.5", false}, {"支撑", "", false},   {"支撑", "0", false},
    };
    // Each case runs a full exec(). When OK leaves the dialog open, Cancel is clicked so exec()
    // returns and the next case starts from a closed dialog.
    for (const Case& c : cases) {
        bool stillOpen = false;
        const int r = Run([&] {
            dlg.mmoText()->setPlainText(QString::fromUtf8(c.text));
            dlg.cbbFontSize()->setCurrentText(QString::fromUtf8(c.size));
            dlg.btnOK()->click();
            stillOpen = dlg.isVisible();
            if (stillOpen) dlg.btnCancle()->click();
        });
        EXPECT_EQ(r == QDialog::Accepted, c.ok) << c.text << " / " << c.size;
        EXPECT_EQ(stillOpen, !c.ok) << c.text << " / " << c.size;
        TDrawText t;
        // mGetTxt reports the same success as the OK press. For the accepted " 支撑 " case, the
        // surrounding spaces are gone from the result.
        EXPECT_EQ(dlg.mGetTxt(&t), c.ok);
        if (c.ok) {
            EXPECT_EQ(t.text, QStringLiteral("支撑"));
        }
    }
}

TEST_F(TextAttrDlgFrmTest, OneLineCutToSixtyUnitsBetweenCharacters) {
    dlg.show();
    dlg.mmoText()->setFocus();
    QTest::keyClicks(dlg.mmoText(), QStringLiteral("ab"));
    // Both Return and Enter are swallowed, so the typed text stays on one line as "abc".
    QTest::keyClick(dlg.mmoText(), Qt::Key_Return);
    QTest::keyClick(dlg.mmoText(), Qt::Key_Enter);
    QTest::keyClicks(dlg.mmoText(), QStringLiteral("c"));
    EXPECT_EQ(dlg.mmoText()->toPlainText(), QStringLiteral("abc"));
    // Pasted: line breaks become spaces; 59 units and a character of two are cut before it.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // "x y" plus 56 letters is 59 UTF-16 units, and the emoji takes two, which would make 61. So
    // the emoji and everything after it are dropped.
    dlg.mmoText()->setPlainText(QStringLiteral("x\ny") + QString(56, u'a') + emoji +
                                QStringLiteral("zz"));
    EXPECT_EQ(dlg.mmoText()->toPlainText(), QStringLiteral("x y") + QString(56, u'a'));
    // 58 letters plus the two-unit emoji is exactly 60, so it is kept and only "zz" is cut.
    dlg.mmoText()->setPlainText(QString(58, u'a') + emoji + QStringLiteral("zz"));
    EXPECT_EQ(dlg.mmoText()->toPlainText(), QString(58, u'a') + emoji);
}

TEST_F(TextAttrDlgFrmTest, TheSwatchTakesTheColourPicked) {
    dlg.show();
    int asked = 0;
    // The lambda acts on the colour dialog that the swatch click opens. asked is expected to
    // record a single opening.
    AnswerNextModal<QColorDialog>(
        [](QColorDialog& d) {
            d.setCurrentColor(QColor(255, 0, 0));
            d.accept();
        },
        &asked);
    Click(dlg.shpColor(), QPoint(5, 5));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dlg.Colour(), 0x000000FFu);  // red in the low byte
    // Cancelled: the colour stays.
    AnswerNextModal<QColorDialog>([](QColorDialog& d) {
        d.setCurrentColor(QColor(0, 0, 255));
        d.reject();
    });
    // The rejected dialog had blue selected, but the colour set by the earlier accepted pick
    // remains.
    Click(dlg.shpColor(), QPoint(5, 5));
    EXPECT_EQ(dlg.Colour(), 0x000000FFu);
    dlg.mmoText()->setPlainText(QStringLiteral("t"));
    TDrawText t;
    ASSERT_TRUE(dlg.mGetTxt(&t));
    EXPECT_EQ(t.colour, 0x000000FFu);
}

TEST_F(TextAttrDlgFrmTest, OpensByTheClickWithTheHookOffUntilItCloses) {
    dlg.mLocation(500, 300);
    // The dialog is placed 45 to the left of the point passed and 10 above it.
    EXPECT_EQ(dlg.pos(), QPoint(455, 290));
    Run([&] {
        EXPECT_EQ(rec.Last(), "mouse off");
        EXPECT_EQ(dlg.focusWidget(), dlg.mmoText());
        dlg.btnCancle()->click();
    });
    // The hook is off exactly while exec() runs and comes back on once the dialog closes.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"mouse off", "mouse on"}));
}

TEST_F(TextAttrDlgFrmTest, FilledFromAnExistingText) {
    TDrawText in;
    in.text = QStringLiteral("旧文字");
    in.colour = 0x00FF8000;
    in.fontName = QStringLiteral("楷体");
    in.fontSize = 14;
    // Every field set by mSetTxt comes back unchanged from mGetTxt.
    dlg.mSetTxt(in);
    TDrawText out;
    ASSERT_TRUE(dlg.mGetTxt(&out));
    EXPECT_EQ(out.text, in.text);
    EXPECT_EQ(out.colour, in.colour);
    EXPECT_EQ(out.fontName, in.fontName);
    EXPECT_EQ(out.fontSize, in.fontSize);
}

}  // namespace
