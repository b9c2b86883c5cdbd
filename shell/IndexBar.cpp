#include "IndexBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

#include "ZtTheme.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

TPrimeIndexTexts FormatPrimeIndex(double last, double previousClose, double amount) {
    TPrimeIndexTexts t;
    const double change = last - previousClose;
    t.direction = change > 0.000001 ? 1 : (change < -0.000001 ? -1 : 0);
    t.price = QString::number(last, 'f', 2);
    t.change = QString::number(change, 'f', 2);
    t.percent = previousClose == 0 ? u"-"_s
                                   : QString::number(change * 100.0 / previousClose, 'f', 2) + u"%"_s;
    t.amount = QString::number(amount / 1e8, 'f', 1) + u"亿"_s;
    return t;
}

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
        c.amount = Cell(this, QColor(0xE0, 0xC0, 0x40));
        for (QLabel* l : {c.name, c.price, c.change, c.percent, c.amount}) row->addWidget(l);
        c.price->setText(u"--"_s);
        if (i + 1 < kCells) row->addSpacing(14);
    }
    // The labels of SH, SZ and the growth board until the data service names them.
    cells_[0].name->setText(u"沪"_s);
    cells_[1].name->setText(u"深"_s);
    cells_[2].name->setText(u"创"_s);
}

void TIndexBar::Refresh(const TDataService& ds) {
    const auto& indexes = ds.PrimeIdxes();
    for (int i = 0; i < kCells && i < static_cast<int>(indexes.size()); ++i) {
        TCell& c = cells_[i];
        c.name->setText(QString::fromStdString(indexes[i].mstrShortName));
        const TCommodity* security = ds.mGetCommByCode(indexes[i].mstrCode);
        // Until the first quote arrives there is nothing to show but the label.
        if (security == nullptr || security->msNew() == 0) continue;
        const TPrimeIndexTexts t = FormatPrimeIndex(security->msNew(), security->msLastClose(),
                                                    static_cast<double>(security->mi64Amount()));
        const QColor color = t.direction > 0 ? zttheme::kUp
                             : t.direction < 0 ? zttheme::kDown
                                               : QColor(Qt::white);
        c.price->setText(t.price);
        c.change->setText(t.change);
        c.percent->setText(t.percent);
        c.amount->setText(t.amount);
        for (QLabel* l : {c.price, c.change, c.percent}) SetColor(l, color);
    }
}

QString TIndexBar::CellText(int cell) const {
    const TCell& c = cells_.at(cell);
    return QStringList{c.name->text(), c.price->text(), c.change->text(), c.percent->text(),
                       c.amount->text()}.join(u' ');
}
