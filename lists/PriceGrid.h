// TPriceGrid: the quote board's grid, painted by hand on a black ground: a header row and
// one row per list position, frozen leading columns and horizontally scrolled ones. Only the
// rows and columns on screen are drawn; each cell's text is formatted while it is painted.
//
// Owns the columns shown (copies of the column set), the security slot of every row and the
// view position (top row, left column, selected row, sort mark). Rows count from 1; row 0 is
// the header. What a cell shows comes from its TPriceGridSource, which must outlive the grid.
// Securities in the rows belong to the data service.
//
// Main thread.
#pragma once

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <vector>

#include "CellFaceCache.h"
#include "CellFormat.h"
#include "core/Field.h"
#include "shell/GridFont.h"

class TCommodity;

class TPriceGridSource {
  public:
    virtual ~TPriceGridSource() = default;
    // The face and background of the data cell (col, row) showing `c`.
    virtual void mCellFace(int col, int row, const TCommodity& c, TCellFace* face,
                           QColor* back) const = 0;
    // The picture of a cell icon; null when there is none.
    virtual const QPixmap* mIconPixmap(const TCellFace& face) const = 0;
    // The background of the data cell (col, row) alone, as mCellFace gives it.
    virtual QColor mCellBackground(int col, int row) const = 0;
    // What a row's faces depend on beyond its security's own data (its marks, memberships
    // and the like), as a value that changes when they do.
    virtual uint64_t mRowContext(int row, const TCommodity& c) const = 0;
    // Runs before the grid paints: rows whose securities are gone must be emptied here.
    virtual void mBeforePaint() {}
};

// One column: its field, its header caption and optional header picture.
struct TGridColumn {
    TField field;
    QString caption;
    QPixmap icon;
};

class TPriceGrid : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeaderHeight = 28;
    static constexpr int kRowHeight = 25;

    TPriceGrid(QWidget* parent, TPriceGridSource* source);

    // ---- Columns ----
    void mSetColumns(std::vector<TGridColumn> columns, int fixedCols);
    int ColCount() const { return static_cast<int>(cols_.size()); }
    int FixedCols() const { return fixed_; }
    const TGridColumn& Column(int col) const { return cols_[static_cast<size_t>(col)]; }
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    // The first column showing `field`, or -1.
    int mColumnOf(TFieldID field) const;

    // ---- Rows ----
    // Rows including the header; at least 1.
    void SetRowCount(int rows);
    int RowCount() const { return static_cast<int>(rows_.size()); }
    TCommodity* Comm(int row) const;
    // True when the row's security changed.
    bool SetComm(int row, TCommodity* c);
    // The price text a row showed last, to see whether a new quote changed it.
    const QString& PriceText(int row) const;
    void SetPriceText(int row, const QString& text);
    // Forgets every row's security and price text.
    void mClearRows();

    // ---- View position ----
    // Data rows that fit: (height - header) / row height, at least 1.
    int VisibleRows() const;
    int TopRow() const { return top_; }
    // Kept between 1 and the last row that still fills the view; signals topLeftChanged.
    void SetTopRow(int row);
    int LeftCol() const { return left_; }
    // Kept between the first scrolled column and the last column.
    void SetLeftCol(int col);
    // The first scrolled column after those on screen, or -1 when the last one shows.
    int mNextHiddenCol() const;
    // Width left for the scrolled columns.
    int ScrollWidth() const;
    int Row() const { return sel_; }
    // Selects a row (0: none) and repaints both rows.
    void SetRow(int row);

    // ---- Header marks ----
    void SetSortMark(int col, TSortType type, const QPixmap* down, const QPixmap* up);
    int SortCol() const { return sortCol_; }
    void SetUnderline(int col);
    int Underline() const { return underline_; }

    // ---- Geometry ----
    QRect mCellRect(int col, int row) const;
    // Column under x, or -1.
    int mColumnAt(int x) const;
    // Row under y (0 header), or -1 below the last row.
    int mRowAt(int y) const;
    void mUpdateCell(int col, int row);
    void mUpdateRow(int row);
    // Repaints the cells on screen whose face (text, colours, icon) differs from the one
    // last painted there, after a push or a highlight step; returns what it repaints. Only
    // the rows whose security's data moved since they were painted are formatted again; the
    // other cells compare their backgrounds.
    QRegion mUpdateChangedCells();

    // Paints the whole view into `p` (the widget's paint event and off-screen pictures).
    void mPaint(QPainter& p, const QRect& clip) const;

  signals:
    void topLeftChanged();
    void headerClicked(int col);
    void headerRightClicked(int col, const QPoint& globalBottomLeft);
    void cellClicked(int col, int row);
    void rowRightClicked(int row, const QPoint& globalPos);
    void rowDoubleClicked(int row);
    void columnResized(int col, int width);
    void wheelTurned(int delta);
    void mouseLeft();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct TRow {
        TCommodity* comm = nullptr;
        QString priceText;
    };
    struct TVisibleCol {
        int col;
        int x;
        int width;
    };

    // What a cell showed when it was painted, and under which of its row's inputs.
    struct TPainted {
        QString text;
        QRgb color = 0;
        QRgb back = qRgb(0, 0, 0);
        int icon = 0;
        int iconNumber = 0;
        uint32_t inputs = 0;  // TRowInputs::serial of its row when painted; 0 never painted
        bool SameFace(const TPainted& o) const {
            return text == o.text && color == o.color && back == o.back && icon == o.icon &&
                   iconNumber == o.iconNumber;
        }
    };
    // Everything of a row's security its cells are formatted from: a cell painted under the
    // same inputs shows the same face, whatever it shows.
    struct TRowInputs {
        const TCommodity* comm = nullptr;
        uint64_t context = 0;
        TDynamicInfo dynamic;
        TSTKDayStat today;
        std::string name;
        int64_t newVol = 0, totalIssued = 0, floatIssued = 0;
        const void* finance = nullptr;
        const TCommodity* industry = nullptr;
        std::string leader;
        size_t financeCount = 0;
        float lastClose = 0;
        int32_t tag = 0;
        uint16_t members = 0, ups = 0, downs = 0;
        bool quoteSeen = false, checked = false, hasToday = false;
        uint32_t serial = 0;  // which inputs these are; 0 none yet
        // Takes the row's inputs now; false when they equal those held.
        bool Take(const TCommodity* c, uint64_t ctx);
    };

    std::vector<TVisibleCol> VisibleColumns() const;
    QRect CellRect(const TVisibleCol& v, int row) const {
        return QRect(v.x, kHeaderHeight + (row - top_) * kRowHeight, v.width, kRowHeight);
    }
    // The face a visible cell shows now (`face` is scratch space).
    TPainted FaceNow(const TVisibleCol& v, int row, TCellFace& face) const;
    // The record of a visible cell, kept while the view stays where it is.
    TPainted& Painted(int col, int row) const;
    // The row's inputs as of now, renumbered when they moved; rows painted are brought up to
    // date first.
    const TRowInputs& RowInputs(int row) const;
    // Forgets what the cells showed (the view moved).
    void ForgetPainted();
    void PaintHeader(QPainter& p, const std::vector<TVisibleCol>& cols) const;
    void PaintCell(QPainter& p, const TFaceTarget& target, const TVisibleCol& v, int row,
                   TCellFace& face) const;
    // Column whose right border is under x in the header, or -1.
    int ResizeHandleAt(const QPoint& pos) const;
    int MaxTopRow() const;

    TPriceGridSource* source_;
    std::vector<TGridColumn> cols_;
    std::vector<std::unique_ptr<TGridFont>> fonts_;  // cell font per column
    // Drawn faces per column; painting fills them, hence mutable.
    mutable std::vector<std::unique_ptr<TCellFaceCache>> faces_;
    // The cells on screen as last painted: row by row from the top row, each column by its
    // number; and the inputs of those rows.
    mutable std::vector<TPainted> painted_;
    mutable std::vector<TRowInputs> inputs_;
    mutable uint32_t serial_ = 0;
    QFont headerFont_;
    int fixed_ = 0;
    std::vector<TRow> rows_;
    int top_ = 1;
    int left_ = 0;
    int sel_ = 0;
    int sortCol_ = -1;
    TSortType sortType_ = stNoSort;
    const QPixmap* arrowDown_ = nullptr;
    const QPixmap* arrowUp_ = nullptr;
    int underline_ = -1;
    int resizing_ = -1;  // column being resized
    int resizeStartX_ = 0;
    int resizeStartW_ = 0;
};
