/*
 * Builds the navigation row and its tool bars from configuration. Every item is filtered through
 * the owner's availability callback, and clicks go to the owner's action callback through mRun.
 * mBuild makes one glow button per definition and a parallel slot in mToolbars (nullptr when the
 * button has no tool bar), so index i in both vectors belongs to one button. mPress relies on that
 * pairing to show the tool bar whose button tag matches. NavColor turns configured colour text
 * into the buttons' colours.
 */
#include "NavigateBar.h"

#include <QActionGroup>
#include <QColor>
#include <QHBoxLayout>
#include <QMenu>

#include "GlowButton.h"
#include "ProgramFolder.h"
#include "ZtTheme.h"

using namespace Qt::StringLiterals;

namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QPixmap ItemPicture(const TNavBarItem& item) {
    return item.picture.empty() ? QPixmap() : LoadPicture(Text(item.picture));
}

}  // namespace

QColor NavColor(std::string_view value) {
    const QString text =
        QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())).trimmed();
    if (text.isEmpty()) return {};
    // Text starting with '#' is parsed by Qt's colour syntax; a bad string yields an invalid
    // colour.
    if (text.startsWith(u'#')) return QColor::fromString(text);
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // Negative or larger than 0xFFFFFF is refused, giving an invalid (default) QColor.
    if (!ok || v < 0 || v > 0xFFFFFF) return {};
    // The low byte is red: 255 gives (255,0,0), while 16711680 (0xFF0000) gives blue (0,0,255).
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

TNavigateBar::TNavigateBar(QWidget* buttonRow, QWidget* toolBarArea, TAvailable available,
                           TAction action)
    : QObject(buttonRow),
      mButtonRow(buttonRow),
      mToolBarArea(toolBarArea),
      mAvailable(std::move(available)),
      mAction(std::move(action)) {}

void TNavigateBar::mRun(int actionIndex, qint64 tag) {
    if (mAction) mAction(actionIndex, tag);
}

void TNavigateBar::mBuild(const std::vector<TNavButtonDef>& buttons) {
    auto* row = qobject_cast<QHBoxLayout*>(mButtonRow->layout());
    auto* area = qobject_cast<QHBoxLayout*>(mToolBarArea->layout());
    for (const TNavButtonDef& n : buttons) {
        auto* b = new TGlowButton(Text(n.name), mButtonRow);
        b->setObjectName(u"NavButton"_s);
        b->SetLargeFont(true);
        b->SetTag(n.tag);
        b->SetGroupIndex(n.groupIndex);
        b->SetActionIndex(n.actionIndex);
        b->SetColors(NavColor(n.color), NavColor(n.selectedColor));
        // Width is the size hint plus 8 pixels of room; height is fixed at 28.
        b->setFixedSize(b->sizeHint().width() + 8, 28);
        QWidget* bar = n.hasToolbar ? mBuildToolbar(n) : nullptr;
        // A tool bar starts hidden; mPress shows it when a button with its tag is pressed.
        if (bar) {
            bar->setParent(mToolBarArea);
            if (area) area->addWidget(bar);
            bar->hide();
        }
        // A negative action index means no action; a missing availability callback counts every
        // action as available.
        const bool ownAction =
            b->ActionIndex() >= 0 && (!mAvailable || mAvailable(b->ActionIndex(), b->Tag()));
        // mBuildToolbar deletes all children of a bar left with only separators, so an empty child
        // list marks a bar with nothing usable.
        const bool hasItems = bar && !bar->children().isEmpty();
        b->setVisible(ownAction || hasItems || b->Tag() == kLookOnlyTag);
        if (row) row->addWidget(b);
        // The index is taken before the push, so it equals this button's slot in both mTabButtons
        // and mToolbars.
        const int index = static_cast<int>(mTabButtons.size());
        connect(b, &TGlowButton::clicked, this, [this, index] { mPress(index); });
        mTabButtons.push_back(b);
        mToolbars.push_back(bar);
    }
}

QWidget* TNavigateBar::mBuildToolbar(const TNavButtonDef& button) {
    auto* bar = new QWidget(mToolBarArea);
    bar->setObjectName(u"NavToolbar"_s);
    // Before layout the area may have no height yet, so 30 is used; h then leaves a 1-pixel margin
    // above and below.
    bar->setFixedHeight(mToolBarArea->height() > 0 ? mToolBarArea->height() : 30);
    const int h = bar->height() - 2;
    // x is the running left edge of the next item.
    int x = 8;
    // Items with no action (negative index) are always kept.
    const auto ok = [this](int actionIndex, qint64 tag) {
        return actionIndex < 0 || !mAvailable || mAvailable(actionIndex, tag);
    };
    for (const TNavBarItem& item : button.items) {
        const int width = item.width;
        if (item.kind == TNavBarItem::TKind::Separator) {
            auto* line = new QWidget(bar);
            line->setObjectName(u"NavSeparator"_s);
            line->setAutoFillBackground(true);
            QPalette pal = line->palette();
            pal.setColor(QPalette::Window, zttheme::kLine);
            line->setPalette(pal);
            // A separator is 9 wide by default; its 1-pixel line sits in the middle, starting 7
            // pixels down and running h - 12 pixels.
            const int w = width > 0 ? width : 9;
            line->setGeometry(x + w / 2, 7, 1, h - 12);
            x += w;
            continue;
        }
        const qint64 tag = item.tag;
        const int action = item.actionIndex;
        if (item.kind == TNavBarItem::TKind::ImageButton) {
            // An action of 0 paired with tag -1 is left out as well.
            if (!ok(action, tag) || (action == 0 && tag == -1)) continue;
            auto* b = new TGlowButton(Text(item.caption), bar);
            b->setObjectName(u"NavItem"_s);
            b->SetPicture(ItemPicture(item));
            b->SetTag(tag);
            b->SetActionIndex(action);
            const int w = width > 0 ? width : b->sizeHint().width();
            b->setGeometry(x, 1, w, h);
            x += w;
            connect(b, &TGlowButton::clicked, this, [this, bar, action, tag] {
                // A board chosen here is no longer the one a group's menu marks.
                for (auto* group : bar->findChildren<QActionGroup*>()) {
                    if (QAction* checked = group->checkedAction()) {
                        group->setExclusive(false);
                        checked->setChecked(false);
                        group->setExclusive(true);
                    }
                }
                mRun(action, tag);
            });
        } else if (item.kind == TNavBarItem::TKind::ButtonGroup) {
            auto* menu = new QMenu(bar);
            auto* group = new QActionGroup(menu);
            group->setExclusive(true);
            for (const TNavMenuItem& m : item.menu) {
                const qint64 mtag = m.tag;
                const int maction = m.actionIndex;
                if (!ok(maction, mtag)) continue;
                QAction* a = menu->addAction(Text(m.caption));
                // Only menu entries with groupIndex above 0 become checkable and mutually
                // exclusive.
                if (m.groupIndex > 0) {
                    a->setCheckable(true);
                    group->addAction(a);
                }
                connect(a, &QAction::triggered, this,
                        [this, maction, mtag] { mRun(maction, mtag); });
            }
            // The group button gets a click action of its own only when its tag is not -1 and its
            // action is available.
            const bool own = tag != -1 && ok(action, tag);
            if (menu->isEmpty() && !own) {
                // Deleting the menu also deletes its action group, which is its child.
                delete menu;
                continue;
            }
            auto* b = new TGlowButton(Text(item.caption), bar);
            b->setObjectName(u"NavGroup"_s);
            b->SetTag(own ? tag : -1);
            b->SetActionIndex(action);
            if (!menu->isEmpty()) b->SetDropDownMenu(menu);
            const int left = item.left;
            // A positive left places the group at that absolute x; the items after it follow from
            // there.
            if (left > 0) x = left;
            const int w = width > 0 ? width : b->sizeHint().width();
            b->setGeometry(x, 1, w, h);
            x += w;
            if (own)
                connect(b, &TGlowButton::clicked, this, [this, action, tag] { mRun(action, tag); });
        }
    }
    // The minimum width is the right edge of the last item, so the area's layout cannot squeeze
    // the bar.
    bar->setMinimumWidth(x);
    // A bar whose every item was left out keeps only separators: drop them too.
    bool any = false;
    for (QObject* c : bar->children()) any = any || c->objectName() != u"NavSeparator"_s;
    // The empty bar itself is still returned and kept in mToolbars.
    if (!any) qDeleteAll(bar->children());
    return bar;
}

void TNavigateBar::mPress(int index, bool runAction) {
    // An index outside the button list is ignored.
    if (index < 0 || index >= static_cast<int>(mTabButtons.size())) return;
    TGlowButton* pressed = mTabButtons[static_cast<size_t>(index)];
    for (TGlowButton* b : mTabButtons) {
        // Buttons are released only when the pressed one belongs to a group (GroupIndex above 0)
        // and share that group.
        if (b != pressed && pressed->GroupIndex() > 0 && b->GroupIndex() == pressed->GroupIndex()) {
            b->SetDown(false);
        }
    }
    pressed->SetDown(true);
    // A look-only button leaves the tool bars as they are.
    if (pressed->Tag() != kLookOnlyTag) {
        for (size_t i = 0; i < mTabButtons.size(); ++i) {
            QWidget* bar = mToolbars[i];
            if (bar == nullptr) continue;
            // Bars are matched by tag, so several buttons sharing a tag show the same bars, and
            // every other bar is hidden.
            bar->setVisible(mTabButtons[i]->Tag() == pressed->Tag());
        }
    }
    if (runAction && pressed->ActionIndex() >= 0) mRun(pressed->ActionIndex(), pressed->Tag());
}

QWidget* TNavigateBar::CurrentToolbar() const {
    for (QWidget* bar : mToolbars) {
        // isVisibleTo the area is used instead of isVisible, so the answer holds even while the
        // area itself is hidden.
        if (bar && bar->isVisibleTo(mToolBarArea)) return bar;
    }
    return nullptr;
}
