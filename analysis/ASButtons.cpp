/*
 * Builds the indicator buttons as labels whose caption colour shows selection, and the control
 * that creates, finds, shows, hides and lays them out. Every button the control adds shares its
 * click callback, which receives the button's index. Clicking does not change a button's state;
 * the owner does that through mSelectButton. Visible buttons are placed left to right in the order
 * they were added.
 */
#include "ASButtons.h"

#include <QMouseEvent>

using namespace Qt::StringLiterals;

TASButton::TASButton(QWidget* parent, const QString& caption, std::string name, bool selected,
                     int index)
    : QLabel(caption, parent),
      mbSelected(selected),
      msCaption(caption),
      miTabIndex(index),
      msName(std::move(name)) {
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    // Applies the initial caption and colour so a new button already shows its state.
    mUpdateState();
}

void TASButton::mUpdateState() {
    setText(msCaption);
    const char* colour = mbSelected ? "#009CF5" : "#C3C3C3";
    setStyleSheet(u"QLabel{background:#212121;color:%1;font:13px \"宋体\";}"_s.arg(
        QLatin1StringView(colour)));
}

void TASButton::mousePressEvent(QMouseEvent* e) {
    // Only the left button clicks, and only when a callback is set.
    if (e->button() == Qt::LeftButton && OnClick) OnClick(miTabIndex);
}

TASButtonsControl::TASButtonsControl(QWidget* parent, std::function<void(int index)> onClick)
    : QObject(parent), mParent(parent), mOnClick(std::move(onClick)) {}

TASButtonsControl::~TASButtonsControl() = default;

void TASButtonsControl::mAddButton(const QString& caption, const std::string& name, bool selected,
                                   int index) {
    auto* b = new TASButton(mParent, caption, name, selected, index);
    // Each button calls the same callback as the control.
    b->OnClick = mOnClick;
    mButtons.push_back(b);
    b->show();
    // Re-placing after each add keeps the visible buttons packed in order.
    mPlace();
}

void TASButtonsControl::mClear() {
    // The control deletes the buttons it made, even though they are children of the panel.
    for (TASButton* b : mButtons) delete b;
    mButtons.clear();
}

TASButton* TASButtonsControl::Find(const std::string& name) const {
    for (TASButton* b : mButtons) {
        // A button with an empty name never matches, so an empty query also finds nothing.
        if (!b->msName.empty() && b->msName == name) return b;
    }
    return nullptr;
}

void TASButtonsControl::mSelectButton(const std::string& name, bool selected) {
    if (TASButton* b = Find(name)) {
        b->mbSelected = selected;
        b->mUpdateState();
    }
}

bool TASButtonsControl::mGetButtonState(const std::string& name) const {
    const TASButton* b = Find(name);
    return b != nullptr && b->mbSelected;
}

void TASButtonsControl::mDoClickBtnByName(const std::string& name) {
    TASButton* b = Find(name);
    // A selected button is not clicked again.
    if (b != nullptr && !b->mbSelected && mOnClick) mOnClick(b->miTabIndex);
}

void TASButtonsControl::mVisibleButton(const std::string& name) {
    if (TASButton* b = Find(name)) {
        b->show();
        mPlace();
    }
}

void TASButtonsControl::mDisVisibleButton(const std::string& name) {
    if (TASButton* b = Find(name)) {
        b->hide();
        mPlace();
    }
}

void TASButtonsControl::mUpdateAllState() {
    for (TASButton* b : mButtons) b->mUpdateState();
}

void TASButtonsControl::mPlace() {
    int n = 0;
    for (TASButton* b : mButtons) {
        if (b->isHidden()) continue;
        // Each slot is 61 pixels apart (60 of button and a 1-pixel gap) with a 1-pixel margin, so
        // the third visible button starts at x = 123. Hidden buttons leave no gap.
        b->setGeometry(1 + 61 * n, 0, TASButton::kWidth, mParent->height());
        ++n;
    }
}
