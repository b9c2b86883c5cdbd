// TMarkForm: the stock mark dialog. The user attaches to a security a note of up to 140
// characters, kept in "Tag/<full code>.txt" in the program's folder, and a numbered mark
// (1 to 9), kept as the security's Tag and in the "StockTags" of "custom.xml"; the quote
// board shows the mark beside the name. Tag 0 is a note without a number, -1 no mark.
//
// OK writes the note (a temporary file renamed over the old one, the folder made when
// missing) or removes it when the memo is empty, then sets the tag and saves "custom.xml".
// When the note cannot be written or removed the mark stays as it was, the dialog says so
// and stays open with the text. A code that could name a file outside "Tag/" has no note.
//
// While the dialog exists the program's key and mouse hooks are off. Made for each use,
// shown modally by the security's views after setCommodity, freed after it closes. Main
// thread.
#pragma once

#include <QString>
#include <array>

#include "shell/ZtoBaseDialogFrm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCommodity;
class TDataService;

class TMarkForm : public TZtoBaseDialogForm {
    Q_OBJECT
  public:
    static constexpr int kMaxChars = 140;
    static const QString kPrompt;  // "点击输入文字或选择标识"

    TMarkForm(QWidget* owner, const QString& caption, TDataService& ds);
    ~TMarkForm() override;

    // The caption its views give it: name, two spaces, code.
    static QString CaptionFor(const TCommodity& c);
    // The note file of a full code; empty for a code that is not plain letters and digits.
    static QString NoteFile(const TDataService& ds, const std::string& fullCode);

    // Shows the security's note and mark.
    void setCommodity(TCommodity* c);
    int mSelectTag() const { return selectTag_; }
    const QString& mFile() const { return file_; }

    QPlainTextEdit* mmoInfo() const { return mmoInfo_; }
    QLineEdit* edtHint() const { return edtHint_; }
    // Mark buttons 1 to 9.
    QPushButton* btnMark(int number) const { return marks_[static_cast<size_t>(number - 1)]; }
    QPushButton* btnClear() const { return btnClear_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancle() const { return btnCancle_; }
    // Whether the memo shows the prompt rather than the user's text.
    bool ShowsPrompt() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void mMarkClicked(int number);
    void mClear();
    void mOK();
    void mShowMarks();
    void mShowLeft();
    void mStartTyping();
    void mTextChanged();
    void mSetInk(bool black);
    void mHooks(bool on);
    // Writes or removes the note; false (and said) when that failed.
    bool mStoreNote(bool hasNote);

    TDataService& ds_;
    TCommodity* commodity_ = nullptr;
    QString file_;
    int selectTag_ = -1;
    QPlainTextEdit* mmoInfo_ = nullptr;
    QLineEdit* edtHint_ = nullptr;
    std::array<QPushButton*, 9> marks_{};
    QPushButton* btnClear_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancle_ = nullptr;
};
