/*
 * A dialog for choosing one or more securities. Typing in the edit asks the command manager for
 * matches, shown kListRows at a time in a drop-down list over the grid. Taking a match resolves it
 * through the data service to a TCommodity and adds it to mRows, which the grid mirrors with a
 * delete mark in its last column. With single selection, mRows holds at most one row, replaced by
 * each new pick. OK copies mRows to mCommList and its first row to mCommodity; Cancel empties
 * both; the event filter carries keyboard paging and delete clicks.
 */
#include "CommSelFrm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <algorithm>

#include "core/Commodity.h"
#include "core/DataService.h"
#include "core/KBWizard.h"
#include "shell/KBWizList.h"
#include "shell/ZtoHintDialogFrm.h"

using namespace Qt::StringLiterals;

namespace {

// mSearch treats this text as empty, so the placeholder never starts a search.
const QString kPlaceholder = u"请输入代码/拼音"_s;
// Exchange, code, name and delete-mark columns: 490 pixels inside the 500-pixel grid.
constexpr int kColumnWidths[4] = {100, 185, 185, 20};
constexpr int kRowHeight = 30;
constexpr int kListRowHeight = 32;

// Exchange numbers 0 to 2; any other number leaves the cell empty.
QString ExchangeName(int32_t exchange) {
    switch (exchange) {
        case 0:
            return u"上海"_s;
        case 1:
            return u"深圳"_s;
        case 2:
            return u"板块指数"_s;
        default:
            return QString();
    }
}

// The delete mark: a grey ring with a cross.
QIcon DeleteMark() {
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 1.2));
    p.drawEllipse(QRectF(1, 1, 12, 12));
    p.drawLine(QPointF(4.5, 4.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(4.5, 9.5));
    return QIcon(pm);
}

}  // namespace

TCommSelForm::TCommSelForm(QWidget* owner, TDataService& ds, TCommandManager* commands,
                           bool multiSel, const QString& caption)
    : TZtoBaseDialogForm(owner, caption), ds_(ds), mCommands(commands), mbMultiSel_(multiSel) {
    QWidget* body = pnlCenter();
    body->setAutoFillBackground(true);
    QPalette pal = body->palette();
    pal.setColor(QPalette::Window, QColor(242, 242, 242));
    body->setPalette(pal);
    body->setFixedSize(540, 333);

    auto* caption1 = new QLabel(u"品种"_s, body);
    caption1->setStyleSheet(u"color:black"_s);
    caption1->setGeometry(20, 16, 40, 26);
    mEdit = new QLineEdit(body);
    mEdit->setObjectName(u"KBWizEdit"_s);
    mEdit->setPlaceholderText(kPlaceholder);
    // Only ASCII letters and digits can be typed.
    mEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[A-Za-z0-9]*"_s), mEdit));
    mEdit->setGeometry(60, 16, 240, 26);
    // A light edit on the light dialog body.
    mEdit->setStyleSheet(
        u"QLineEdit{background:white;color:black;border:1px solid #BBBBBB;padding-left:4px}"_s);
    mEdit->installEventFilter(this);
    // textEdited fires on user edits only, so the setText that upper-cases ("pa" becomes "PA")
    // does not re-enter this handler.
    connect(mEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString upper = t.toUpper();
        if (upper != t) mEdit->setText(upper);
        mSearch(upper);
    });

    mGrid = new QTableWidget(1, 4, body);
    mGrid->setObjectName(u"Grid1"_s);
    mGrid->setGeometry(20, 52, 500, 230);
    mGrid->horizontalHeader()->hide();
    mGrid->verticalHeader()->hide();
    mGrid->setShowGrid(false);
    mGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    mGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    mGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mGrid->setStyleSheet(
        u"QTableWidget{background:white;border:1px solid #DADADA}"
        "QTableWidget::item:selected{background:rgb(242,242,242);color:black}"_s);
    mGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    for (int i = 0; i < 4; ++i) mGrid->setColumnWidth(i, kColumnWidths[i]);
    // The table's mouse events arrive at its viewport; tracking delivers moves with no button
    // held, for the hand cursor over the delete column.
    mGrid->viewport()->installEventFilter(this);
    mGrid->viewport()->setMouseTracking(true);

    mPanel = new QWidget(body);
    mPanel->setObjectName(u"KBWizPanel"_s);
    // Placed under the edit (16 + 26 = 42) and as wide as it, so the list drops down over the
    // grid.
    mPanel->setGeometry(60, 42, 240, 257);
    auto* pl = new QVBoxLayout(mPanel);
    pl->setContentsMargins(0, 0, 0, 0);
    mBox = new QListWidget(mPanel);
    mBox->setObjectName(u"KBWizBox"_s);
    mBox->setFont(QFont(u"宋体"_s, 12));
    mBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mBox->setStyleSheet(
        u"QListWidget{background:white;color:black;border:1px solid #BBBBBB}"
        "QListWidget::item{border-bottom:1px solid #DDDDDD;padding-left:10px}"
        "QListWidget::item:selected{background:#D8D8D8;color:black}"_s);
    mBox->installEventFilter(this);
    pl->addWidget(mBox);
    mPanel->hide();
    connect(mBox, &QListWidget::itemDoubleClicked, this, [this] { mTakeSelected(); });

    mOK = MakeDialogButton(u"确定"_s, body);
    mOK->setObjectName(u"btnOK"_s);
    mOK->move(330, 295);
    mCancel = MakeDialogButton(u"取消"_s, body);
    mCancel->setObjectName(u"btnCancel"_s);
    mCancel->move(430, 295);
    connect(mOK, &QPushButton::clicked, this, &TCommSelForm::mOKClick);
    connect(mCancel, &QPushButton::clicked, this, &TCommSelForm::mCancelClick);
    adjustSize();
    // With no rows chosen, the grid still shows one blank row.
    mRefreshGrid();
}

TCommSelForm::~TCommSelForm() = default;

// Empty text, the placeholder or a missing command manager empties and hides the list. Otherwise
// paging restarts at the first match, and the list is shown, first row current, only when
// something matched.
void TCommSelForm::mSearch(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == kPlaceholder || mCommands == nullptr) {
        mBox->clear();
        mPanel->hide();
        return;
    }
    miCmdPos_ = 0;
    mCommands->mPrepareMatchData(t.toStdString(), TMatchType::mtSelectComm);
    mFillList();
    mPanel->setVisible(mBox->count() > 0);
    if (mBox->count() > 0) mBox->setCurrentRow(0);
}

// Shows matches from miCmdPos_ up to kListRows further, cut at miMatchNum. Each item keeps its
// absolute match index, so mTakeSelected finds the match on any page. The label function given to
// the formatter returns an empty string for every code.
void TCommSelForm::mFillList() {
    mBox->clear();
    if (mCommands == nullptr) return;
    TKBWizList formatter(*mCommands, [](const std::string&) { return std::string(); });
    const int n = mCommands->miMatchNum();
    for (int i = miCmdPos_; i < std::min(n, miCmdPos_ + kListRows); ++i) {
        const TCmdIndex& m = mCommands->mGetMatch(i);
        const std::string row = formatter.mFormatRow(TKBWizEntry{m.mstrCmd, m.mpCmdItem});
        auto* item = new QListWidgetItem(QString::fromStdString(row), mBox);
        item->setSizeHint(QSize(0, kListRowHeight));
        item->setData(Qt::UserRole, i);
    }
}

// Returns true when it took the key. Up and Down page only at the list's edges: Up on the first
// row goes back a page and selects that page's last row; Down on row kListRows - 1 goes forward a
// page. On the first or last page the key is swallowed. Otherwise it returns false and the row
// moves elsewhere. PageUp and PageDown move a page when they can, always refill and select the
// first row.
bool TCommSelForm::mListKey(int key) {
    if (mCommands == nullptr) return false;
    const int n = mCommands->miMatchNum();
    const int row = mBox->currentRow();
    switch (key) {
        case Qt::Key_Up:
            if (row > 0) return false;
            if (miCmdPos_ == 0) return true;
            miCmdPos_ = std::max(0, miCmdPos_ - kListRows);
            mFillList();
            mBox->setCurrentRow(mBox->count() - 1);
            return true;
        case Qt::Key_Down:
            if (row < kListRows - 1) return false;
            if (miCmdPos_ + kListRows >= n) return true;
            miCmdPos_ += kListRows;
            mFillList();
            mBox->setCurrentRow(0);
            return true;
        case Qt::Key_PageUp:
            if (miCmdPos_ > 0) miCmdPos_ = std::max(0, miCmdPos_ - kListRows);
            mFillList();
            mBox->setCurrentRow(0);
            return true;
        case Qt::Key_PageDown:
            if (miCmdPos_ + kListRows < n) miCmdPos_ += kListRows;
            mFillList();
            mBox->setCurrentRow(0);
            return true;
        default:
            return false;
    }
}

// Whatever the match, the edit is cleared, the panel hidden and focus moved to the grid. Only a
// commodity entry adds a row, found by exchange and ID first, and by code when that fails.
void TCommSelForm::mTakeSelected() {
    QListWidgetItem* item = mBox->currentItem();
    if (item == nullptr || mCommands == nullptr) return;
    const int i = item->data(Qt::UserRole).toInt();
    // The stored index is checked against the current match count before use.
    if (i < 0 || i >= mCommands->miMatchNum()) return;
    const PCmdItem& target = mCommands->mGetMatch(i).mpCmdItem;
    mEdit->clear();
    mPanel->hide();
    mGrid->setFocus();
    if (!target || target->meCmdType != cdtCommodity) return;
    TCommodity* c = ds_.mGetCommByExcAndID(target->miExc, static_cast<uint16_t>(target->miID));
    if (c == nullptr) c = ds_.mGetCommByCode(target->mstrCode);
    if (c != nullptr) mAddRow(c);
}

void TCommSelForm::mAddRow(TCommodity* c) {
    // The same security is never listed twice; with single selection, picking the one already
    // shown leaves the grid as it is.
    if (std::find(mRows.begin(), mRows.end(), c) != mRows.end()) return;
    if (mbMultiSel_) {
        mRows.push_back(c);
    } else {
        mRows.assign(1, c);
    }
    mRefreshGrid();
}

void TCommSelForm::mRemoveRow(int row) {
    if (row < 0 || row >= static_cast<int>(mRows.size())) return;
    mRows.erase(mRows.begin() + row);
    mRefreshGrid();
}

// Rebuilds every cell from mRows. miAllRowHeight_ covers only real rows, e.g. 3 rows give 90
// pixels, so clicks on the blank row or below it delete nothing.
void TCommSelForm::mRefreshGrid() {
    const int rows = std::max<int>(1, static_cast<int>(mRows.size()));
    mGrid->clearContents();
    mGrid->setRowCount(rows);
    // Built on the first call and shared by every dialog.
    static const QIcon del = DeleteMark();
    for (size_t r = 0; r < mRows.size(); ++r) {
        const TCommodity* c = mRows[r];
        const QString cells[3] = {ExchangeName(c->miExc()), QString::fromStdString(c->mstrCode()),
                                  QString::fromStdString(c->mstrName())};
        for (int col = 0; col < 3; ++col) {
            auto* it = new QTableWidgetItem(cells[col]);
            it->setTextAlignment(Qt::AlignCenter);
            mGrid->setItem(static_cast<int>(r), col, it);
        }
        auto* mark = new QTableWidgetItem(del, QString());
        mark->setTextAlignment(Qt::AlignCenter);
        mGrid->setItem(static_cast<int>(r), kDelColumn, mark);
    }
    miAllRowHeight_ = static_cast<int>(mRows.size()) * kRowHeight;
    if (!mRows.empty())
        mGrid->selectRow(0);
    else
        mGrid->clearSelection();
}

void TCommSelForm::mOKClick() {
    // The first row is the single choice; with no rows the dialog stays open and shows a hint
    // worded for single or multiple selection.
    mCommodity = mRows.empty() ? nullptr : mRows.front();
    mCommList = mRows;
    if (mCommodity == nullptr) {
        mShowHint(this, mbMultiSel_ ? u"请添加品种"_s : u"请选择品种"_s);
        return;
    }
    accept();
}

void TCommSelForm::mCancelClick() {
    mCommodity = nullptr;
    mCommList.clear();
    reject();
}

bool TCommSelForm::eventFilter(QObject* watched, QEvent* event) {
    if (mPanel != nullptr && (watched == mBox || watched == mEdit) &&
        event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int key = ke->key();
        // Keys from the edit and the list count only while the list is shown. Up and Down in the
        // edit that mListKey leaves alone step the list's row within its items, e.g. Down on the
        // last item of a three-item page stays on row 2.
        if (!mPanel->isHidden()) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                mTakeSelected();
                return true;
            }
            if (mListKey(key)) return true;
            if (watched == mEdit && (key == Qt::Key_Up || key == Qt::Key_Down)) {
                const int row = std::clamp(mBox->currentRow() + (key == Qt::Key_Up ? -1 : 1), 0,
                                           std::max(0, mBox->count() - 1));
                mBox->setCurrentRow(row);
                return true;
            }
        }
    }
    if (mGrid != nullptr && watched == mGrid->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = me->position().toPoint();
            // The hand cursor shows only over the delete column, above the bottom of the last real
            // row.
            const bool overDel =
                mGrid->columnAt(pos.x()) == kDelColumn && pos.y() < miAllRowHeight_;
            mGrid->viewport()->setCursor(overDel ? Qt::PointingHandCursor : Qt::ArrowCursor);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = me->position().toPoint();
            if (mGrid->columnAt(pos.x()) == kDelColumn && pos.y() < miAllRowHeight_) {
                // rowAt maps the click to a row, which mRemoveRow range-checks; returning true
                // keeps the release from reaching the table.
                mRemoveRow(mGrid->rowAt(pos.y()));
                return true;
            }
        }
    }
    // All other events go to the base dialog's filter.
    return TZtoBaseDialogForm::eventFilter(watched, event);
}
