#include "CommFram.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <algorithm>

#include "core/Commodity.h"
#include "core/DataService.h"

TCommFrame::TCommFrame(QWidget* parent, TChildType type, TViewHost& host)
    : TZtoBaseFrame(parent, type, host) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splDrag = new QSplitter(Qt::Horizontal, this);
    splDrag->setHandleWidth(3);
    splDrag->setChildrenCollapsible(false);
    mContent = new QWidget(splDrag);
    pnlSI = new QWidget(splDrag);
    pnlSI->setMinimumWidth(kPanelMinWidth);
    splDrag->addWidget(mContent);
    splDrag->addWidget(pnlSI);
    splDrag->setStretchFactor(0, 1);
    splDrag->setStretchFactor(1, 0);
    splDrag->setSizes({1000, kPanelWidth});
    layout->addWidget(splDrag);
}

TCommFrame::~TCommFrame() = default;

void TCommFrame::mOpen(const TGoToArgs& args) {
    if (args.commodity == nullptr) return;
    const auto total = static_cast<uint16_t>(std::clamp(args.total, 0, 65535));
    const uint16_t pos =
        args.position < 0 ? 0 : static_cast<uint16_t>(std::min(args.position, 65534));
    mSetComm(args.commodity, args.setIndex, args.period, args.sortType, args.sortField, total, pos);
}

void TCommFrame::mSetComm(TCommodity* security, int32_t setIndex, int32_t period,
                          TSortType sortType, TFieldID sortField, uint16_t total,
                          uint16_t position) {
    SetSetIndex(setIndex);
    SetSortType(sortType);
    SetSortField(sortField);
    mwTotal = total;
    mwPos = position;
    miPeriod = period;
    SetCommodity(security);
}

void TCommFrame::mChangeCommodity(int step) {
    // The whole browsing context comes with the security pages; until then a step stays put.
    (void)step;
}

void TCommFrame::SetStockInfoFrameVisible(bool visible) {
    mStockInfoIsVisble = visible;
    pnlSI->setVisible(visible);
}

void TCommFrame::mFormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    switch (key) {
        case Qt::Key_PageUp:
            mChangeCommodity(-1);
            key = 0;
            break;
        case Qt::Key_PageDown:
            mChangeCommodity(1);
            key = 0;
            break;
        case Qt::Key_L:
            if (shift & Qt::ControlModifier) {
                SetStockInfoFrameVisible(!mStockInfoIsVisble);
                key = 0;
            }
            break;
        default:
            break;
    }
}
