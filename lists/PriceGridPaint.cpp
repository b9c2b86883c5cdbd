// TPriceGrid: painting. Only the visible rows and columns are drawn; each data cell gets its
// face from the source while it is painted, and is remembered as painted so that a push
// repaints only the cells whose face changed.
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "PriceGrid.h"
#include "shell/StartTrace.h"

namespace {

const QColor kGround(0, 0, 0);
const QColor kHeaderText(192, 192, 192);  // silver
const QColor kHeaderLine(0x41, 0x41, 0x41);
const QColor kFixedLine(0x30, 0x30, 0x30);
constexpr int kTextPad = 4;
constexpr int kIconGap = 2;

}  // namespace

void TPriceGrid::paintEvent(QPaintEvent* event) {
    source_->mBeforePaint();
    QPainter p(this);
    if (RowCount() > 1 && rows_[static_cast<size_t>(top_)].comm != nullptr) {
        TraceStart("board-painted");
    }
    // Rectangle by rectangle: a push marks scattered cells, and their bounding rectangle
    // would take in most of the page.
    for (const QRect& r : event->region()) mPaint(p, r);
}

TPriceGrid::TPainted TPriceGrid::FaceNow(const TVisibleCol& v, int row, TCellFace& face) const {
    TPainted now;
    now.rect = QRect(v.x, kHeaderHeight + (row - top_) * kRowHeight, v.width, kRowHeight);
    const TCommodity* c = rows_[static_cast<size_t>(row)].comm;
    if (c == nullptr) return now;  // an empty row keeps the ground
    QColor back = kGround;
    source_->mCellFace(v.col, row, *c, &face, &back);
    now.text = face.text;
    now.color = face.color.rgba();
    now.back = back.rgba();
    now.icon = face.icon;
    now.iconNumber = face.iconNumber;
    return now;
}

QRegion TPriceGrid::mUpdateChangedCells() {
    const int lastRow = std::min(RowCount() - 1, top_ + VisibleRows() - 1);
    QRegion dirty;
    TCellFace face;
    for (const TVisibleCol& v : VisibleColumns()) {
        for (int row = top_; row <= lastRow; ++row) {
            const TPainted now = FaceNow(v, row, face);
            const auto it = painted_.find(PaintedKey(v.col, row));
            if (it != painted_.end() && *it == now) continue;
            dirty += now.rect;
        }
    }
    if (!dirty.isEmpty()) update(dirty);
    return dirty;
}

void TPriceGrid::mPaint(QPainter& p, const QRect& clip) const {
    p.fillRect(clip, kGround);
    const std::vector<TVisibleCol> cols = VisibleColumns();
    if (clip.top() < kHeaderHeight) PaintHeader(p, cols);

    const int firstRow = top_ + std::max(0, clip.top() - kHeaderHeight) / kRowHeight;
    // Only whole rows: a row cut by the bottom edge would look hidden behind what is below.
    const int lastRow = std::min({RowCount() - 1, top_ + VisibleRows() - 1,
                                  top_ + std::max(0, clip.bottom() - kHeaderHeight) / kRowHeight});
    // Column by column, so that each column's font is set once.
    TCellFace face;
    for (const TVisibleCol& v : cols) {
        if (v.x + v.width <= clip.left() || v.x > clip.right()) continue;
        PaintColumn(p, v, firstRow, lastRow, face);
    }
    if (fixed_ > 0 && fixed_ < ColCount()) {
        int x = 0;
        for (int c = 0; c < fixed_; ++c) x += ColWidth(c);
        p.setPen(kFixedLine);
        p.drawLine(x - 1, kHeaderHeight, x - 1, height());
    }
}

void TPriceGrid::PaintHeader(QPainter& p, const std::vector<TVisibleCol>& cols) const {
    p.setFont(headerFont_);
    const QFontMetrics fm(headerFont_);
    for (const TVisibleCol& v : cols) {
        const TGridColumn& col = cols_[static_cast<size_t>(v.col)];
        const QRect cell(v.x, 0, v.width, kHeaderHeight);
        const QPixmap* arrow = nullptr;
        if (v.col == sortCol_ && sortType_ == stDescend) arrow = arrowDown_;
        if (v.col == sortCol_ && sortType_ == stAscend) arrow = arrowUp_;
        const int arrowW = arrow && !arrow->isNull() ? arrow->width() + kIconGap : 0;
        const QRect textArea = cell.adjusted(kTextPad, 0, -kTextPad - arrowW, 0);

        if (!col.icon.isNull()) {
            const QPoint at(textArea.center().x() - col.icon.width() / 2 + 1,
                            cell.center().y() - col.icon.height() / 2 + 1);
            p.drawPixmap(at, col.icon);
        }
        p.setPen(kHeaderText);
        const QString text =
            fm.elidedText(col.caption, Qt::ElideRight, std::max(0, textArea.width()));
        p.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter, text);
        if (v.col == underline_ && !text.isEmpty()) {
            const int w = fm.horizontalAdvance(text);
            const int y = cell.center().y() + fm.ascent() / 2 + 3;
            p.drawLine(textArea.right() - w + 1, y, textArea.right(), y);
        }
        if (arrowW > 0) {
            p.drawPixmap(cell.right() - kTextPad - arrow->width() + 1,
                         cell.center().y() - arrow->height() / 2 + 1, *arrow);
        }
    }
    p.setPen(kHeaderLine);
    p.drawLine(0, kHeaderHeight - 1, width(), kHeaderHeight - 1);
}

void TPriceGrid::PaintColumn(QPainter& p, const TVisibleCol& v, int firstRow, int lastRow,
                             TCellFace& face) const {
    if (firstRow > lastRow) return;
    const TGridFont& font = *fonts_[static_cast<size_t>(v.col)];
    const QFontMetrics& fm = font.Metrics();
    p.save();
    p.setClipRect(QRect(v.x, kHeaderHeight, v.width, height() - kHeaderHeight));
    const int baseline = (kRowHeight + fm.ascent() - fm.descent()) / 2;
    const TFieldID id = Column(v.col).field.meID;
    const bool textual = id == fidName || id == fidSSHY || id == fidLZG || id == fidCode;
    TCellFaceCache& faces = *faces_[static_cast<size_t>(v.col)];
    for (int row = firstRow; row <= lastRow; ++row) {
        TPainted now = FaceNow(v, row, face);
        const QRect cell = now.rect;
        const bool empty = rows_[static_cast<size_t>(row)].comm == nullptr;
        const QColor back = QColor::fromRgba(now.back);
        painted_.insert(PaintedKey(v.col, row), std::move(now));
        if (empty) continue;
        if (back != kGround) p.fillRect(cell, back);
        const QPixmap* icon = face.icon != ciNone ? source_->mIconPixmap(face) : nullptr;
        if (face.text.isEmpty()) {
            if (icon) {
                p.drawPixmap(cell.center().x() - icon->width() / 2 + 1,
                             cell.center().y() - icon->height() / 2 + 1, *icon);
            }
            continue;
        }
        const int iconW = icon ? icon->width() + kIconGap : 0;
        // Right-aligned: the text ends at the padding (before the icon).
        const int right = cell.right() + 1 - kTextPad - iconW;
        // A name or code too long for its cell shows its beginning and an ellipsis ("*ST"
        // and the first characters stay readable); figures are never cut.
        const int room = right - (cell.left() + kTextPad);
        faces.Draw(p, cell, right, baseline, textual ? font.Fit(face.text, room) : face.text,
                   face.color, back);
        if (icon) {
            p.drawPixmap(cell.right() - kTextPad - icon->width() + 1,
                         cell.center().y() - icon->height() / 2 + 1, *icon);
        }
    }
    p.restore();
}
