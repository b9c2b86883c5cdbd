/*
 * Paints the rows it is given, one per 20-pixel band, and reports clicks by row through two
 * callbacks. It never changes its own selection; the owner decides and calls SetRows again.
 */
#include "KBWizBox.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

#include "ZtTheme.h"

using namespace Qt::StringLiterals;

namespace {

// A face whose CJK characters are exactly two Latin cells wide, so padded rows align.
QFont RowFont() {
    QFont f;
    if (QFontDatabase::families().contains(u"Noto Sans Mono CJK SC"_s)) {
        f = QFont(u"Noto Sans Mono CJK SC"_s);
    } else {
        // The system fixed font is the fallback, and its CJK glyphs need not be exactly two cells
        // wide.
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    f.setPointSize(TZtTheme::FontSize(2));
    f.setStyleHint(QFont::Monospace);
    return f;
}

}  // namespace

TKBWizBox::TKBWizBox(QWidget* parent) : QWidget(parent) {
    setObjectName(u"KBWizBox"_s);
    setFont(RowFont());
    setFocusPolicy(Qt::NoFocus);
}

void TKBWizBox::SetRows(const QStringList& rows, int selected) {
    rows_ = rows;
    selected_ = selected;
    update();
}

QSize TKBWizBox::sizeHint() const {
    const int cell = fontMetrics().horizontalAdvance(u'0');
    // The width is 26 digit widths plus the 6-pixel text inset on each side. The height is always
    // ten rows, 200 pixels, however many rows are set.
    return QSize(kColumns * cell + 12, 10 * kRowHeight);
}

int TKBWizBox::RowAt(int y) const {
    const int row = y / kRowHeight;
    // A point below the last row gives -1, so clicks on the empty part of the list are ignored.
    return row >= 0 && row < rows_.size() ? row : -1;
}

void TKBWizBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x14, 0x14, 0x14));
    for (int i = 0; i < rows_.size(); ++i) {
        const QRect r(0, i * kRowHeight, width(), kRowHeight);
        if (i == selected_) p.fillRect(r, QColor(0x1E, 0x4E, 0x8C));
        p.setPen(i == selected_ ? Qt::white : QColor(0xD8, 0xD8, 0xD8));
        p.drawText(r.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, rows_[i]);
    }
}

void TKBWizBox::mousePressEvent(QMouseEvent* event) {
    const int row = RowAt(event->position().toPoint().y());
    if (row >= 0 && onSelect_) onSelect_(row);
}

void TKBWizBox::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = RowAt(event->position().toPoint().y());
    if (row >= 0 && onExecute_) onExecute_(row);
}
