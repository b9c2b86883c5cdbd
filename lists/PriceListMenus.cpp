// TPriceListFrame: the header menu that edits the user's column sets, the class tabs with
// their set menus, the row menu, and adding to and removing from watchlists.
#include <QDate>
#include <QMenu>
#include <QTimer>

#include "ClassTabBar.h"
#include "ColumnMenu.h"
#include "PriceListFram.h"
#include "core/DataService.h"
#include "core/ListKinds.h"

using namespace Qt::StringLiterals;

namespace {

// The board's menus: light, with a blue frame around the entry under the mouse.
void StyleMenu(QMenu* menu) {
    QFont f(u"宋体"_s);
    f.setPixelSize(13);
    menu->setFont(f);
    menu->setStyleSheet(
        u"QMenu{background:#E7E7E7;color:#000000;border:1px solid #A0A0A0;}"
        "QMenu::item{padding:4px 26px 4px 24px;border:1px solid transparent;}"
        "QMenu::item:selected{border:1px solid #009BD4;background:#E7E7E7;color:#000000;}"
        "QMenu::item:disabled{color:#A0A0A0;}"
        "QMenu::separator{height:1px;background:#C4C4C4;margin:3px 6px;}"_s);
}

// The command sits in bits 24 to 27 and the set index in bits 12 to 23. For an id of 0x07005000,
// CommandOf gives 7 and SetOf gives 5.
int32_t CommandOf(int32_t id) {
    return (id >> 24) & 0x0F;
}
int32_t SetOf(int32_t id) {
    return (id >> 12) & 0xFFF;
}

}  // namespace

// ---- Header menu ----

void TPriceListFrame::BuildHeaderMenu() {
    // One menu serves every header column. Each action works on miRightClickCol, which
    // mPopupHeaderMenu sets just before showing the menu, and each edit ends in mColumnsEdited so
    // the grid columns are rebuilt.
    mHeaderMenu = new QMenu(this);
    StyleMenu(mHeaderMenu);
    connect(mHeaderMenu->addAction(u"恢复默认"_s), &QAction::triggered, this, [this] {
        ds_.mPLBackToDefault(ListFieldsType());
        mColumnsEdited();
    });
    mHeaderMenu->addSeparator();
    QMenu* basic = mHeaderMenu->addMenu(u"基本行情"_s);
    QMenu* capital = mHeaderMenu->addMenu(u"股本数据"_s);
    QMenu* finance = mHeaderMenu->addMenu(u"财务数据"_s);
    QMenu* future = mHeaderMenu->addMenu(u"期货"_s);
    for (QMenu* m : {basic, capital, finance, future}) StyleMenu(m);
    const std::vector<TField>& catalogue = ds_.PLFields();
    // A field's position in the catalogue is the field id passed to mPLReplaceField. Fields are
    // filed by type: unlisted types land in the basic submenu, and ftPlateIdx fields get no entry.
    for (size_t id = 0; id < catalogue.size(); ++id) {
        const TField& f = catalogue[id];
        QMenu* into = basic;
        switch (f.meType) {
            case ftCapital:
                into = capital;
                break;
            case ftFinance:
                into = finance;
                break;
            case ftFuture:
                into = future;
                break;
            case ftPlateIdx:
                into = nullptr;
                break;
            default:
                break;
        }
        if (into == nullptr) continue;
        QAction* a = into->addAction(QString::fromStdString(f.mstrName));
        const int32_t fieldID = static_cast<int32_t>(id);
        connect(a, &QAction::triggered, this, [this, fieldID] {
            ds_.mPLReplaceField(ListFieldsType(), miRightClickCol, fieldID);
            mColumnsEdited();
        });
    }
    mHeaderMenu->addSeparator();
    connect(mHeaderMenu->addAction(u"插入表项"_s), &QAction::triggered, this, [this] {
        ds_.mPLInsertField(ListFieldsType(), miRightClickCol);
        mColumnsEdited();
    });
    connect(mHeaderMenu->addAction(u"删除表项"_s), &QAction::triggered, this, [this] {
        ds_.mPLDeleteField(ListFieldsType(), miRightClickCol);
        mColumnsEdited();
    });
}

// The flag is read before the columns are rebuilt, so only a fund-flow column that has just been
// added triggers a request, not one that was already there.
void TPriceListFrame::mColumnsEdited() {
    const bool hadFlow = mNeedsFundFlow();
    mSetGridCols();
    // A fund-flow column that just appeared has nothing to show until its statistics come.
    if (!hadFlow && mNeedsFundFlow()) mAskShownFundFlow();
}

void TPriceListFrame::mPopupHeaderMenu(int col, const QPoint& globalPos) {
    // Fixed columns and positions outside the grid get no menu, so the edit actions never target
    // them.
    if (mHeaderMenu == nullptr || col < Grid_->FixedCols() || col >= Grid_->ColCount()) return;
    miRightClickCol = col;
    mHeaderMenu->popup(globalPos);
}

void TPriceListFrame::OnColumnResized(int col, int width) {
    // Widths are stored only for list kinds whose columns the user edits. Other kinds resize for
    // this view alone.
    if (ListKind(mePLType).userColumns) {
        ds_.mPLSetFieldSize(ListFieldsType(), col, width);
    }
    mUpdateScrollBars();
}

// ---- Class tabs ----

void TPriceListFrame::BuildClassTabs() {
    // Each group of set indexes becomes one tab, labelled with its first set, with a set menu when
    // the group holds more than one set; out-of-range indexes give an empty caption. The selected
    // tab is then relabelled with the current set, which may be a later one picked from its menu.
    const auto& sets = ds_.CommSetList();
    auto name = [&](int32_t set) {
        return set >= 0 && set < static_cast<int32_t>(sets.size())
                   ? QString::fromStdString(sets[static_cast<size_t>(set)].mstrName)
                   : QString();
    };
    std::vector<TClassTab> tabs;
    for (const std::vector<int32_t>& group : ds_.PLTabs()) {
        TClassTab t;
        if (!group.empty()) {
            t.miSetIndex = group.front();
            t.caption = name(group.front());
        }
        t.hasMenu = group.size() > 1;
        tabs.push_back(std::move(t));
    }
    TabBar_->SetTabs(std::move(tabs));
    if (miTabIndex >= 0 && miTabIndex < TabBar_->TabCount() && SetIndex() >= 0) {
        TClassTab& t = TabBar_->Tab(miTabIndex);
        t.miSetIndex = SetIndex();
        t.caption = name(SetIndex());
        TabBar_->SetSelected(miTabIndex);
    }
}

void TPriceListFrame::OnTabClicked(int tab) {
    // Clicking the current tab does nothing, and a tab without a set index is ignored.
    if (tab == miTabIndex || tab < 0 || tab >= TabBar_->TabCount()) return;
    const int32_t set = TabBar_->Tab(tab).miSetIndex;
    if (set < 0) return;
    Host().SetFXQSetIndex(set);
    // A new set opens from the top in its natural order, sorted by fidXH with no sort.
    mSetList(set, fidXH, stNoSort, 0, -1, -1, true);
    // In the capital view, the grid scrolls to the capital columns 130 ms later rather than at
    // once.
    if (FCurCt == ctBaseCaptical)
        QTimer::singleShot(130, this, [this] { ScrollToCapitalColumn(); });
}

void TPriceListFrame::mPopupSetMenu(int tab, const QPoint& globalPos) {
    // The menu lists every valid set of the tab's group and marks the one now shown; OnSetChosen
    // receives the pick.
    if (tab < 0 || tab >= static_cast<int>(ds_.PLTabs().size())) return;
    const auto& sets = ds_.CommSetList();
    std::vector<TColumnMenu::TItem> items;
    for (int32_t set : ds_.PLTabs()[static_cast<size_t>(tab)]) {
        if (set < 0 || set >= static_cast<int32_t>(sets.size())) continue;
        items.push_back({QString::fromStdString(sets[static_cast<size_t>(set)].mstrName), set,
                         set == SetIndex()});
    }
    mSetMenu->SetItems(std::move(items));
    mSetMenu->mPopup(globalPos);
}

void TPriceListFrame::OnSetChosen(int32_t set) {
    // Unlike OnTabClicked, a set picked here is not passed to Host().SetFXQSetIndex.
    if (set == SetIndex()) return;
    mSetList(set, fidXH, stNoSort, 0, -1, -1, true);
    if (FCurCt == ctBaseCaptical)
        QTimer::singleShot(130, this, [this] { ScrollToCapitalColumn(); });
}

void TPriceListFrame::ScrollToCapitalColumn() {
    Grid_->SetLeftCol(FExistsBaseCapitalField ? 30 : 3);
}

// ---- Row menu ----

QMenu* TPriceListFrame::mBuildRowMenu(int row) {
    // Rows without a security get no menu. Each build deletes the previous menu and makes a new
    // one, and the full code is copied into the lambdas, so actions never act on an older row.
    TCommodity* c = Grid_->Comm(row);
    if (c == nullptr) return nullptr;
    mSelectRow(row);
    delete mRowMenu;
    mRowMenu = new QMenu(this);
    StyleMenu(mRowMenu);
    const std::string code = c->mstrFullCode();

    // Entries for the chart and the company page show once this build has those views.
    bool opens = false;
    if (Host().mHasView(ctKLine)) {
        connect(mRowMenu->addAction(u"打开"_s), &QAction::triggered, this,
                [this] { mOpenCurrent(ctKLine); });
        opens = true;
    }
    if (Host().mHasView(ctF10)) {
        connect(mRowMenu->addAction(u"F10"_s), &QAction::triggered, this,
                [this] { mOpenCurrent(ctF10); });
        opens = true;
    }
    if (opens) mRowMenu->addSeparator();

    QMenu* classes = mRowMenu->addMenu(u"分类股票"_s);
    QMenu* groups = mRowMenu->addMenu(u"板块组合"_s);
    for (QMenu* m : {classes, groups}) StyleMenu(m);
    for (const TClsRightMnuRec& item : ds_.CRMItems()) {
        QAction* a =
            (item.byType == 0 ? classes : groups)->addAction(QString::fromStdString(item.strName));
        a->setCheckable(true);
        // Entries whose command bits are 7 are checked when their watchlist is shown; any other
        // entry is checked when its set is the current one. Every entry sends its whole id to
        // Host().mCmdExec.
        const bool watchlist = CommandOf(item.iID) == 7;
        a->setChecked(watchlist ? mShowsWatchlist(SetOf(item.iID)) : SetOf(item.iID) == SetIndex());
        const uint32_t command = static_cast<uint32_t>(item.iID);
        connect(a, &QAction::triggered, this, [this, command] { Host().mCmdExec(command); });
    }
    // Empty submenus stay visible but are disabled.
    classes->setEnabled(!classes->isEmpty());
    groups->setEnabled(!groups->isEmpty());
    mRowMenu->addSeparator();

    const bool inWatchlistView = FrameType() == ctZXG;
    QMenu* add = mRowMenu->addMenu(u"加入自选"_s);
    StyleMenu(add);
    bool held = false;
    const auto& lists = ds_.ZXGs();
    for (size_t i = 0; i < lists.size(); ++i) {
        QAction* a = add->addAction(QString::fromStdString(lists[i].mstrName));
        a->setCheckable(true);
        bool holds = false;
        // A list is checked when any of its members has this full code. The held flag records
        // whether any list does, which enables the delete entry.
        for (const TZXMember& m : lists[i].mMembers) holds = holds || m.mstrCode == code;
        held = held || holds;
        a->setChecked(holds);
        if (i == 0) a->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Z));
        const int32_t index = static_cast<int32_t>(i);
        connect(a, &QAction::triggered, this, [this, index, code] { mAddToZXG(index, code); });
    }
    // Adding is disabled in the watchlist view, where deleting is always enabled.
    add->setEnabled(!inWatchlistView && !lists.empty());
    QAction* del = mRowMenu->addAction(u"删除自选"_s);
    del->setEnabled(inWatchlistView || held);
    connect(del, &QAction::triggered, this, [this, code] { mDelFromZXGs(code); });
    mFillRowMenu(mRowMenu, row);
    return mRowMenu;
}

// ---- Watchlists ----

void TPriceListFrame::mAddToZXG(int32_t listIndex, const std::string& fullCode) {
    // Out-of-range list indexes and codes already in the list are ignored. The new member stores
    // the date as yyyymmdd digits and the latest price as its cost, or 0 when the data service
    // does not know the code.
    auto& lists = ds_.ZXGs();
    if (listIndex < 0 || listIndex >= static_cast<int32_t>(lists.size())) return;
    TCusPlank& list = lists[static_cast<size_t>(listIndex)];
    for (const TZXMember& m : list.mMembers) {
        if (m.mstrCode == fullCode) return;
    }
    const QDate today = QDate::currentDate();
    TZXMember m;
    m.mstrCode = fullCode;
    m.miSelDate = today.year() * 10000 + today.month() * 100 + today.day();
    const TCommodity* c = ds_.mGetCommByCode(fullCode);
    m.msCostPrice = c != nullptr ? c->msNew() : 0;
    m.mi64Hold = 0;
    list.mMembers.push_back(m);
    ds_.mAddZXGNode(list.mbCloud, list.miID, m);
    // Cloud lists are uploaded only while logged in; the node was added to the data service either
    // way.
    if (list.mbCloud && (ds_.miStatus() & dsbit::kLoggedIn)) ds_.mAskUploadZX(list.mbyGroup);
    mRebuildWatchCodes();
    Grid_->update();
}

// From every list that holds the code, the first matching entry is removed. Each removal is
// mirrored to the data service and, for cloud lists while logged in, uploaded.
void TPriceListFrame::mDelFromZXGs(const std::string& fullCode) {
    auto& lists = ds_.ZXGs();
    for (size_t i = lists.size(); i-- > 0;) {
        TCusPlank& list = lists[i];
        const auto it = std::find_if(list.mMembers.begin(), list.mMembers.end(),
                                     [&](const TZXMember& m) { return m.mstrCode == fullCode; });
        if (it == list.mMembers.end()) continue;
        list.mMembers.erase(it);
        ds_.mDelZXGNode(list.mbCloud, list.miID, fullCode);
        if (list.mbCloud && (ds_.miStatus() & dsbit::kLoggedIn)) ds_.mAskUploadZX(list.mbyGroup);
    }
    mRebuildWatchCodes();
    Grid_->update();
}
