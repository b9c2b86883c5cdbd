/*
 * Builds the mark dialog, loads a security's note and mark in setCommodity, and on OK stores the
 * note file, then sets the tag and saves the custom settings. The memo opens on the prompt in grey
 * ink. The event filter clears the prompt on the first click or typed character, and textChanged
 * cuts overlong text and refreshes the remaining-count hint. Text set by the code is wrapped in
 * QSignalBlocker so that mTextChanged skips it. selectTag_ carries the mark from the buttons,
 * Clear or the loaded state to mOK.
 */
#include "MarkFrm.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cerrno>
#include <cstdio>

#include "DrawingKinds.h"
#include "core/AtomicFile.h"
#include "core/Commodity.h"
#include "core/DataService.h"
#include "shell/ZtoHintDialogFrm.h"

using namespace Qt::StringLiterals;

const QString TMarkForm::kPrompt = u"点击输入文字或选择标识"_s;

namespace {

constexpr QSize kClient(371, 229);
const QColor kFormBack(242, 242, 242);
const QColor kPromptInk(82, 83, 81);
// A note of 140 characters takes at most 4 bytes each, and a byte-order mark.
constexpr qint64 kMaxReadBytes = 4 * TMarkForm::kMaxChars + 3;

QString MarkStyle(bool chosen) {
    return chosen ? u"QPushButton{background:rgb(90,132,206);color:white;border:none}"_s
                  : u"QPushButton{background:rgb(162,162,162);color:white;border:none}"_s;
}

// Only the first line, trimmed, is compared, so a memo holding the prompt followed by a line break
// and more text still counts as the prompt.
QString FirstLine(const QString& text) {
    const qsizetype nl = text.indexOf(u'\n');
    return (nl < 0 ? text : text.left(nl)).trimmed();
}

}  // namespace

TMarkForm::TMarkForm(QWidget* owner, const QString& caption, TDataService& ds)
    : TZtoBaseDialogForm(owner, caption), ds_(ds) {
    setFixedSize(kClient);
    QWidget* body = pnlCenter();
    QPalette back = body->palette();
    back.setColor(QPalette::Window, kFormBack);
    body->setPalette(back);
    body->setAutoFillBackground(true);

    mmoInfo_ = new QPlainTextEdit(body);
    mmoInfo_->setObjectName(u"mmoInfo"_s);
    mmoInfo_->setGeometry(12, 10, kClient.width() - 26, 92);
    mmoInfo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mmoInfo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette memo = mmoInfo_->palette();
    memo.setColor(QPalette::Base, Qt::white);
    mmoInfo_->setPalette(memo);
    mmoInfo_->setPlainText(kPrompt);
    mSetInk(false);
    // Mouse presses arrive at the viewport and key presses at the memo itself, so both are
    // filtered.
    mmoInfo_->installEventFilter(this);
    mmoInfo_->viewport()->installEventFilter(this);
    connect(mmoInfo_, &QPlainTextEdit::textChanged, this, &TMarkForm::mTextChanged);

    edtHint_ = new QLineEdit(body);
    edtHint_->setObjectName(u"edtHint"_s);
    edtHint_->setReadOnly(true);
    edtHint_->setAlignment(Qt::AlignRight);
    edtHint_->setFrame(false);
    QPalette hint = edtHint_->palette();
    hint.setColor(QPalette::Base, kFormBack);
    hint.setColor(QPalette::Text, kPromptInk);
    edtHint_->setPalette(hint);
    edtHint_->setGeometry(kClient.width() - 174, 104, 160, 20);
    edtHint_->setText(u"还可以输入%1个字"_s.arg(kMaxChars));

    QFont markFont(u"Arial"_s);
    markFont.setPixelSize(15);
    for (int n = 1; n <= 9; ++n) {
        auto* b = new QPushButton(QString::number(n), body);
        b->setObjectName(u"btn%1"_s.arg(n));
        b->setFont(markFont);
        b->setFixedSize(32, 30);
        b->move(12 + (n - 1) * 38, 130);
        b->setProperty("tag", n);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, n] { mMarkClicked(n); });
        // marks_[0] holds button 1.
        marks_[static_cast<size_t>(n - 1)] = b;
    }
    mShowMarks();

    btnClear_ = MakeDialogButton(u"清除"_s, body);
    btnClear_->setObjectName(u"btnClear"_s);
    btnClear_->move(12, 168);
    btnOK_ = MakeDialogButton(u"确定"_s, body);
    btnOK_->setObjectName(u"btnOK"_s);
    btnOK_->move(kClient.width() - 2 - 12 - 86 - 10 - 86, 168);
    btnCancle_ = MakeDialogButton(u"取消"_s, body);
    btnCancle_->setObjectName(u"btnCancle"_s);
    btnCancle_->move(kClient.width() - 2 - 12 - 86, 168);
    connect(btnClear_, &QPushButton::clicked, this, &TMarkForm::mClear);
    connect(btnOK_, &QPushButton::clicked, this, &TMarkForm::mOK);
    connect(btnCancle_, &QPushButton::clicked, this, &QDialog::reject);

    // Each listener's key and mouse hooks get false for the dialog's lifetime; the destructor
    // passes true.
    mHooks(false);
}

TMarkForm::~TMarkForm() {
    mHooks(true);
}

void TMarkForm::mHooks(bool on) {
    ds_.Listeners().Each([on](TDataNotify& n) {
        n.mActiveHookKey(on);
        n.mActiveHookMouse(on);
    });
}

QString TMarkForm::CaptionFor(const TCommodity& c) {
    return u"%1  %2"_s.arg(QString::fromStdString(c.mstrName()),
                           QString::fromStdString(c.mstrCode()));
}

QString TMarkForm::NoteFile(const TDataService& ds, const std::string& fullCode) {
    // The code becomes a file name: anything but letters and digits could lead out of the
    // folder or onto another file.
    if (fullCode.empty() || fullCode.size() > 32) return {};
    // The code must be 1 to 32 ASCII letters or digits. For example, "AB12" maps to
    // mPath("Tag/AB12.txt"), while "AB.12" gives an empty name and so no note.
    for (char ch : fullCode) {
        const bool plain =
            (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        if (!plain) return {};
    }
    return QString::fromStdString(ds.mPath("Tag/" + fullCode + ".txt"));
}

bool TMarkForm::ShowsPrompt() const {
    return FirstLine(mmoInfo_->toPlainText()) == kPrompt;
}

void TMarkForm::setCommodity(TCommodity* c) {
    commodity_ = c;
    // Everything is reset to the prompt state first, so a null security or a missing or unreadable
    // file leaves the prompt showing and no mark chosen.
    selectTag_ = -1;
    file_.clear();
    {
        const QSignalBlocker block(mmoInfo_);
        mmoInfo_->setPlainText(kPrompt);
    }
    mSetInk(false);
    edtHint_->setText(u"还可以输入%1个字"_s.arg(kMaxChars));
    if (c != nullptr) {
        file_ = NoteFile(ds_, c->mstrFullCode());
        QFile in(file_);
        if (!file_.isEmpty() && in.open(QIODevice::ReadOnly)) {
            // Only the start of an oversized file can be shown anyway.
            QString note = QString::fromUtf8(in.read(kMaxReadBytes));
            // A leading byte-order mark is dropped so it neither shows nor counts against the
            // limit.
            if (note.startsWith(QChar(0xFEFF))) note.remove(0, 1);
            note = CutToUnits(note, kMaxChars);
            {
                const QSignalBlocker block(mmoInfo_);
                mmoInfo_->setPlainText(note);
            }
            mSetInk(true);
            mmoInfo_->moveCursor(QTextCursor::End);
            mShowLeft();
            // 0 marks a note without a number; a positive Tag on the security replaces it on the
            // next line, while a Tag of 0 or -1 does not.
            selectTag_ = 0;
        }
        if (c->Tag() > 0) selectTag_ = c->Tag();
    }
    mShowMarks();
}

void TMarkForm::mSetInk(bool black) {
    QPalette pal = mmoInfo_->palette();
    pal.setColor(QPalette::Text, black ? QColor(Qt::black) : kPromptInk);
    mmoInfo_->setPalette(pal);
}

void TMarkForm::mShowLeft() {
    // The count is in UTF-16 units, the same measure CutToUnits is given, and the hint never shows
    // less than 0.
    const int left = kMaxChars - static_cast<int>(mmoInfo_->toPlainText().size());
    edtHint_->setText(u"还可以输入%1个字"_s.arg(std::max(0, left)));
}

void TMarkForm::mShowMarks() {
    for (int n = 1; n <= 9; ++n)
        marks_[static_cast<size_t>(n - 1)]->setStyleSheet(MarkStyle(n == selectTag_));
}

// The event that triggered this still reaches the memo afterwards, so the typed key lands in the
// emptied memo.
void TMarkForm::mStartTyping() {
    const QSignalBlocker block(mmoInfo_);
    mmoInfo_->clear();
    mSetInk(true);
    mmoInfo_->moveCursor(QTextCursor::Start);
    edtHint_->setText(u"还可以输入%1个字"_s.arg(kMaxChars));
}

void TMarkForm::mTextChanged() {
    // Typed or pasted beyond the limit: cut between characters.
    const QString now = mmoInfo_->toPlainText();
    const QString kept = CutToUnits(now, kMaxChars);
    if (kept != now) {
        const QSignalBlocker block(mmoInfo_);
        mmoInfo_->setPlainText(kept);
        mmoInfo_->moveCursor(QTextCursor::End);
    }
    // Any change, including typing after Clear, switches to black ink.
    mSetInk(true);
    mShowLeft();
}

void TMarkForm::mMarkClicked(int number) {
    selectTag_ = number;
    mShowMarks();
}

void TMarkForm::mClear() {
    {
        const QSignalBlocker block(mmoInfo_);
        mmoInfo_->clear();
    }
    edtHint_->setText(u"还可以输入%1个字"_s.arg(kMaxChars));
    // Clear leaves the file alone; OK then finds no note, removes the file and sets tag -1.
    selectTag_ = -1;
    mShowMarks();
}

bool TMarkForm::mStoreNote(bool hasNote) {
    if (file_.isEmpty()) {
        mShowHint(this, u"该证券的代码不能用作文件名，说明未保存，标识未改变。"_s);
        return false;
    }
    const std::string path = file_.toStdString();
    if (hasNote) {
        // The new note replaces the old one whole, or the old one stays.
        const std::string dir = ds_.mPath("Tag");
        TStatus st = EnsureDirectory(dir);
        if (st.ok()) st = WriteFileAtomic(path, mmoInfo_->toPlainText().toUtf8().toStdString());
        if (!st.ok()) {
            mShowHint(this, u"说明无法保存（%1），标识未改变。"_s.arg(
                                QString::fromStdString(st.ToString())));
            return false;
        }
        return true;
    }
    // A note file that is already missing counts as removed.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
        mShowHint(this, u"原有说明无法删除，标识未改变。"_s);
        return false;
    }
    return true;
}

void TMarkForm::mOK() {
    if (commodity_ == nullptr) {
        accept();
        return;
    }
    const QString text = mmoInfo_->toPlainText();
    // A memo that is blank or still shows the prompt counts as no note, and any stored note file
    // is then removed.
    const bool hasNote = !text.trimmed().isEmpty() && !ShowsPrompt();
    // On failure the dialog stays open with the text, and the mark is not touched.
    if (!mStoreNote(hasNote)) return;
    int tag = selectTag_;
    // With a note, a chosen mark 1 to 9 is kept and anything else becomes 0. Without a note, a
    // chosen mark stays, 0 becomes -1 and -1 stays. For example, a loaded note with no number that
    // the user empties ends with tag -1.
    if (hasNote) {
        tag = selectTag_ > 0 ? selectTag_ : 0;
    } else if (tag == 0) {
        // A note without a number, but no note: nothing is left to mark.
        tag = -1;
    }
    commodity_->SetTag(tag);
    ds_.mSetTagInXML(commodity_, tag);
    const TStatus saved = ds_.mSaveCustomXML();
    // A failed save of the custom file still closes the dialog; the tag is already set on the
    // security.
    if (!saved.ok()) {
        mShowHint(this, u"标识已设置，但自定义设置无法保存（%1），退出时将再次保存。"_s.arg(
                            QString::fromStdString(saved.ToString())));
    }
    accept();
}

bool TMarkForm::eventFilter(QObject* watched, QEvent* event) {
    if (mmoInfo_ != nullptr && watched == mmoInfo_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress && ShowsPrompt()) mStartTyping();
        return QDialog::eventFilter(watched, event);
    }
    if (mmoInfo_ != nullptr && watched == mmoInfo_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers mods =
                key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
            if (mods == Qt::NoModifier && !key->text().isEmpty() && ShowsPrompt()) mStartTyping();
        } else if (event->type() == QEvent::KeyRelease) {
            // Key release refreshes the count as well, besides textChanged.
            mShowLeft();
        }
        return QDialog::eventFilter(watched, event);
    }
    return TZtoBaseDialogForm::eventFilter(watched, event);
}
