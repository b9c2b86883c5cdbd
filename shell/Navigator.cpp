// TNavigator: making, showing and releasing views, mGoTo, the history, charts of a security
// and the keyboard wizard's entries.
#include "Navigator.h"

#include <QWidget>
#include <algorithm>

#include "KBWizList.h"
#include "LeftTabControl.h"
#include "NavHistory.h"
#include "ViewFactory.h"
#include "ZtoBaseFrame.h"
#include "ZtoHintDialogFrm.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

namespace {

const char* kDefaultSecurity = "SH600000";

// Gives the object name of each shared view's slot; any other slot gets an empty name.
QString SharedName(int slot) {
    switch (slot) {
        case ctPriceList:
            return u"GlobalPriceListFrame"_s;
        case ctTrend:
            return u"GlobalZSFrame"_s;
        case ctKLine:
            return u"GlobalASFrame"_s;
        default:
            return QString();
    }
}

// Maps a shared slot to its place in mShared: ctPriceList 0, ctTrend 1, and any other slot 2, so
// callers pass only slots that SharedSlot returned as non-negative.
size_t SharedIndex(int slot) {
    return slot == ctPriceList ? 0 : slot == ctTrend ? 1 : 2;
}

}  // namespace

TNavigator::TNavigator(TDataService& ds, const TViewFactory& views, TNavigatorWindow window)
    : ds_(ds), views_(views), window_(std::move(window)) {
    mVTabControl = std::make_unique<TVirtualTabControl>(window_.tabPanel,
                                                        static_cast<TVirtualTabOwner&>(*this));
    // Going back or forward rebuilds the arguments from a stored entry and passes the direction
    // on, so mGoTo moves the history cursor instead of adding an entry; when the stored code no
    // longer resolves, exchange and security keep their defaults.
    mNavHistory = std::make_unique<TNavHistory>([this](const TFootPrint& e, TGotoType direction) {
        TGoToArgs a;
        a.direction = direction;
        a.kind = e.meType;
        if (const TCommodity* c = ds_.mGetCommByCode(e.mComm)) {
            a.exchange = c->miExc();
            a.security = c->mwID();
        }
        a.setIndex = e.miSetIndex;
        a.sortField = e.meSortField;
        a.sortType = e.meSortType;
        a.position = e.mwPos;
        mGoTo(a);
    });
}

TNavigator::~TNavigator() {
    // The shared views first, then the tabs and their views, then the history.
    mCurrChild_ = nullptr;
    // The shared views are owned here, not by the tabs: mReleaseTabView only hides them, so they
    // are deleted only in this loop.
    for (TZtoBaseFrame*& view : mShared) {
        delete view;
        view = nullptr;
    }
    mVTabControl.reset();
    mNavHistory.reset();
}

void TNavigator::mSetCurrChild(TZtoBaseFrame* view) {
    // Only the view on screen listens; passing the same view again keeps it listening instead of
    // turning it off and on.
    if (mCurrChild_ != nullptr && mCurrChild_ != view) mCurrChild_->mSetListening(false);
    if (view != nullptr) view->mSetListening(true);
    mCurrChild_ = view;
    window_.viewPanel->update();
}

bool TNavigator::mHasView(TChildType kind) const {
    return views_.mHas(kind);
}

TZtoBaseFrame* TNavigator::mSharedView(TChildType kind) {
    const int slot = TViewFactory::SharedSlot(kind);
    if (slot < 0) return nullptr;
    // A reference into mShared, so a view made here is stored for every later tab of any kind that
    // maps to the same slot.
    TZtoBaseFrame*& view = mShared[SharedIndex(slot)];
    if (view == nullptr) {
        // Made on first use with the slot's own kind and kept hidden until a tab selects it; when
        // the factory returns nullptr, nothing is stored and the next call tries again.
        view = views_.mCreate(static_cast<TChildType>(slot), window_.viewPanel, *this);
        if (view) {
            view->setObjectName(SharedName(slot));
            view->setGeometry(window_.viewPanel->rect());
            view->hide();
        }
    }
    return view;
}

TZtoBaseFrame* TNavigator::mCreateTabView(TChildType kind) {
    // Kinds with a shared slot reuse one view across all their tabs; every other kind gets a fresh
    // view per tab.
    if (TViewFactory::SharedSlot(kind) >= 0) return mSharedView(kind);
    TZtoBaseFrame* view = views_.mCreate(kind, window_.viewPanel, *this);
    if (view) {
        view->setGeometry(window_.viewPanel->rect());
        view->hide();
    }
    return view;
}

void TNavigator::mReleaseTabView(TZtoBaseFrame* view) {
    if (view == mCurrChild_) mSetCurrChild(nullptr);
    view->hide();
    // A shared view stays alive after its tab is released because other tabs may still show it.
    for (TZtoBaseFrame* shared : mShared) {
        if (shared == view) return;
    }
    // Later: the view may be the one whose handler started this navigation.
    view->deleteLater();
}

void TNavigator::mTabSelected(TZtoBaseFrame* view) {
    mSetCurrChild(view);
}

void TNavigator::mSetViewCaption(const TZtoBaseFrame& view, const QString& caption) {
    mVTabControl->mSetCaption(view, caption);
}

void TNavigator::mLayoutViews() {
    QWidget* panel = window_.viewPanel;
    // Only direct children of the panel that are views are resized; other widgets keep their
    // geometry.
    for (QObject* child : panel->children()) {
        if (auto* view = qobject_cast<TZtoBaseFrame*>(child)) view->setGeometry(panel->rect());
    }
}

void TNavigator::mGoTo(const TGoToArgs& in) {
    // A kind this build has no view for opens nothing; the home page always has its tab.
    if (in.kind != ctHomePage && !mHasView(in.kind)) return;
    // The home page is the first tab, the one that never closes, even when another view is
    // asked for before it was opened.
    if (in.kind != ctHomePage && mVTabControl->Count() == 0) mOpenHomePage();
    TGoToArgs a = in;
    if (a.position < 0) a.position = 0;
    // Taken before the tab-count check below, so it changes even when that check refuses the
    // navigation.
    FXQSetIndex_ = a.setIndex;

    // The entry of the view being left records where it was.
    const int selected = mVTabControl->ItemIndex();
    if (mCurrChild_ && selected >= 0) {
        TFootPrint here;
        here.meType = mVTabControl->Tab(selected).FrameType;
        here.mComm = mCurrChild_->Code();
        here.miSetIndex = mCurrChild_->SetIndex();
        here.meSortField = mCurrChild_->SortField();
        here.meSortType = mCurrChild_->SortType();
        // mwPos is 16-bit, so the list position is clamped first: 70000 is stored as 65535 and -1
        // as 0.
        here.mwPos = static_cast<uint16_t>(std::clamp(mCurrChild_->mListPos(), 0, 0xFFFF));
        mNavHistory->mUpdateFootPrint(here);
    }
    // A security id only fits the 16-bit lookup from 0 to 65535; a negative exchange or an id
    // outside that range leaves no commodity.
    a.commodity = a.exchange >= 0 && a.security >= 0 && a.security <= 0xFFFF
                      ? ds_.mGetCommByExcAndID(a.exchange, static_cast<uint16_t>(a.security))
                      : nullptr;

    // Refused before anything changes: the view on screen keeps its data.
    const int found = mVTabControl->mFindTab(a.kind, a.setIndex, a.tabIndex);
    // A tab found by kind, set and tab index is reused; only a new tab counts against the tab
    // control's limit.
    if (found < 0 && !mVTabControl->mCanAdd(a.kind)) {
        ::mShowHint(window_.viewPanel->window(), u"打开的窗口太多，请先关闭一些再操作。"_s);
        return;
    }

    // A new entry records kind, security, set and sort but no position; the position is written
    // into it when the view is later left, in the update above.
    if (a.direction == gtNormal) {
        TFootPrint entry;
        entry.meType = a.kind;
        entry.mComm = a.commodity ? a.commodity->mstrFullCode() : std::string();
        entry.miSetIndex = a.setIndex;
        entry.meSortField = a.sortField;
        entry.meSortType = a.sortType;
        mNavHistory->mAddFootPrint(entry);
    } else if (a.direction == gtForward) {
        mNavHistory->mMoveForward();
    } else {
        mNavHistory->mMoveBackward();
    }

    // The view being left stops its data before the tab changes.
    if (mCurrChild_) mCurrChild_->mStopData();
    if (found >= 0) {
        // A matching tab that holds another kind is rebuilt in place with the new kind; one of the
        // same kind is only selected.
        if (mVTabControl->Tab(found).FrameType != a.kind) {
            mVTabControl->mRebuildTab(found, a.kind);
        } else {
            mVTabControl->mSelectTab(found);
        }
    } else {
        mVTabControl->mAddTab(a.kind);
    }
    mVTabControl->mLayout();
    window_.leftTabs->mSetTab(a.kind, a.commodity);
    // mCurrChild_ is read again after the tab change, so the arguments go to whichever view the
    // selection made current.
    if (mCurrChild_) mCurrChild_->mOpen(a);
    // Lets the back and forward buttons follow the history after every navigation that got this
    // far.
    window_.historyMoved();
}

TCommodity* TNavigator::mCurrentSecurity() const {
    if (TCommodity* c = mCurrChild_ ? mCurrChild_->mLiveCommodity() : nullptr) return c;
    // Can still be nullptr when the data service has no security with the default code.
    return ds_.mGetCommByCode(kDefaultSecurity);
}

void TNavigator::mOpenChart(TChildType kind, const TCommodity* security, int32_t period) {
    if (security == nullptr) return;
    TGoToArgs a;
    a.kind = kind;
    a.period = period;
    a.exchange = security->miExc();
    a.security = security->mwID();
    // With no view on screen, set, sort and position keep the defaults of TGoToArgs.
    if (mCurrChild_) {
        a.sortType = mCurrChild_->SortType();
        a.sortField = mCurrChild_->SortField();
        a.setIndex = mCurrChild_->SetIndex();
        // The same security keeps its place in the list; another one (from the wizard, a
        // function key) is looked up in the list by the page.
        a.position = mCurrChild_->mLiveCommodity() == security ? mCurrChild_->mListPos()
                                                               : kUnknownListPosition;
    }
    mGoTo(a);
}

void TNavigator::mGotoTrend(const std::string& fullCode) {
    mOpenChart(ctTrend, ds_.mGetCommByCode(fullCode), -1);
}

// Set, sort and position are copied from the view on screen; the security only when that view has
// one.
void TNavigator::mOpenSibling(TChildType kind) {
    TZtoBaseFrame* cur = mCurrChild_;
    TGoToArgs a;
    a.kind = kind;
    if (const TCommodity* c = cur ? cur->mLiveCommodity() : nullptr) {
        a.exchange = c->miExc();
        a.security = c->mwID();
    }
    if (cur) {
        a.setIndex = cur->SetIndex();
        a.sortType = cur->SortType();
        a.sortField = cur->SortField();
        a.position = cur->mListPos();
    }
    mGoTo(a);
}

void TNavigator::mNavAction(int actionIndex, qint64 tag) {
    switch (actionIndex) {
        case 0:
            // The command word is 32 bits, so only tags from 0 to 0xFFFFFFFF are run.
            if (tag != -1 && tag >= 0 && tag <= 0xFFFFFFFFLL) mCmdExec(static_cast<uint32_t>(tag));
            break;
        case 1:
            if (tag >= 0) {
                TGoToArgs a;
                a.kind = ctInfo;
                // A non-negative tag is the set index of the information page; negative tags are
                // ignored.
                a.setIndex = static_cast<int32_t>(tag);
                mGoTo(a);
            }
            break;
        case 2:
            window_.leftTabs->mClickTab(static_cast<int>(tag));
            break;
        default:
            break;
    }
}

void TNavigator::mDeleteAllChildren() {
    if (mVTabControl->Count() == 0) return;
    // The first tab is selected before the others go, so the tab being closed is never the one on
    // screen; tabs are removed from the last so the remaining indexes do not shift.
    if (mVTabControl->ItemIndex() != 0) mVTabControl->mSetTab(0);
    while (mVTabControl->Count() > 1) mVTabControl->mRemoveTab(mVTabControl->Count() - 1);
}

void TNavigator::mOpenHomePage() {
    // mGoTo opens the home page itself when it finds no tabs, and a home-page request skips that
    // step, so the two calls do not recurse.
    if (mVTabControl->Count() > 0) return;
    TGoToArgs a;
    a.kind = ctHomePage;
    mGoTo(a);
}

void TNavigator::mKBWizExec(const TKBWizEntry& entry) {
    const TCmdItem& item = *entry.item;
    TZtoBaseFrame* cur = mCurrChild_;
    switch (item.meCmdType) {
        case cdtCommodity: {
            const TCommodity* c = ds_.mGetCommByCode(item.mstrCode);
            if (c == nullptr) return;
            // The security view on screen shows the new security; else the K-line chart.
            const TChildType kind =
                cur && (cur->FrameType() == ctTrend || cur->FrameType() == ctKLine ||
                        cur->FrameType() == ctF10 || cur->FrameType() == ctCJMX)
                    ? cur->FrameType()
                    : ctKLine;
            // cur is not null here, as these kinds can only come from the view on screen; these
            // pages take no period or list position.
            if (kind == ctF10 || kind == ctCJMX) {
                TGoToArgs a;
                a.kind = kind;
                a.exchange = c->miExc();
                a.security = c->mwID();
                a.setIndex = cur->SetIndex();
                a.sortType = cur->SortType();
                a.sortField = cur->SortField();
                mGoTo(a);
            } else {
                mOpenChart(kind, c, -1);
            }
            return;
        }
        case cdtFormula:
            // The indicator named by the entry's key is shown only on a K-line view; elsewhere the
            // entry does nothing.
            if (cur && cur->FrameType() == ctKLine)
                cur->mShowIndicator(QString::fromStdString(entry.key));
            return;
        case cdtPlank:
            return;
        case cdtHotKey:
            break;
    }
    // A hot key with a command id runs as a command word; only those with id 0 fall through to the
    // key table below.
    if (item.miID != 0) {
        mCmdExec(static_cast<uint32_t>(item.miID));
        return;
    }
    const std::string& key = entry.key;
    const char* index = key == "03" || key == "999999" ? "SH000001"
                        : key == "04"                  ? "SZ399001"
                        : key == "999998"              ? "SH000002"
                        : key == "999997"              ? "SH000003"
                                                       : nullptr;
    if (index != nullptr) {
        mOpenChart(ctKLine, ds_.mGetCommByCode(index), -1);
    } else if (key == "08") {
        // On a K-line view the period steps on and wraps at 10, e.g. 9 becomes 0; from any other
        // view the chart opens with period 5.
        const int period = cur && cur->FrameType() == ctKLine ? (cur->mPeriod() + 1) % 10 : 5;
        mOpenChart(ctKLine, mCurrentSecurity(), period);
    } else if (key.size() == 2 && key >= "91" && key <= "98") {
        // The second digit picks the period: "91" gives 0 and "98" gives 7.
        mOpenChart(ctKLine, mCurrentSecurity(), (key[1] - '0') % 10 - 1);
    }
}
