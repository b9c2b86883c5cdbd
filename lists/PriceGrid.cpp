// TPriceGrid: columns, rows, view position, geometry and the mouse. Painting is in
// PriceGridPaint.cpp.
#include "PriceGrid.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Pixels on either side of a column's right edge, in the header, where a left press starts a
// resize.
constexpr int kResizeGrip = 3;
// The floor SetColWidth applies, so a drag can't shrink a column to nothing.
constexpr int kMinColWidth = 8;

// Font sizes of the column sets are points at 96 pixels per inch; as pixels they keep their
// size on screens of any density.
int PointsAt96ToPixels(int points) {
    // Rounded and at least one pixel: 11 points give 11 × 96 / 72 = 14.67, so 15 pixels.
    return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

// The face name, the size and the four style bits all come from the column's field.
QFont CellFont(const TField& f) {
    QFont font(QString::fromStdString(f.mstrFontName));
    font.setPixelSize(PointsAt96ToPixels(f.miFontSize));
    font.setBold(f.mFontStyles & fsBold);
    font.setItalic(f.mFontStyles & fsItalic);
    font.setUnderline(f.mFontStyles & fsUnderline);
    font.setStrikeOut(f.mFontStyles & fsStrikeOut);
    return font;
}

}  // namespace

TPriceGrid::TPriceGrid(QWidget* parent, TPriceGridSource* source)
    : QWidget(parent), source_(source), headerFont_(QStringLiteral("宋体")) {
    headerFont_.setPixelSize(PointsAt96ToPixels(11));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Row 0 is the header and always exists, so RowCount is never below 1.
    rows_.resize(1);
}

// A font and a face cache are rebuilt for each column; the painted records are dropped because
// they are indexed by column number and column count.
void TPriceGrid::mSetColumns(std::vector<TGridColumn> columns, int fixedCols) {
    cols_ = std::move(columns);
    fixed_ = std::clamp(fixedCols, 0, ColCount());
    faces_.clear();
    fonts_.clear();
    ForgetPainted();
    fonts_.reserve(cols_.size());
    faces_.reserve(cols_.size());
    for (const TGridColumn& c : cols_) {
        fonts_.push_back(std::make_unique<TGridFont>(CellFont(c.field)));
        faces_.push_back(std::make_unique<TCellFaceCache>(*fonts_.back()));
    }
    // A sort mark or underline past the new last column is cleared; SetLeftCol then pulls the left
    // column into the new scrolled range.
    if (sortCol_ >= ColCount()) sortCol_ = -1;
    if (underline_ >= ColCount()) underline_ = -1;
    SetLeftCol(left_);
    update();
}

// Out-of-range columns and negative stored widths count as 0 wide.
int TPriceGrid::ColWidth(int col) const {
    return col >= 0 && col < ColCount() ? std::max(0, cols_[static_cast<size_t>(col)].field.miWidth)
                                        : 0;
}

void TPriceGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    cols_[static_cast<size_t>(col)].field.miWidth = std::max(kMinColWidth, width);
    update();
}

int TPriceGrid::mColumnOf(TFieldID field) const {
    for (int c = 0; c < ColCount(); ++c) {
        if (cols_[static_cast<size_t>(c)].field.meID == field) return c;
    }
    return -1;
}

// The count includes the header, so anything below 1 becomes 1; a selection past the new end is
// cleared and the top row is clamped again.
void TPriceGrid::SetRowCount(int rows) {
    const size_t count = static_cast<size_t>(std::max(1, rows));
    // A page filled again with as many rows repaints only the cells that changed
    // (mUpdateChangedCells).
    if (count == rows_.size()) return;
    rows_.resize(count);
    if (sel_ >= RowCount()) sel_ = 0;
    SetTopRow(top_);
    update();
}

TCommodity* TPriceGrid::Comm(int row) const {
    return row >= 1 && row < RowCount() ? rows_[static_cast<size_t>(row)].comm : nullptr;
}

// The old price text is dropped so the new security's price is not compared with the text the
// previous one showed.
bool TPriceGrid::SetComm(int row, TCommodity* c) {
    // Row 0 and rows past the end are refused.
    if (row < 1 || row >= RowCount()) return false;
    TRow& r = rows_[static_cast<size_t>(row)];
    if (r.comm == c) return false;
    r.comm = c;
    r.priceText.clear();
    return true;
}

const QString& TPriceGrid::PriceText(int row) const {
    static const QString kNone;
    return row >= 1 && row < RowCount() ? rows_[static_cast<size_t>(row)].priceText : kNone;
}

void TPriceGrid::SetPriceText(int row, const QString& text) {
    if (row >= 1 && row < RowCount()) rows_[static_cast<size_t>(row)].priceText = text;
}

void TPriceGrid::mClearRows() {
    for (TRow& r : rows_) r = TRow{};
    update();
}

// Partial rows are not counted: a 300-pixel grid gives (300 − 28) / 25 = 10.
int TPriceGrid::VisibleRows() const {
    return std::max(1, (height() - kHeaderHeight) / kRowHeight);
}

// The top row that puts the last row at the bottom: 50 rows with 10 visible give 40, showing rows
// 40 to 49; 1 when every row fits.
int TPriceGrid::MaxTopRow() const {
    return std::max(1, RowCount() - VisibleRows());
}

// The painted and input records are indexed from the top row, so any move drops them.
void TPriceGrid::SetTopRow(int row) {
    const int top = std::clamp(row, 1, MaxTopRow());
    if (top == top_) return;
    top_ = top;
    ForgetPainted();
    update();
    emit topLeftChanged();
}

void TPriceGrid::SetLeftCol(int col) {
    // With 3 frozen columns of 10, the left column stays in [3, 9]; with no scrolled columns it
    // sits at fixed_.
    const int left = ColCount() > fixed_ ? std::clamp(col, fixed_, ColCount() - 1) : fixed_;
    if (left == left_) return;
    left_ = left;
    ForgetPainted();
    update();
    emit topLeftChanged();
}

int TPriceGrid::ScrollWidth() const {
    int fixedWidth = 0;
    for (int c = 0; c < fixed_; ++c) fixedWidth += ColWidth(c);
    return std::max(0, width() - fixedWidth);
}

// x starts after the frozen columns, and the first scrolled column whose right edge passes the
// width is the one partly hidden. With width 400, frozen width 100 and columns of 120, the edges
// fall at 220, 340 and 460, so the third scrolled column is returned. If even left_ overflows, the
// one after it is returned when there is one, so a step still moves.
int TPriceGrid::mNextHiddenCol() const {
    int x = width() - ScrollWidth();
    for (int c = left_; c < ColCount(); ++c) {
        x += ColWidth(c);
        if (x > width()) return c == left_ ? std::min(c + 1, ColCount() - 1) : c;
    }
    return -1;
}

void TPriceGrid::SetRow(int row) {
    // Anything outside the data rows means no selection; the old and the new row are both
    // repainted.
    const int sel = row >= 1 && row < RowCount() ? row : 0;
    if (sel == sel_) return;
    mUpdateRow(sel_);
    sel_ = sel;
    mUpdateRow(sel_);
}

void TPriceGrid::SetSortMark(int col, TSortType type, const QPixmap* down, const QPixmap* up) {
    // Only the pixmap pointers are kept; they are drawn at each header paint.
    sortCol_ = col >= 0 && col < ColCount() ? col : -1;
    sortType_ = type;
    arrowDown_ = down;
    arrowUp_ = up;
    update();
}

void TPriceGrid::SetUnderline(int col) {
    underline_ = col >= 0 && col < ColCount() ? col : -1;
    // Only the header band is repainted.
    update(0, 0, width(), kHeaderHeight);
}

// Frozen columns come first from x = 0, then scrolled ones from left_, until x reaches the width;
// the last one may be cut by the right edge.
std::vector<TPriceGrid::TVisibleCol> TPriceGrid::VisibleColumns() const {
    std::vector<TVisibleCol> out;
    int x = 0;
    for (int c = 0; c < fixed_ && x < width(); ++c) {
        out.push_back({c, x, ColWidth(c)});
        x += ColWidth(c);
    }
    for (int c = left_; c < ColCount() && x < width(); ++c) {
        out.push_back({c, x, ColWidth(c)});
        x += ColWidth(c);
    }
    return out;
}

QRect TPriceGrid::mCellRect(int col, int row) const {
    for (const TVisibleCol& v : VisibleColumns()) {
        if (v.col != col) continue;
        if (row == 0) return QRect(v.x, 0, v.width, kHeaderHeight);
        // Rows above the top row have no place on screen; a column not on screen falls through to
        // the empty rectangle.
        if (row < top_) return {};
        return QRect(v.x, kHeaderHeight + (row - top_) * kRowHeight, v.width, kRowHeight);
    }
    return {};
}

int TPriceGrid::mColumnAt(int x) const {
    for (const TVisibleCol& v : VisibleColumns()) {
        if (x >= v.x && x < v.x + v.width) return v.col;
    }
    return -1;
}

int TPriceGrid::mRowAt(int y) const {
    if (y < 0) return -1;
    if (y < kHeaderHeight) return 0;
    // With y = 60 and top row 5: 5 + (60 − 28) / 25 = 6.
    const int row = top_ + (y - kHeaderHeight) / kRowHeight;
    return row < RowCount() ? row : -1;
}

void TPriceGrid::mUpdateCell(int col, int row) {
    const QRect r = mCellRect(col, row);
    if (!r.isEmpty()) update(r);
}

void TPriceGrid::mUpdateRow(int row) {
    // The +1 admits the partly shown row under the last whole one.
    if (row < top_ || row >= top_ + VisibleRows() + 1) return;
    update(0, kHeaderHeight + (row - top_) * kRowHeight, width(), kRowHeight);
}

void TPriceGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new height changes VisibleRows and so the highest top row allowed; clamping again keeps
    // the view filled.
    SetTopRow(top_);
}

int TPriceGrid::ResizeHandleAt(const QPoint& pos) const {
    if (pos.y() >= kHeaderHeight) return -1;
    for (const TVisibleCol& v : VisibleColumns()) {
        // Header only; the first visible column whose right edge lies within kResizeGrip of x
        // wins.
        if (std::abs(pos.x() - (v.x + v.width)) <= kResizeGrip) return v.col;
    }
    return -1;
}

void TPriceGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The grip is tested before the cell under the press, so a left press on a column border
    // starts a resize instead of emitting a header click.
    if (event->button() == Qt::LeftButton) {
        const int grip = ResizeHandleAt(pos);
        if (grip >= 0) {
            resizing_ = grip;
            resizeStartX_ = pos.x();
            resizeStartW_ = ColWidth(grip);
            return;
        }
    }
    const int col = mColumnAt(pos.x());
    const int row = mRowAt(pos.y());
    if (row == 0 && col >= 0) {
        if (event->button() == Qt::LeftButton) emit headerClicked(col);
        if (event->button() == Qt::RightButton) {
            const QRect r = mCellRect(col, 0);
            // The point handed on is just below the header cell's bottom-left corner, in screen
            // coordinates.
            emit headerRightClicked(col, mapToGlobal(r.bottomLeft() + QPoint(0, 1)));
        }
        return;
    }
    // Presses on empty rows or below the last row are ignored; a press right of the last column
    // still emits with col -1.
    if (row < 1 || Comm(row) == nullptr) return;
    if (event->button() == Qt::LeftButton) emit cellClicked(col, row);
    if (event->button() == Qt::RightButton)
        emit rowRightClicked(row, event->globalPosition().toPoint());
}

void TPriceGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (resizing_ >= 0) {
        // The new width is the start width plus the drag distance, at least kMinColWidth: a
        // 60-pixel column dragged 70 pixels left becomes 8.
        SetColWidth(resizing_, resizeStartW_ + pos.x() - resizeStartX_);
        return;
    }
    // Mouse tracking, set in the constructor, delivers moves without a button held, so the cursor
    // shows the grip on hover.
    setCursor(ResizeHandleAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TPriceGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (resizing_ < 0 || event->button() != Qt::LeftButton) return;
    const int col = resizing_;
    resizing_ = -1;
    // Only a width that differs from the one at the press is reported; a press and release in
    // place emits nothing.
    if (ColWidth(col) != resizeStartW_) emit columnResized(col, ColWidth(col));
}

void TPriceGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int row = mRowAt(event->position().toPoint().y());
    // Double clicks act only on rows holding a security, whatever the column.
    if (row >= 1 && Comm(row) != nullptr) emit rowDoubleClicked(row);
}

void TPriceGrid::wheelEvent(QWheelEvent* event) {
    // The grid does not scroll itself: the vertical angle delta goes to the owner, and accepting
    // the event keeps the wheel from reaching the parent.
    emit wheelTurned(event->angleDelta().y());
    event->accept();
}

void TPriceGrid::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // Pointing at the board is enough to scroll it with the keys.
    setFocus(Qt::MouseFocusReason);
}

void TPriceGrid::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit mouseLeft();
}
