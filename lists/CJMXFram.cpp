/*
 * Lists one security's trades for the day as a paged table. TCJMXFrame keeps the paging state: the
 * group size, which is kColumns times the rows that fit the view's height; the first shown tick;
 * the shown count; the selection; and whether the page follows the newest ticks. TCJMXView paints
 * from that state as a friend and asks for a relayout when resized. Each change of page goes
 * through mShowGroup, which clamps the group and schedules a repaint. FClickPosition is set by the
 * frame's mouse-down and cleared by a press on the view, and it decides where the wheel goes.
 */
#include "CJMXFram.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "StockInfoFram.h"
#include "charts/PanelPaint.h"
#include "charts/ZtoTickGraphics.h"
#include "core/Commodity.h"

using namespace Qt::StringLiterals;

// The painted tick columns of the page.
class TCJMXView : public QWidget {
  public:
    TCJMXView(QWidget* parent, TCJMXFrame& page) : QWidget(parent), page_(page) {
        // paintEvent fills the whole rect before drawing, so Qt need not erase the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    // The rows per column come from the view's height, so a resize can change the group size.
    void resizeEvent(QResizeEvent*) override { page_.mRelayout(); }
    // A press on the tick columns clears the panel flag, so the wheel moves the selection again.
    void mousePressEvent(QMouseEvent*) override { page_.FClickPosition = 0; }
    void paintEvent(QPaintEvent*) override;

  private:
    TCJMXFrame& page_;
};

void TCJMXView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), chartcolor::kBackground);
    TCommodity* c = page_.Commodity();
    p.setFont(QFont(u"宋体"_s, -1));
    QFont title(u"宋体"_s);
    title.setPixelSize(24);
    p.setFont(title);
    p.setPen(QColor::fromRgba(0xFFFFFF00));
    DrawTextBox(p, QRect(0, 0, width(), TCJMXFrame::kTitleHeight - 18), Qt::AlignCenter,
                page_.Title());
    // The title is painted even without a security; Title() is then empty.
    if (c == nullptr) return;
    const bool future = DrawModeOf(*c) == dmtFurtrue;
    const int colW = width() / TCJMXFrame::kColumns;
    const int top = TCJMXFrame::kTitleHeight;
    const QFont text = ChartFont(TChartFace::Text, TChartSize::Pt11);
    const QFont figure = ChartFont(TChartFace::Figure, TChartSize::Pt11, true);
    const int rh = TCJMXFrame::kRowHeight;
    for (int col = 0; col < TCJMXFrame::kColumns; ++col) {
        const int x = col * colW;
        p.setFont(text);
        p.setPen(panelcolor::kLabel);
        // Futures add a fourth sub-column for the trade's nature. At a column width of 300 that
        // gives pw 75, against 100 for other securities.
        const int parts = future ? 4 : 3;
        const int pw = colW / parts;
        // The header row takes the 18 pixels just above the first tick row, which the title box
        // leaves free.
        DrawTextBox(p, QRect(x, top - 18, pw, 18), Qt::AlignCenter, u"时间"_s);
        DrawTextBox(p, QRect(x + pw, top - 18, pw, 18), Qt::AlignRight | Qt::AlignVCenter,
                    u"价格"_s);
        DrawTextBox(p, QRect(x + 2 * pw, top - 18, pw, 18), Qt::AlignRight | Qt::AlignVCenter,
                    u"现手"_s);
        if (future) DrawTextBox(p, QRect(x + 3 * pw, top - 18, pw, 18), Qt::AlignCenter, u"性质"_s);
        p.setPen(panelcolor::kLine);
        if (col > 0) p.drawLine(x, top - 18, x, height());
        for (int r = 0; r < page_.mPerGroupItemCount; ++r) {
            // Ticks run down one column and then on to the next. With 10 rows and the page
            // starting at tick 60, column 1 row 3 shows tick 73.
            const int i = page_.mShowedItemIndex + col * page_.mPerGroupItemCount + r;
            // The last group may be only partly filled, so drawing stops at the shown count.
            if (i >= page_.mShowedItemIndex + page_.mShowedItemCount) break;
            const TCJMXInfo& t = c->CJMXAry[static_cast<size_t>(i)];
            const int y = top + r * rh;
            if (i == page_.miSelected)
                p.fillRect(QRect(x + 1, y, colW - 2, rh), QColor(0x30, 0x30, 0x60));
            p.setFont(figure);
            p.setPen(panelcolor::kTickTime);
            DrawTextBox(p, QRect(x, y, pw, rh), Qt::AlignCenter, TickTimeText(t.m_time, true));
            // The price is coloured against the last close, while the volume is coloured by the
            // tick's miTag: 1 is up, -1 is down, anything else is unchanged.
            p.setPen(UpDownColor(c->msLastClose(), t.msPrice));
            DrawTextBox(p, QRect(x + pw, y, pw, rh), Qt::AlignRight | Qt::AlignVCenter,
                        PriceText(t.msPrice, c->mbyPrec()));
            p.setPen(t.miTag == 1 ? chartcolor::kUp
                                  : (t.miTag == -1 ? chartcolor::kDown : chartcolor::kUnchanged));
            DrawTextBox(p, QRect(x + 2 * pw, y, pw, rh), Qt::AlignRight | Qt::AlignVCenter,
                        QString::number(t.mcVolume));
            if (future) {
                p.setFont(text);
                p.setPen(chartcolor::kText);
                DrawTextBox(p, QRect(x + 3 * pw, y, pw, rh), Qt::AlignCenter,
                            TradeTagText(t.miTradeTag));
            }
        }
    }
}

TCJMXFrame::TCJMXFrame(QWidget* parent, TViewHost& host) : TCommFrame(parent, ctCJMX, host) {
    auto* layout = new QVBoxLayout(ContentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    mView = new TCJMXView(ContentArea(), *this);
    layout->addWidget(mView);
}

TCJMXFrame::~TCJMXFrame() = default;

QString TCJMXFrame::Title() const {
    TCommodity* c = Commodity();
    if (c == nullptr) return QString();
    return QString::fromStdString(c->mstrName()) + QString::fromStdString(c->mstrCode()) +
           u" 成交明细"_s;
}

void TCJMXFrame::mSetComm(TCommodity* security, int32_t setIndex, int32_t period,
                          TSortType sortType, TFieldID sortField, uint16_t total,
                          uint16_t position) {
    TCommFrame::mSetComm(security, setIndex, period, sortType, sortField, total, position);
    // A new security clears the selection and shows the newest group, following new ticks.
    miSelected = -1;
    mbLastShowed = true;
    mShowGroup(LastGroup());
}

int TCJMXFrame::LastGroup() const {
    TCommodity* c = Commodity();
    const int n = c != nullptr ? c->miCJMXNum() : 0;
    // For example, 61 ticks in groups of 30 give (61 - 1) / 30 = 2, so groups 0 to 2; 60 ticks
    // give 1. With no ticks the last group is 0.
    return n == 0 ? 0 : (n - 1) / GroupSize();
}

void TCJMXFrame::mShowGroup(int group) {
    TCommodity* c = Commodity();
    const int n = c != nullptr ? c->miCJMXNum() : 0;
    // The clamp keeps the group valid after the tick count or group size changes.
    mShowedGroupIndex = std::clamp(group, 0, LastGroup());
    mShowedItemIndex = mShowedGroupIndex * GroupSize();
    // With 61 ticks, group 2 and size 30, the page starts at 60 and shows 1 tick. The max keeps
    // the count at 0 when there are no ticks.
    mShowedItemCount = std::max(0, std::min(GroupSize(), n - mShowedItemIndex));
    mView->update();
}

void TCJMXFrame::mRelayout() {
    // A view 262 pixels high holds (262 - 40) / 22 = 10 rows. A view shorter than the title still
    // gets one row.
    const int rows = std::max(1, (mView->height() - kTitleHeight) / kRowHeight);
    // When the row count is unchanged, the group boundaries are too, so there is nothing to redo.
    if (rows == mPerGroupItemCount) return;
    mPerGroupItemCount = rows;
    // Keep the selected (or newest) tick on screen.
    if (mbLastShowed || miSelected < 0) {
        mShowGroup(LastGroup());
    } else {
        // This is the selected tick's group under the new group size.
        mShowGroup(miSelected / GroupSize());
    }
}

void TCJMXFrame::mTicksChanged() {
    if (mbLastShowed) {
        mShowGroup(LastGroup());
    } else {
        // The same group is shown again, so its count picks up new ticks.
        mShowGroup(mShowedGroupIndex);
    }
}

void TCJMXFrame::mMoveSelection(int step) {
    TCommodity* c = Commodity();
    const int n = c != nullptr ? c->miCJMXNum() : 0;
    if (n == 0) return;
    // With no selection, the first step starts from the edge of the shown page: Up selects its
    // last tick and Down its first.
    if (miSelected < 0)
        miSelected =
            step < 0 ? std::min(n, mShowedItemIndex + mShowedItemCount) : mShowedItemIndex - 1;
    // The selection stops at the first or last tick rather than wrapping.
    miSelected = std::clamp(miSelected + step, 0, n - 1);
    const int group = miSelected / GroupSize();
    // Reaching the last group resumes following new ticks; leaving it stops following.
    mbLastShowed = group == LastGroup();
    mShowGroup(group);
}

void TCJMXFrame::mFormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        mMoveSelection(key == Qt::Key_Up ? -1 : 1);
        // Setting the key to 0 marks it handled for the caller.
        key = 0;
        return;
    }
    TCommFrame::mFormKeyDown(key, shift);
}

void TCJMXFrame::mMouseDown(Qt::MouseButton /*button*/, const QPoint& pos) {
    // pos is global, so it is mapped into the panel. The flag is 1 only when the panel is visible
    // and contains the point.
    FClickPosition =
        PanelArea()->isVisible() && PanelArea()->rect().contains(PanelArea()->mapFromGlobal(pos))
            ? 1
            : 0;
}

void TCJMXFrame::mMouseWheel(int delta, const QPoint& pos, Qt::KeyboardModifiers shift) {
    if (FClickPosition == 1) {
        TCommFrame::mMouseWheel(delta, pos, shift);
        return;
    }
    // One notch is 120 units, and wheel-up moves back. A delta of 240 gives a step of -2, while
    // any delta under 120 moves nothing.
    const int notches = delta / 120;
    if (notches != 0) mMoveSelection(-notches);
}
