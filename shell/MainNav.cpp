// TMainFrm: views and navigation: making, showing and releasing views, mGoTo, the history
// buttons, the command words and the navigation bar's actions.
#include "CommandWord.h"
#include "ImageButton.h"
#include "LeftTabControl.h"
#include "Main.h"
#include "NavHistory.h"
#include "ViewFactory.h"
#include "ZtoBaseFrame.h"
#include "ZtoHintDialogFrm.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

namespace {

// Fallback for mCurrentSecurity when the view on screen has no live security.
const char* kDefaultSecurity = "SH600000";

QString SharedName(int slot) {
    switch (slot) {
        case ctPriceList: return u"GlobalPriceListFrame"_s;
        case ctTrend: return u"GlobalZSFrame"_s;
        case ctKLine: return u"GlobalASFrame"_s;
        default: return QString();
    }
}

// The index into mShared: quote board 0, trend 1, any other slot 2.
size_t SharedIndex(int slot) {
    return slot == ctPriceList ? 0 : slot == ctTrend ? 1 : 2;
}

}  // namespace

void TMainFrm::mSetCurrChild(TZtoBaseFrame* view) {
    mCurrChild_ = view;
    mainPanel_->update();
}

bool TMainFrm::mHasView(TChildType kind) const { return views_.mHas(kind); }

// At most one instance per shared slot, made on first request, sized to the main panel and hidden.
// A kind with a negative slot gets null. A failed creation leaves the slot null, so the next call
// tries again.
TZtoBaseFrame* TMainFrm::mSharedView(TChildType kind) {
    const int slot = TViewFactory::SharedSlot(kind);
    if (slot < 0) return nullptr;
    TZtoBaseFrame*& view = mShared[SharedIndex(slot)];
    if (view == nullptr) {
        view = views_.mCreate(static_cast<TChildType>(slot), mainPanel_, *this);
        if (view) {
            view->setObjectName(SharedName(slot));
            view->setGeometry(mainPanel_->rect());
            view->hide();
        }
    }
    return view;
}

// Shared kinds reuse their single view. Every other kind gets a new view on each call.
TZtoBaseFrame* TMainFrm::mCreateTabView(TChildType kind) {
    if (TViewFactory::SharedSlot(kind) >= 0) return mSharedView(kind);
    TZtoBaseFrame* view = views_.mCreate(kind, mainPanel_, *this);
    if (view) {
        view->setGeometry(mainPanel_->rect());
        view->hide();
    }
    return view;
}

void TMainFrm::mReleaseTabView(TZtoBaseFrame* view) {
    if (view == mCurrChild_) mSetCurrChild(nullptr);
    view->hide();
    // Shared views are only hidden and survive for the next tab that uses them; any other view is
    // deleted.
    for (TZtoBaseFrame* shared : mShared) {
        if (shared == view) return;
    }
    // Later: the view may be the one whose handler started this navigation.
    view->deleteLater();
}

void TMainFrm::mTabSelected(TZtoBaseFrame* view) { mSetCurrChild(view); }

void TMainFrm::mSetViewCaption(const TZtoBaseFrame& view, const QString& caption) {
    mVTabControl->mSetCaption(view, caption);
}

// Every view child, hidden ones included, is stretched to the main panel.
void TMainFrm::LayoutViews() {
    for (QObject* child : mainPanel_->children()) {
        if (auto* view = qobject_cast<TZtoBaseFrame*>(child)) view->setGeometry(mainPanel_->rect());
    }
}

void TMainFrm::UpdateNavButtons() {
    btnLeft_->setEnabled(mNavHistory->CanBack());
    btnRight_->setEnabled(mNavHistory->CanForward());
}

void TMainFrm::mGoTo(const TGoToArgs& in) {
    // A kind this build has no view for opens nothing; the home page always has its tab.
    if (in.kind != ctHomePage && !mHasView(in.kind)) return;
    // The home page is the first tab, the one that never closes, even when another view is
    // asked for before it was opened.
    if (in.kind != ctHomePage && mVTabControl->Count() == 0) mOpenHomePage();
    // Works on a copy, so a negative position becomes 0 without touching the caller's arguments.
    TGoToArgs a = in;
    if (a.position < 0) a.position = 0;
    FXQSetIndex_ = a.setIndex;

    // The entry of the view being left records where it was.
    const int selected = mVTabControl->ItemIndex();
    // The footprint of the view being left is saved before the history moves. Its list position is
    // clamped to 0..65535: 70000 becomes 65535 and -1 becomes 0.
    if (mCurrChild_ && selected >= 0) {
        TFootPrint here;
        here.meType = mVTabControl->Tab(selected).FrameType;
        here.mComm = mCurrChild_->Code();
        here.miSetIndex = mCurrChild_->SetIndex();
        here.meSortField = mCurrChild_->SortField();
        here.meSortType = mCurrChild_->SortType();
        here.mwPos = static_cast<uint16_t>(std::clamp(mCurrChild_->mListPos(), 0, 0xFFFF));
        mNavHistory->mUpdateFootPrint(here);
    }
    // A security is looked up only when the exchange is non-negative and the number fits 16 bits.
    // Otherwise the commodity is null and the history entry gets an empty code.
    a.commodity = a.exchange >= 0 && a.security >= 0 && a.security <= 0xFFFF
                      ? ds_.mGetCommByExcAndID(a.exchange, static_cast<uint16_t>(a.security))
                      : nullptr;

    // Refused before anything changes: the view on screen keeps its data.
    const int found = mVTabControl->mFindTab(a.kind, a.setIndex, a.tabIndex);
    // Refuses when no matching tab exists and the tab control can take no new tab of this kind;
    // the hint warns that too many windows are open.
    if (found < 0 && !mVTabControl->mCanAdd(a.kind)) {
        ::mShowHint(this, u"打开的窗口太多，请先关闭一些再操作。"_s);
        return;
    }

    // A normal visit adds a footprint. Forward and backward only move through the existing
    // history, so replaying it does not grow it.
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

    // mCurrChild_ here is still the view being left. It is read again after the tab calls, so
    // mOpen goes to whichever view they made current.
    if (mCurrChild_) mCurrChild_->mStopData();
    if (found >= 0) {
        // A found tab holding another kind is rebuilt in place rather than added anew.
        if (mVTabControl->Tab(found).FrameType != a.kind) {
            mVTabControl->mRebuildTab(found, a.kind);
        } else {
            mVTabControl->mSelectTab(found);
        }
    } else {
        mVTabControl->mAddTab(a.kind);
    }
    mVTabControl->mLayout();
    mLTabControl->mSetTab(a.kind, a.commodity);
    if (mCurrChild_) mCurrChild_->mOpen(a);
    UpdateNavButtons();
}

TCommodity* TMainFrm::mCurrentSecurity() const {
    // Can still return null when the data service does not know the default code; mOpenChart
    // ignores a null security.
    if (TCommodity* c = mCurrChild_ ? mCurrChild_->mLiveCommodity() : nullptr) return c;
    return ds_.mGetCommByCode(kDefaultSecurity);
}

// The sort of the view on screen is carried into the new view. When no view exists for the kind,
// the security opens on the quote board instead.
void TMainFrm::mOpenChart(TChildType kind, const TCommodity* security, int32_t period) {
    if (security == nullptr) return;
    TGoToArgs a;
    a.exchange = security->miExc();
    a.security = security->mwID();
    if (mCurrChild_) {
        a.sortType = mCurrChild_->SortType();
        a.sortField = mCurrChild_->SortField();
    }
    if (mHasView(kind)) {
        a.kind = kind;
        a.period = period;
        if (mCurrChild_) {
            a.setIndex = mCurrChild_->SetIndex();
            a.position = mCurrChild_->mListPos();
        }
    } else {
        // Until the charts exist the security opens on the quote board: in the board's set
        // when it lists the security, else in the first set that does (the server decides).
        a.kind = ctPriceList;
        if (mCurrChild_ && mCurrChild_->FrameType() == ctPriceList) {
            a.setIndex = mCurrChild_->SetIndex();
        }
    }
    mGoTo(a);
}

void TMainFrm::mGotoTrend(const std::string& fullCode) {
    // An unknown code gives a null security, and then nothing opens.
    mOpenChart(ctTrend, ds_.mGetCommByCode(fullCode), -1);
}

// Mirrors mCmdExec's cases: a command is available only when its target view exists. 3, 4 and 6
// also count when only the quote board exists, because mOpenChart falls back to it.
bool TMainFrm::mCmdAvailable(uint32_t word) const {
    if (!TCommandWord::Valid(word)) return false;
    switch (TCommandWord::Decode(word).command) {
        case 1:
        case 2: return mHasView(ctPriceList);
        case 3:
        case 4:
        case 6: return mHasView(ctTrend) || mHasView(ctKLine) || mHasView(ctPriceList);
        case 5: return mHasView(ctF10);
        case 7:
        case 8: return mHasView(ctZXG);
        case 9: return mHasView(ctHotPlate);
        case 10: return mHasView(ctIntegrate);
        case 11: return mHasView(ctTJXG);
        case 12: return mHasView(ctMultiOil);
        case 13: return mHasView(ctCJMX);
        case 15: return mHasView(ctCompositeSort);
        default: return false;  // 0 nothing; 14 the broker program, not in this build
    }
}

void TMainFrm::mCmdExec(uint32_t word) {
    if (!TCommandWord::Valid(word)) return;
    // FCurCmd records the last valid command word, whether or not a view opens for it.
    FCurCmd = word;
    const TCommandWord w = TCommandWord::Decode(word);
    TZtoBaseFrame* cur = mCurrChild_;
    TGoToArgs a;
    a.sortType = w.sortType;
    a.sortField = w.sortField;
    // Commands about one security keep the list and sort of the view on screen.
    const auto keepList = [&] {
        // The view on screen replaces the word's sort with its own. With no view, the set is -1,
        // with no sort on fidXH.
        a.setIndex = cur ? cur->SetIndex() : -1;
        a.sortType = cur ? cur->SortType() : stNoSort;
        a.sortField = cur ? cur->SortField() : fidXH;
    };
    const auto atSecurity = [&](const TCommodity* c) {
        if (c == nullptr) return;
        a.exchange = c->miExc();
        a.security = c->mwID();
    };
    const TCommodity* named =
        w.security <= 0xFFFF ? ds_.mGetCommByExcAndID(w.exchange, static_cast<uint16_t>(w.security)) : nullptr;
    switch (w.command) {
        case 1:
            a.kind = ctPriceList;
            a.setIndex = w.setIndex;
            break;
        case 2:
            a.kind = ctPriceList;
            keepList();
            a.exchange = w.exchange;
            a.security = w.security;
            break;
        // Chart commands return through mOpenChart, which runs its own mGoTo.
        case 3: mOpenChart(ctTrend, named, -1); return;
        case 4: mOpenChart(ctKLine, named, -1); return;
        case 5:
        case 13:
            a.kind = w.command == 5 ? ctF10 : ctCJMX;
            keepList();
            atSecurity(mCurrentSecurity());
            if (cur) a.position = cur->mListPos();
            break;
        case 6:
            // Toggles the chart: from a trend view to K-line, from any other view to trend.
            mOpenChart(cur && cur->FrameType() == ctTrend ? ctKLine : ctTrend, mCurrentSecurity(), -1);
            return;
        case 7:
            a.kind = ctZXG;
            a.setIndex = w.setIndex;
            break;
        case 8:
            a.kind = ctZXG;
            keepList();
            a.exchange = w.exchange;
            a.security = w.security;
            break;
        case 9:
            a.kind = ctHotPlate;
            a.setIndex = w.setIndex;
            break;
        case 10: a.kind = ctIntegrate; break;
        case 11: a.kind = ctTJXG; break;
        case 12: a.kind = ctMultiOil; break;
        case 15:
            a.kind = ctCompositeSort;
            a.setIndex = w.exchange;  // bits 16-23
            break;
        default: return;  // 0 nothing; 14 the broker program is not part of this build
    }
    mGoTo(a);
}

void TMainFrm::mNavAction(int actionIndex, qint64 tag) {
    switch (actionIndex) {
        case 0:
            // Action 0 runs the tag as a command word, but only when it fits 32 bits.
            if (tag != -1 && tag >= 0 && tag <= 0xFFFFFFFFLL) mCmdExec(static_cast<uint32_t>(tag));
            break;
        case 1:
            if (tag >= 0) {
                TGoToArgs a;
                a.kind = ctInfo;
                // Action 1 opens the info view with the tag as its set index.
                a.setIndex = static_cast<int32_t>(tag);
                mGoTo(a);
            }
            break;
        // Action 2 passes the tag to the left tab control as a tab index.
        case 2: mLTabControl->mClickTab(static_cast<int>(tag)); break;
        default: break;
    }
}

void TMainFrm::mDeleteAllChildren() {
    if (mVTabControl->Count() == 0) return;
    // Tab 0 is selected first, then tabs are removed from the end until only it remains.
    if (mVTabControl->ItemIndex() != 0) mVTabControl->mSetTab(0);
    while (mVTabControl->Count() > 1) mVTabControl->mRemoveTab(mVTabControl->Count() - 1);
}

void TMainFrm::mOpenHomePage() {
    // Only on an empty tab bar. mGoTo with the home-page kind skips its own home-page guard, so
    // this call does not recurse.
    if (mVTabControl->Count() > 0) return;
    TGoToArgs a;
    a.kind = ctHomePage;
    mGoTo(a);
}
