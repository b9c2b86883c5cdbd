/*
 * Builds a row of three label groups (name, value, change, percentage, amount) and rewrites their
 * texts and colours from the data service's headline index cells on each Refresh. Until the first
 * refresh each value reads "--" and the names are fixed. CellText joins one cell's five texts with
 * spaces.
 */
#include "IndexBar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ZtTheme.h"
#include "core/DataService.h"
#include "core/PrimeIndexBar.h"

using namespace Qt::StringLiterals;

namespace {

QLabel* Cell(QWidget* parent, const QColor& color, bool bold = false) {
    auto* l = new QLabel(parent);
    l->setFont(TZtTheme::UiFont(TZtTheme::FontSize(3), bold));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

void SetColor(QLabel* l, const QColor& c) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}

}  // namespace

TIndexBar::TIndexBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(6);
    for (int i = 0; i < kCells; ++i) {
        TCell& c = cells_[i];
        c.name = Cell(this, zttheme::kText, true);
        c.price = Cell(this, zttheme::kText);
        c.change = Cell(this, zttheme::kText);
        c.percent = Cell(this, zttheme::kText);
        // The amount keeps this fixed colour; Refresh recolours only the value, change and
        // percentage.
        c.amount = Cell(this, QColor(0xE0, 0xC0, 0x40));
        for (QLabel* l : {c.name, c.price, c.change, c.percent, c.amount}) row->addWidget(l);
        c.price->setText(u"--"_s);
        // Spacing goes only between cells, never after the last one.
        if (i + 1 < kCells) row->addSpacing(14);
    }
    // The labels of SH, SZ and the growth board until the data service names them.
    cells_[0].name->setText(u"沪"_s);
    cells_[1].name->setText(u"深"_s);
    cells_[2].name->setText(u"创"_s);
}

void TIndexBar::Refresh(const TDataService& ds) {
    const std::vector<TPrimeIndexCell> cells = PrimeIndexCells(ds);
    // If the service gives fewer than three cells, the rest keep their earlier texts; cells beyond
    // the third are ignored.
    for (int i = 0; i < kCells && i < static_cast<int>(cells.size()); ++i) {
        const TPrimeIndexCell& from = cells[i];
        TCell& c = cells_[i];
        c.name->setText(QString::fromStdString(from.label));
        c.price->setText(QString::fromStdString(from.price));
        c.change->setText(QString::fromStdString(from.change));
        c.percent->setText(QString::fromStdString(from.percent));
        c.amount->setText(QString::fromStdString(from.amount));
        const QColor color(from.color.r, from.color.g, from.color.b);
        for (QLabel* l : {c.price, c.change, c.percent}) SetColor(l, color);
    }
}

QString TIndexBar::CellText(int cell) const {
    // at() throws std::out_of_range for a cell outside 0 to 2.
    const TCell& c = cells_.at(cell);
    return QStringList{c.name->text(), c.price->text(), c.change->text(), c.percent->text(),
                       c.amount->text()}
        .join(u' ');
}
