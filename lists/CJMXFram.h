// TCJMXFrame: the tick page: every trade of the day for one security in three columns
// (time, price, volume; futures add the trade's nature), a group of 3 x rows ticks at a time.
// While the last group is shown it follows new ticks; Up and Down move the selected tick
// (across columns and groups), as does the wheel unless the last click was in the panel.
//
// Main thread.
#pragma once

#include "CommFram.h"

class TCJMXView;

class TCJMXFrame : public TCommFrame {
    Q_OBJECT
  public:
    static constexpr int kRowHeight = 22;
    static constexpr int kColumns = 3;
    static constexpr int kTitleHeight = 40;

    TCJMXFrame(QWidget* parent, TViewHost& host);
    ~TCJMXFrame() override;

    void mSetComm(TCommodity* security, int32_t setIndex, int32_t period, TSortType sortType,
                  TFieldID sortField, uint16_t total, uint16_t position) override;
    void mFormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void mMouseWheel(int delta, const QPoint& pos, Qt::KeyboardModifiers shift) override;
    void mMouseDown(Qt::MouseButton button, const QPoint& pos) override;

    int PerGroupItemCount() const { return mPerGroupItemCount; }
    int ShowedGroupIndex() const { return mShowedGroupIndex; }
    int ShowedItemIndex() const { return mShowedItemIndex; }
    int ShowedItemCount() const { return mShowedItemCount; }
    bool LastShowed() const { return mbLastShowed; }
    int Selected() const { return miSelected; }
    QString Title() const;
    // Moves the selection by `step` ticks (negative: back), showing its group.
    void mMoveSelection(int step);

  protected:
    void mTicksChanged() override;
    TDataUtilType QuoteKind() const override { return utCJMX; }

  private:
    friend class TCJMXView;
    int GroupSize() const { return kColumns * std::max(1, mPerGroupItemCount); }
    int LastGroup() const;
    void mShowGroup(int group);
    void mRelayout();

    TCJMXView* mView = nullptr;
    int mPerGroupItemCount = 1;
    int mShowedGroupIndex = 0;
    int mShowedItemIndex = 0;
    int mShowedItemCount = 0;
    bool mbLastShowed = true;
    int miSelected = -1;
    int FClickPosition = 0;
};
