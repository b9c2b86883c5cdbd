// TASButtonsControl and TASButton: the row of indicator buttons under the K-line chart, one
// per indicator of the "CommIndex" settings plus "恢复默认" (restore defaults). A button is
// selected (blue caption) while its indicator is shown. The frame owns the row and handles
// the clicks (index 0 restores the defaults, others show the button's indicator).
//
// Main thread.
#pragma once

#include <QLabel>
#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class TASButton : public QLabel {
    Q_OBJECT
  public:
    static constexpr int kWidth = 60;

    TASButton(QWidget* parent, const QString& caption, std::string name, bool selected, int index);

    bool mbSelected = false;
    QString msCaption;
    int miTabIndex = 0;
    std::string msName;  // empty for "恢复默认"
    std::function<void(int index)> OnClick;

    // Caption colour by state: blue while selected, grey otherwise.
    void mUpdateState();

  protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class TASButtonsControl : public QObject {
    Q_OBJECT
  public:
    // `parent` is the row panel; `onClick` gets the clicked button's index.
    TASButtonsControl(QWidget* parent, std::function<void(int index)> onClick);
    ~TASButtonsControl() override;

    void mAddButton(const QString& caption, const std::string& name, bool selected, int index);
    void mClear();
    // Buttons are found by name, exactly; an unknown name does nothing.
    void mSelectButton(const std::string& name, bool selected);
    bool mGetButtonState(const std::string& name) const;
    // Clicks the button unless it is selected.
    void mDoClickBtnByName(const std::string& name);
    void mVisibleButton(const std::string& name);
    void mDisVisibleButton(const std::string& name);
    void mUpdateAllState();

    int Count() const { return static_cast<int>(mButtons.size()); }
    TASButton* Button(int i) const { return mButtons[static_cast<size_t>(i)]; }
    TASButton* Find(const std::string& name) const;

  private:
    void mPlace();

    QWidget* mParent;
    std::function<void(int index)> mOnClick;
    std::vector<TASButton*> mButtons;
};
