// TKBWizPanel: the keyboard wizard's panel: the ten-row list of matches (KBWizBox) that opens
// above the wizard edit (KBWizEdit) of the status line while the user types a code, pinyin,
// hot key or formula. The main window feeds it the edit's text and the list keys and runs
// the entry chosen.
//
// Main thread; a child of the main window, hidden until the user types.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "KBWizList.h"

class TKBWizBox;

class TKBWizPanel : public QWidget {
    Q_OBJECT
  public:
    TKBWizPanel(QWidget* parent, TCommandManager& commands, TKBWizList::TKindLabel kindLabel);
    ~TKBWizPanel() override;

    TKBWizList& List() { return *mList; }
    const TKBWizList& List() const { return *mList; }
    TKBWizBox* Box() const { return mBox; }
    // New text of the edit: match it and show the first page.
    void mSetInput(const QString& text, TMatchType match);
    // A list key (Up, Down, Page Up, Page Down); false for other keys.
    bool mListKey(int key);
    // A double click on a row runs it.
    void SetOnExecute(std::function<void()> f) { mOnExecute = std::move(f); }
    // Shows the rows of the current page again.
    void mRefresh();

  private:
    std::unique_ptr<TKBWizList> mList;
    TKBWizBox* mBox = nullptr;
    std::function<void()> mOnExecute;
};
