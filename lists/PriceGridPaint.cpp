// TPriceGrid: painting. Only the visible rows and columns are drawn; each data cell gets its
// face from the source while it is painted, and is remembered as painted so that a push
// repaints only the cells whose face changed.
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstring>

#include "PriceGrid.h"
#include "core/Commodity.h"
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

bool TPriceGrid::TRowInputs::Take(const TCommodity* c, uint64_t ctx) {
    const bool had = serial != 0 && comm == c && context == ctx;
    comm = c;
    context = ctx;
    if (c == nullptr) return !had;
    const TBasicInfo& b = c->mBasicInfo;
    const TSTKDayStat* day = c->mGetDayStat(0);
    const auto& finance = c->CommFin()->mpFinance;
    const TCommodity* board = c->mPlanks.empty() ? nullptr : c->mPlanks.front();
    const bool same = had && std::memcmp(&dynamic, &b.mDynamic, sizeof dynamic) == 0 &&
                      newVol == c->mi64ManualNewVol && quoteSeen == c->mbQuoteSeen &&
                      lastClose == b.mStatic.msLastClose &&
                      totalIssued == b.mStatic.mi64TotalIssued &&
                      floatIssued == b.mStatic.mi64FloatIssued && hasToday == (day != nullptr) &&
                      (day == nullptr || std::memcmp(&today, day, sizeof today) == 0) &&
                      finance.data() == this->finance && finance.size() == financeCount &&
                      tag == c->miTag && checked == c->mbChecked && members == c->mwMemberCnt &&
                      ups == c->mwUpCnt && downs == c->mwDownCnt && industry == board &&
                      name == b.mStatic.mstrName && leader == c->mstrLeader;
    if (same) return false;
    std::memcpy(&dynamic, &b.mDynamic, sizeof dynamic);
    newVol = c->mi64ManualNewVol;
    quoteSeen = c->mbQuoteSeen;
    lastClose = b.mStatic.msLastClose;
    totalIssued = b.mStatic.mi64TotalIssued;
    floatIssued = b.mStatic.mi64FloatIssued;
    hasToday = day != nullptr;
    if (day != nullptr) std::memcpy(&today, day, sizeof today);
    this->finance = finance.data();
    financeCount = finance.size();
    tag = c->miTag;
    checked = c->mbChecked;
    members = c->mwMemberCnt;
    ups = c->mwUpCnt;
    downs = c->mwDownCnt;
    industry = board;
    name = b.mStatic.mstrName;
    leader = c->mstrLeader;
    return true;
}

TPriceGrid::TPainted& TPriceGrid::Painted(int col, int row) const {
    const size_t at = static_cast<size_t>(row - top_) * cols_.size() + static_cast<size_t>(col);
    if (at >= painted_.size()) painted_.resize(at + 1);
    return painted_[at];
}

const TPriceGrid::TRowInputs& TPriceGrid::RowInputs(int row) const {
    const size_t at = static_cast<size_t>(row - top_);
    if (at >= inputs_.size()) inputs_.resize(at + 1);
    TRowInputs& in = inputs_[at];
    const TCommodity* c = rows_[static_cast<size_t>(row)].comm;
    if (in.Take(c, c != nullptr ? source_->mRowContext(row, *c) : 0)) {
        in.serial = ++serial_ != 0 ? serial_ : ++serial_;
    }
    return in;
}

void TPriceGrid::ForgetPainted() {
    painted_.clear();
    inputs_.clear();
}

TPriceGrid::TPainted TPriceGrid::FaceNow(const TVisibleCol& v, int row, TCellFace& face) const {
    TPainted now;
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
    const std::vector<TVisibleCol> cols = VisibleColumns();
    QRegion dirty;
    TCellFace face;
    for (int row = top_; row <= lastRow; ++row) {
        const TRowInputs& in = RowInputs(row);
        for (const TVisibleCol& v : cols) {
            TPainted& was = Painted(v.col, row);
            if (was.inputs == 0) {
                dirty += CellRect(v, row);  // never painted
            } else if (was.inputs == in.serial) {
                // Same inputs, same text and colours: only a highlight or the selection can
                // have moved.
                const QRgb back = in.comm != nullptr ? source_->mCellBackground(v.col, row).rgba()
                                                     : kGround.rgba();
                if (back != was.back) dirty += CellRect(v, row);
            } else if (FaceNow(v, row, face).SameFace(was)) {
                was.inputs = in.serial;  // the new inputs show the same face
            } else {
                dirty += CellRect(v, row);
            }
        }
    }
    if (!dirty.isEmpty()) update(dirty);
    return dirty;
}

void TPriceGrid::mPaint(QPainter& p, const QRect& clip) const {
    const std::vector<TVisibleCol> cols = VisibleColumns();
    if (clip.top() < kHeaderHeight) {
        p.fillRect(clip & QRect(0, 0, width(), kHeaderHeight), kGround);
        PaintHeader(p, cols);
    }
    const int firstRow = top_ + std::max(0, clip.top() - kHeaderHeight) / kRowHeight;
    // Only whole rows: a row cut by the bottom edge would look hidden behind what is below.
    const int lastRow = std::min({RowCount() - 1, top_ + VisibleRows() - 1,
                                  top_ + std::max(0, clip.bottom() - kHeaderHeight) / kRowHeight});
    // The rows' inputs as the cells are painted from them.
    for (int row = firstRow; row <= lastRow; ++row) RowInputs(row);
    // Row by row: each row's band is filled and its cells drawn while the band is still in
    // the processor's cache.
    const TFaceTarget target(p, clip);
    TCellFace face;
    int groundFrom = kHeaderHeight;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = kHeaderHeight + (row - top_) * kRowHeight;
        target.Fill(p, clip & QRect(0, y, width(), kRowHeight), kGround);
        groundFrom = y + kRowHeight;
        for (const TVisibleCol& v : cols) {
            if (v.x + v.width <= clip.left() || v.x > clip.right()) continue;
            PaintCell(p, target, v, row, face);
        }
    }
    const QRect rest = clip & QRect(0, groundFrom, width(), height() - groundFrom);
    if (!rest.isEmpty()) target.Fill(p, rest, kGround);
    if (fixed_ > 0 && fixed_ < ColCount()) {
        int x = 0;
        for (int c = 0; c < fixed_; ++c) x += ColWidth(c);
        // As a fill inside the clip: a line through a clip of scattered cells is clipped
        // against every one of them.
        const QRect line = clip & QRect(x - 1, kHeaderHeight, 1, height() - kHeaderHeight);
        if (!line.isEmpty()) p.fillRect(line, kFixedLine);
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

void TPriceGrid::PaintCell(QPainter& p, const TFaceTarget& target, const TVisibleCol& v, int row,
                           TCellFace& face) const {
    TPainted& painted = Painted(v.col, row);
    painted = FaceNow(v, row, face);
    painted.inputs = inputs_[static_cast<size_t>(row - top_)].serial;
    if (rows_[static_cast<size_t>(row)].comm == nullptr) return;  // an empty row keeps the ground
    const QRect cell = CellRect(v, row);
    const QColor back = QColor::fromRgba(painted.back);
    if (back != kGround) target.Fill(p, cell, back);
    const QPixmap* icon = face.icon != ciNone ? source_->mIconPixmap(face) : nullptr;
    // An icon stays inside its cell, as every cell's drawing does.
    const auto drawIcon = [&](int x) {
        p.save();
        p.setClipRect(cell, Qt::IntersectClip);
        p.drawPixmap(x, cell.center().y() - icon->height() / 2 + 1, *icon);
        p.restore();
    };
    if (face.text.isEmpty()) {
        if (icon) drawIcon(cell.center().x() - icon->width() / 2 + 1);
        return;
    }
    const TGridFont& font = *fonts_[static_cast<size_t>(v.col)];
    const QFontMetrics& fm = font.Metrics();
    const int baseline = (kRowHeight + fm.ascent() - fm.descent()) / 2;
    const TFieldID id = Column(v.col).field.meID;
    const bool textual = id == fidName || id == fidSSHY || id == fidLZG || id == fidCode;
    const int iconW = icon ? icon->width() + kIconGap : 0;
    // Right-aligned: the text ends at the padding (before the icon).
    const int right = cell.right() + 1 - kTextPad - iconW;
    // A name or code too long for its cell shows its beginning and an ellipsis ("*ST" and
    // the first characters stay readable); figures are never cut.
    const int room = right - (cell.left() + kTextPad);
    faces_[static_cast<size_t>(v.col)]->Draw(p, cell, right, baseline, face.text, face.color, back,
                                             &target, textual ? std::max(0, room) : -1);
    if (icon) drawIcon(cell.right() - kTextPad - icon->width() + 1);
}
