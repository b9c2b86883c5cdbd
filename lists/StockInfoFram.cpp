/*
 * Shows one security in a side panel: a header with its name, code, navigation, mark and watchlist
 * buttons and a price line, then a paint area, an optional table and a row of four tab buttons.
 * SetCommodity sizes the order book, dynamic and tick sections through mLayoutHeights. mDraw then
 * paints the area into the off-screen image mBitmap through mPaintArea, and the paint box only
 * copies that image to the screen. The data handlers redraw only when their update is for the
 * shown security, and mDrawTickUpdate repaints just the tick section. The tab decides what the
 * area shows: tick details, the chip histogram, or a table of major indexes or of index
 * contribution points filled from DS(), which also backs the watchlist buttons.
 */
#include "StockInfoFram.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "CommFram.h"
#include "core/Commodity.h"
#include "core/DataService.h"
#include "shell/ProgramFolder.h"

using namespace Qt::StringLiterals;

// A paint area of the panel: paints through its owner and reports double clicks.
class TPanelPaintBox : public QWidget {
  public:
    // With opaque painting, Qt does not clear the box first, so each paint function must cover its
    // whole rect. Every one here either fills its rect or copies the panel image.
    TPanelPaintBox(QWidget* parent, std::function<void(QPainter&, const QRect&)> paint)
        : QWidget(parent), paint_(std::move(paint)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Optional hooks; when one is unset, its event does nothing.
    std::function<void(const QPoint&)> onDoubleClick;
    std::function<void()> onResize;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_(p, rect());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (onDoubleClick) onDoubleClick(e->position().toPoint());
    }
    void resizeEvent(QResizeEvent*) override {
        if (onResize) onResize();
    }

  private:
    std::function<void(QPainter&, const QRect&)> paint_;
};

namespace {

// What the mark button of every new panel opens (set once by the K-line folder).
TStockInfoFrame::TMarkDialog& DefaultMarkHandler() {
    // This function-local static is shared by all panels. The constructor installs a mark handler
    // only if this is already set, so panels built before SetDefaultMarkHandler keep the mark
    // button disabled.
    static TStockInfoFrame::TMarkDialog dialog;
    return dialog;
}

// Height in pixels of one order book row; mLayoutHeights reserves two rows per level.
constexpr int kBookRowHeight = 18;
// Interval of the index list timer, in milliseconds.
constexpr int kIndexTimer = 5000;

// When the picture does not load, the button shows the text instead; the text is always the
// tooltip. The button takes no focus, so clicking it leaves keyboard focus where it was.
QToolButton* MakeButton(QWidget* parent, const QString& picture, const QString& text) {
    auto* b = new QToolButton(parent);
    const QPixmap pic = LoadPicture(u"Img/"_s + picture);
    if (!pic.isNull()) {
        b->setIcon(QIcon(pic));
        b->setIconSize(pic.size());
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        b->setText(text);
    }
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(text);
    return b;
}

const QColor kPanelBack = QColor::fromRgba(0xFF000000);

}  // namespace

TStockInfoFrame::TStockInfoFrame(QWidget* parent, TCommFrame& page, TViewHost& host)
    : TZtoBaseFrame(parent, ctStockInfo, host), mPage(page) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPanelBack);
    pal.setColor(QPalette::WindowText, chartcolor::kText);
    pal.setColor(QPalette::ButtonText, chartcolor::kText);
    pal.setColor(QPalette::Button, QColor::fromRgba(0xFF1D1314));
    setPalette(pal);

    // From top to bottom: the header, the paint area taking the spare height, the hidden sort bar,
    // the hidden table that also takes spare height, and the tabs.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(0);
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(0);
    btnLeft = MakeButton(header, u"VLeft.png"_s, u"◀"_s);
    btnLeft->setFixedWidth(17);
    btnRight = MakeButton(header, u"VRight.png"_s, u"▶"_s);
    btnRight->setFixedWidth(17);
    lblName = new QLabel(header);
    lblCode = new QLabel(header);
    QFont nameFont = ChartFont(TChartFace::Text, TChartSize::Pt12, true);
    lblName->setFont(nameFont);
    lblCode->setFont(nameFont);
    QPalette yellow = lblName->palette();
    yellow.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFFFF00));
    lblName->setPalette(yellow);
    lblCode->setPalette(yellow);
    row1->addWidget(btnLeft);
    row1->addStretch(1);
    row1->addWidget(lblName);
    row1->addWidget(lblCode);
    row1->addStretch(1);
    row1->addWidget(btnRight);
    hv->addLayout(row1, 1);
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(0);
    btnMark = MakeButton(header, u"Pen.png"_s, u"标记"_s);
    btnMark->setFixedWidth(50);
    btnHint = MakeButton(header, u"Hint.png"_s, u"预警"_s);
    btnHint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnZXG = MakeButton(header, u"ZXG.png"_s, u"加自选"_s);
    btnZXG->setFixedWidth(90);
    row2->addWidget(btnMark);
    row2->addWidget(btnHint, 1);
    row2->addWidget(btnZXG);
    hv->addLayout(row2, 1);
    PaintBox1 =
        new TPanelPaintBox(header, [this](QPainter& p, const QRect& r) { mPaintPriceLine(p, r); });
    PaintBox1->setFixedHeight(kPriceLineHeight);
    hv->addWidget(PaintBox1);
    v->addWidget(header);

    pbPKInfo = new TPanelPaintBox(this, [this](QPainter& p, const QRect& r) {
        // The image is redrawn whenever the box size differs from it, so a paint after a resize
        // never copies an image of the wrong size.
        if (mBitmap.size() != r.size()) mDraw();
        p.drawImage(0, 0, mBitmap);
    });
    pbPKInfo->onDoubleClick = [this](const QPoint& pos) {
        // Double clicks count only inside the tick section, whose rect each full draw clears and
        // sets again, and only when a handler is set.
        if (mTickRect.contains(pos) && mMouseDblClick) mMouseDblClick();
    };
    pbPKInfo->onResize = [this] { mDraw(); };
    v->addWidget(pbPKInfo, 1);

    Panel9 = new TPanelPaintBox(this, [this](QPainter& p, const QRect& r) {
        p.fillRect(r, kPanelBack);
        p.setFont(ChartFont(TChartFace::Text, TChartSize::Pt11));
        p.setPen(panelcolor::kLabel);
        const QString arrow = meSortType == stDescend ? u"↓"_s : u"↑"_s;
        DrawTextBox(p, r.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    u"贡献点数 "_s + arrow);
    });
    Panel9->setFixedHeight(26);
    Panel9->setCursor(Qt::PointingHandCursor);
    // Double-clicking the sort bar flips between descending and ascending and asks for the
    // contribution list again in the new order.
    static_cast<TPanelPaintBox*>(Panel9)->onDoubleClick = [this](const QPoint&) {
        meSortType = meSortType == stAscend ? stDescend : stAscend;
        Panel9->update();
        mAskZSOfferEvent();
    };
    Panel9->hide();
    v->addWidget(Panel9);

    mList = new QTableWidget(this);
    mList->setColumnCount(3);
    mList->horizontalHeader()->setVisible(false);
    mList->verticalHeader()->setVisible(false);
    mList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    mList->verticalHeader()->setDefaultSectionSize(20);
    mList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mList->setShowGrid(false);
    mList->setFocusPolicy(Qt::NoFocus);
    QPalette lp = mList->palette();
    lp.setColor(QPalette::Base, kPanelBack);
    lp.setColor(QPalette::Text, chartcolor::kText);
    mList->setPalette(lp);
    mList->hide();
    connect(mList, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { mOpenListRow(row); });
    v->addWidget(mList, 1);

    auto* tabs = new QWidget(this);
    tabs->setFixedHeight(kTabHeight);
    auto* th = new QHBoxLayout(tabs);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(0);
    const QString names[4] = {u"明细"_s, u"筹码"_s, u"指数"_s, u"贡献"_s};
    // Each button's index is cast to TTabType, so the order of the names follows that enum.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(tabs);
        b->setText(names[i]);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFixedWidth(kTabWidth);
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty("tag", i);
        connect(b, &QToolButton::clicked, this,
                [this, i] { SetTabType(static_cast<TTabType>(i)); });
        mTabs[static_cast<size_t>(i)] = b;
        th->addWidget(b);
    }
    th->addStretch(1);
    // The buttons form no exclusive group; SetTabType unchecks the others itself.
    mTabs[0]->setChecked(true);
    v->addWidget(tabs);

    mZXMenu = new QMenu(this);
    connect(btnLeft, &QToolButton::clicked, this, [this] { btnLeftClick(); });
    connect(btnRight, &QToolButton::clicked, this, [this] { btnRightClick(); });
    connect(btnMark, &QToolButton::clicked, this, [this] { btnMarkClick(); });
    connect(btnHint, &QToolButton::clicked, this, [this] { btnHintClick(); });
    connect(btnZXG, &QToolButton::clicked, this, [this] { btnZXGClick(); });
    // Alerts are not part of this build: the button stays until they come.
    btnHint->setEnabled(false);
    // The installed handler calls DefaultMarkHandler at click time, so a later change of the
    // default reaches panels that already have a handler.
    if (DefaultMarkHandler()) {
        SetMarkHandler(
            [this](TCommodity* c, const QPoint& at) { DefaultMarkHandler()(this, DS(), c, at); });
    } else {
        SetMarkHandler(nullptr);
    }

    // The timer runs only while SetIndexTimer holds a handler.
    tmrZSList.setInterval(kIndexTimer);
    connect(&tmrZSList, &QTimer::timeout, this, [this] {
        if (mDoTimerUpdateEvent) mDoTimerUpdateEvent();
    });
}

TStockInfoFrame::~TStockInfoFrame() = default;

void TStockInfoFrame::SetCommodity(TCommodity* security) {
    // The base class is set first, so Commodity() returns the new security in the steps below. The
    // index lists are kept when the new security is an index and cleared otherwise, and heights
    // are laid out before the draw that uses them.
    TZtoBaseFrame::SetCommodity(security);
    mCMDrawer.SetCommodity(security);
    if (security == nullptr || security->meCommType() != ctINDEX) {
        mMemList.clear();
        mOfferList.clear();
    }
    mLayoutHeights();
    mUpdateHeader();
    mUpdateZXGButton();
    if (mTabType == tabZS || mTabType == tabGX) mShowList();
    mDraw();
}

void TStockInfoFrame::SetDefaultMarkHandler(TMarkDialog dialog) {
    DefaultMarkHandler() = std::move(dialog);
}

void TStockInfoFrame::SetMarkHandler(std::function<void(TCommodity*, const QPoint&)> handler) {
    mMarkHandler = std::move(handler);
    // The mark button is enabled exactly when a handler is set.
    btnMark->setEnabled(static_cast<bool>(mMarkHandler));
}

// Section heights depend on the draw mode and on the order book depth, capped at 5 levels. In the
// default mode with 5 levels, the book takes the header height plus 2 + 2·5·18 + 2, that is the
// header plus 184 pixels. The metal mode drops the header and gives 182; the index mode and the
// no-security mode take no book height.
void TStockInfoFrame::mLayoutHeights() {
    TCommodity* c = Commodity();
    const TDrawModeType mode = c != nullptr ? DrawModeOf(*c) : dmtNone;
    mMMP.mDrawModeType = mDyn.mDrawModeType = mTick.mDrawModeType = mode;
    const int levels =
        c != nullptr && c->ExcInfo() != nullptr ? std::min<int>(c->ExcInfo()->mbyDynaBSNum, 5) : 0;
    switch (mode) {
        case dmtNone:
        case dmtIndex:
            mnStkMMPHeight = 0;
            break;
        case dmtUSA:
            mnStkMMPHeight = TZtoMMPGraphic::kHeaderHeight + 2;
            break;
        case dmtMetal:
            mnStkMMPHeight = 2 * levels * kBookRowHeight + 2;
            break;
        default:
            mnStkMMPHeight = TZtoMMPGraphic::kHeaderHeight + 2 + 2 * levels * kBookRowHeight + 2;
            break;
    }
    mnStkDynaHeight = TZtoDynGraphic::HeightOf(mode);
    if (c != nullptr) {
        const std::string code = c->mstrFullCode();
        mIndexDyn.mIsMainIndex = code == "SH000001" || code == "SZ399001";
    }
}

void TStockInfoFrame::mUpdateHeader() {
    lblName->setText(NameText());
    lblCode->setText(CodeText());
    PaintBox1->update();
}

QString TStockInfoFrame::NameText() const {
    TCommodity* c = Commodity();
    return c != nullptr ? QString::fromStdString(c->mstrName()) : QString();
}

QString TStockInfoFrame::CodeText() const {
    TCommodity* c = Commodity();
    return c != nullptr ? u" "_s + QString::fromStdString(c->mstrCode()) : QString();
}

// Without a security, three empty cells are returned. For an index, the text and colour of the
// first three index rows replace those of the cells, and the other parts of each cell stay as they
// were.
std::array<TPanelCell, 3> TStockInfoFrame::PriceLine() const {
    std::array<TPanelCell, 3> out;
    TCommodity* c = Commodity();
    if (c == nullptr) return out;
    out[0] = DynCellOf(*c, u"现价"_s);
    out[1] = DynCellOf(*c, u"涨跌"_s);
    out[2] = DynCellOf(*c, u"涨幅"_s);
    if (c->meCommType() == ctINDEX) {
        // An index counts as trading while it has a level.
        const std::vector<TPanelCell> rows = IndexDynRows(*c, false);
        out[0].text = rows[0].text;
        out[0].color = rows[0].color;
        out[1].text = rows[1].text;
        out[1].color = rows[1].color;
        out[2].text = rows[2].text;
        out[2].color = rows[2].color;
    }
    return out;
}

void TStockInfoFrame::mPaintPriceLine(QPainter& p, const QRect& r) const {
    p.fillRect(r, kPanelBack);
    p.setPen(panelcolor::kLine);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    if (Commodity() == nullptr) return;
    const std::array<TPanelCell, 3> line = PriceLine();
    p.setFont(ChartFont(TChartFace::Figure, TChartSize::Pt12, true));
    // The line is split into three equal cells, each inset by 2 pixels on both sides. A width of
    // 300 gives boxes at x 2, 102 and 202, each 96 pixels wide.
    const int w = r.width() / 3;
    for (int i = 0; i < 3; ++i) {
        p.setPen(line[static_cast<size_t>(i)].color);
        DrawTextBox(p, QRect(r.left() + i * w + 2, r.top(), w - 4, r.height()), Qt::AlignCenter,
                    line[static_cast<size_t>(i)].text);
    }
}

void TStockInfoFrame::mDraw() {
    // Nothing is drawn while the box has no area. The image is reallocated only when the size
    // changes, and it is cleared to the panel colour on every draw.
    const QSize size = pbPKInfo->size();
    if (size.isEmpty()) return;
    if (mBitmap.size() != size) mBitmap = QImage(size, QImage::Format_RGB32);
    mBitmap.fill(kPanelBack);
    QPainter p(&mBitmap);
    mPaintArea(p);
    p.end();
    pbPKInfo->update();
    PaintBox1->update();
}

void TStockInfoFrame::mPaintArea(QPainter& p) {
    // The rect is cleared first, so a double click can hit the tick section only when this draw
    // actually placed it.
    mTickRect = QRect();
    TCommodity* c = Commodity();
    if (c == nullptr) return;
    const int w = mBitmap.width(), h = mBitmap.height();
    // The chip tab shows the histogram only for securities that are not indexes; an index falls
    // through to its own dynamic view.
    if (mTabType == tabCM && c->meCommType() != ctINDEX) {
        mCMDrawer.mSetRect(QRect(0, 0, w, h));
        // The histogram lines up with the chart's price axis wherever the panel sits.
        std::optional<int> top;
        if (mKLFrame != nullptr) {
            // The chart reports the top of its price area in screen coordinates, and that value is
            // mapped into this box. Without a linked chart the top stays empty, and the drawer is
            // told there is no chart.
            if (const std::optional<int> screen = mKLFrame->mCMMainTopOnScreen())
                top = pbPKInfo->mapFromGlobal(QPoint(0, *screen)).y();
        }
        mCMDrawer.mSetPriceTop(top);
        mCMDrawer.mDraw(p, mKLFrame == nullptr);
        return;
    }
    if (c->meCommType() == ctINDEX) {
        // The index view is limited to mnIndexDynaHeight, or to the box height if that is smaller.
        mIndexDyn.SetRect(QRect(0, 0, w, std::min(h, mnIndexDynaHeight)));
        mIndexDyn.SetGraphics(&p);
        mIndexDyn.SetCommodity(c);
        mIndexDyn.Draw();
        return;
    }
    // The stock sections are stacked from the top: order book, then dynamic data, then, on the
    // detail tab only, ticks in whatever height remains. With a height of 500, a 184-pixel book
    // and a 120-pixel dynamic section, the ticks start at y 304 with a height of 196.
    int y = 0;
    if (mnStkMMPHeight > 0) {
        mMMP.SetRect(QRect(0, y, w, mnStkMMPHeight));
        mMMP.SetGraphics(&p);
        mMMP.SetCommodity(c);
        mMMP.Draw();
        y += mnStkMMPHeight;
    }
    if (mnStkDynaHeight > 0) {
        mDyn.SetRect(QRect(0, y, w, mnStkDynaHeight));
        mDyn.SetGraphics(&p);
        mDyn.SetCommodity(c);
        mDyn.Draw();
        y += mnStkDynaHeight;
    }
    if (mTabType != tabMX || y >= h) return;
    mTickRect = QRect(0, y, w, h - y);
    mTick.SetRect(mTickRect);
    mTick.SetGraphics(&p);
    mTick.SetCommodity(c);
    mTick.Draw();
}

// Only the tick section of the existing image is repainted. It falls back to a full draw when
// there is no security, no tick section or no image yet.
void TStockInfoFrame::mDrawTickUpdate() {
    TCommodity* c = Commodity();
    if (c == nullptr || mTickRect.isEmpty() || mBitmap.isNull()) {
        mDraw();
        return;
    }
    QPainter p(&mBitmap);
    mTick.SetRect(mTickRect);
    mTick.SetGraphics(&p);
    mTick.SetCommodity(c);
    mTick.Draw();
    p.end();
    pbPKInfo->update(mTickRect);
}

void TStockInfoFrame::mDrawCM() {
    if (mTabType == tabCM) mDraw();
}

// Links the chart that feeds the histogram; the panel redraws only while the chip tab is showing.
void TStockInfoFrame::mSetLinkFrame(TCMSource* frame, int index, float value) {
    mKLFrame = frame;
    mCMDrawer.mSetValue(frame, index, value);
    mDrawCM();
}

void TStockInfoFrame::mDispDynaInfo(TCommodity* security) {
    // Updates for any other security are ignored.
    if (security == nullptr || security != Commodity()) return;
    mDraw();
}

void TStockInfoFrame::mDispCJMX(TCommodity* security) {
    if (security == nullptr || security != Commodity()) return;
    mDraw();
}

void TStockInfoFrame::SetTabType(TTabType tab) {
    mTabType = tab;
    // Only the button of the new tab is checked.
    for (size_t i = 0; i < mTabs.size(); ++i) mTabs[i]->setChecked(static_cast<int>(i) == tab);
    TCommodity* c = Commodity();
    // The index list is asked only while mMemList is empty, and SetCommodity keeps that list while
    // an index is shown.
    if (tab == tabZS && mMemList.empty()) {
        // Any page can show the major indexes: ask them once when the tab opens.
        const std::vector<std::string> codes = {
            "SH000001", "SZ399001", "SZ399300", "SZ399005", "SZ399006", "SZ399106", "SH000002",
            "SH000003", "SZ399003", "SH000009", "SH000010", "SH000016", "SZ399004"};
        DS().mAskZhiShuListInfo(utZSList, codes);
    }
    // The contribution list is asked every time the tab opens while an index is shown.
    if (tab == tabGX && c != nullptr && c->meCommType() == ctINDEX) mAskZSOfferEvent();
    mShowList();
    mDraw();
}

// On the two list tabs, the paint area is pinned to the height of the sections above the ticks, at
// least 1 pixel, so the table takes the rest. The other tabs remove the pin.
void TStockInfoFrame::mShowList() {
    const bool list = mTabType == tabZS || mTabType == tabGX;
    mList->setVisible(list);
    Panel9->setVisible(mTabType == tabGX);
    if (list) {
        TCommodity* c = Commodity();
        const int top = c != nullptr && c->meCommType() == ctINDEX
                            ? mnIndexDynaHeight
                            : mnStkMMPHeight + mnStkDynaHeight;
        pbPKInfo->setFixedHeight(std::max(1, top));
        if (mTabType == tabZS) {
            mFillIndexList();
        } else {
            mFillOfferList();
        }
    } else {
        pbPKInfo->setMinimumHeight(0);
        pbPKInfo->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// The reply's content is not read here. The list is set to the fixed major index codes, and the
// table then reads their data from DS().
void TStockInfoFrame::mDispZSListInfo() {
    mMemList = {"SH000001", "SZ399001", "SZ399300", "SZ399005", "SZ399006", "SZ399106", "SH000002",
                "SH000003", "SZ399003", "SH000009", "SH000010", "SH000016", "SZ399004"};
    if (mTabType == tabZS) mFillIndexList();
    TCommodity* c = Commodity();
    if (c != nullptr && c->meCommType() == ctINDEX) mDraw();
}

void TStockInfoFrame::mDispZSOffer() {
    // Codes are kept in the data service's order, skipping entries without a security;
    // mOpenListRow looks rows up in this list.
    mOfferList.clear();
    for (const TIndexOfUp& e : DS().ArrIndexOfUp()) {
        if (e.comm != nullptr) mOfferList.push_back(e.comm->mstrFullCode());
    }
    if (mTabType == tabGX) mFillOfferList();
}

namespace {

QTableWidgetItem* Item(const QString& text, const QColor& color, Qt::Alignment align) {
    auto* it = new QTableWidgetItem(text);
    it->setForeground(color);
    it->setTextAlignment(align | Qt::AlignVCenter);
    return it;
}

}  // namespace

// A code the data service does not know shows as the code itself with missing values. A known code
// shows its name and the values of its first and third index rows.
void TStockInfoFrame::mFillIndexList() {
    mList->setRowCount(static_cast<int>(mMemList.size()));
    for (size_t i = 0; i < mMemList.size(); ++i) {
        TCommodity* c = DS().mGetCommByCode(mMemList[i]);
        const int row = static_cast<int>(i);
        if (c == nullptr) {
            mList->setItem(
                row, 0,
                Item(QString::fromStdString(mMemList[i]), chartcolor::kText, Qt::AlignLeft));
            mList->setItem(row, 1, Item(MissingText(), chartcolor::kText, Qt::AlignRight));
            mList->setItem(row, 2, Item(MissingText(), chartcolor::kText, Qt::AlignRight));
            continue;
        }
        const std::vector<TPanelCell> rows = IndexDynRows(*c, false);
        mList->setItem(
            row, 0, Item(QString::fromStdString(c->mstrName()), chartcolor::kText, Qt::AlignLeft));
        mList->setItem(row, 1, Item(rows[0].text, rows[0].color, Qt::AlignRight));
        mList->setItem(row, 2, Item(rows[2].text, rows[2].color, Qt::AlignRight));
    }
}

void TStockInfoFrame::mFillOfferList() {
    const auto& entries = DS().ArrIndexOfUp();
    mList->setRowCount(static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const int row = static_cast<int>(i);
        TCommodity* c = entries[i].comm;
        // Values come in hundredths of a point: 1234 shows as 12.34, coloured by its sign.
        const double points = entries[i].m_nValue / 100.0;
        mList->setItem(row, 0,
                       Item(c != nullptr ? QString::fromStdString(c->mstrName()) : MissingText(),
                            chartcolor::kText, Qt::AlignLeft));
        mList->setItem(
            row, 1,
            Item(c != nullptr && c->msNew() > 0 ? PriceText(c->msNew(), c->mbyPrec())
                                                : MissingText(),
                 c != nullptr ? UpDownColor(c->msLastClose(), c->msNew()) : chartcolor::kText,
                 Qt::AlignRight));
        mList->setItem(row, 2, Item(PriceText(points, 2), SignColor(points), Qt::AlignRight));
    }
}

// The row is looked up in the list of the current tab and opened on the page with the page's
// current period, in natural order.
void TStockInfoFrame::mOpenListRow(int row) {
    const std::vector<std::string>& codes = mTabType == tabZS ? mMemList : mOfferList;
    if (row < 0 || row >= static_cast<int>(codes.size())) return;
    TCommodity* c = DS().mGetCommByCode(codes[static_cast<size_t>(row)]);
    if (c == nullptr) return;
    mPage.mSetComm(c, -1, mPage.Period(), stNoSort, fidXH, 0, 0);
}

void TStockInfoFrame::mAskZSOfferEvent() {
    TCommodity* c = Commodity();
    if (c == nullptr || c->meCommType() != ctINDEX) return;
    // Asks for the contribution ranking of the index's market, descending when meSortType is
    // stDescend.
    DS().mAskMktIndexOfUp(c->mwExcPre(), c->miExc(), meSortType == stDescend);
}

// An empty handler stops the timer.
void TStockInfoFrame::SetIndexTimer(std::function<void()> event) {
    mDoTimerUpdateEvent = std::move(event);
    if (mDoTimerUpdateEvent) {
        tmrZSList.start();
    } else {
        tmrZSList.stop();
    }
}

void TStockInfoFrame::btnLeftClick() {
    mPage.mChangeCommodity(-1);
}

void TStockInfoFrame::btnRightClick() {
    mPage.mChangeCommodity(1);
}

void TStockInfoFrame::btnMarkClick() {
    TCommodity* c = Commodity();
    if (c == nullptr || !mMarkHandler) return;
    // The handler receives the point just below the button's bottom-left corner, in screen
    // coordinates.
    mMarkHandler(c, btnMark->mapToGlobal(QPoint(0, btnMark->height())));
}

void TStockInfoFrame::btnHintClick() {
    // The alert dialog comes with the alerts; until then the button is disabled.
}

// Command 2 runs the mark handler. Otherwise command 0 means add and any other command means
// remove, and the watchlist button acts only when that differs from the current state. Command 0
// on a security in no list opens the add menu, command 1 on a listed security removes it, and the
// other cases do nothing.
void TStockInfoFrame::mDoQuickMenu(int command) {
    if (Commodity() == nullptr) return;
    if (command == 2) {
        btnMarkClick();
    } else if ((command == 0) != InWatchlist()) {
        btnZXGClick();
    }
}

// True when any member of any watchlist has this full code.
bool TStockInfoFrame::InWatchlist() const {
    TCommodity* c = Commodity();
    if (c == nullptr) return false;
    const std::string code = c->mstrFullCode();
    for (const TCusPlank& list : DS().ZXGs()) {
        for (const TZXMember& m : list.mMembers) {
            if (m.mstrCode == code) return true;
        }
    }
    return false;
}

void TStockInfoFrame::mUpdateZXGButton() {
    const bool in = InWatchlist();
    // The tag is 1 while the security is in a watchlist and 0 otherwise.
    btnZXG->setProperty("tag", in ? 1 : 0);
    const QPixmap pic = LoadPicture(in ? u"Img/ZXGDel.png"_s : u"Img/ZXG.png"_s);
    if (!pic.isNull()) {
        btnZXG->setIcon(QIcon(pic));
    } else {
        btnZXG->setText(in ? u"删自选"_s : u"加自选"_s);
    }
    btnZXG->setToolTip(in ? u"删自选"_s : u"加自选"_s);
}

// Ignores an unknown list index and a code already in the list. Otherwise it adds the code with
// the date as yyyymmdd digits and the latest price as cost, mirrors it to the data service,
// uploads cloud lists while logged in, and updates the button.
void TStockInfoFrame::mAddToWatchlist(int listIndex) {
    TCommodity* c = Commodity();
    auto& lists = DS().ZXGs();
    if (c == nullptr || listIndex < 0 || listIndex >= static_cast<int>(lists.size())) return;
    TCusPlank& list = lists[static_cast<size_t>(listIndex)];
    const std::string code = c->mstrFullCode();
    for (const TZXMember& m : list.mMembers) {
        if (m.mstrCode == code) return;
    }
    const QDate today = QDate::currentDate();
    TZXMember m;
    m.mstrCode = code;
    m.miSelDate = today.year() * 10000 + today.month() * 100 + today.day();
    m.msCostPrice = c->msNew();
    list.mMembers.push_back(m);
    DS().mAddZXGNode(list.mbCloud, list.miID, m);
    if (list.mbCloud && (DS().miStatus() & dsbit::kLoggedIn)) DS().mAskUploadZX(list.mbyGroup);
    mUpdateZXGButton();
}

void TStockInfoFrame::btnZXGClick() {
    TCommodity* c = Commodity();
    if (c == nullptr) return;
    // When the security is in no list, the lists are offered as a menu below the button; nothing
    // pops up when there are no lists.
    if (!InWatchlist()) {
        mZXMenu->clear();
        const auto& lists = DS().ZXGs();
        for (size_t i = 0; i < lists.size(); ++i) {
            QAction* a = mZXMenu->addAction(QString::fromStdString(lists[i].mstrName));
            const int index = static_cast<int>(i);
            connect(a, &QAction::triggered, this, [this, index] { mAddToWatchlist(index); });
        }
        if (!mZXMenu->isEmpty()) mZXMenu->popup(btnZXG->mapToGlobal(QPoint(0, btnZXG->height())));
        return;
    }
    // In some list: out of every list that holds it.
    const std::string code = c->mstrFullCode();
    auto& lists = DS().ZXGs();
    // From each list, only the first entry with this code is removed.
    for (TCusPlank& list : lists) {
        const auto it = std::find_if(list.mMembers.begin(), list.mMembers.end(),
                                     [&](const TZXMember& m) { return m.mstrCode == code; });
        if (it == list.mMembers.end()) continue;
        list.mMembers.erase(it);
        DS().mDelZXGNode(list.mbCloud, list.miID, code);
        if (list.mbCloud && (DS().miStatus() & dsbit::kLoggedIn)) DS().mAskUploadZX(list.mbyGroup);
    }
    mUpdateZXGButton();
}

void TStockInfoFrame::resizeEvent(QResizeEvent* e) {
    TZtoBaseFrame::resizeEvent(e);
    // The whole panel image is redrawn after every resize of the frame.
    mDraw();
}
