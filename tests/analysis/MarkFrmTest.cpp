// The stock mark dialog over a data service in a program folder of its own: the note file
// and the mark as OK leaves them, the prompt, a note that cannot be written, codes that
// could name a file outside the notes folder, and the hooks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "DrawToolTestUtil.h"
#include "KLineFixture.h"
#include "analysis/MarkFrm.h"
#include "core/Commodity.h"
#include "core/DataService.h"
#include "shell/QtServiceHost.h"
#include "shell/ZtoHintDialogFrm.h"

using namespace Qt::StringLiterals;

namespace {

class MarkFrmTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    TQtServiceHost host;
    std::unique_ptr<TDataService> ds;
    TKLineMarket market;
    TCommodity* stock = market.Stock();
    THookRecorder rec;
    TListenerToken token;

    void SetUp() override {
        const QDir install(QStringLiteral(ZT_INSTALL_DIR));
        QDir(dir.path()).mkpath(QStringLiteral("CFG"));
        for (const char* f : {"config.xml", "custom.xml", "CFG/catalog.dat", "CFG/PreAlert.dat"})
            ASSERT_TRUE(QFile::copy(install.filePath(QString::fromUtf8(f)),
                                    dir.filePath(QString::fromUtf8(f))))
                << f;
        TDataServiceOptions o;
        o.programDir = dir.path().toStdString();
        o.host = &host;
        o.initNet = [](const TMULSERVADDR*, TNetCallback) { return 0; };
        o.netAsk = [](const void*) { return 0; };
        ASSERT_TRUE(TDataService::Create(std::move(o), &ds).ok());
        token = ds->mAddListener(rec);
    }
    void TearDown() override {
        token.Reset();
        ds.reset();
    }

    QString NotePath() const { return dir.filePath(QStringLiteral("Tag/SH600000.txt")); }
    QByteArray Read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void WriteNote(const QByteArray& bytes) {
        QDir(dir.path()).mkpath(QStringLiteral("Tag"));
        QFile f(NotePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The "StockTags" entry of the saved "custom.xml" for SH600000; -1 when none.
    int SavedTag() const {
        const QByteArray xml = Read(dir.filePath(QStringLiteral("custom.xml")));
        const qsizetype at = xml.indexOf("code=\"SH600000\"");
        if (at < 0) return -1;
        const qsizetype tag = xml.lastIndexOf("<tag", at);
        const qsizetype id = xml.indexOf("id=\"", tag);
        return xml.mid(id + 4, xml.indexOf('"', id + 4) - id - 4).toInt();
    }
    // Runs the dialog, does `act` inside it and answers it with `button`; the result.
    template <typename Act>
    int Run(TMarkForm& f, Act act, QPushButton* (TMarkForm::*button)() const = &TMarkForm::btnOK) {
        QTimer::singleShot(0, &f, [&f, act, button] {
            act();
            (f.*button)()->click();
        });
        return f.exec();
    }
};

TEST_F(MarkFrmTest, OKStoresTheNoteAndTheMark) {
    struct Case {
        const char* name;
        bool old;           // starts from the note "旧的说明" and mark 2
        const char* typed;  // nullptr: the memo as it opened
        int mark;           // 0: none clicked
        bool cleared;       // "清除" last
        int tag;
        const char* note;  // nullptr: no note file
    } cases[] = {
        {"mark 3, prompt untouched", false, nullptr, 3, false, 3, nullptr},
        {"a note, no mark", false, "业绩预增", 0, false, 0, "业绩预增"},
        {"a new note and mark 7", true, "放量突破", 7, false, 7, "放量突破"},
        {"the old note, mark 9", true, nullptr, 9, false, 9, "旧的说明"},
        {"cleared", true, nullptr, 0, true, -1, nullptr},
        {"prompt untouched, no mark", false, nullptr, 0, false, -1, nullptr},
    };
    for (const Case& c : cases) {
        QFile::remove(NotePath());
        stock->SetTag(-1);
        if (c.old) {
            WriteNote("旧的说明");
            stock->SetTag(2);
        }
        TMarkForm f(nullptr, TMarkForm::CaptionFor(*stock), *ds);
        f.setCommodity(stock);
        const int r = Run(f, [&] {
            if (c.typed != nullptr) f.mmoInfo()->setPlainText(QString::fromUtf8(c.typed));
            if (c.mark > 0) f.btnMark(c.mark)->click();
            if (c.cleared) f.btnClear()->click();
        });
        EXPECT_EQ(r, QDialog::Accepted) << c.name;
        EXPECT_EQ(stock->Tag(), c.tag) << c.name;
        EXPECT_EQ(SavedTag(), c.tag) << c.name;
        EXPECT_EQ(QFile::exists(NotePath()), c.note != nullptr) << c.name;
        if (c.note != nullptr) {
            EXPECT_EQ(Read(NotePath()), QByteArray(c.note)) << c.name;
        }
    }
}

TEST_F(MarkFrmTest, AnExistingNoteAndMarkAreShown) {
    WriteNote(
        "\xEF\xBB\xBF"
        "关注");  // a byte-order mark is not part of the note
    stock->SetTag(4);
    TMarkForm f(nullptr, TMarkForm::CaptionFor(*stock), *ds);
    f.setCommodity(stock);
    EXPECT_EQ(f.mmoInfo()->toPlainText(), QStringLiteral("关注"));
    EXPECT_FALSE(f.ShowsPrompt());
    EXPECT_EQ(f.edtHint()->text(), QStringLiteral("还可以输入138个字"));
    EXPECT_EQ(f.mSelectTag(), 4);
    EXPECT_EQ(f.mFile(), NotePath());
    EXPECT_EQ(f.lblCaption()->text(), QStringLiteral("浦发银行  600000"));
    // A note without a number whose text is then deleted leaves no mark at all.
    stock->SetTag(0);
    f.setCommodity(stock);
    EXPECT_EQ(f.mSelectTag(), 0);
    Run(f, [&] { f.mmoInfo()->clear(); });
    EXPECT_EQ(stock->Tag(), -1);
    EXPECT_FALSE(QFile::exists(NotePath()));
    // Without a note the memo shows the prompt and no mark is chosen.
    TMarkForm g(nullptr, QString(), *ds);
    g.setCommodity(stock);
    EXPECT_TRUE(g.ShowsPrompt());
    EXPECT_EQ(g.mSelectTag(), -1);
    // An oversized note shows its first 140 characters.
    WriteNote(QByteArray(1 << 20, 'x'));
    g.setCommodity(stock);
    EXPECT_EQ(g.mmoInfo()->toPlainText(), QString(140, u'x'));
    EXPECT_EQ(g.edtHint()->text(), QStringLiteral("还可以输入0个字"));
}

TEST_F(MarkFrmTest, ThePromptGivesWayToTyping) {
    TMarkForm f(nullptr, QString(), *ds);
    f.setCommodity(stock);
    f.show();
    f.mmoInfo()->setFocus();
    // A key typed over the prompt replaces it.
    QTest::keyClicks(f.mmoInfo(), QStringLiteral("ab"));
    EXPECT_EQ(f.mmoInfo()->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(f.edtHint()->text(), QStringLiteral("还可以输入138个字"));
    EXPECT_EQ(f.mmoInfo()->palette().color(QPalette::Text), QColor(Qt::black));
    // A click on the prompt clears it.
    f.setCommodity(stock);
    EXPECT_EQ(f.mmoInfo()->palette().color(QPalette::Text), QColor(82, 83, 81));
    Click(f.mmoInfo()->viewport(), QPoint(5, 5));
    EXPECT_TRUE(f.mmoInfo()->toPlainText().isEmpty());
    EXPECT_EQ(f.edtHint()->text(), QStringLiteral("还可以输入140个字"));
    // At most 140 characters, cut between them.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    f.mmoInfo()->setPlainText(QString(139, u'a') + emoji);
    EXPECT_EQ(f.mmoInfo()->toPlainText(), QString(139, u'a'));
    EXPECT_EQ(f.edtHint()->text(), QStringLiteral("还可以输入1个字"));
    // The chosen mark shows in its own colour.
    f.btnMark(6)->click();
    EXPECT_EQ(f.mSelectTag(), 6);
    EXPECT_TRUE(f.btnMark(6)->styleSheet().contains(u"90,132,206"_s));
    EXPECT_TRUE(f.btnMark(5)->styleSheet().contains(u"162,162,162"_s));
}

TEST_F(MarkFrmTest, ANoteThatCannotBeWrittenKeepsTheMarkAndSaysSo) {
    // "Tag" is a file, so the folder cannot be made.
    QFile blocker(dir.filePath(QStringLiteral("Tag")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    stock->SetTag(2);
    TMarkForm f(nullptr, QString(), *ds);
    f.setCommodity(stock);
    int said = 0;
    bool stillOpen = false;
    AnswerNextModal<TZtoHintDialogForm>([](TZtoHintDialogForm& d) { d.accept(); }, &said);
    const int r = Run(
        f,
        [&] {
            f.mmoInfo()->setPlainText(QStringLiteral("新说明"));
            f.btnMark(8)->click();
            f.btnOK()->click();
            stillOpen = f.isVisible();
        },
        &TMarkForm::btnCancle);
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_EQ(stock->Tag(), 2);
    EXPECT_EQ(SavedTag(), -1);  // nothing was saved
}

TEST_F(MarkFrmTest, ACodeThatCouldLeaveTheFolderHasNoNote) {
    for (const char* code : {"../../x", "..", "a/b", "", "x\\y"})
        EXPECT_TRUE(TMarkForm::NoteFile(*ds, code).isEmpty()) << code;
    EXPECT_FALSE(TMarkForm::NoteFile(*ds, "SZ000001").isEmpty());
    TCommodity* odd = market.With("../../evil", "坏代码", DailyBars(std::vector<float>(3, 10.0f)));
    odd->SetTag(1);
    TMarkForm f(nullptr, QString(), *ds);
    f.setCommodity(odd);
    EXPECT_TRUE(f.mFile().isEmpty());
    int said = 0;
    AnswerNextModal<TZtoHintDialogForm>([](TZtoHintDialogForm& d) { d.accept(); }, &said);
    Run(
        f, [&] { f.mmoInfo()->setPlainText(QStringLiteral("x")); }, &TMarkForm::btnCancle);
    EXPECT_EQ(odd->Tag(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("../evil.txt"))));
}

TEST_F(MarkFrmTest, HooksAreOffWhileTheDialogExists) {
    {
        TMarkForm f(nullptr, QString(), *ds);
        EXPECT_EQ(rec.calls, (std::vector<std::string>{"key off", "mouse off"}));
    }
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"key off", "mouse off", "key on", "mouse on"}));
}

}  // namespace
