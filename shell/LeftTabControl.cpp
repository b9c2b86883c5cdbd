/*
 * Rebuilds its tab list on each mSetTab from the view kind and asks the availability callback
 * which tabs to show. The shown tabs are painted stacked from the top, each label one character
 * per line. A left click maps the point to a tab through the same visible-only ordering used for
 * painting and passes that tab's view kind to the select callback. The selection itself changes
 * only on the next mSetTab.
 */
#include "LeftTabControl.h"

#include <QMouseEvent>
#include <QPainter>

#include "ZtTheme.h"
#include "core/Commodity.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kTabHeight = 76;
}  // namespace

TLeftTabControl::TLeftTabControl(QWidget* parent, TAvailable available, TSelect select)
    : QWidget(parent), mAvailable(std::move(available)), mSelect(std::move(select)) {
    setObjectName(u"LeftTabs"_s);
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
    setFont(TZtTheme::UiFont(TZtTheme::FontSize(3)));
    hide();
}

void TLeftTabControl::mSetTab(TChildType kind, const TCommodity* security) {
    mTabs.clear();
    meType = 0;
    miSelectIndex = -1;
    switch (kind) {
        case ctTrend:
        case ctKLine:
        case ctF10:
        case ctCJMX: {
            // Security views get four tabs. The third tab's label depends on whether the security
            // is a stock; with no security the non-stock label is used.
            meType = 2;
            const bool stock = security && (security->meCommType() == ctSTOCK ||
                                            security->meCommType() == ctOTHER_STOCK);
            mTabs = {{false, u"分时图"_s, ctTrend},
                     {false, u"Ｋ线图"_s, ctKLine},
                     {false, stock ? u"个股资料"_s : u"基本资料"_s, ctF10},
                     {false, u"成交明细"_s, ctCJMX}};
            break;
        }
        case ctZXG:
        case ctHold:
        case ctMaster:
        case ctTJXG:
        case ctPool:
        case ctSJXG:
        case ctNewBrow:
            meType = 3;
            mTabs = {{false, u"自选股"_s, ctZXG}, {false, u"条件选股"_s, ctTJXG}};
            break;
        default:
            break;
    }
    for (size_t i = 0; i < mTabs.size(); ++i) {
        // Without an availability callback, every tab shows.
        mTabs[i].bVisible = !mAvailable || mAvailable(mTabs[i].meKind);
        // In the watchlist group, every kind except ctTJXG selects the first tab: ctHold or ctPool
        // selects index 0, and ctTJXG selects index 1.
        if (mTabs[i].meKind == kind || (meType == 3 && kind != ctTJXG && i == 0)) {
            miSelectIndex = static_cast<int>(i);
        }
    }
    // Type 0 means there are no tabs, so the strip hides.
    setVisible(meType != 0);
    update();
}

void TLeftTabControl::mClickTab(int index) {
    if (index < 0 || index >= static_cast<int>(mTabs.size()) ||
        !mTabs[static_cast<size_t>(index)].bVisible)
        return;
    // Clicking the tab already selected does nothing.
    if (index == miSelectIndex) return;
    if (mSelect) mSelect(mTabs[static_cast<size_t>(index)].meKind);
}

QRect TLeftTabControl::TabRect(int visibleOrdinal) const {
    // Tabs start 8 pixels from the top and sit 76 pixels apart. Each is 75 pixels high, which
    // leaves the bottom pixel for the separator drawn under it.
    return QRect(0, 8 + visibleOrdinal * kTabHeight, width(), kTabHeight - 1);
}

int TLeftTabControl::TabAt(const QPoint& pos) const {
    int ordinal = 0;
    for (size_t i = 0; i < mTabs.size(); ++i) {
        if (!mTabs[i].bVisible) continue;
        // The ordinal counts only visible tabs. With the second of four tabs hidden, a click in
        // the second slot returns index 2.
        if (TabRect(ordinal).contains(pos)) return static_cast<int>(i);
        ++ordinal;
    }
    return -1;
}

void TLeftTabControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x10, 0x10, 0x10));
    p.setPen(zttheme::kLine);
    p.drawLine(width() - 1, 0, width() - 1, height());
    int ordinal = 0;
    for (size_t i = 0; i < mTabs.size(); ++i) {
        if (!mTabs[i].bVisible) continue;
        const QRect r = TabRect(ordinal++);
        const bool selected = static_cast<int>(i) == miSelectIndex;
        if (selected) p.fillRect(r.adjusted(0, 0, -1, 0), QColor(0x2E, 0x2E, 0x2E));  // FillShape
        p.setPen(zttheme::kLine);                                                     // WeakLine
        p.drawLine(r.left() + 3, r.bottom() + 1, r.right() - 3, r.bottom() + 1);
        p.setPen(selected ? Qt::white : QColor(0x9A, 0x9A, 0x9A));
        // One character per line: the labels read top to bottom.
        const QString& label = mTabs[i].TabLabel;
        const int lineH = p.fontMetrics().height();
        // Centres the column of characters: a four-character label with 16-pixel lines starts 32
        // pixels above the centre.
        int y = r.center().y() - static_cast<int>(label.size()) * lineH / 2;
        for (const QChar ch : label) {
            p.drawText(QRect(r.left(), y, r.width() - 1, lineH), Qt::AlignCenter, QString(ch));
            y += lineH;
        }
    }
}

void TLeftTabControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) mClickTab(TabAt(event->position().toPoint()));
}
