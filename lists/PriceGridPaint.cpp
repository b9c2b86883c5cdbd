// TPriceGrid: painting. Only the visible rows and columns are drawn; each data cell gets its
// face from the source while it is painted.
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "PriceGrid.h"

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
    mPaint(p, event->rect());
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
    p.setFont(font.Font());
    p.save();
    p.setClipRect(QRect(v.x, kHeaderHeight, v.width, height() - kHeaderHeight));
    const int baseline = (kRowHeight + fm.ascent() - fm.descent()) / 2;
    const TFieldID id = Column(v.col).field.meID;
    const bool textual = id == fidName || id == fidSSHY || id == fidLZG || id == fidCode;
    QColor pen;
    for (int row = firstRow; row <= lastRow; ++row) {
        const TCommodity* c = rows_[static_cast<size_t>(row)].comm;
        if (c == nullptr) continue;  // an empty row keeps the ground
        QColor back = kGround;
        source_->mCellFace(v.col, row, *c, &face, &back);
        const QRect cell(v.x, kHeaderHeight + (row - top_) * kRowHeight, v.width, kRowHeight);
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
        if (face.color != pen) {
            pen = face.color;
            p.setPen(pen);
        }
        // A name or code too long for its cell shows its beginning and an ellipsis ("*ST"
        // and the first characters stay readable); figures are never cut.
        const int room = right - (cell.left() + kTextPad);
        font.DrawRightAligned(p, right, cell.top() + baseline,
                              textual ? font.Fit(face.text, room) : face.text);
        if (icon) {
            p.drawPixmap(cell.right() - kTextPad - icon->width() + 1,
                         cell.center().y() - icon->height() / 2 + 1, *icon);
        }
    }
    p.restore();
}
