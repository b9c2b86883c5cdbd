// TNavigateBar: the navigation bar and its tool bars, built from the buttons of element
// "Navigate" of "config.xml" (core/NavigateConfig.h): one glow button per navigation button;
// a button with children gets a tool bar of its own with image buttons, separators and
// button groups with their menus.
//
// Pressing a navigation button shows the tool bar whose tag equals the button's and hides
// the others (a button tagged -100001 only changes its look). A click on an item runs its
// action with its tag through the owner: 0 the quote-board action (a command word), 1 the
// information action (a web address index), 2 the left-tab action. Items whose target does
// not exist in this build are left out, and so is a navigation button left with nothing.
//
// Main thread; the buttons are children of the given containers, owned by them.
#pragma once

#include <QObject>
#include <functional>
#include <string_view>
#include <vector>

#include "core/NavigateConfig.h"

class QHBoxLayout;
class QWidget;
class TGlowButton;

class TNavigateBar : public QObject {
    Q_OBJECT
  public:
    static constexpr qint64 kLookOnlyTag = -100001;
    using TAction = std::function<void(int actionIndex, qint64 tag)>;
    using TAvailable = std::function<bool(int actionIndex, qint64 tag)>;

    // Navigation buttons go into `buttonRow`'s layout, tool bars into `toolBarArea`.
    TNavigateBar(QWidget* buttonRow, QWidget* toolBarArea, TAvailable available, TAction action);

    void mBuild(const std::vector<TNavButtonDef>& buttons);
    // Presses navigation button `index` (its group's other buttons come up) and runs its
    // action, if it has one, unless `runAction` is false.
    void mPress(int index, bool runAction = true);

    // The navigation buttons (mTabButtons) and tool bars (mToolbars), in document order;
    // a button without children has no tool bar (nullptr).
    const std::vector<TGlowButton*>& TabButtons() const { return mTabButtons; }
    const std::vector<QWidget*>& Toolbars() const { return mToolbars; }
    // The tool bar on show, or nullptr.
    QWidget* CurrentToolbar() const;

  private:
    QWidget* mBuildToolbar(const TNavButtonDef& button);
    void mRun(int actionIndex, qint64 tag);

    QWidget* mButtonRow;
    QWidget* mToolBarArea;
    TAvailable mAvailable;
    TAction mAction;
    std::vector<TGlowButton*> mTabButtons;
    std::vector<QWidget*> mToolbars;
};

// A colour as the document writes it: "#RRGGBB", or a decimal Windows colour (0x00BBGGRR);
// invalid when empty or malformed.
QColor NavColor(std::string_view text);
