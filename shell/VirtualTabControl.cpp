/*
 * Draws and drives the view tabs. TVTabButton paints one button and forwards left clicks, with
 * their x position, to the control, which decides between closing the tab and re-opening it.
 * TVirtualTabControl keeps the tabs in order, counts the open web views, tracks the selected index
 * and the view on screen, and asks its owner to create, release and navigate views. Adding,
 * selecting and removing tabs all end in mLayout, which places the buttons and hides the ones that
 * do not fit.
 */
#include "VirtualTabControl.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "ImageButton.h"
#include "ProgramFolder.h"
#include "ZtTheme.h"
#include "ZtoBaseFrame.h"
#include "core/Commodity.h"

using namespace Qt::StringLiterals;

namespace {

// The button takes 100 pixels, leaving the last pixel of each 101-pixel step for the separator
// placed right after it.
constexpr int kButtonWidth = TVirtualTabControl::kTabStep - 1;
const QColor kSelectedBack(0x2E, 0x2E, 0x2E);
const QColor kHotBack(0x22, 0x22, 0x22);
const QColor kGreyText(0x9A, 0x9A, 0x9A);

}  // namespace

// ---- TVTabButton ----

TVTabButton::TVTabButton(TVirtualTabControl& control, QWidget* parent)
    : QWidget(parent), control_(control) {
    setObjectName(u"VTabButton"_s);
    setCursor(Qt::PointingHandCursor);
    setFont(TZtTheme::UiFont(TZtTheme::FontSize(2)));
}

void TVTabButton::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TVTabButton::SetSelected(bool selected) {
    selected_ = selected;
    update();
}

void TVTabButton::SetClosable(bool closable) {
    closable_ = closable;
    update();
}

void TVTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), selected_ ? kSelectedBack : hot_ ? kHotBack : zttheme::kBackground);
    if (selected_) p.fillRect(QRect(0, 0, width(), 2), zttheme::kAccent);
    const int closeLeft = width() - TVirtualTabControl::kCloseZone;
    p.setPen(selected_ ? Qt::white : kGreyText);
    // A closable button centres its caption in the width left of the close zone, so a 100-pixel
    // button centres it within 90 pixels.
    p.drawText(QRect(0, 0, closable_ ? closeLeft : width(), height()), Qt::AlignCenter, caption_);
    if (closable_) {
        // The close mark: a small cross centred in the closing zone.
        p.setPen(
            QPen(hot_ || selected_ ? QColor(0xC8, 0xC8, 0xC8) : QColor(0x70, 0x70, 0x70), 1.2));
        p.setRenderHint(QPainter::Antialiasing);
        // For a 100-pixel button the cross centres at x 94 (90 + 5 - 1) and at half the height,
        // with arms reaching 3 pixels each way.
        const QPointF c(closeLeft + TVirtualTabControl::kCloseZone / 2.0 - 1, height() / 2.0);
        p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
    }
}

void TVTabButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    control_.mButtonClicked(this, event->position().toPoint().x());
}

void TVTabButton::enterEvent(QEnterEvent*) {
    hot_ = true;
    update();
}

void TVTabButton::leaveEvent(QEvent*) {
    hot_ = false;
    update();
}

// ---- TVirtualTabControl ----

TVirtualTabControl::TVirtualTabControl(QWidget* panel, TVirtualTabOwner& owner)
    : mParent(panel), mOwner(owner) {
    mMore = new TImageButton(LoadPicture(u"Img/TabMore.png"_s), LoadPicture(u"Img/TabMore2.png"_s),
                             panel);
    mMore->setObjectName(u"TabMore"_s);
    // Without the picture, the button falls back to a text caption, 20 pixels wide and as tall as
    // the panel.
    if (mMore->pixmap().isNull()) {
        mMore->setText(u"»"_s);
        mMore->setFixedSize(20, panel->height());
    }
    mMore->setToolTip(u"更多窗口"_s);
    mMore->hide();
    QObject::connect(mMore, &TImageButton::clicked, panel, [this] { mShowMoreMenu(); });
    mMenu = new QMenu(panel);
    mMenu->setObjectName(u"TabMenu"_s);
    QObject::connect(mMenu, &QMenu::triggered, panel, [this](QAction* a) {
        // Each menu action carries its tab's button; mapping it back through IndexOf ignores a tab
        // that closed after the menu was built.
        const int index = IndexOf(static_cast<TVTabButton*>(a->data().value<QObject*>()));
        if (index >= 0) mSetTab(index);
    });
}

TVirtualTabControl::~TVirtualTabControl() {
    // The views belong to the owner's folders of ownership; let them go before the buttons.
    for (auto& tab : mTabs) {
        if (tab->Frame == mShown) mShown = nullptr;
        tab->Frame = nullptr;
    }
}

// Kinds not listed get an empty caption; a view can caption its tab later through mSetCaption.
QString TVirtualTabControl::mCaption(TChildType kind) {
    switch (kind) {
        case ctHomePage:
            return u"首页"_s;
        case ctPriceList:
            return u"行情列表"_s;
        case ctBaseCaptical:
            return u"基本财务"_s;
        case ctTrend:
            return u"分时走势"_s;
        case ctKLine:
            return u"K线分析"_s;
        case ctF10:
            return u"个股资料"_s;
        case ctZXG:
            return u"自选股"_s;
        case ctUserCenter:
            return u"用户中心"_s;
        case ctCJMX:
            return u"成交明细"_s;
        case ctTJXG:
            return u"条件选股"_s;
        case ctIntegrate:
            return u"全景看盘"_s;
        case ctHotPlate:
            return u"热点板块"_s;
        case ctMultiOil:
            return u"石油全景"_s;
        case ctVideo:
            return u"视频"_s;
        case ctCompositeSort:
            return u"综合排名"_s;
        case ctStockPlan:
            return u"猜涨跌"_s;
        default:
            return QString();
    }
}

bool TVirtualTabControl::mIsWebKind(TChildType kind) {
    switch (kind) {
        case ctHomePage:
        case ctF10:
        case ctUserCenter:
        case ctInfo:
        case ctVideo:
        case ctStockPlan:
            return true;
        default:
            return false;
    }
}

// mFindTab returns a tab holding any member of the asked kind's family, so one tab serves, for
// example, both the intraday and the K-line kinds.
int TVirtualTabControl::mFamily(TChildType kind) {
    switch (kind) {
        case ctTrend:
        case ctKLine:
        case ctF10:
        case ctCJMX:
            return 1;
        case ctZXG:
        case ctTJXG:
            return 2;
        case ctPriceList:
        case ctBaseCaptical:
        case ctCompositeSort:
        case ctMoreShares:
            return 3;
        default:
            return -1;
    }
}

bool TVirtualTabControl::mCanAdd(TChildType kind) const {
    return !mIsWebKind(kind) || miChromium < kMaxWebViews;
}

bool TVirtualTabControl::mAddTab(TChildType kind) {
    if (!mCanAdd(kind)) return true;
    auto tab = std::make_unique<TVirtualTab>();
    tab->FrameType = kind;
    tab->TabBtn = new TVTabButton(*this, mParent);
    tab->TabBtn->SetCaption(mCaption(kind));
    tab->TabBtn->SetClosable(!mTabs.empty());
    tab->Shape = new QWidget(mParent);
    tab->Shape->setObjectName(u"VTabShape"_s);
    tab->Shape->setAutoFillBackground(true);
    QPalette pal = tab->Shape->palette();
    pal.setColor(QPalette::Window, zttheme::kLine);
    tab->Shape->setPalette(pal);
    // The owner may return nullptr; the tab then exists with only its button.
    tab->Frame = mOwner.mCreateTabView(kind);
    if (tab->Frame) tab->Frame->SetVTabButton(tab->TabBtn);
    if (mIsWebKind(kind)) ++miChromium;
    mTabs.push_back(std::move(tab));
    mLayout();
    mSelectTab(Count() - 1);
    return false;
}

void TVirtualTabControl::mSelectTab(int index) {
    if (index < 0 || index >= Count()) return;
    TZtoBaseFrame* previous = mShown;
    TZtoBaseFrame* next = mTabs[static_cast<size_t>(index)]->Frame;
    miSelected = index;
    for (int i = 0; i < Count(); ++i) {
        TVirtualTab& tab = *mTabs[static_cast<size_t>(i)];
        tab.mbSelected = i == index;
        tab.TabBtn->SetSelected(tab.mbSelected);
        // Views are compared by pointer, so a view that another tab also holds is not hidden when
        // it is the one to show.
        if (tab.Frame && tab.Frame != next) tab.Frame->hide();
    }
    // The previous view is told it lost the selection before the next one appears; reselecting the
    // same tab skips both mUnSelect and mSelect.
    if (previous && previous != next) previous->mUnSelect();
    mShown = next;
    if (next) {
        next->show();
        next->raise();
        next->setFocus();
    }
    // The owner learns of the new view before the view's own mSelect runs.
    mOwner.mTabSelected(next);
    if (next && previous != next) next->mSelect();
    // Layout comes last, because a selected tab that lies hidden past the panel's room is swapped
    // into view there.
    mLayout();
}

void TVirtualTabControl::mSetTab(int index) {
    if (index < 0 || index >= Count()) return;
    const TVirtualTab& tab = *mTabs[static_cast<size_t>(index)];
    TGoToArgs args;
    args.kind = tab.FrameType;
    args.tabIndex = index;
    if (const TZtoBaseFrame* view = tab.Frame) {
        if (const TCommodity* c = view->mLiveCommodity()) {
            args.exchange = c->miExc();
            args.security = c->mwID();
        }
        args.setIndex = view->SetIndex();
        args.sortType = view->SortType();
        args.sortField = view->SortField();
        args.position = view->mListPos();
    }
    mOwner.mGoTo(args);
}

void TVirtualTabControl::mReleaseFrame(TVirtualTab& tab) {
    TZtoBaseFrame* view = tab.Frame;
    // Frame is cleared first, so the tab no longer refers to a view the owner may free.
    tab.Frame = nullptr;
    if (view == nullptr) return;
    // A view on screen is unselected and dropped as the shown view before it goes.
    if (view == mShown) {
        view->mUnSelect();
        mShown = nullptr;
    }
    view->SetVTabButton(nullptr);
    mOwner.mReleaseTabView(view);
}

void TVirtualTabControl::mRemoveTab(int index) {
    // Out-of-range indexes are refused, and so is closing the only remaining tab.
    if (index < 0 || index >= Count() || Count() <= 1) return;
    TVirtualTab* closing = mTabs[static_cast<size_t>(index)].get();
    if (index == miSelected) {
        // Tab 0 is always laid out visible, so the walk over hidden tabs stops there at the
        // latest.
        int left = index - 1;
        while (left >= 0 && !mTabs[static_cast<size_t>(left)]->Visible) --left;
        if (left < 0) left = index + 1;  // only when the first tab itself is closed
        // The move goes through navigation rather than a plain selection, so the neighbour's view
        // is re-opened with its own security and list.
        mSetTab(left);
        // The navigation may have turned another tab's view into this one's; look it up again.
        index = -1;
        for (int i = 0; i < Count(); ++i) {
            if (mTabs[static_cast<size_t>(i)].get() == closing) index = i;
        }
        if (index < 0) return;
        if (index == miSelected) {
            // The selection could not move (no view to go to): select the neighbour directly.
            mSelectTab(left < Count() ? left : 0);
        }
    }
    mReleaseFrame(*closing);
    // The web count follows the tab's kind at closing, which mRebuildTab keeps current.
    if (mIsWebKind(closing->FrameType)) --miChromium;
    // Later: the click that closes a tab is still being delivered to its button.
    closing->TabBtn->hide();
    closing->Shape->hide();
    closing->TabBtn->deleteLater();
    closing->Shape->deleteLater();
    mTabs.erase(mTabs.begin() + index);
    // Tabs after the erased one shift left by one, so a later selection index follows them.
    if (miSelected > index) --miSelected;
    if (!mTabs.empty()) mTabs.front()->TabBtn->SetClosable(false);
    mLayout();
}

void TVirtualTabControl::mRebuildTab(int index, TChildType kind) {
    if (index < 0 || index >= Count()) return;
    TVirtualTab& tab = *mTabs[static_cast<size_t>(index)];
    const bool wasWeb = mIsWebKind(tab.FrameType);
    mReleaseFrame(tab);
    tab.FrameType = kind;
    tab.TabBtn->SetCaption(mCaption(kind));
    // Example: a web tab rebuilt as a non-web kind adds 0 - 1 and lowers the count by one; a web
    // tab rebuilt as a web kind leaves the count unchanged.
    miChromium += (mIsWebKind(kind) ? 1 : 0) - (wasWeb ? 1 : 0);
    tab.Frame = mOwner.mCreateTabView(kind);
    if (tab.Frame) tab.Frame->SetVTabButton(tab.TabBtn);
    mSelectTab(index);
}

void TVirtualTabControl::mDeleteAllTabs() {
    for (auto& tab : mTabs) {
        mReleaseFrame(*tab);
        tab->TabBtn->hide();
        tab->Shape->hide();
        tab->TabBtn->deleteLater();
        tab->Shape->deleteLater();
    }
    mTabs.clear();
    miSelected = -1;
    miChromium = 0;
    mMore->hide();
}

int TVirtualTabControl::mFindTab(TChildType kind, int32_t setIndex, int32_t tabIndex) const {
    for (int i = 0; i < Count(); ++i) {
        const TVirtualTab& tab = *mTabs[static_cast<size_t>(i)];
        // Information pages match only by their address index, never by family.
        if (kind == ctInfo) {
            if (tab.FrameType != ctInfo) continue;
            const int32_t shown = tab.Frame ? tab.Frame->SetIndex() : -1;
            // Without an address index, the tab that shows the current information page.
            if (shown == setIndex && (setIndex >= 0 || tabIndex == -1)) return i;
            continue;
        }
        if (tab.FrameType == kind) return i;
        if (mFamily(kind) >= 0 && mFamily(tab.FrameType) == mFamily(kind)) return i;
    }
    // An unmatched information page falls back to the tab index it came with, when that index
    // exists.
    if (kind == ctInfo && tabIndex >= 0 && tabIndex < Count()) return tabIndex;
    return -1;
}

void TVirtualTabControl::mLayout() {
    // Room for tabs ends 10 pixels before the more button. Example: an 800-pixel panel with a
    // 20-pixel button gives a limit of 770, so tabs 0 to 7 (x up to 707) show and tab 8 (x 808)
    // hides.
    const int limit = mParent->width() - mMore->width() - 10;
    bool hidden = false;
    // There are at most two passes: the second only places the buttons again after the first
    // swapped a hidden selected tab into view.
    for (int pass = 0; pass < 2; ++pass) {
        hidden = false;
        int rightmostVisible = -1;
        for (int i = 0; i < Count(); ++i) {
            TVirtualTab& tab = *mTabs[static_cast<size_t>(i)];
            const int x = i * kTabStep;
            // A tab shows when its left edge is within the limit; tab 0 always shows, however
            // narrow the panel.
            tab.Visible = i == 0 || x <= limit;
            tab.TabBtn->setGeometry(x, 0, kButtonWidth, mParent->height());
            tab.Shape->setGeometry(x + kButtonWidth, 4, 1, mParent->height() - 8);
            tab.TabBtn->setVisible(tab.Visible);
            tab.Shape->setVisible(tab.Visible);
            if (tab.Visible) rightmostVisible = i;
            hidden = hidden || !tab.Visible;
        }
        // A hidden selected tab takes the place of the rightmost visible one (never the
        // home page's), then the buttons are placed once more.
        if (pass == 0 && miSelected >= 0 && miSelected < Count() &&
            !mTabs[static_cast<size_t>(miSelected)]->Visible && rightmostVisible > 0) {
            // With the limit above and tab 10 selected, tabs 7 and 10 trade places, tab 10's
            // button lands at x 707 and miSelected becomes 7.
            std::swap(mTabs[static_cast<size_t>(miSelected)],
                      mTabs[static_cast<size_t>(rightmostVisible)]);
            miSelected = rightmostVisible;
            continue;
        }
        break;
    }
    mMore->move(mParent->width() - mMore->width(), (mParent->height() - mMore->height()) / 2);
    mMore->setVisible(hidden);
    if (hidden) mMore->raise();
}

int TVirtualTabControl::IndexOf(const TVTabButton* button) const {
    for (int i = 0; i < Count(); ++i) {
        if (mTabs[static_cast<size_t>(i)]->TabBtn == button) return i;
    }
    return -1;
}

void TVirtualTabControl::mButtonClicked(TVTabButton* button, int x) {
    const int index = IndexOf(button);
    if (index < 0) return;
    // Tab 0 has no close mark, so a click anywhere on it re-opens it; on other tabs a click in the
    // right 10 pixels closes the tab.
    if (index > 0 && x >= button->width() - kCloseZone) {
        mRemoveTab(index);
    } else {
        mSetTab(index);
    }
}

void TVirtualTabControl::mShowMoreMenu() {
    mMenu->clear();
    for (const auto& tab : mTabs) {
        if (tab->Visible) continue;
        QAction* a = mMenu->addAction(tab->TabBtn->Caption());
        a->setData(QVariant::fromValue<QObject*>(tab->TabBtn));
    }
    // The menu opens below the more button, with its right edge at the button's right edge.
    mMenu->popup(mMore->mapToGlobal(QPoint(mMore->width(), mMore->height())) -
                 QPoint(mMenu->sizeHint().width(), 0));
}

void TVirtualTabControl::mSetCaption(const TZtoBaseFrame& view, const QString& caption) {
    // Views with no button, or whose button is not a tab button, are left alone.
    if (auto* button = qobject_cast<TVTabButton*>(view.VTabButton())) {
        button->SetCaption(caption);
        button->setToolTip(caption);
    }
}
