// TViewHost: what a view may ask of the window that shows it: the data service, opening
// other views (mGoTo), command words (mCmdExec), the remembered set, the keyboard wizard's
// edit and the input hooks. TGoToArgs: the arguments of one navigation.
//
// The main window implements TViewHost; view tests may fake it. Main thread only.
#pragma once

#include <cstdint>

#include "ViewKinds.h"
#include "core/BaseTypes.h"

class QString;
class TCommodity;
class TDataService;
class TZtoBaseFrame;

// One navigation: which view, at which security, list, sort and position.
// A security opened from outside its list (the wizard, a function key): the security page
// asks the list's page that holds it.
inline constexpr int32_t kUnknownListPosition = 65535;

struct TGoToArgs {
    TGotoType direction = gtNormal;  // gtForward / gtBackward walk the history
    TChildType kind = ctHomePage;
    int32_t exchange = -1;  // exchange index of the security, -1 none
    int32_t security = -1;  // its index in the exchange (mwID), -1 none
    int32_t setIndex = -1;  // set (quote board), watchlist or web address index
    TSortType sortType = stNoSort;
    TFieldID sortField = fidXH;
    int32_t total = 0;      // rows of the list the security came from
    int32_t position = 0;   // list position (row - 1) to open at; -1 counts as 0;
                            // kUnknownListPosition: the security's place is not known
    int32_t period = -1;    // K-line period slot, or days of the intraday chart; -1 the view's own
    int32_t tabIndex = -1;  // web views: the tab to reuse
    // Filled by mGoTo before it hands the arguments to the view: the security that
    // exchange and security name, or nullptr.
    TCommodity* commodity = nullptr;
};

class TViewHost {
  public:
    virtual ~TViewHost() = default;

    virtual TDataService& DataService() = 0;
    // Opens or switches views; does nothing for a kind this build has no view for.
    virtual void mGoTo(const TGoToArgs& args) = 0;
    // Runs a command word (command << 24 | set << 12 | field << 2 | sort, or
    // command << 24 | exchange << 16 | security).
    virtual void mCmdExec(uint32_t command) = 0;
    // Whether a view of that kind exists in this build (menus offer only what can open).
    virtual bool mHasView(TChildType kind) const = 0;
    // The set the user chose last (class tabs of the quote board store theirs here).
    virtual int32_t FXQSetIndex() const = 0;
    virtual void SetFXQSetIndex(int32_t setIndex) = 0;
    // Gives the keyboard focus to the keyboard wizard's edit.
    virtual void mFocusKBWizEdit() = 0;
    // Switch the global keyboard and mouse hooks on or off.
    virtual void mActiveKeyHook(bool on) = 0;
    virtual void mActiveMouseHook(bool on) = 0;
    // Shows `caption` on the tab that holds `view` (the quote board names the set it shows);
    // a host without tabs ignores it.
    virtual void mSetViewCaption(const TZtoBaseFrame& /*view*/, const QString& /*caption*/) {}
};
