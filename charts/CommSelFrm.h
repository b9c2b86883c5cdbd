// TCommSelForm: the security picker. The user types a code or pinyin, chooses matches from
// the list under the edit, and collects one security (single selection, replacing the
// row) or several (multi selection, one row each) in the grid; OK hands them back.
// The chart frames use it to choose an overlay, the watchlist editor in multi-selection
// mode ("选择自选股").
//
// Main thread. Created by its caller, shown modally, read and freed by it.
#pragma once

#include <vector>

#include "shell/ZtoBaseDialogFrm.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TCommandManager;
class TCommodity;
class TDataService;

class TCommSelForm : public TZtoBaseDialogForm {
    Q_OBJECT
  public:
    static constexpr int kListRows = 7;
    static constexpr int kDelColumn = 3;

    // `commands` is the keyboard wizard's list; nullptr finds nothing.
    TCommSelForm(QWidget* owner, TDataService& ds, TCommandManager* commands, bool multiSel,
                 const QString& caption);
    ~TCommSelForm() override;

    // Results, read after exec(): the security of the first row (nullptr none) and those of
    // every row.
    TCommodity* mCommodity = nullptr;
    std::vector<TCommodity*> mCommList;

    bool mbMultiSel() const { return mbMultiSel_; }
    QLineEdit* KBWizEdit() const { return mEdit; }
    QWidget* KBWizPanel() const { return mPanel; }
    QListWidget* KBWizBox() const { return mBox; }
    QTableWidget* Grid1() const { return mGrid; }
    QPushButton* btnOK() const { return mOK; }
    QPushButton* btnCancel() const { return mCancel; }
    int miCmdPos() const { return miCmdPos_; }
    int miAllRowHeight() const { return miAllRowHeight_; }
    // The securities of the filled rows, in order.
    std::vector<TCommodity*> Rows() const { return mRows; }

    // What the edit's change, the list's Enter and a click in the delete column do.
    void mSearch(const QString& text);
    void mTakeSelected();
    void mRemoveRow(int row);
    void mOKClick();
    void mCancelClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void mFillList();
    void mAddRow(TCommodity* c);
    void mRefreshGrid();
    // List keys: paging over the matches seven at a time; false for other keys.
    bool mListKey(int key);

    TDataService& ds_;
    TCommandManager* mCommands;
    bool mbMultiSel_;
    QLineEdit* mEdit = nullptr;
    QWidget* mPanel = nullptr;
    QListWidget* mBox = nullptr;
    QTableWidget* mGrid = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;
    int miCmdPos_ = 0;
    int miAllRowHeight_ = 0;
    std::vector<TCommodity*> mRows;
};
